// The view of the whole model: follows the model's changes (sync), keeps a WindowView per
// open window and a widget per open box or dialog, and forwards the user's input through
// its event filter.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/qt/input_filter.h"
#include "platform/ui/qt/key_codes.h"
#include "platform/ui/qt/window_view.h"
#include "platform/ui/ui.h"
#include "platform/ui/view_observer.h"

class QKeyEvent;
class QWidget;

namespace pf::qt {

class View : public ViewObserver {
 public:
  View();
  ~View() override;

  void windowOpened(Window&) override { schedule(); }
  void windowClosed(std::uintptr_t) override { schedule(); }
  void windowChanged(Window&, int, Prop) override { schedule(); }
  void dialogOpened(Dialog&) override { schedule(); }
  void dialogClosed(int) override { schedule(); }
  void programChanged() override { schedule(); }
  std::optional<DesktopArea> desktopArea(const Window& w) override;
  std::optional<std::vector<std::string>> printers() override;

  // A sync at the next turn of the Qt loop (many model changes, one redraw).
  void schedule();
  void sync();
  void arrange(MdiArrangement how);
  // The user (or the window manager) brought `w` forward. The model says which window is
  // active: when another window of its thread holds `w` (a form over its browse, a box),
  // that one comes to the front again at the next sync.
  void userActivated(Window& w);

  // Opens a menu of the menu bar `w` uses (its own, or the frame's for an MDI child): the
  // menu `menuFeq`, or the first one that can open when it is 0.
  void openMenu(Window& w, int menuFeq);

  WindowView* find(std::uintptr_t id);
  // Puts the keyboard back on the control window `id` has the focus on, at the next turn of
  // the Qt loop (after Qt has finished moving it elsewhere of its own accord).
  void refocusLater(std::uintptr_t id);
  // The window whose status bar shows the messages of window `id`: its own, or the frame's.
  WindowView* statusOf(std::uintptr_t id);
  // The message of control `feq` of window `id` shows while the mouse is on it or while it
  // is highlighted in a menu; endHover shows the model's text again.
  void hover(std::uintptr_t id, int feq);
  void endHover(std::uintptr_t id);
  // The window (and control) a widget belongs to.
  WindowView* owner(QObject* o, int* feq);
  QWidget* frameWidget();
  const std::map<std::uintptr_t, std::unique_ptr<WindowView>>& shown() const { return shown_; }
  InputFilter* filter() { return &filter_; }

  // Type-ahead. A key for a window whose thread has a box pending or open, a key or click
  // still to take, or keys held already, is held (true); so is a key for a window under
  // another of its thread. Held keys go, in order, to the thread's box once it is on the
  // screen, else to the thread's top window once the thread has caught up.
  bool holdKey(Window& w, const QKeyEvent& e);
  void deliverHeld();
  // The widget a held key is being handed to: its key counts as the user's own there.
  QObject* typingInto() const { return typingInto_; }

  // While set, widget signals are the view's own doing, not the user's.
  bool syncing() const { return syncing_; }
  void setSyncing(bool on) { syncing_ = on; }

 private:
  void arrangeNow(MdiArrangement how);
  void create(Window& w);
  void activate(std::uintptr_t id);
  QWidget* boxOf(int thread);
  void syncDialogs();

  std::map<std::uintptr_t, std::unique_ptr<WindowView>> shown_;
  std::map<int, QPointer<QWidget>> dialogs_;
  std::map<int, std::deque<QtKeyPress>> held_;  // program thread -> keys, oldest first
  bool delivering_ = false;
  QObject* typingInto_ = nullptr;
  InputFilter filter_;
  QTimer poll_;
  bool queued_ = false;
  bool syncing_ = false;
  std::uintptr_t activeSeen_ = 0;
  int raisesSeen_ = 0;
  int cursorPushed_ = 0;
  std::string cursorSeen_;
  int beepsSeen_ = 0;
};

extern View* theView;

}  // namespace pf::qt
