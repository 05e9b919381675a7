#pragma once

#include <QWidget>

#include <string>

class QAction;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace pf {

struct HelpShown;
class HelpPageView;

// One top-level window of help pages, owned by no program window, so it stays open when
// the window that asked for it closes: a contents tree, the keyword index and a full-text
// search beside the page, with Back, Forward and the contents page.
class HelpWindow : public QWidget {
 public:
  HelpWindow();
  void present(const HelpShown& what);

 private:
  QWidget* contentsPane();
  QWidget* indexPane();
  QWidget* searchPane();
  void listTopics();
  void setBook(const std::string& file);
  void open(const std::string& page);
  void openItem(QTreeWidgetItem* item);
  // The contents tree shows where the page is.
  void follow(const std::string& page);

  QAction* back_ = nullptr;
  QAction* forward_ = nullptr;
  QAction* home_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QLineEdit* indexEntry_ = nullptr;
  QListWidget* index_ = nullptr;
  QLineEdit* searchEntry_ = nullptr;
  QListWidget* results_ = nullptr;
  HelpPageView* page_ = nullptr;
};

}  // namespace pf
