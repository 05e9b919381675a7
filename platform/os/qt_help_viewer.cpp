#include "platform/os/qt_help_viewer.h"

#include <QPointer>

#include "platform/classes/help_viewer.h"
#include "platform/os/help_window.h"

namespace pf {
namespace {

// Makes the window at the first page it is asked to show.
class QtHelpViewer : public HelpViewer {
 public:
  void show(const HelpShown& what) override {
    if (!window_) window_ = new HelpWindow;
    window_->present(what);
  }
  QWidget* window() const { return window_; }
  void close() { delete window_.data(); }

 private:
  QPointer<HelpWindow> window_;
};

QtHelpViewer* viewer = nullptr;

}  // namespace

void installQtHelpViewer() {
  if (!viewer) viewer = new QtHelpViewer;
  setHelpViewer(viewer);
}

void closeQtHelpViewer() {
  if (viewer) viewer->close();
}

QWidget* qtHelpWindow() { return viewer ? viewer->window() : nullptr; }

}  // namespace pf
