// The wait cursor for as long as a scope runs.
#pragma once

#include "platform/ui/ui.h"

namespace pf {

struct WaitCursor {
  WaitCursor() { pushWaitCursor(); }
  ~WaitCursor() { popWaitCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace pf
