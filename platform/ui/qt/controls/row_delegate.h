#pragma once

#include <QModelIndex>
#include <QObject>
#include <QSize>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QWidget>

namespace pf::qt {

// Every row as high as a row of text in the list's font, whatever its cells hold, so that
// a page holds a known number of rows.
class RowDelegate : public QStyledItemDelegate {
 public:
  RowDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    return QSize(QStyledItemDelegate::sizeHint(o, i).width(), height_);
  }
  // A row's own text colour shows only while the list can be used.
  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
    QStyledItemDelegate::initStyleOption(o, i);
    if (!(o->state & QStyle::State_Enabled) && o->widget)
      o->palette.setBrush(QPalette::Text, o->widget->palette().brush(QPalette::Disabled, QPalette::Text));
  }

 private:
  int height_;
};

}  // namespace pf::qt
