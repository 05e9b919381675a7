/*
 * Builds the help window: a toolbar and a splitter holding tabs (contents tree, keyword index,
 * search) beside a HelpPageView. Each list or tree item keeps its page name under PageRole, and
 * every route to a page ends in open(). The browser reports each page change through
 * sourceChanged, which follow() uses to mark the page in the tree. present() reloads the tree and
 * lists through setBook() only when another file is asked for.
 */
#include "platform/os/help_window.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>

#include "platform/classes/help_book.h"
#include "platform/classes/help_viewer.h"
#include "platform/core/strings.h"
#include "platform/os/help_page_view.h"
#include "platform/ui/qt/convert.h"
#include "platform/ui/qt/qt_view.h"

namespace pf {
namespace {

// Item data role that holds the page name for tree, index and result items.
constexpr int PageRole = Qt::UserRole;

// The buddy makes the label's & key move focus to the field; the parent owns the label.
QWidget* labelled(const char* text, QWidget* field, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setBuddy(field);
  return label;
}

}  // namespace

HelpWindow::HelpWindow() {
  setObjectName("helpWindow");
  // Closing only hides the window, so the same object and its page history are reused by the next
  // present().
  setAttribute(Qt::WA_DeleteOnClose, false);
  QIcon icon = qt::icon("HELP2.ico");
  // The icon is set only when the resource was found.
  if (!icon.isNull()) setWindowIcon(icon);

  auto* bar = new QToolBar(this);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  back_ = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), "&Back");
  forward_ = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), "&Forward");
  home_ = bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), "&Contents");
  back_->setObjectName("back");
  forward_->setObjectName("forward");
  home_->setObjectName("home");
  back_->setShortcut(QKeySequence::Back);
  forward_->setShortcut(QKeySequence::Forward);
  // Both stay disabled until the browser reports history through backwardAvailable and
  // forwardAvailable.
  back_->setEnabled(false);
  forward_->setEnabled(false);

  page_ = new HelpPageView;
  page_->setObjectName("page");
  // The browser does not follow links itself; the handler below decides.
  page_->setOpenLinks(false);
  connect(page_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
    // Links resolve against the shown page, so "help:/a/b" plus "c" gives "help:/a/c"; addresses
    // with any other scheme are ignored.
    QUrl to = page_->source().resolved(link);
    if (to.scheme() == "help") page_->setSource(to);
  });
  connect(page_, &QTextBrowser::backwardAvailable, back_, &QAction::setEnabled);
  connect(page_, &QTextBrowser::forwardAvailable, forward_, &QAction::setEnabled);
  // Fires for Back and Forward as well as links, so the tree selection follows every page change.
  connect(page_, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) { follow(HelpPageView::pageOf(url)); });
  connect(back_, &QAction::triggered, page_, &QTextBrowser::backward);
  connect(forward_, &QAction::triggered, page_, &QTextBrowser::forward);
  connect(home_, &QAction::triggered, this, [this] {
    // When the book is not found, only the Contents tab is selected.
    if (const HelpBook* b = findHelpBook(page_->file)) open(b->contents);
    tabs_->setCurrentIndex(0);
  });

  tabs_ = new QTabWidget;
  tabs_->setObjectName("tabs");
  tabs_->addTab(contentsPane(), "C&ontents");
  tabs_->addTab(indexPane(), "I&ndex");
  tabs_->addTab(searchPane(), "&Search");

  auto* split = new QSplitter(Qt::Horizontal);
  split->addWidget(tabs_);
  split->addWidget(page_);
  // The page pane takes any extra width; the start sizes 300 and 540 add up to the window's 840.
  split->setStretchFactor(1, 1);
  split->setSizes({300, 540});

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(split, 1);
  resize(840, 580);
}

