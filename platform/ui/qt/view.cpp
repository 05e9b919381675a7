#include "platform/ui/qt/view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QScreen>
#include <QStyle>
#include <set>
#include <vector>

#include "platform/ui/qt/dialog_units.h"
#include "platform/ui/qt/dialogs/dialogs.h"
#include "platform/ui/qt/fonts.h"
#include "platform/ui/qt/mdi_arrangement.h"
#include "platform/ui/qt/resources.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/window.h"

namespace pf::qt {

View* theView = nullptr;

namespace {
// How long the window manager has to grant an activation before the window asks for attention.
constexpr int AttentionDelayMs = 400;

// The thread's newest box that still waits for its answer.
Dialog* boxWaiting(int thread) {
  for (Dialog* d : openDialogs())
    if (d->thread == thread && !d->answered) return d;
  return nullptr;
}

// A button a key pressed stays down a moment before it answers: its box is still taking
// that key.
bool pressing(const QWidget* box) {
  for (const QAbstractButton* b : box->findChildren<QAbstractButton*>())
    if (b->isDown()) return true;
  return false;
}

void sendKey(const QtKeyPress& k, QObject* to) {
  QKeyEvent press(QEvent::KeyPress, k.key, k.mods, k.text);
  QApplication::sendEvent(to, &press);
  QKeyEvent release(QEvent::KeyRelease, k.key, k.mods, k.text);
  QApplication::sendEvent(to, &release);
}

}  // namespace

View::View() : filter_(this) {
  poll_.setInterval(20);
  QObject::connect(&poll_, &QTimer::timeout, [this] {
    pollTimers();
    if (anyRunnable()) runUntilIdle();
    if (!held_.empty()) deliverHeld();
  });
  poll_.start();
  qApp->installEventFilter(&filter_);
}

View::~View() {
  qApp->removeEventFilter(&filter_);
  // Children first: a frame owns its MDI children's widgets.
  std::vector<QPointer<QWidget>> tops;
  for (auto& [id, s] : shown_)
    if (s->kind != WindowKind::Frame) tops.emplace_back(s->top);
  for (auto& [id, s] : shown_)
    if (s->kind == WindowKind::Frame) tops.emplace_back(s->top);
  for (auto& [id, w] : dialogs_) tops.emplace_back(w);
  for (auto& t : tops) delete t.data();  // QPointer: null once its owner took it
}

// The work area of every screen together, in the units of the window's own font.
std::optional<DesktopArea> View::desktopArea(const Window& w) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return std::nullopt;
  QRect r = screen->availableVirtualGeometry();
  Units u = unitsOf(fontOf(w.attrs().font, QApplication::font()));
  return DesktopArea{u.dx(r.x()), u.dy(r.y()), u.dx(r.width()), u.dy(r.height())};
}

std::optional<std::vector<std::string>> View::printers() {
  std::vector<std::string> names;
  QString standard = QPrinterInfo::defaultPrinterName();
  if (!standard.isEmpty()) names.push_back(standard.toStdString());
  for (const QString& n : QPrinterInfo::availablePrinterNames())
    if (n != standard) names.push_back(n.toStdString());
  return names;
}

void View::schedule() {
  if (queued_) return;
  queued_ = true;
  // Tied to the view: a sync still queued when the view goes is dropped with it.
  QTimer::singleShot(0, &poll_, [this] {
    queued_ = false;
    sync();
  });
}

// Not inside the program thread that asked: the view is up to date by then, and the
// children's new places reach their windows from the Qt loop.
void View::arrange(MdiArrangement how) {
  QTimer::singleShot(0, &poll_, [this, how] { arrangeNow(how); });
}

