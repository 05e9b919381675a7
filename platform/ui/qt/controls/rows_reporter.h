#pragma once

#include <QEvent>
#include <QObject>

#include <cstdint>

namespace pf::qt {

// Tells the model how many rows the list shows whenever its viewport changes size.
class RowsReporter : public QObject {
 public:
  RowsReporter(std::uintptr_t window, int feq, int rowHeight, QObject* parent)
      : QObject(parent), window_(window), feq_(feq), rowHeight_(rowHeight) {}
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  std::uintptr_t window_;
  int feq_, rowHeight_;
  int reported_ = 0;
};

}  // namespace pf::qt
