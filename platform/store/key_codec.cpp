/*
 * Moves key values between SQLite statements and a position's key text. bindKeyVal and
 * columnKeyVal carry one value into a parameter or out of a column. encodeKey writes the escaped
 * key name, then each value as a bar, a tag and an escaped field. decodeKey splits on bars, checks
 * the name and the count, and parses each field back.
 */
#include "platform/store/key_codec.h"

#include <sqlite3.h>

#include "platform/core/strings.h"

namespace pf::indexed {

void bindKeyVal(sqlite3_stmt* st, int i, const KeyVal& v) {
  if (v.text)
    sqlite3_bind_text(st, i, v.s.data(), static_cast<int>(v.s.size()), SQLITE_TRANSIENT);
  else
    sqlite3_bind_int64(st, i, v.n);
}

KeyVal columnKeyVal(sqlite3_stmt* st, int col, bool text) {
  KeyVal v;
  v.text = text;
  if (text) {
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    // A NULL column reads as empty text, and the byte count keeps any zero bytes inside the text.
    v.s.assign(t ? t : "", t ? static_cast<std::size_t>(sqlite3_column_bytes(st, col)) : 0);
  } else {
    v.n = sqlite3_column_int64(st, col);
  }
  return v;
}

namespace {

std::string escape(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string r;
  for (unsigned char c : s) {
    // Escaping the bar keeps it a pure separator, and escaping % lets unescape undo it exactly;
    // for example "a b" becomes "a%20b".
    if (c <= ' ' || c == '%' || c == '|' || c == 0x7F) {
      r += '%';
      r += hex[c >> 4];
      r += hex[c & 15];
    } else {
      r += static_cast<char>(c);
    }
  }
  return r;
}

std::string unescape(const std::string& s) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A % that is not followed by two uppercase hex digits is kept as it is.
    if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      r += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
      i += 2;
      continue;
    }
    r += s[i];
  }
  return r;
}

}  // namespace

std::string encodeKey(const std::string& keyName, const std::vector<KeyVal>& vals) {
  std::string r = escape(keyName);
  for (const auto& v : vals) r += v.text ? "|s" + escape(v.s) : "|n" + std::to_string(v.n);
  return r;
}

bool decodeKey(const std::string& s, const std::string& keyName, std::size_t count, std::vector<KeyVal>& out) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    auto bar = s.find('|', from);
    parts.push_back(s.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  // The name is compared without regard to case; with count 2, exactly three parts are needed.
  if (parts.size() != count + 1 || upper(unescape(parts[0])) != upper(keyName)) return false;
  out.clear();
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    if (p.empty()) return false;
    KeyVal v;
    if (p[0] == 's') {
      v.text = true;
      v.s = unescape(p.substr(1));
    } else if (p[0] == 'n') {
      try {
        // A number field that does not parse, or that overflows, fails the whole decode.
        v.n = std::stoll(p.substr(1));
      } catch (...) {
        return false;
      }
    } else {
      return false;
    }
    out.push_back(std::move(v));
  }
  return true;
}

}  // namespace pf::indexed
