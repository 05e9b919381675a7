/*
 * Builds a QFrame for line, panel and box controls, and for boxes alone sets fill and border
 * colours from the control's values.
 */
#include "platform/ui/qt/controls/frame_control.h"

#include <QFrame>

#include "platform/ui/qt/convert.h"

namespace pf::qt {

FrameControl::FrameControl(WindowView& win, const Control& c, QWidget* parent) : ControlView(win, c) {
  auto* f = new QFrame(parent);
  // A line at least as wide as it is tall is horizontal, so w 40, h 2 or a square gives HLine and
  // w 2, h 40 gives VLine.
  if (c.kind == Kind::Line)
    f->setFrameShape(c.w >= c.h ? QFrame::HLine : QFrame::VLine);
  else if (c.kind == Kind::Panel)
    f->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  else
    f->setFrameStyle(QFrame::Box | QFrame::Plain);
  w_ = f;
}

void FrameControl::syncContent(Window&, const Control& c) {
  if (c.kind != Kind::Box) return;
  auto* f = static_cast<QFrame*>(w_.data());
  QPalette pal = f->palette();
  // A value of -1 means no colour was given. A fill also needs autoFillBackground, or the Window
  // colour is set but never painted.
  if (c.fill != -1) {
    pal.setColor(QPalette::Window, bgr(c.fill));
    f->setAutoFillBackground(true);
  }
  if (c.color != -1) pal.setColor(QPalette::WindowText, bgr(c.color));
  f->setPalette(pal);
}

}  // namespace pf::qt
