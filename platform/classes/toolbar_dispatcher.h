#pragma once

#include <functional>
#include <vector>

namespace pf {

class Window;

// Hands a frame's toolbar buttons to whichever object wants them.
class ToolbarDispatcher {
 public:
  virtual ~ToolbarDispatcher() = default;
  void Init(Window& window);
  void Kill();
  // An object that takes toolbar buttons it knows (the last added is asked first).
  void AddTarget(std::function<bool(int control)> target);
  // True when a target handled the accepted control.
  virtual bool TakeEvent(int control);
  // Whether the control sits on the window's toolbar.
  bool IsToolbarControl(int control) const;

 private:
  Window* window_ = nullptr;
  std::vector<std::function<bool(int)>> targets_;
};

}  // namespace pf