void View::arrangeNow(MdiArrangement how) {
  QMdiArea* area = nullptr;
  for (auto& [id, x] : shown_)
    if (x->kind == WindowKind::Frame && x->mdi) area = x->mdi;
  if (!area) return;
  auto viewOf = [this](QMdiSubWindow* sub) -> WindowView* {
    for (auto& [id, x] : shown_)
      if (x->sub == sub) return x.get();
    return nullptr;
  };
  auto shownChildren = [&](QMdiArea::WindowOrder order, bool minimised) {
    std::vector<QMdiSubWindow*> subs;
    for (QMdiSubWindow* sub : area->subWindowList(order))
      if (WindowView* s = viewOf(sub); s && findWindow(s->id) && sub->isVisible() && sub->isMinimized() == minimised)
        subs.push_back(sub);
    return subs;
  };
  QRect room = area->viewport()->rect();
  std::vector<QMdiSubWindow*> icons = shownChildren(QMdiArea::CreationOrder, true);
  std::vector<QSize> iconSizes;
  for (QMdiSubWindow* sub : icons) iconSizes.push_back(sub->size());
  std::vector<QPoint> iconPlaces = lineUpIcons(iconSizes, room);
  for (std::size_t i = 0; i < icons.size(); ++i) icons[i]->move(iconPlaces[i]);
  if (how == MdiArrangement::ArrangeIcons) return;

  // The rest share the room above the icons: tiled in the order they opened, cascaded from
  // the back, so that the window in front stays in front.
  room.setBottom(iconRowsTop(iconSizes, room) - 1);
  std::vector<QMdiSubWindow*> subs = shownChildren(how == MdiArrangement::Tile ? QMdiArea::CreationOrder
                                                                               : QMdiArea::StackingOrder,
                                                   false);
  std::vector<ChildSizes> sizes;
  for (QMdiSubWindow* sub : subs) {
    if (sub->isMaximized()) sub->showNormal();
    sizes.push_back(viewOf(sub)->outerSizes(*findWindow(viewOf(sub)->id)));
  }
  QStyle* st = area->style();
  int step = st->pixelMetric(QStyle::PM_TitleBarHeight) + st->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
  std::vector<QRect> places = how == MdiArrangement::Tile ? tileChildren(sizes, room)
                                                          : cascadeChildren(sizes, room, step);
  for (std::size_t i = 0; i < subs.size(); ++i) viewOf(subs[i])->place(*findWindow(viewOf(subs[i])->id), places[i]);
}

void View::openMenu(Window& w, int menuFeq) {
  WindowView* s = find(w.id());
  if (s && !s->menubar && w.kind() == WindowKind::MdiChild)
    if (Window* f = appFrame()) s = find(f->id());
  if (!s || !s->menubar || !s->menubar->isEnabled()) return;
  QAction* open = nullptr;
  if (menuFeq) {
    if (ControlView* c = s->control(menuFeq)) open = c->action();
  } else {
    for (QAction* a : s->menubar->actions())
      if (a->isVisible() && a->isEnabled() && a->menu()) {
        open = a;
        break;
      }
  }
  if (!open || !open->isVisible() || !open->isEnabled()) return;
  s->top->window()->activateWindow();
  s->menubar->setActiveAction(open);
  // A menu opened from the keyboard shows its first item highlighted, so Enter chooses it.
  if (QMenu* m = open->menu(); m && m->isVisible())
    for (QAction* a : m->actions())
      if (!a->isSeparator() && a->isVisible() && a->isEnabled()) {
        m->setActiveAction(a);
        break;
      }
}

WindowView* View::find(std::uintptr_t id) {
  auto it = shown_.find(id);
  return it == shown_.end() ? nullptr : it->second.get();
}

void View::refocusLater(std::uintptr_t id) {
  WindowView* s = find(id);
  if (!s || !s->top) return;
  QTimer::singleShot(0, s->top, [this, id] {
    WindowView* now = find(id);
    Window* w = findWindow(id);
    if (!now || !w) return;
    now->focusSeen = -1;
    now->syncFocus(*w);
  });
}

WindowView* View::statusOf(std::uintptr_t id) {
  if (WindowView* s = find(id); s && !s->zones.empty()) return s;
  for (auto& [fid, s] : shown_)
    if (s->kind == WindowKind::Frame && !s->zones.empty()) return s.get();
  return nullptr;
}

void View::hover(std::uintptr_t id, int feq) {
  Window* w = findWindow(id);
  const Control* c = w ? w->control(feq) : nullptr;
  if (WindowView* s = statusOf(id); s && c) s->hover(QString::fromStdString(c->msg));
}

void View::endHover(std::uintptr_t id) {
  if (WindowView* s = statusOf(id)) s->endHover();
}

WindowView* View::owner(QObject* o, int* feq) {
  for (QObject* x = o; x; x = x->parent()) {
    QVariant wid = x->property("qbWindow");
    if (!wid.isValid()) {
      // A box, a dialog, a menu or a drop-down list is a window of its own over ours: its
      // keys and clicks are its own.
      if (auto* wd = qobject_cast<QWidget*>(x); wd && wd->isWindow()) return nullptr;
      continue;
    }
    if (feq) {
      *feq = 0;
      for (QObject* y = o; y && y != x; y = y->parent()) {
        QVariant f = y->property("qbFeq");
        if (f.isValid()) {
          *feq = f.toInt();
          break;
        }
      }
    }
    return find(static_cast<std::uintptr_t>(wid.toULongLong()));
  }
  return nullptr;
}

