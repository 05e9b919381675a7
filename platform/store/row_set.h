// A set of record positions (store internals only).
#pragma once

#include <cstdint>
#include <unordered_map>

namespace pf::indexed {

// Record positions: a bit for each, in words of 64.
class RowSet {
 public:
  bool insert(std::int64_t pos) {
    std::uint64_t& word = words_[pos >> 6];
    const std::uint64_t bit = std::uint64_t{1} << (pos & 63);
    bool fresh = (word & bit) == 0;
    word |= bit;
    return fresh;
  }
  bool has(std::int64_t pos) const {
    auto it = words_.find(pos >> 6);
    return it != words_.end() && (it->second & (std::uint64_t{1} << (pos & 63))) != 0;
  }
  void erase(std::int64_t pos) {
    auto it = words_.find(pos >> 6);
    if (it != words_.end()) it->second &= ~(std::uint64_t{1} << (pos & 63));
  }
  void clear() { words_.clear(); }

 private:
  std::unordered_map<std::int64_t, std::uint64_t> words_;
};

}  // namespace pf::indexed
