/*
 * Adds a menu item as a QAction to its parent menu control's menu or, with no parent menu,
 * straight to the window's menu bar, and passes each trigger to the model as a press.
 */
#include "platform/ui/qt/controls/menu_item_control.h"

#include <QAction>
#include <QMenuBar>

#include "platform/ui/qt/controls/menu_control.h"
#include "platform/ui/qt/convert.h"
#include "platform/ui/qt/qt_view.h"
#include "platform/ui/qt/window_view.h"

namespace pf::qt {

MenuItemControl::MenuItemControl(WindowView& win, const Control& c) : ControlView(win, c) {
  auto* parent = dynamic_cast<MenuControl*>(win.control(c.parent));
  QMenu* parentMenu = parent ? parent->menu() : nullptr;
  // A separator gets no trigger connection, and sync sets only its visibility and enabled state.
  if (c.separator) {
    if (parentMenu) action_ = parentMenu->addSeparator();
    return;
  }
  if (parentMenu)
    action_ = parentMenu->addAction(qs(c.text));
  else if (win.menubar)
    action_ = win.menubar->addAction(qs(c.text));
  if (!action_) return;
  QObject::connect(action_, &QAction::triggered, [t = target()] {
    if (Window* m = t()) m->userPress(t.feq);
  });
}

void MenuItemControl::sync(Window& w, const Control& c) {
  if (!action_) return;
  action_->setVisible(!c.hide);
  action_->setEnabled(w.propInt(c.feq, Prop::Enabled) != 0);
  if (c.separator) return;
  QString t = qs(c.text);
  // Qt menus show text after a tab in the shortcut column, so "Save" with key text "Ctrl+S"
  // becomes "Save\tCtrl+S".
  if (!c.keyText.empty()) t += "\t" + qs(c.keyText);
  action_->setText(t);
  // An item is made checkable only while it is checked, so an unchecked item shows no check mark.
  action_->setCheckable(c.checked);
  action_->setChecked(c.checked);
  if (!c.icon.empty()) action_->setIcon(icon(c.icon));
}

}  // namespace pf::qt