QWidget* View::frameWidget() {
  for (auto& [id, s] : shown_)
    if (s->kind == WindowKind::Frame) return s->top;
  return nullptr;
}

void View::create(Window& w) {
  auto s = std::make_unique<WindowView>(*this, w);
  WindowView* raw = s.get();
  shown_[w.id()] = std::move(s);
  raw->sync(w);
  raw->seen = w.changes();
  raw->show(w);
}

void View::userActivated(Window& w) {
  w.userActivate();
  if (activeWindow() != &w) {
    activeSeen_ = 0;
    schedule();
  }
}

// The newest box shown for a program thread, or nullptr.
QWidget* View::boxOf(int thread) {
  for (Dialog* d : openDialogs())
    if (d->thread == thread)
      if (auto it = dialogs_.find(d->id); it != dialogs_.end() && it->second && it->second->isVisible())
        return it->second;
  return nullptr;
}

// The model's active window to the front with the keyboard in it, or in the box its thread
// waits on.
void View::activate(std::uintptr_t id) {
  WindowView* s = find(id);
  Window* w = findWindow(id);
  if (!s || !s->top || !s->client || !w) return;
  QWidget* keyboard = boxOf(w->thread());
  if (s->sub) {
    if (QMdiArea* area = s->sub->mdiArea()) area->setActiveSubWindow(s->sub);
    if (!keyboard) keyboard = frameWidget();
  } else {
    s->top->raise();
    if (!keyboard) keyboard = s->top;
  }
  // The widgets may still count a window as active when the window system has handed the
  // keyboard to a menu that has closed since: only the window system's word counts.
  const bool hasKeyboard = keyboard && keyboard->isActiveWindow() &&
                           keyboard->window()->windowHandle() == QGuiApplication::focusWindow();
  if (keyboard && !hasKeyboard) {
    if (keyboard != frameWidget()) keyboard->raise();
    keyboard->activateWindow();
  }
  s->focusSeen = -1;
  s->sync(*w);
}

void View::syncDialogs() {
  std::set<int> open;
  bool closed = false;
  for (Dialog* d : openDialogs()) {
    open.insert(d->id);
    if (dialogs_.count(d->id)) continue;
    QWidget* parent = nullptr;
    if (Window* top = topWindow(d->thread))
      if (WindowView* s = find(top->id()); s && s->top && s->top->isVisible()) parent = s->top->window();
    if (!parent) parent = frameWidget();
    QWidget* box = showDialog(*d, parent);
    dialogs_[d->id] = box;
    // The keys typed ahead that the thread had not taken come before any held since.
    if (!d->typedAhead.empty()) {
      auto& keys = held_[d->thread];
      for (auto k = d->typedAhead.rbegin(); k != d->typedAhead.rend(); ++k)
        if (QtKeyPress p = keyPressOf(*k); p.key) keys.push_front(p);
      d->typedAhead.clear();
      if (keys.empty()) held_.erase(d->thread);
    }
    // A box takes the keyboard at once, also when it follows another box whose going handed
    // the activation back to the window under it.
    if (box && d->kind != DialogKind::Popup)
      QTimer::singleShot(0, box, [box] {
        if (!box->isVisible()) return;
        box->raise();
        box->activateWindow();
      });
  }
  for (auto it = dialogs_.begin(); it != dialogs_.end();) {
    if (!open.count(it->first)) {
      if (it->second) {
        it->second->hide();
        it->second->deleteLater();
      }
      it = dialogs_.erase(it);
      closed = true;
    } else {
      ++it;
    }
  }
  // The last box gone: the keyboard goes back to the window it was over (no window
  // manager hands it on by itself).
  if (closed && dialogs_.empty()) activate(desk().active);
}

