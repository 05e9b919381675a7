// A key's values as the indexed driver reads them from its index columns, and as a
// Position carries them between the driver's cursors (store internals only).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace pf::indexed {

// One value of a key column: folded text or a number.
struct KeyVal {
  bool text = false;
  std::string s;
  std::int64_t n = 0;
  bool operator==(const KeyVal& o) const { return text == o.text && s == o.s && n == o.n; }
};

void bindKeyVal(sqlite3_stmt* st, int i, const KeyVal& v);
KeyVal columnKeyVal(sqlite3_stmt* st, int col, bool text);

// Key values in a Position: "<key name>|s<text>|n<number>...", with bytes that would
// not survive a blank-padded text field escaped as %XX.
std::string encodeKey(const std::string& keyName, const std::vector<KeyVal>& vals);
// False when `s` is not a position's key of `keyName` with `count` values.
bool decodeKey(const std::string& s, const std::string& keyName, std::size_t count, std::vector<KeyVal>& out);

}  // namespace pf::indexed
