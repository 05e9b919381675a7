/*
 * Passes an accepted control to the registered targets, newest first, but only when the control
 * sits under a toolbar of the window given to Init; the first target that returns true ends the
 * search.
 */
#include "platform/classes/toolbar_dispatcher.h"

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace pf {

void ToolbarDispatcher::Init(Window& window) { window_ = &window; }

void ToolbarDispatcher::Kill() {
  targets_.clear();
  window_ = nullptr;
}

void ToolbarDispatcher::AddTarget(std::function<bool(int)> target) { targets_.push_back(std::move(target)); }

bool ToolbarDispatcher::TakeEvent(int control) {
  if (!window_ || !IsToolbarControl(control)) return false;
  for (auto it = targets_.rbegin(); it != targets_.rend(); ++it)
    if ((*it)(control)) return true;
  return false;
}

bool ToolbarDispatcher::IsToolbarControl(int control) const {
  if (!window_ || control == 0) return false;
  // Walks from the control up through its parents, looking each one up in the window; a control
  // without a parent ends the walk.
  for (const Control* c = window_->control(control); c; c = c->parent ? window_->control(c->parent) : nullptr) {
    if (c->kind == Kind::Toolbar) return true;
    if (!c->parent) break;
  }
  return false;
}

}  // namespace pf