void View::sync() {
  syncing_ = true;
  std::vector<Window*> z = windowsInZOrder();
  // Frames first: their children go inside them.
  for (auto it = z.rbegin(); it != z.rend(); ++it)
    if ((*it)->kind() == WindowKind::Frame && !find((*it)->id())) create(**it);
  for (auto it = z.rbegin(); it != z.rend(); ++it)
    if (!find((*it)->id())) create(**it);
  std::set<std::uintptr_t> open;
  for (Window* w : z) open.insert(w->id());
  for (auto it = shown_.begin(); it != shown_.end();) {
    if (!open.count(it->first)) {
      if (QWidget* top = it->second->top) {
        top->hide();
        top->deleteLater();
      }
      it = shown_.erase(it);
    } else {
      ++it;
    }
  }
  for (Window* w : z) {
    WindowView* s = find(w->id());
    if (!s || !s->top || !s->client) continue;  // went with its frame
    if (s->seen != w->changes()) {
      s->sync(*w);
      s->seen = w->changes();
    } else {
      s->syncInput(*w);
    }
  }
  std::uintptr_t active = desk().active;
  if (active != activeSeen_) {
    activeSeen_ = active;
    activate(active);
  }
  if (raiseCount() != raisesSeen_) {
    raisesSeen_ = raiseCount();
    // The program comes to the front: its frame, then the active window when it is one of
    // its own above the frame.
    QWidget* front = nullptr;
    if (QWidget* f = frameWidget()) {
      if (f->isMinimized()) f->showNormal();
      f->raise();
      f->activateWindow();
      front = f;
    }
    if (WindowView* s = find(active); s && s->top && !s->sub && s->top != frameWidget()) {
      s->top->raise();
      s->top->activateWindow();
      front = s->top;
    }
    // A window manager that keeps programs from taking the focus refuses the activation;
    // then the window asks for the user's attention instead (the alert does nothing to a
    // window that is active by then).
    if (front) QTimer::singleShot(AttentionDelayMs, front, [front] { QApplication::alert(front); });
  }
  syncDialogs();
  std::string cur = waitCursorDepth() > 0 ? "Wait" : programCursor();
  if (cur != cursorSeen_) {
    while (cursorPushed_ > 0) {
      QApplication::restoreOverrideCursor();
      --cursorPushed_;
    }
    if (!cur.empty()) {
      QApplication::setOverrideCursor(cursorFor(cur));
      ++cursorPushed_;
    }
    cursorSeen_ = cur;
  }
  if (beepCount() != beepsSeen_) {
    beepsSeen_ = beepCount();
    QApplication::beep();
  }
  syncing_ = false;
  if (!held_.empty()) deliverHeld();
}

bool View::holdKey(Window& w, const QKeyEvent& e) {
  if (delivering_ || !w.isOpen()) return false;
  const int t = w.thread();
  // Also behind a key or click the thread has yet to take: that may open a box, or move
  // the focus, which the keys after it are meant for. A key that reaches a window under
  // another of its thread (the focus not yet moved to a form just opened) is that one's.
  const bool elsewhere = !w.takesInput() && (boxWaiting(t) || topWindow(t) != &w);
  if (!held_.count(t) && !inputWaiting(t) && !elsewhere) return false;
  held_[t].push_back(keyPressOf(&e));
  deliverHeld();
  return true;
}

void View::deliverHeld() {
  if (delivering_ || syncing_) return;
  delivering_ = true;
  for (auto it = held_.begin(); it != held_.end();) {
    const int t = it->first;
    auto& keys = it->second;
    while (!keys.empty()) {
      QtKeyPress k = keys.front();
      if (Dialog* d = boxWaiting(t)) {
        auto shown = dialogs_.find(d->id);
        QWidget* box = shown != dialogs_.end() ? shown->second.data() : nullptr;
        if (!box || !box->isVisible() || pressing(box)) break;
        // A message box takes its buttons' letters with or without Alt; only the plain
        // letter reaches it without going through Qt's shortcuts.
        if (qobject_cast<QMessageBox*>(box) && k.key >= Qt::Key_A && k.key <= Qt::Key_Z) k.mods &= ~Qt::AltModifier;
        keys.pop_front();
        sendKey(k, box->focusWidget() ? box->focusWidget() : box);
        continue;
      }
      // No box: the rest goes to the thread's window that takes input, as typed into its
      // focused control, once the thread has caught up (taken the key before, set up a
      // window it opened) and the screen shows the window taking input.
      Window* top = topWindow(t);
      if (!top || !top->isOpen()) {
        keys.clear();
        break;
      }
      WindowView* s = find(top->id());
      if (!top->takesInput() || !top->waitsForUser() || !s || !s->top || !s->inputSeen) break;
      ControlView* c = s->control(top->focus());
      QWidget* to = c && c->widget() ? c->widget() : s->top.data();
      keys.pop_front();
      typingInto_ = to;
      sendKey(k, to);
      typingInto_ = nullptr;
    }
    it = keys.empty() ? held_.erase(it) : std::next(it);
  }
  delivering_ = false;
}

}  // namespace pf::qt
