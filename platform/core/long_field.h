/*
 * Stores a LONG as four single bytes, least significant first, so the field has alignment 1 and
 * reads the same on any host byte order. Values pass through uint32_t, so -2 is stored as FE FF FF
 * FF and reads back as -2.
 */
#pragma once

#include <cstdint>
#include <cstring>

namespace pf {

// LONG: signed 32 bits, little-endian.
struct Long {
  unsigned char b[4];
  Long() { std::memset(b, 0, 4); }
  Long(std::int32_t v) { set(v); }  // NOLINT(google-explicit-constructor)
  Long& operator=(std::int32_t v) {
    set(v);
    return *this;
  }
  void set(std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(u >> (8 * i));
  }
  std::int32_t get() const {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(b[i]) << (8 * i);
    return static_cast<std::int32_t>(u);
  }
  operator std::int32_t() const { return get(); }  // NOLINT(google-explicit-constructor)
  Long& operator+=(std::int32_t d) {
    set(get() + d);
    return *this;
  }
};

}  // namespace pf
