/*
 * Connects a model Control to its Qt widget or action. make() picks the view class from the
 * control's kind. It then tags every widget with its feq and routes that widget's events, and its
 * inner editor's, through the shared view's filter. For menu actions, it reports hovering to the
 * view. sync() pushes the state every kind shares (visibility, enabled, geometry, tip, cursor,
 * font, colours) and then the kind's own content via syncContent(). Signal handlers reach the
 * model through Target, which yields no window while the view is syncing.
 */
#include "platform/ui/qt/controls/control_view.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include "platform/ui/qt/controls/button_control.h"
#include "platform/ui/qt/controls/check_control.h"
#include "platform/ui/qt/controls/combo_control.h"
#include "platform/ui/qt/controls/entry_control.h"
#include "platform/ui/qt/controls/frame_control.h"
#include "platform/ui/qt/controls/group_control.h"
#include "platform/ui/qt/controls/image_control.h"
#include "platform/ui/qt/controls/label_control.h"
#include "platform/ui/qt/controls/list_control.h"
#include "platform/ui/qt/controls/menu_control.h"
#include "platform/ui/qt/controls/menu_item_control.h"
#include "platform/ui/qt/controls/progress_control.h"
#include "platform/ui/qt/controls/region_control.h"
#include "platform/ui/qt/controls/sheet_control.h"
#include "platform/ui/qt/controls/tab_control.h"
#include "platform/ui/qt/controls/text_control.h"
#include "platform/ui/qt/convert.h"
#include "platform/ui/qt/fonts.h"
#include "platform/ui/qt/resources.h"
#include "platform/ui/qt/view.h"
#include "platform/ui/qt/window_view.h"

