#pragma once

namespace pf {

// For a change of whole files that must not meet a writer of this process half-way: while
// it lives it counts as a call that waits for a lock, so the walks that hold a file over
// their turns let go of it at their next turn and wait before they take it again.
class LockWaiter {
 public:
  LockWaiter();
  ~LockWaiter();
  LockWaiter(const LockWaiter&) = delete;
  LockWaiter& operator=(const LockWaiter&) = delete;
};

}  // namespace pf
