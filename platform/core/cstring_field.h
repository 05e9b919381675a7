/*
 * Holds a CSTRING(N) field: N bytes of text ended by a zero byte, stored inline in a record buffer
 * and convertible to and from standard strings. Every constructor and assignment goes through
 * assign, which leaves at least one trailing zero byte. Readers find the end with strnlen bounded
 * by N.
 */
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/core/strings.h"

namespace pf {

// CSTRING(n): at most n - 1 bytes followed by a zero byte. Blank means empty.
template <std::size_t N>
struct CString {
  // N - 1 below is the room left for text, so N must leave space for the zero byte.
  static_assert(N >= 1);
  static constexpr std::size_t size = N;
  char b[N];

  CString() { clear(); }
  CString(std::string_view s) { assign(s); }  // NOLINT(google-explicit-constructor)
  CString(const char* s) { assign(s); }       // NOLINT(google-explicit-constructor)
  CString& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  CString& operator=(const std::string& s) {
    assign(s);
    return *this;
  }
  CString& operator=(const char* s) {
    assign(s);
    return *this;
  }

  void assign(std::string_view s) {
    std::size_t z = s.find('\0');
    // Text after an embedded zero would be stored but never read back, since len() stops at the
    // first zero.
    if (z != std::string_view::npos) s = s.substr(0, z);
    // Cuts at a UTF-8 character boundary: with N = 4, "aé!" (4 bytes) keeps "aé", 3 bytes.
    std::size_t n = utf8Fit(s, N - 1);
    std::memcpy(b, s.data(), n);
    std::memset(b + n, 0, N - n);
  }
  void clear() { std::memset(b, 0, N); }
  std::size_t len() const { return strnlen(b, N); }
  std::string str() const { return std::string(b, len()); }
  std::string clip() const {
    // Only trailing blanks go, so blank() holds for empty text and for text of blanks alone.
    std::size_t n = len();
    while (n > 0 && b[n - 1] == ' ') --n;
    return std::string(b, n);
  }
  std::string_view view() const { return std::string_view(b, len()); }
  bool blank() const { return clip().empty(); }
  operator std::string() const { return str(); }  // NOLINT(google-explicit-constructor)
  friend bool operator==(const CString& a, std::string_view s) { return a.view() == s; }
};

}  // namespace pf
