#pragma once

#include <cstdint>

#include "platform/classes/window_codes.h"

namespace pf {

// A browse, drop list or other object that lives inside a window and takes its events.
class WindowComponent {
 public:
  virtual ~WindowComponent() = default;
  virtual void Kill() {}
  virtual void Reset(std::uint8_t /*force*/) {}
  // 1 when the window should be refreshed after the last event.
  virtual std::uint8_t ResetRequired() { return 0; }
  virtual void SetAlerts() {}
  // Sees every event the window handles; other than Continue ends its handling with that answer.
  [[nodiscard]] virtual Answer TakeEvent() { return Answer::Continue; }
  // Copies the component's controls into its fields.
  virtual void Update() {}
  // Shows the component's fields in its controls.
  virtual void UpdateWindow() {}
};

}  // namespace pf
