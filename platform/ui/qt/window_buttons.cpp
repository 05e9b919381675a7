#include "platform/ui/qt/window_buttons.h"

#include <QWidget>

namespace pf::qt {

void withoutMaximizeButton(QWidget* window) {
  Qt::WindowFlags f = window->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint;
  // An MDI child can still be minimised, which Arrange Icons lines up.
  if (window->windowType() == Qt::SubWindow) f |= Qt::WindowMinimizeButtonHint;
  window->setWindowFlags(f & ~Qt::WindowMaximizeButtonHint);
}

}  // namespace pf::qt
