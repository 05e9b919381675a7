#pragma once

#include <cstdint>

namespace pf {

// For a long piece of work on a program thread: give() hands the event loop a turn once
// `ms` milliseconds have gone by since the last one (call it often).
class TurnGiver {
 public:
  explicit TurnGiver(int ms = 40);
  void give();

 private:
  int ms_;
  std::int64_t last_;  // steady clock, nanoseconds
};

}  // namespace pf
