/*
 * Holds a MEMO(N) field's text in the record buffer. Unlike CString, no byte is kept for a
 * terminator: a full memo has no zero byte, and len() then stops at N.
 */
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/core/strings.h"

namespace pf {

// MEMO(n): free text of up to n bytes kept beside the fixed part of the record.
template <std::size_t N>
struct Memo {
  static constexpr std::size_t size = N;
  char b[N];
  Memo() { clear(); }
  Memo& operator=(std::string_view s) {
    // Cuts at a UTF-8 character boundary to at most N bytes; the bytes after the text are zeroed,
    // so len() finds its end.
    std::size_t n = utf8Fit(s, N);
    std::memcpy(b, s.data(), n);
    std::memset(b + n, 0, N - n);
    return *this;
  }
  Memo& operator=(const std::string& s) { return *this = std::string_view(s); }
  Memo& operator=(const char* s) { return *this = std::string_view(s); }
  void clear() { std::memset(b, 0, N); }
  std::size_t len() const { return strnlen(b, N); }
  std::string str() const { return std::string(b, len()); }
  std::string clip() const {
    std::size_t n = len();
    while (n > 0 && (b[n - 1] == ' ' || b[n - 1] == '\0')) --n;
    return std::string(b, n);
  }
  bool blank() const { return clip().empty(); }
  operator std::string() const { return str(); }  // NOLINT(google-explicit-constructor)
};

}  // namespace pf
