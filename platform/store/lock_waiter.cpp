/*
 * Counts as a lock waiter for exactly its own lifetime.
 */
#include "platform/store/lock_waiter.h"

#include "platform/store/lock_wait.h"

namespace pf {

LockWaiter::LockWaiter() { countLockWaiter(true); }
LockWaiter::~LockWaiter() { countLockWaiter(false); }

}  // namespace pf
