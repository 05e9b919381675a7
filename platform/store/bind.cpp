/*
 * Keeps each program thread's bound names in a table held by its runtime context. Every bind,
 * unbind and lookup trims and upper-cases the name first, so " web:x " and "WEB:X" are one entry.
 */
#include "platform/store/bind.h"

#include "platform/core/strings.h"
#include "platform/runtime/runtime.h"

namespace pf {

BindTable& currentBindTable() { return ctx().local<BindTable>(); }

void bind(const std::string& name, const BoundValue& value) { currentBindTable().names[upper(trim(name))] = value; }

void unbind(const std::string& name) { currentBindTable().names.erase(upper(trim(name))); }

const BoundValue* findBound(const std::string& name) {
  auto& t = currentBindTable().names;
  auto it = t.find(upper(trim(name)));
  // The pointer is to the map entry itself; it stays valid until that name is unbound.
  return it == t.end() ? nullptr : &it->second;
}

void bindRecord(const FileDesc& desc, void* buffer) {
  // Each address is the buffer start plus the field's offset, so evaluation reads the buffer as it
  // is then.
  auto* base = static_cast<char*>(buffer);
  // Qualified: an unqualified call finds std::bind through the std::string argument.
  for (const auto& f : desc.fields) pf::bind(f.name, BoundValue{f.type, base + f.offset, f.size});
}

}  // namespace pf
