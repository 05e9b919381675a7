/*
 * Returns the installed drag setting, or the base class, which reads 0 and ignores writes.
 */
#include "platform/os/drag_setting.h"

namespace pf {
namespace {

DragSetting defaultDrag;
DragSetting* installedDrag = nullptr;

}  // namespace

DragSetting& dragSetting() { return installedDrag ? *installedDrag : defaultDrag; }
void setDragSetting(DragSetting* setting) { installedDrag = setting; }

}  // namespace pf
