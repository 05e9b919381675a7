#include "platform/ui/qt/window_buttons.h"

#include <QWidget>

namespace pf::qt {

void keepItsSize(QWidget* window) {
  Qt::WindowFlags f = window->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint;
  // An MDI child can still be minimised, which Arrange Icons lines up. The fixed-size hint is
  // what stops the MDI area sizing it from its edges.
  if (window->windowType() == Qt::SubWindow) f |= Qt::WindowMinimizeButtonHint | Qt::MSWindowsFixedSizeDialogHint;
  window->setWindowFlags(f & ~Qt::WindowMaximizeButtonHint);
}

}  // namespace pf::qt
