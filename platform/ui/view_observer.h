#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/ui.h"

namespace pf {

class Window;

// The Qt view (or nothing) follows the model through these calls; they come from inside
// program threads and must only note what to redraw.
class ViewObserver {
 public:
  virtual ~ViewObserver() = default;
  virtual void windowOpened(Window& w) = 0;
  virtual void windowClosed(std::uintptr_t id) = 0;
  virtual void windowChanged(Window& w, int feq, Prop p) = 0;  // feq 0: the window
  virtual void dialogOpened(Dialog& d) = 0;
  virtual void dialogClosed(int id) = 0;
  virtual void programChanged() = 0;  // z-order, input, cursor, tips
  // The desktop's work area for `w` (desktopArea); nothing when the view cannot tell.
  virtual std::optional<DesktopArea> desktopArea(const Window&) { return std::nullopt; }
  // The system's printers, its default first (desktopPrinters).
  virtual std::optional<std::vector<std::string>> printers() { return std::nullopt; }
};

}  // namespace pf