namespace pf::qt {

// The view keeps the window's id and the control's feq, not a pointer to the model; handlers look
// the window up again each time.
ControlView::ControlView(WindowView& win, const Control& c)
    : win_(win), windowId_(win.id), feq_(c.feq), kind_(c.kind) {}

// Returns null while the view is syncing, so signals Qt fires while sync() updates widgets reach
// no window. Callers test the result for null.
Window* ControlView::Target::operator()() const {
  if (!theView || theView->syncing()) return nullptr;
  return findWindow(window);
}

std::unique_ptr<ControlView> ControlView::make(WindowView& win, const Control& c, QWidget* parent) {
  std::unique_ptr<ControlView> v;
  switch (c.kind) {
    // Menus, items and tabs are built without the parent widget.
    case Kind::Menu: v = std::make_unique<MenuControl>(win, c); break;
    case Kind::Item: v = std::make_unique<MenuItemControl>(win, c); break;
    case Kind::String:
    case Kind::Prompt: v = std::make_unique<LabelControl>(win, c, parent); break;
    case Kind::Entry: v = std::make_unique<EntryControl>(win, c, parent); break;
    case Kind::Text: v = std::make_unique<TextControl>(win, c, parent); break;
    case Kind::Button: v = std::make_unique<ButtonControl>(win, c, parent); break;
    case Kind::Check:
    case Kind::Radio: v = std::make_unique<CheckControl>(win, c, parent); break;
    case Kind::Option:
    case Kind::Group: v = std::make_unique<GroupControl>(win, c, parent); break;
    case Kind::List: v = std::make_unique<ListControl>(win, c, parent); break;
    case Kind::Combo:
    case Kind::DropCombo:
    case Kind::DropList: v = std::make_unique<ComboControl>(win, c, parent); break;
    case Kind::Sheet: v = std::make_unique<SheetControl>(win, c, parent); break;
    case Kind::Tab: v = std::make_unique<TabControl>(win, c); break;
    case Kind::Image: v = std::make_unique<ImageControl>(win, c, parent); break;
    case Kind::Region: v = std::make_unique<RegionControl>(win, c, parent); break;
    case Kind::Box:
    case Kind::Panel:
    case Kind::Line: v = std::make_unique<FrameControl>(win, c, parent); break;
    case Kind::Progress: v = std::make_unique<ProgressControl>(win, c, parent); break;
    default: v = std::make_unique<ControlView>(win, c); break;  // menubar, toolbar: nothing to draw
  }
  // Only kinds that created a widget get the tag, the event filter and show().
  if (QWidget* w = v->widget()) {
    w->setProperty("qbFeq", c.feq);
    w->installEventFilter(theView->filter());
    // An editable combo's keystrokes go to its line edit rather than to the combo, so the editor
    // needs the filter as well.
    if (auto* cb = qobject_cast<QComboBox*>(w); cb && cb->lineEdit())
      cb->lineEdit()->installEventFilter(theView->filter());
    if (QWidget* f = v->focusTarget(); f && f != w) f->installEventFilter(theView->filter());
    // The widget is shown on creation; sync() then sets its real visibility from the model.
    w->show();
  }
  // Separators get no hover message.
  if (QAction* a = v->action(); a && !a->isSeparator()) {
    const std::uintptr_t id = win.id;
    const int feq = c.feq;
    // The lambda captures the id and feq by value and checks theView each time, so it does not
    // depend on the view object living on.
    QObject::connect(a, &QAction::hovered, [id, feq] {
      if (theView) theView->hover(id, feq);
    });
    // The message stays while the menus are open; another menu of the bar may open in place
    // of this one.
    if (auto* m = dynamic_cast<MenuControl*>(v.get());
        m && m->menu() && !dynamic_cast<MenuControl*>(win.control(c.parent)))
      QObject::connect(m->menu(), &QMenu::aboutToHide, m->menu(), [id, menu = m->menu()] {
        // The check waits for the next event-loop pass. By then a menu of the bar that opened in
        // place of this one is already the active popup, and the message then stays.
        QTimer::singleShot(0, menu, [id] {
          if (theView && !QApplication::activePopupWidget()) theView->endHover(id);
        });
      });
  }
  return v;
}

// Visibility, enabled state, geometry and tooltip are set on every call; noTips() clears the
// tooltip. The cursor is set only when named, and the font only when a size, name or style is
// given.
void ControlView::sync(Window& w, const Control& c) {
  QWidget* wd = w_;
  if (!wd) return;
  wd->setVisible(w.visible(c.feq));
  wd->setEnabled(w.propInt(c.feq, Prop::Enabled) != 0);
  wd->setGeometry(win_.u.rect(c));
  wd->setToolTip(noTips() ? QString() : qs(c.tip));
  if (!c.cursor.empty()) wd->setCursor(cursorFor(c.cursor));
  if (c.font.size > 0 || !c.font.name.empty() || c.font.style) wd->setFont(fontOf(c.font, win_.client->font()));
  // A value of -1 in color or fontColor means no colour of the control's own.
  if (c.color != -1 || c.fontColor != -1) {
    QPalette pal = wd->palette();
    if (c.color != -1) {
      pal.setColor(QPalette::Base, bgr(c.color));
      pal.setColor(QPalette::Window, bgr(c.color));
      pal.setColor(QPalette::Button, bgr(c.color));
    }
    // The text's own colour only while the control can be used: greyed, it looks greyed
    // like every other control of its window.
    if (c.fontColor != -1)
      for (auto group : {QPalette::Active, QPalette::Inactive})
        for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
          pal.setColor(group, role, bgr(c.fontColor));
    wd->setPalette(pal);
    // An Entry gets the colour in its palette but does not fill its background.
    wd->setAutoFillBackground(c.color != -1 && c.kind != Kind::Entry);
  } else if (wd->testAttribute(Qt::WA_SetPalette)) {
    wd->setPalette(QPalette());
    wd->setAutoFillBackground(false);
  }
  // The kind's own content is synced last, after the shared properties are in place.
  syncContent(w, c);
}

// A control may have only a widget or only an action; deleting a null pointer does nothing.
void ControlView::remove() {
  delete w_.data();
  delete action_.data();
}

}  // namespace pf::qt
