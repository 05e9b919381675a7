#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/core/strings.h"

namespace pf {

// STRING(n): exactly n bytes, blank padded on the right. Blank means all blanks.
template <std::size_t N>
struct String {
  static constexpr std::size_t size = N;
  char b[N];

  String() { clear(); }
  String(std::string_view s) { assign(s); }  // NOLINT(google-explicit-constructor)
  String(const char* s) { assign(s); }       // NOLINT(google-explicit-constructor)
  String& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  String& operator=(const std::string& s) {
    assign(s);
    return *this;
  }
  String& operator=(const char* s) {
    assign(s);
    return *this;
  }

  void assign(std::string_view s) {
    std::size_t n = utf8Fit(s, N);
    std::memcpy(b, s.data(), n);
    std::memset(b + n, ' ', N - n);
  }
  void clear() { std::memset(b, ' ', N); }
  // The whole field, trailing blanks included.
  std::string str() const { return std::string(b, N); }
  // The text without its trailing blanks.
  std::string clip() const { return std::string(b, clipLen()); }
  std::string_view view() const { return std::string_view(b, clipLen()); }
  std::size_t clipLen() const {
    std::size_t n = N;
    while (n > 0 && b[n - 1] == ' ') --n;
    return n;
  }
  bool blank() const { return clipLen() == 0; }
  operator std::string() const { return clip(); }  // NOLINT(google-explicit-constructor)
  // Padded strings compare without regard to trailing blanks, letter case counting.
  friend bool operator==(const String& a, std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return a.view() == s.substr(0, n);
  }
  template <std::size_t M>
  friend bool operator==(const String& a, const String<M>& c) {
    return a.view() == c.view();
  }
};

}  // namespace pf