void HelpWindow::present(const HelpShown& what) {
  // Names are compared lower-cased, so "App.hlp" and "app.hlp" count as the same book and keep the
  // tree and history.
  if (pf::lower(what.file) != pf::lower(page_->file)) setBook(what.file);
  // Without the contents flag the current tab stays as it was.
  if (what.contents) tabs_->setCurrentIndex(0);
  open(what.page);
  // A minimized window is restored first, since raise() and activateWindow() alone would leave it
  // minimized.
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

QWidget* HelpWindow::contentsPane() {
  auto* pane = new QWidget;
  auto* layout = new QVBoxLayout(pane);
  tree_ = new QTreeWidget(pane);
  tree_->setObjectName("contents");
  tree_->setHeaderHidden(true);
  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { openItem(item); });
  connect(tree_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { openItem(item); });
  layout->addWidget(tree_);
  return pane;
}

QWidget* HelpWindow::indexPane() {
  auto* pane = new QWidget;
  auto* layout = new QVBoxLayout(pane);
  indexEntry_ = new QLineEdit(pane);
  indexEntry_->setObjectName("indexEntry");
  index_ = new QListWidget(pane);
  index_->setObjectName("index");
  auto* display = new QPushButton("&Display", pane);
  display->setObjectName("indexShow");
  layout->addWidget(labelled("Type in the &keyword to find:", indexEntry_, pane));
  layout->addWidget(indexEntry_);
  layout->addWidget(index_, 1);
  layout->addWidget(display, 0, Qt::AlignRight);
  // Typing selects the first keyword at or after the text, as in a dictionary.
  connect(indexEntry_, &QLineEdit::textEdited, this, [this](const QString& text) {
    // The trimmed, lower-cased text is compared byte-wise with each lower-cased keyword. With
    // "apple", "banana", "cherry", typing "b" selects "banana" and "bz" selects "cherry"; text
    // past every keyword leaves the selection unchanged.
    std::string typed = pf::lower(text.trimmed().toStdString());
    for (int i = 0; i < index_->count(); ++i)
      if (pf::lower(index_->item(i)->text().toStdString()) >= typed) {
        index_->setCurrentRow(i);
        index_->scrollToItem(index_->item(i), QAbstractItemView::PositionAtTop);
        return;
      }
  });
  auto openSelected = [this] {
    // With no current item nothing opens.
    if (QListWidgetItem* item = index_->currentItem()) open(item->data(PageRole).toString().toStdString());
  };
  connect(indexEntry_, &QLineEdit::returnPressed, this, openSelected);
  connect(display, &QPushButton::clicked, this, openSelected);
  connect(index_, &QListWidget::itemActivated, this, openSelected);
  return pane;
}

QWidget* HelpWindow::searchPane() {
  auto* pane = new QWidget;
  auto* layout = new QVBoxLayout(pane);
  searchEntry_ = new QLineEdit(pane);
  searchEntry_->setObjectName("searchEntry");
  auto* list = new QPushButton("&List Topics", pane);
  list->setObjectName("searchGo");
  results_ = new QListWidget(pane);
  results_->setObjectName("searchResults");
  auto* display = new QPushButton("&Display", pane);
  display->setObjectName("searchShow");
  auto* row = new QHBoxLayout;
  row->addWidget(searchEntry_, 1);
  row->addWidget(list);
  layout->addWidget(labelled("Type in the &word(s) to search for:", searchEntry_, pane));
  layout->addLayout(row);
  layout->addWidget(labelled("Select &topic to display:", results_, pane));
  layout->addWidget(results_, 1);
  layout->addWidget(display, 0, Qt::AlignRight);
  connect(searchEntry_, &QLineEdit::returnPressed, this, [this] { listTopics(); });
  connect(list, &QPushButton::clicked, this, [this] { listTopics(); });
  auto openSelected = [this] {
    QListWidgetItem* item = results_->currentItem();
    // The "No topics found." line has no flags and no page, so it is refused here.
    if (!item || !(item->flags() & Qt::ItemIsEnabled)) return;
    open(item->data(PageRole).toString().toStdString());
    // The first searched word is selected in the page.
    QString first = searchEntry_->text().simplified().section(' ', 0, 0);
    if (!first.isEmpty()) page_->find(first);
  };
  connect(display, &QPushButton::clicked, this, openSelected);
  connect(results_, &QListWidget::itemActivated, this, openSelected);
  return pane;
}

