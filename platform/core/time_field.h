#pragma once

#include <cstdint>
#include <cstring>

namespace pf {

// TIME: never written by the system; kept as four opaque bytes (hundredths + 1).
struct Time {
  unsigned char b[4];
  Time() { std::memset(b, 0, 4); }
  std::int32_t get() const {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(b[i]) << (8 * i);
    return static_cast<std::int32_t>(u);
  }
  void set(std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(u >> (8 * i));
  }
  operator std::int32_t() const { return get(); }  // NOLINT(google-explicit-constructor)
};

}  // namespace pf
