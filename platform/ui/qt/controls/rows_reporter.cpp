/*
 * Filters the list viewport's resize events to tell the model how many whole rows fit.
 */
#include "platform/ui/qt/controls/rows_reporter.h"

#include <QWidget>

#include <algorithm>

#include "platform/ui/ui.h"
#include "platform/ui/window.h"

namespace pf::qt {

bool RowsReporter::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::Resize) {
    // A 100 px viewport with 20 px rows reports 5, and less than one row still reports 1. A count
    // is sent only when it changes and the window is found.
    int rows = std::max(1, static_cast<QWidget*>(o)->height() / rowHeight_);
    if (rows != reported_)
      if (Window* m = findWindow(window_)) {
        reported_ = rows;
        m->userListRows(feq_, rows);
      }
  }
  return false;
}

}  // namespace pf::qt