void HelpWindow::listTopics() {
  // Clearing first keeps repeated searches from piling up; with no book the list stays empty,
  // without the placeholder.
  results_->clear();
  const HelpBook* book = findHelpBook(page_->file);
  if (!book) return;
  auto hits = book->search(searchEntry_->text().toStdString());
  for (const HelpHit& h : hits) {
    auto* item = new QListWidgetItem(qt::qs(h.title), results_);
    item->setData(PageRole, qt::qs(h.page));
  }
  if (hits.empty()) {
    auto* none = new QListWidgetItem("No topics found.", results_);
    none->setFlags(Qt::NoItemFlags);
  } else {
    // The first hit is made current, so Enter or Display opens it directly.
    results_->setCurrentRow(0);
  }
}

void HelpWindow::setBook(const std::string& file) {
  // loadResource reads `file`, so it must be set before any page loads. Clearing history keeps
  // Back from going to a page name that would now be read from the new file.
  page_->file = file;
  page_->clearHistory();
  tree_->clear();
  index_->clear();
  results_->clear();
  const HelpBook* book = findHelpBook(file);
  // The contents page's title names the window; with no book, "app.hlp" gives "app.hlp - Help".
  setWindowTitle(book ? qt::qs(book->title(book->contents)) : qt::qs(file + " - Help"));
  if (!book) return;
  // A std::function is needed because the lambda calls itself for each level of children.
  std::function<void(const std::vector<HelpContentsEntry>&, QTreeWidgetItem*)> add =
      [&](const std::vector<HelpContentsEntry>& entries, QTreeWidgetItem* parent) {
        for (const HelpContentsEntry& e : entries) {
          auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
          item->setText(0, qt::qs(e.title));
          item->setToolTip(0, qt::qs(e.title));
          item->setData(0, PageRole, qt::qs(e.page));
          // Entries with children or no page get a folder icon; openItem opens nothing for those
          // without a page.
          bool folder = !e.children.empty() || e.page.empty();
          item->setIcon(0, style()->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
          add(e.children, item);
        }
      };
  if (!book->tree.empty()) {
    add(book->tree, nullptr);
  } else {
    // A file without a contents list: its pages by title.
    std::vector<HelpContentsEntry> flat;
    // Each page's title comes from the book, listed in the order of book->pages, with no children.
    for (const auto& p : book->pages) flat.push_back({book->title(p.first), p.first, {}});
    add(flat, nullptr);
  }
  tree_->expandAll();
  for (const HelpIndexEntry& e : book->index) {
    auto* item = new QListWidgetItem(qt::qs(e.keyword), index_);
    item->setData(PageRole, qt::qs(e.page));
  }
}

// A page name that is already shown is reloaded rather than set again: after setBook the same name
// can belong to another file, and reload() reads it again through loadResource.
void HelpWindow::open(const std::string& page) {
  if (page.empty()) return;
  QUrl url = HelpPageView::urlOf(page);
  if (page_->source() == url)
    page_->reload();
  else
    page_->setSource(url, QTextDocument::HtmlResource);
}

void HelpWindow::openItem(QTreeWidgetItem* item) {
  // A null item or an entry without a page does nothing.
  std::string page = item ? item->data(0, PageRole).toString().toStdString() : std::string();
  if (!page.empty()) open(page);
}

void HelpWindow::follow(const std::string& page) {
  // The first item in the walk order whose page matches is selected; with no match, for instance a
  // page reached only by a link, the selection is cleared.
  QTreeWidgetItemIterator it(tree_);
  for (; *it; ++it)
    if ((*it)->data(0, PageRole).toString().toStdString() == page) {
      tree_->setCurrentItem(*it);
      tree_->scrollToItem(*it);
      return;
    }
  tree_->clearSelection();
}

}  // namespace pf
