/*
 * Rate-limits yieldTurn by the steady clock; between turns, give costs one clock read.
 */
#include "platform/runtime/turn_giver.h"

#include <chrono>

#include "platform/runtime/runtime.h"

namespace pf {

namespace {
std::int64_t steadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

TurnGiver::TurnGiver(int ms) : ms_(ms), last_(steadyNanoseconds()) {}

void TurnGiver::give() {
  if (steadyNanoseconds() - last_ < std::int64_t{ms_} * 1000000) return;
  yieldTurn();
  // Timed after the yield, so other threads' turns count toward no interval.
  last_ = steadyNanoseconds();
}

}  // namespace pf
