/*
 * Converts between Value, a number or a text, and the bytes of record fields. fieldValue and
 * setFieldValue find a field at its offset in the buffer and switch on its type. Text fields go
 * through a Value's text() form and numeric fields through number(), so a text assigned to a LONG
 * is parsed by toNumber and a number assigned to a STRING is written as digits. Four-byte integers
 * are stored little-endian one byte at a time, so neither the host's byte order nor alignment
 * matters.
 */
#include "platform/core/value.h"

#include <cstring>
#include <limits>

#include "platform/core/field.h"
#include "platform/core/strings.h"

namespace pf {
namespace {

// Byte 0 is the least significant: bytes 01 00 00 80 read as 0x80000001, a negative int32.
std::int32_t readInt32(const unsigned char* p) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return static_cast<std::int32_t>(u);
}

void writeInt32(unsigned char* p, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}

// Keeps the low 32 bits, so 4294967297 stores as 1 and 2147483648 as -2147483648.
std::int32_t wrap32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

}  // namespace

// Reading stops at the first byte that is not a digit, so "  -12x" gives -12 and "-" or "" gives
// 0.
std::int64_t toNumber(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  std::uint64_t v = 0;
  constexpr auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + static_cast<std::uint64_t>(s[i] - '0');
    if (v > limit) v = limit;  // saturate rather than wrap to a wrong sign
  }
  auto n = static_cast<std::int64_t>(v);
  return negative ? -n : n;
}

std::int64_t Value::number() const {
  if (auto* n = std::get_if<std::int64_t>(&v_)) return *n;
  return toNumber(std::get<std::string>(v_));
}

std::string Value::text() const {
  if (auto* n = std::get_if<std::int64_t>(&v_)) return std::to_string(*n);
  return std::get<std::string>(v_);
}

Value fieldValue(const FieldDesc& field, const void* buffer) {
  const auto* p = static_cast<const unsigned char*>(buffer) + field.offset;
  const char* c = reinterpret_cast<const char*>(p);
  switch (field.type) {
    case FieldType::String: {
      // Trailing blanks are stripped, so "ab   " in a 5-byte field reads as "ab".
      std::size_t n = field.size;
      while (n > 0 && c[n - 1] == ' ') --n;
      return std::string(c, n);
    }
    case FieldType::CString:
    // strnlen stops at the field size, so a field with no zero byte is read whole.
    case FieldType::Memo: return std::string(c, strnlen(c, field.size));
    case FieldType::Byte: return static_cast<std::int64_t>(p[0]);
    case FieldType::Long:
    case FieldType::Time: return static_cast<std::int64_t>(readInt32(p));
    case FieldType::Date: {
      Date d;
      std::memcpy(d.b, p, 4);
      return static_cast<std::int64_t>(d.get());
    }
  }
  // Reached only for a type outside the switch, giving the number 0.
  return {};
}

void setFieldValue(const FieldDesc& field, void* buffer, const Value& value) {
  auto* p = static_cast<unsigned char*>(buffer) + field.offset;
  char* c = reinterpret_cast<char*>(p);
  switch (field.type) {
    case FieldType::String: {
      std::string s = value.text();
      // The text is cut at a character boundary, then blank filled: "aé€" (6 bytes) in a 4-byte
      // field writes "aé" (3 bytes) and one blank.
      std::size_t n = utf8Fit(s, field.size);
      std::memcpy(c, s.data(), n);
      std::memset(c + n, ' ', field.size - n);
      return;
    }
    case FieldType::CString:
    case FieldType::Memo: {
      std::string s = value.text();
      // Everything from an embedded zero byte on is dropped, since the reader stops there anyway.
      if (auto z = s.find('\0'); z != std::string::npos) s.resize(z);
      // CSTRING keeps its last byte for the zero terminator, and a size of 0 leaves no room at
      // all. MEMO may fill every byte, which fieldValue still reads correctly through its strnlen
      // bound.
      std::size_t room = field.type == FieldType::CString ? (field.size ? field.size - 1 : 0) : field.size;
      std::size_t n = utf8Fit(s, room);
      std::memcpy(c, s.data(), n);
      std::memset(c + n, 0, field.size - n);
      return;
    }
    // Only the low byte is kept: 300 stores as 44.
    case FieldType::Byte: p[0] = static_cast<unsigned char>(value.number()); return;
    case FieldType::Long:
    case FieldType::Time: writeInt32(p, wrap32(value.number())); return;
    case FieldType::Date: {
      std::int64_t n = value.number();
      Date d;
      d.set(n > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                         : static_cast<std::int32_t>(n));
      std::memcpy(p, d.b, 4);
      return;
    }
  }
}

}  // namespace pf
