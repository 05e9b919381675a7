/*
 * Shows a list control as a QTreeWidget inside a holder widget. An immediate list also gets its
 * own scroll bar beside the tree. Clicks, double clicks, context menu requests, column resizes and
 * scroll bar actions become calls on the model window that target() resolves, and each of those
 * calls returns early when the window is gone. syncContent lays out the tree and the bar inside
 * the control's rectangle and sets up the columns from the format. It rebuilds every row only when
 * a text signature of the rows changes, then moves the current item to the selected row. Rows and
 * columns go to the model one-based, while Qt counts them from zero.
 */
#include "platform/ui/qt/controls/list_control.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidget>

#include "platform/ui/keys.h"
#include "platform/ui/qt/controls/row_delegate.h"
#include "platform/ui/qt/controls/rows_reporter.h"
#include "platform/ui/qt/convert.h"
#include "platform/ui/qt/fonts.h"
#include "platform/ui/qt/qt_view.h"
#include "platform/ui/qt/view.h"
#include "platform/ui/qt/window_view.h"

namespace pf::qt {

ListControl::ListControl(WindowView& win, const Control& c, QWidget* parent) : ControlView(win, c) {
  // The holder is the control's widget. The tree and, for immediate lists, the scroll bar are its
  // children, and syncContent places them.
  auto* holder = new QWidget(parent);
  auto* tree = new QTreeWidget(holder);
  tree_ = tree;
  tree->setRootIsDecorated(false);
  tree->setUniformRowHeights(true);
  tree->setAllColumnsShowFocus(true);
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  tree->header()->setStretchLastSection(false);
  tree->header()->setSectionsMovable(false);
  // Tags the tree with its control number under the qbFeq property, which the input filter reads.
  tree->setProperty("qbFeq", c.feq);
  tree->viewport()->installEventFilter(theView->filter());
  // The control's own font is used only when it names a size, a family or a style; otherwise the
  // window's client font is used.
  QFont font = c.font.size > 0 || !c.font.name.empty() || c.font.style ? fontOf(c.font, win.client->font())
                                                                       : win.client->font();
  // Rows are 4 px taller than a line of the font, so 17 px text gives 21 px rows and 18 px icons.
  // RowDelegate and RowsReporter get the same height, so the number of rows reported matches what
  // is drawn.
  int rowHeight = QFontMetrics(font).height() + 4;
  tree->setIconSize(QSize(rowHeight - 3, rowHeight - 3));
  tree->setItemDelegate(new RowDelegate(rowHeight, tree));
  Target t = target();
  tree->viewport()->installEventFilter(new RowsReporter(t.window, c.feq, rowHeight, tree));
  // The right mouse button: the row under the pointer is chosen, then the list gets the
  // MouseRight key, which a procedure alerts for its popup menu.
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(tree, &QWidget::customContextMenuRequested, [t, tree](const QPoint& at) {
    Window* m = t();
    if (!m) return;
    // Focus moves before the selection and the key, so the list already has the focus when
    // MouseRight reaches it.
    if (m->focus() != t.feq) m->userFocus(t.feq);
    // Qt's zero-based index becomes the model's one-based row. A click off every row sends only
    // the key.
    if (QTreeWidgetItem* it = tree->itemAt(at)) m->userSelectRow(t.feq, tree->indexOfTopLevelItem(it) + 1);
    m->userKey(Key::MouseRight);
  });
  QObject::connect(tree, &QTreeWidget::itemClicked, [t, tree](QTreeWidgetItem* it, int col) {
    if (Window* m = t()) m->userSelectRow(t.feq, tree->indexOfTopLevelItem(it) + 1, col + 1);
  });
  QObject::connect(tree, &QTreeWidget::itemDoubleClicked, [t, tree](QTreeWidgetItem* it, int col) {
    if (Window* m = t()) m->userDoubleClick(t.feq, tree->indexOfTopLevelItem(it) + 1, col + 1);
  });
  Units u = win.u;
  // A size of 0 comes from hiding a column and is not reported. Any other width goes back to the
  // model in dialog units.
  QObject::connect(tree->header(), &QHeaderView::sectionResized, [t, u](int logical, int, int size) {
    if (size == 0) return;
    if (Window* m = t()) m->userColumnResize(t.feq, logical + 1, u.dx(size));
  });
  if (c.immediate) {
    // The procedure holds one page of rows: the scroll bar asks it for more.
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* bar = new QScrollBar(Qt::Vertical, holder);
    bar_ = bar;
    // The fixed 0 to 100 range takes the model's vscrollPos as it is given.
    bar->setRange(0, 100);
    bar->setPageStep(10);
    QObject::connect(bar, &QScrollBar::actionTriggered, [t, bar](int action) {
      Window* m = t();
      if (!m) return;
      switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: m->userScroll(t.feq, EVENT::ScrollDown); break;
        case QAbstractSlider::SliderSingleStepSub: m->userScroll(t.feq, EVENT::ScrollUp); break;
        case QAbstractSlider::SliderPageStepAdd: m->userScroll(t.feq, EVENT::PageDown); break;
        case QAbstractSlider::SliderPageStepSub: m->userScroll(t.feq, EVENT::PageUp); break;
        case QAbstractSlider::SliderToMinimum: m->userScroll(t.feq, EVENT::ScrollTop); break;
        case QAbstractSlider::SliderToMaximum: m->userScroll(t.feq, EVENT::ScrollBottom); break;
        // A drag sends the slider's position in that 0 to 100 range; the other actions send only a
        // direction.
        case QAbstractSlider::SliderMove: m->userScroll(t.feq, EVENT::ScrollDrag, bar->sliderPosition()); break;
        default: break;
      }
    });
  }
  w_ = holder;
}

