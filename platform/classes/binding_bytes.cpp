/*
 * Reads, writes and clears variables described by a Binding, which is either a std::string or a
 * fixed-size byte area, and builds bindings for the fields of a record buffer from its file
 * description.
 */
#include "platform/classes/binding_bytes.h"

#include <algorithm>
#include <cstring>

namespace pf {

std::string bindingBytes(const Binding& b) {
  // A binding with no address reads as empty and is ignored by the setters.
  if (!b.address) return {};
  if (b.stdString) return *static_cast<const std::string*>(b.address);
  return std::string(static_cast<const char*>(b.address), b.size);
}

void setBindingBytes(const Binding& b, const std::string& bytes) {
  if (!b.address) return;
  if (b.stdString) {
    *static_cast<std::string*>(b.address) = bytes;
    return;
  }
  // At most b.size bytes are copied. A shorter value changes only its own length, e.g. 3 bytes
  // into a 10-byte area leave the last 7 as they were.
  std::memcpy(b.address, bytes.data(), std::min(bytes.size(), b.size));
}

void clearBinding(const Binding& b) {
  if (!b.address) return;
  if (b.stdString) {
    static_cast<std::string*>(b.address)->clear();
    return;
  }
  // Text fields are filled with spaces and every other type with zero bytes.
  std::memset(b.address, b.type == FieldType::String ? ' ' : 0, b.size);
}

Binding fieldBinding(const FileDesc& desc, void* buffer, int index) {
  const FieldDesc& f = desc.fields[static_cast<std::size_t>(index)];
  // The binding points into the buffer itself, so writing through it changes the record.
  return Binding{f.type, static_cast<char*>(buffer) + f.offset, f.size, {}};
}

// Every field blank (texts) or zero (numbers), as a new record starts.
void clearRecord(File& file) {
  const FileDesc& d = file.desc();
  for (std::size_t i = 0; i < d.fields.size(); ++i) clearBinding(fieldBinding(d, file.buffer(), static_cast<int>(i)));
}

}  // namespace pf
