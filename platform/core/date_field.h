#pragma once

#include <cstdint>
#include <cstring>

namespace pf {

// DATE: byte 0 day, byte 1 month, bytes 2-3 year; all zero means no date. Read and
// written as a day number (day 4 = 1 January 1801, 0 = none).
struct Date {
  unsigned char b[4];
  Date() { std::memset(b, 0, 4); }
  Date(std::int32_t day) { set(day); }  // NOLINT(google-explicit-constructor)
  Date& operator=(std::int32_t day) {
    set(day);
    return *this;
  }
  void set(std::int32_t day);
  std::int32_t get() const;
  operator std::int32_t() const { return get(); }  // NOLINT(google-explicit-constructor)
};

}  // namespace pf