QWidget* ListControl::focusTarget() const { return tree_; }

void ListControl::syncContent(Window& w, const Control& c) {
  QTreeWidget* tree = tree_;
  int feq = c.feq;
  const Units& u = win_.u;
  QRect r = u.rect(c);
  // An immediate list's bar takes a fixed 16 px strip at the right of the control's rectangle.
  int barW = bar_ ? 16 : 0;
  tree->setGeometry(0, 0, r.width() - barW, r.height());
  if (bar_) {
    bar_->setGeometry(r.width() - barW, 0, barW, r.height());
    bar_->setValue(c.vscrollPos);
  }
  // The tree keeps at least one column, even when the model reports none.
  int cols = std::max(1, w.columnCount(feq));
  bool header = false;
  QStringList heads;
  for (const auto& col : c.format.columns) {
    // The header is shown only if some column has a non-empty heading.
    header = header || !col.header.empty();
    heads << qs(col.header);
  }
  if (tree->columnCount() != cols) tree->setColumnCount(cols);
  if (!c.format.columns.empty()) tree->setHeaderLabels(heads);
  tree->setHeaderHidden(!header);
  for (int i = 0; i < static_cast<int>(c.format.columns.size()); ++i) {
    const auto& col = c.format.columns[static_cast<std::size_t>(i)];
    // A width of 0 hides the column. A negative width neither hides the column nor changes its
    // current width.
    tree->setColumnHidden(i, col.width == 0);
    if (col.width > 0) tree->setColumnWidth(i, u.px(col.width));
    tree->header()->setSectionResizeMode(i, col.resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
  }
  // Rows: rebuilt when what they show changed.
  std::string sig = std::to_string(c.rows.size()) + "/" + std::to_string(c.selected);
  // The signature joins the row count, the selection, every cell's text and each cell's icon and
  // colours. Any change there rebuilds all rows, and unchanged content rebuilds nothing; for
  // example, 2 rows with row 1 selected start the signature as "2/1".
  for (int row = 1; row <= static_cast<int>(c.rows.size()); ++row)
    for (int col = 1; col <= cols; ++col) sig += "|" + w.cellText(feq, row, col);
  for (const auto& row : c.rows)
    for (const auto& cell : row.cells)
      sig += "#" + std::to_string(cell.icon) + "," + std::to_string(cell.fg) + "," + std::to_string(cell.bg);
  if (sig != rowsSeen_) {
    rowsSeen_ = sig;
    tree->clear();
    QList<QTreeWidgetItem*> items;
    for (int row = 1; row <= static_cast<int>(c.rows.size()); ++row) {
      auto* item = new QTreeWidgetItem();
      const ListRow& lr = w.row(feq, row);
      for (int col = 1; col <= cols; ++col) {
        const ListColumn* fc = col <= static_cast<int>(c.format.columns.size())
                                   ? &c.format.columns[static_cast<std::size_t>(col - 1)]
                                   : nullptr;
        // A format column reads the row cell named by its field. A column beyond the format reads
        // the cell with its own number.
        int field = fc ? fc->field : col;
        const ListCell* cell = field >= 1 && field <= static_cast<int>(lr.cells.size())
                                   ? &lr.cells[static_cast<std::size_t>(field - 1)]
                                   : nullptr;
        // An icon column shows no text, only an icon found in c.icons. An icon of 0 or an id not
        // in the map leaves the cell empty.
        if (fc && fc->icon) {
          if (cell && cell->icon > 0) {
            auto it = c.icons.find(cell->icon);
            if (it != c.icons.end()) item->setIcon(col - 1, icon(it->second));
          }
        } else {
          item->setText(col - 1, qs(w.cellText(feq, row, col)));
        }
        if (fc) {
          // 'R' and 'D' align right, 'C' centres, and any other value aligns left.
          Qt::Alignment al = fc->align == 'R' || fc->align == 'D' ? Qt::AlignRight
                             : fc->align == 'C'                   ? Qt::AlignHCenter
                                                                  : Qt::AlignLeft;
          item->setTextAlignment(col - 1, al | Qt::AlignVCenter);
        }
        if (fc && fc->colors && cell) {
          // A colour of -1 is not set, so the item keeps its default brush.
          if (cell->fg != -1) item->setForeground(col - 1, bgr(cell->fg));
          if (cell->bg != -1) item->setBackground(col - 1, bgr(cell->bg));
        }
      }
      items << item;
    }
    tree->addTopLevelItems(items);
  }
  // The current item follows the model's one-based selection. A selection of 0 or past the last
  // row clears the selection.
  if (c.selected >= 1 && c.selected <= tree->topLevelItemCount()) {
    QTreeWidgetItem* it = tree->topLevelItem(c.selected - 1);
    if (tree->currentItem() != it) tree->setCurrentItem(it);
  } else {
    tree->clearSelection();
  }
}

}  // namespace pf::qt
