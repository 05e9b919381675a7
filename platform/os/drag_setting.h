#pragma once

namespace pf {

// The desktop's drag-full-windows setting (1 on, 0 off). Linux desktops have no such
// setting: the default reads it as off and changes nothing.
class DragSetting {
 public:
  virtual ~DragSetting() = default;
  virtual int get() { return 0; }
  virtual void set(int /*value*/) {}
};

DragSetting& dragSetting();
void setDragSetting(DragSetting* setting);

}  // namespace pf
