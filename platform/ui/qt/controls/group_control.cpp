#include "platform/ui/qt/controls/group_control.h"

#include <qdrawutil.h>
#include <QGroupBox>
#include <QPainter>
#include <QStyle>

#include "platform/ui/qt/convert.h"
#include "platform/ui/qt/dialog_units.h"

namespace pf::qt {
namespace {

// A group box drawn as the layouts expect it: the caption sits on the top frame line, so
// the controls placed inside the group's rectangle are inside the frame and below the
// caption. (The styles draw the caption above the frame, and the frame's top line then runs
// through the first row of the group's controls.)
class CaptionedBox : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QString text = title();
    QFontMetrics fm(font());
    int h = lineHeight(font());
    QRect caption;
    if (!text.isEmpty()) caption = QRect(fm.averageCharWidth(), 0, fm.horizontalAdvance(text), h);
    int top = text.isEmpty() ? 0 : h / 2;
    p.save();
    if (!caption.isEmpty()) p.setClipRegion(QRegion(rect()) - caption.adjusted(-2, 0, 2, 0));
    qDrawShadeRect(&p, QRect(0, top, width(), height() - top), palette(), true, 1, 0);
    p.restore();
    if (!caption.isEmpty())
      style()->drawItemText(&p, caption, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), text,
                            QPalette::WindowText);
  }
};

}  // namespace

GroupControl::GroupControl(WindowView& win, const Control& c, QWidget* parent) : ControlView(win, c) {
  // An option group that is not boxed only groups its radios: nothing of it is drawn.
  if (c.kind == Kind::Option && !c.boxed) {
    auto* w = new QWidget(parent);
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    w_ = w;
  } else {
    w_ = new CaptionedBox(parent);
  }
}

void GroupControl::syncContent(Window&, const Control& c) {
  if (auto* g = qobject_cast<QGroupBox*>(w_.data())) g->setTitle(plain(c.text));
}

}  // namespace pf::qt
