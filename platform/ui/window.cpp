/*
 * Keeps one form's controls, its event queues and the links between its controls and program
 * variables. Events wait in a ready queue and deferred actions wait in a step queue. accept()
 * takes ready events first, then steps, and only then blocks for raw events, which route() files
 * into the right window's queue. showValue copies a bound variable into its control, and takeValue
 * copies the control back into the variable. Accept-all checks one control per step, so the
 * procedure sees each Accepted before the next control is checked. Every visible change goes
 * through changed(), which counts it and tells the desk's view while the window is open.
 */
#include "platform/ui/window.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/core/pictures.h"
#include "platform/core/secret.h"
#include "platform/core/strings.h"
#include "platform/core/unknown_name.h"
#include "platform/core/value.h"
#include "platform/core/visible_text.h"
#include "platform/ui/keys.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/view_observer.h"

namespace pf {
namespace {

// Number, date, time and pattern pictures count as numeric here. showAs trims their output, and
// cellText turns a cell into a number before formatting it under one.
bool numericPicture(const std::string& pic) {
  auto k = parsePicture(pic).kind;
  return k == Picture::Kind::Number || k == Picture::Kind::Date || k == Picture::Kind::Time ||
         k == Picture::Kind::Pattern;
}

// How a value shows under a picture, as a user reads it in a control.
std::string showAs(const Value& v, const std::string& pic) {
  // With no picture the value's plain text is shown unformatted. Neither trim nor clip is applied.
  if (pic.empty()) return v.text();
  std::string s = format(v, pic);
  return numericPicture(pic) ? trim(s) : clip(s);
}

// These are the kinds that accept-all visits and that hand a value back to a variable. Button,
// Radio and List are not among them, so accept-all skips them.
bool inputKind(Kind k) {
  switch (k) {
    case Kind::Entry:
    case Kind::Text:
    case Kind::Check:
    case Kind::Option:
    case Kind::Combo:
    case Kind::DropList:
    case Kind::DropCombo: return true;
    default: return false;
  }
}

// These are the kinds that can hold the focus. Option and Tab are absent, so select() hands the
// focus on from a Tab, and an Option's Radio children take the focus in its place.
bool focusKind(Kind k) {
  switch (k) {
    case Kind::Entry:
    case Kind::Text:
    case Kind::Button:
    case Kind::Check:
    case Kind::Radio:
    case Kind::List:
    case Kind::Combo:
    case Kind::DropList:
    case Kind::DropCombo: return true;
    default: return false;
  }
}

// Items in propInt divides a control's height by this value. It also subtracts one of these for
// the header when any column has a header.
constexpr int kListLine = 10;  // dialog units per list row (and the header)

// row() returns this empty row for an out-of-range index, so callers get a reference that stays
// valid and has no cells.
const ListRow kNoRow{};

}  // namespace

// A window under another window of its thread still ticks: its timer handlers run at once
// (the frame's clock goes on while a form or dialog holds the frame's thread), and its
// procedure sees one tick when it has the thread again.
void tickCovered(Window& w, const Event& e) {
  // Only the window-wide timer handlers (control 0) run here. A handler that returns nonzero
  // consumes the tick, so nothing is queued for the procedure.
  auto& d = WindowAccess::of(w);
  d.timerPending = false;  // the next tick comes when it is due
  // The handlers are copied because a handler may register or unregister while the loop runs.
  auto regs = d.handlers;
  for (auto& r : regs) {
    if (r.event != EVENT::Timer || r.control != 0) continue;
    // Returns at once if the handler closed the window, so no tick is queued on a closed window.
    if (r.h(w, e) != 0 || !d.open) return;
  }
  // At most one Timer ever waits in the covered window's ready queue, however many ticks arrive
  // while it is covered.
  for (const auto& r : d.ready)
    if (r.code == EVENT::Timer) return;
  d.ready.push_back(e);
}

// ---------------------------------------------------------------------------------------
Window::Window(const std::string& procedure) : Window(findLayout(procedure)) {}

// Copies the layout's attributes and controls, then takes a fresh id from the desk's counter. It
// records itself in the desk's window map so findWindow and route can reach it by id; the
// destructor removes that entry.
Window::Window(const Layout& layout) : d_(std::make_unique<Impl>()) {
  auto& d = *d_;
  d.attrs = layout.window;
  d.controls.assign(layout.controls.begin(), layout.controls.end());
  d.id = desk().nextId++;
  desk().windows[d.id] = this;
}

// The old password text is wiped before it is overwritten. Caret and anchor both land after the
// last character, counted in UTF-8 characters, so nothing is selected; "abc" gives caret = anchor
// = 3. A change made by the program also bumps selectionSet.
void setEntryText(Control& c, std::string_view text, bool byProgram) {
  if (c.password) wipe(c.text);
  c.text.assign(text);
  c.caret = c.anchor = static_cast<int>(utf8Length(c.text));
  if (byProgram) ++c.selectionSet;
}

Window::~Window() {
  // Closing first lets the desk, the view and any close-down hear that the window has gone before
  // it leaves the desk's map.
  if (d_->open) closeInternal();
  for (auto& c : d_->controls)
    if (c.password) wipe(c.text);
  desk().windows.erase(d_->id);
}

std::uintptr_t Window::id() const { return d_->id; }
const std::string& Window::name() const { return d_->attrs.name; }
WindowKind Window::kind() const { return d_->attrs.kind; }
int Window::thread() const { return d_->thread; }
const WindowAttrs& Window::attrs() const { return d_->attrs; }
bool Window::isOpen() const { return d_->open; }
const Event& Window::currentEvent() const { return d_->current; }
int Window::event() const { return d_->current.code; }
int Window::field() const { return d_->current.control; }
int Window::focus() const { return d_->focus; }
int Window::mouseX() const { return d_->mouseX; }
int Window::mouseY() const { return d_->mouseY; }
bool Window::inAcceptAll() const { return d_->acceptAll; }
const std::list<Control>& Window::controls() const { return d_->controls; }
std::uint64_t Window::changes() const { return d_->changes; }
int Window::keyCode() const { return static_cast<int>(d_->current.param); }

// --- lookup -----------------------------------------------------------------------------
Control* Window::find(int feq) {
  // A linear search that returns the first control with this number, or null. need() and needc()
  // throw instead of returning null.
  for (auto& c : d_->controls)
    if (c.feq == feq) return &c;
  return nullptr;
}
const Control* Window::findc(int feq) const {
  for (const auto& c : d_->controls)
    if (c.feq == feq) return &c;
  return nullptr;
}
Control& Window::need(int feq) {
  Control* c = find(feq);
  if (!c) throw std::out_of_range(name() + ": no control " + std::to_string(feq));
  return *c;
}
const Control& Window::needc(int feq) const {
  const Control* c = findc(feq);
  if (!c) throw std::out_of_range(name() + ": no control " + std::to_string(feq));
  return *c;
}
const Control* Window::control(int feq) const { return findc(feq); }

int Window::feqIfAny(std::string_view n) const {
  // Matching ignores case, and controls without a name are skipped. A result of 0 means no control
  // has this name.
  std::string l = lower(n);
  for (const auto& c : d_->controls)
    if (!c.name.empty() && lower(c.name) == l) return c.feq;
  return 0;
}

int Window::feq(std::string_view n) const {
  int f = feqIfAny(n);
  // A result of 0 is reported through unknownName, with the window's name given as the place
  // searched.
  if (f == 0) unknownName("control", n, "window " + name());
  return f;
}

int Window::highestFeq() const {
  int h = 0;
  // Starts from 0, so a window with no controls, or with only non-positive numbers, gives 0.
  // create() then picks 1.
  for (const auto& c : d_->controls) h = std::max(h, c.feq);
  return h;
}

void Window::changed(int feq, Prop p) {
  // The counter goes up even while the window is closed; only the view notice needs an open
  // window.
  ++d_->changes;
  if (d_->open && desk().view) desk().view->windowChanged(*this, feq, p);
}

bool Window::shown(const Control& c) const {
  if (c.hide) return false;
  // Walks up the parent chain, so any hidden ancestor hides the control. A parent number that
  // matches no control counts as shown.
  if (c.parent == 0) return true;
  const Control* p = findc(c.parent);
  if (!p) return true;
  // A tab itself stays visible whenever its sheet is, since only the contents under a tab depend
  // on which tab is chosen.
  if (c.kind == Kind::Tab) return shown(*p);
  if (p->kind == Kind::Tab) {
    // Only the chosen tab's controls show.
    const Control* sheet = findc(p->parent);
    if (sheet) {
      // Tabs are numbered from 1 in list order among the sheet's tabs. With tabs 10, 11 and 12 and
      // sheet->selected equal to 2, only the controls under tab 11 show.
      int index = 0;
      for (const auto& x : d_->controls)
        if (x.kind == Kind::Tab && x.parent == sheet->feq) {
          ++index;
          if (x.feq == p->feq) break;
        }
      if (index != sheet->selected) return false;
    }
  }
  return shown(*p);
}

bool Window::enabledc(const Control& c) const {
  if (c.disable) return false;
  if (c.parent == 0) return true;
  const Control* p = findc(c.parent);
  // A disabled ancestor disables all its descendants. A missing parent counts as enabled.
  return p ? enabledc(*p) : true;
}

bool Window::focusable(const Control& c) const {
  // All of these must hold: a positive number, a focus kind, not skipped, and both shown and
  // enabled through every ancestor.
  return c.feq > 0 && focusKind(c.kind) && !c.skip && shown(c) && enabledc(c);
}

int Window::nextFocusable(int from, int dir) const {
  const auto& cs = d_->controls;
  std::vector<const Control*> order;
  // Focus order is list order, limited to controls with positive numbers.
  for (const auto& c : cs)
    if (c.feq > 0) order.push_back(&c);
  if (order.empty()) return 0;
  int n = static_cast<int>(order.size());
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (order[i]->feq == from) start = i;
  for (int step = 1; step <= n; ++step) {
    // When from is not found, such as 0, the scan starts at the first control going forward or at
    // the last going backward. Otherwise it steps from from and wraps; the double modulo keeps the
    // index non-negative. With n = 4, start = 0 and dir = -1, step 1 gives ((-1 % 4) + 4) % 4 = 3.
    // Step n returns to from itself, so the current control is chosen only when nothing else is
    // focusable.
    int i = start < 0 ? (dir > 0 ? step - 1 : n - step) : ((start + dir * step) % n + n) % n;
    if (focusable(*order[i])) return order[i]->feq;
  }
  return 0;
}

// --- life --------------------------------------------------------------------------------
void Window::open() {
  auto& d = *d_;
  // Opening an open window does nothing. Every other call resets the queues and the close state
  // from any earlier opening.
  if (d.open) return;
  d.thread = pf::thread();
  d.open = true;
  d.cycled = false;
  d.haveCurrent = false;
  d.ready.clear();
  d.steps.clear();
  d.maximized = d.attrs.maximize;
  d.iconized = d.attrs.iconize;
  // Every bound variable is shown before the first focus is chosen and before OpenWindow is
  // queued.
  display(0);
  d.focus = nextFocusable(0, 1);
  Event e;
  e.code = EVENT::OpenWindow;
  e.window = d.id;
  // OpenWindow goes into the ready queue, and Selected for the first control goes into a step.
  // accept() runs steps only after the ready queue is empty, so the procedure always sees
  // OpenWindow first.
  d.ready.push_back(e);
  int first = d.focus;
  if (first)
    pushStep([this, first] {
      // The Selected is dropped if the procedure moved the focus while handling OpenWindow.
      if (d_->focus != first) return;
      Event s;
      s.code = EVENT::Selected;
      s.control = first;
      s.window = d_->id;
      d_->ready.push_back(s);
    });
  // timerDue is in hundredths of a second. A timer of 0 or less leaves timerDue untouched.
  if (d.attrs.timer > 0) d.timerDue = nowHundredths() + d.attrs.timer;
  d.timerPending = false;
  deskOpened(*this);
  if (desk().view) desk().view->windowOpened(*this);
}

void Window::closeInternal() {
  auto& d = *d_;
  // Closing twice does nothing. The queues, pending inputs, mouse capture, dragging and accept-all
  // are all cleared, so nothing carries over to a later open().
  if (!d.open) return;
  d.open = false;
  d.ready.clear();
  d.steps.clear();
  d.inputs.clear();
  d.capture = 0;
  d.dragging = false;
  d.acceptAll = false;
  deskClosed(*this);
  if (desk().view) desk().view->windowClosed(d.id);
  closeDownClosed(*this);
}

// close() only posts CloseWindow through the thread's queue. The window really closes in
// finishCurrent, after the procedure has seen the event and has not called cycle().
void Window::close() { post(EVENT::CloseWindow); }
void Window::closeNow() { closeInternal(); }
// Marks the current event so that finishCurrent skips its default action. For CloseWindow or
// CloseDown that means the window stays open.
void Window::cycle() { d_->cycled = true; }

void Window::pushStep(std::function<void()> s) { d_->steps.push_back(std::move(s)); }

void Window::deliverLater(Event e) {
  e.window = d_->id;
  d_->ready.push_back(std::move(e));
}

void Window::finishCurrent() {
  auto& d = *d_;
  // This runs when accept() is next entered, or right after a handler consumes an event, so the
  // default action follows the procedure's chance to cycle. Only CloseWindow and CloseDown have a
  // default action.
  if (!d.haveCurrent) return;
  d.haveCurrent = false;
  int code = d.current.code;
  if ((code != EVENT::CloseWindow && code != EVENT::CloseDown) || d.cycled) return;
  // The frame goes last: the other threads' windows are asked first.
  if (d.attrs.kind == WindowKind::Frame && beginCloseDown(*this)) return;
  closeInternal();
}

bool Window::accept() {
  auto& d = *d_;
  if (!d.open) return false;
  // The previous event's default action runs before anything new is taken. It may close the
  // window, in which case the loop ends and false is returned.
  finishCurrent();
  while (d.open) {
    if (!d.ready.empty()) {
      Event e = std::move(d.ready.front());
      d.ready.pop_front();
      // Once a Timer has been taken, timerPending is cleared so that a later tick can be queued.
      if (e.code == EVENT::Timer) d.timerPending = false;
      d.current = e;
      d.cycled = false;
      d.haveCurrent = true;
      bool consumed = false;
      auto regs = d.handlers;  // a handler may unregister itself
      for (auto& r : regs) {
        // A handler matches on the event code, and on the control unless it registered for control
        // 0, which matches any control. Handlers are tried in the order they were registered.
        if (r.event != e.code || (r.control != 0 && r.control != e.control)) continue;
        if (r.h(*this, e) != 0) {
          consumed = true;
          break;
        }
        // A handler that closed the window ends accept() with false, even if the handler returned
        // 0.
        if (!d.open) return false;
      }
      if (!consumed) {
        // A choice in the frame while its close-down runs: the user goes on working.
        if (e.code == EVENT::Accepted && desk().closeDown.frame == d.id) endCloseDown();
        return true;
      }
      // A consumed event is marked cycled, so finishCurrent skips its default action. A handler
      // that consumes CloseWindow therefore keeps the window open.
      d.cycled = true;
      finishCurrent();
      continue;
    }
    if (!d.steps.empty()) {
      auto s = std::move(d.steps.front());
      d.steps.pop_front();
      s();
      continue;
    }
    // Nothing left to do but wait for the user: a close-down that asked is refused.
    if (!d.acceptAll && queueEmpty(d.thread)) closeDownIdle(*this);
    d.waiting = true;
    Event raw = waitEvent();
    d.waiting = false;
    // The window can be closed while it waits, for example by another window's close-down, and
    // then accept() returns false.
    if (!d.open) break;
    route(raw);
  }
  return false;
}

void Window::route(const Event& e) {
  auto& d = *d_;
  // Close-down replies are handled before the window check, whatever window they name.
  if (e.code == EVENT::CloseDownReply) {
    closeDownReply(e);
    return;
  }
  bool input = e.code == INPUT::Event;
  if (e.window != 0 && e.window != d.id) {
    Window* w = findWindow(e.window);
    // An event for another window is dropped when that window is unknown, closed or on another
    // thread.
    if (!w || !w->isOpen() || w->thread() != d.thread) return;
    if (input) {
      // A window under this one takes no input: a click there is dropped, but a key typed
      // there before this window opened is this window's.
      auto it = w->d_->inputs.find(e.param);
      if (it == w->d_->inputs.end()) return;
      Input in = it->second;
      w->d_->inputs.erase(it);
      if (in.kind != Input::Key) return;
      Event own = e;
      own.window = d.id;
      // A key is given a new id from this window's counter and recorded here, so runInput finds it
      // under this window's own inputs.
      own.param = d.nextInput++;
      d.inputs[own.param] = in;
      runInput(own);
      return;
    }
    if (e.code == EVENT::Timer) {
      tickCovered(*w, e);
      return;
    }
    // Any other event for a covered window waits in that window's ready queue, with no merging of
    // duplicates.
    w->d_->ready.push_back(e);
    return;
  }
  if (input) {
    runInput(e);
    return;
  }
  if (e.code == EVENT::Timer) {  // one tick waiting is enough
    for (const auto& r : d.ready)
      if (r.code == EVENT::Timer) return;
  }
  // Events with window 0 are also claimed by this window and stamped with its id.
  Event x = e;
  x.window = d.id;
  d.ready.push_back(std::move(x));
}

// --- events from the program ---------------------------------------------------------
void Window::post(int code, int control, std::int64_t param) {
  Event e;
  e.code = code;
  e.control = control;
  e.param = param;
  e.window = d_->id;
  // A window that has no thread yet, with thread 0, posts to the calling thread.
  pf::post(std::move(e), d_->thread ? d_->thread : pf::thread());
}

void Window::select(int feq) {
  auto& d = *d_;
  // select(0) means "check every control" and starts accept-all instead of moving the focus.
  if (feq == 0) {
    acceptAll();
    return;
  }
  // Clearing the steps cancels any queued accept-all step and any Selected still pending from
  // open().
  d.steps.clear();
  if (d.acceptAll) {
    d.acceptAll = false;
    changed(0, Prop::AcceptAll);
  }
  Control* c = find(feq);
  if (!c) return;
  int target = feq;
  // Choosing a tab makes it the sheet's current tab by its 1-based position. The focus then goes
  // to the first focusable control after the tab in list order.
  if (c->kind == Kind::Tab) {
    Control* sheet = find(c->parent);
    if (sheet) {
      int index = 0;
      for (const auto& x : d.controls)
        if (x.kind == Kind::Tab && x.parent == sheet->feq) {
          ++index;
          if (x.feq == feq) break;
        }
      if (sheet->selected != index) {
        sheet->selected = index;
        changed(sheet->feq, Prop::Selected);
      }
    }
    target = nextFocusable(feq, 1);
  } else if (!focusKind(c->kind) && shown(*c) && c->feq > 0) {
    target = nextFocusable(feq, 1);  // a prompt hands the focus on
  }
  // The focus moves without its own Selected, because exactly one Selected is queued below. That
  // Selected names the target if it could take the focus, and otherwise the control asked for.
  const Control* t = findc(target);
  if (t && focusable(*t)) moveFocus(target, false);
  Event s;
  s.code = EVENT::Selected;
  s.control = (t && focusable(*t)) ? target : feq;
  deliverLater(s);
}

void Window::selectRow(int feq, int row) {
  Control& c = need(feq);
  int n = static_cast<int>(c.rows.size());
  // The row is clamped to 1..n, or to 0 when there are no rows. With 5 rows, 9 becomes 5 and 0
  // becomes 1.
  row = std::clamp(row, n ? 1 : 0, n);
  if (c.selected != row) {
    c.selected = row;
    changed(feq, Prop::Selected);
  }
}

void Window::acceptAll() {
  auto& d = *d_;
  // Any pending step is discarded, so an accept-all already running starts again from the first
  // control.
  d.steps.clear();
  d.acceptAll = true;
  changed(0, Prop::AcceptAll);
  pushStep([this] { acceptAllStep(0); });
}

void Window::acceptAllStep(int from) {
  auto& d = *d_;
  // A procedure that ended accept-all, through select or the AcceptAll property, makes the
  // remaining steps do nothing.
  if (!d.acceptAll) return;
  // from is a position in the control list, not a control number. It is clamped to the list's
  // length, so a position past the end goes straight to Completed.
  auto it = std::next(d.controls.begin(), std::min<std::ptrdiff_t>(from, std::ssize(d.controls)));
  for (int i = from; it != d.controls.end(); ++i, ++it) {
    Control& c = *it;
    if (c.feq <= 0 || !inputKind(c.kind) || c.readOnly || !shown(c) || !enabledc(c)) continue;
    bool rejected = false;
    // Only controls with an entry are re-read; other input kinds are simply reported as Accepted.
    if (c.hasEntry()) takeValue(c, rejected);
    Event e;
    e.code = rejected ? EVENT::Rejected : EVENT::Accepted;
    e.control = c.feq;
    deliverLater(e);
    // A Rejected stops accept-all at that control, and no Completed is queued.
    if (rejected) {
      d.acceptAll = false;
      changed(0, Prop::AcceptAll);
      return;
    }
    // Exactly one control is handled per step. The next step starts after this position, and it
    // runs only once the procedure has taken this Accepted from the ready queue.
    pushStep([this, i] { acceptAllStep(i + 1); });
    return;
  }
  // Reached only when no eligible control is left, so Completed follows the last Accepted.
  d.acceptAll = false;
  changed(0, Prop::AcceptAll);
  Event done;
  done.code = EVENT::Completed;
  deliverLater(done);
}

// --- values ---------------------------------------------------------------------------
void Window::showValue(Control& c) {
  const Binding& b = c.binding;
  if (!b.bound()) return;
  // The binding's own picture, when it has one, wins over the control's picture.
  std::string pic = b.picture.empty() ? c.picture : b.picture;
  Value v = b.numeric() ? Value(b.getNumber()) : Value(b.get());
  // A list or combo shows its variable by selecting the first row whose first cell holds it.
  auto selectRowShowing = [&](const std::string& text) {
    int sel = 0;
    for (std::size_t r = 0; r < c.rows.size(); ++r)
      if (!c.rows[r].cells.empty() && clip(c.rows[r].cells[0].value) == clip(text)) {
        sel = static_cast<int>(r) + 1;
        break;
      }
    if (sel && sel != c.selected) {
      c.selected = sel;
      changed(c.feq, Prop::Selected);
    }
  };
  switch (c.kind) {
    case Kind::Entry:
    case Kind::Text:
    case Kind::String:
    case Kind::Combo:
    case Kind::DropCombo:
    case Kind::Prompt: {
      // Text controls show the raw text, clipped, with no picture. Visible-text conversion applies
      // to every kind except passwords, whose copy is wiped once used.
      std::string t = (c.kind == Kind::Text) ? v.text() : showAs(v, pic);
      if (c.kind == Kind::Text) t = clip(t);
      if (!c.password) t = visibleText(t, c.kind == Kind::Text);
      if (t != c.text) {
        setEntryText(c, t);
        changed(c.feq, Prop::Text);
      }
      if (c.password) wipe(t);
      // Showing a value clears the edited flag, so leaveFocused will not take this text back into
      // the variable.
      c.edited = false;
      if (c.kind == Kind::Combo || c.kind == Kind::DropCombo) selectRowShowing(v.text());
      break;
    }
    case Kind::Check: {
      // Only a match with valueOn checks the box. Any other value, not only valueOff, unchecks it.
      bool on = trim(v.text()) == trim(c.valueOn);
      if (on != c.checked) {
        c.checked = on;
        changed(c.feq, Prop::Checked);
      }
      break;
    }
    case Kind::Option: {
      // Radios are numbered from 1 among the Option's children in list order. selected becomes the
      // last radio whose value matches, or 0 when none does.
      int index = 0, sel = 0;
      for (auto& r : d_->controls) {
        if (r.kind != Kind::Radio || r.parent != c.feq) continue;
        ++index;
        bool on = trim(r.value) == trim(v.text());
        if (on) sel = index;
        if (r.checked != on) {
          r.checked = on;
          changed(r.feq, Prop::Checked);
        }
      }
      if (sel != c.selected) {
        c.selected = sel;
        changed(c.feq, Prop::Selected);
      }
      break;
    }
    case Kind::List:
    case Kind::DropList: selectRowShowing(v.text()); break;
    case Kind::Progress: {
      // The value is truncated to an int before it is stored.
      int p = static_cast<int>(v.number());
      if (p != c.progress) {
        c.progress = p;
        changed(c.feq, Prop::Progress);
      }
      break;
    }
    default: break;
  }
}

void Window::takeValue(Control& c, bool& rejected) {
  rejected = false;
  const Binding& b = c.binding;
  // An unbound control just loses its edited flag, and nothing is rejected.
  if (!b.bound()) {
    c.edited = false;
    return;
  }
  std::string pic = b.picture.empty() ? c.picture : b.picture;
  switch (c.kind) {
    case Kind::Entry:
    case Kind::Combo:
    case Kind::DropCombo:
    case Kind::Text: {
      if (c.kind == Kind::Text || pic.empty()) {
        b.set(c.text);
      } else {
        // A failed deformat leaves the variable unchanged and the control still edited, and the
        // caller queues Rejected.
        auto v = tryDeformat(c.text, pic);
        if (!v) {
          rejected = true;
          return;
        }
        if (b.numeric() || v->isNumber())
          b.setNumber(v->number());
        else
          b.set(v->text());
      }
      c.edited = false;
      // Showing the stored value again rewrites the control's text in its formatted form.
      showValue(c);
      break;
    }
    case Kind::Check: b.set(c.checked ? c.valueOn : c.valueOff); break;
    case Kind::Option: {
      int index = 0;
      for (const auto& r : d_->controls)
        if (r.kind == Kind::Radio && r.parent == c.feq && ++index == c.selected) b.set(r.value);
      break;
    }
    case Kind::List:
    case Kind::DropList:
      // No row selected, or a selected row without cells, leaves the variable unchanged.
      if (c.selected >= 1 && c.selected <= static_cast<int>(c.rows.size()) &&
          !c.rows[static_cast<std::size_t>(c.selected - 1)].cells.empty())
        b.set(c.rows[static_cast<std::size_t>(c.selected - 1)].cells[0].value);
      break;
    default: break;
  }
}

void Window::display(int feq) {
  // feq 0 means every control; otherwise only the controls with that number.
  for (auto& c : d_->controls)
    if (feq == 0 || c.feq == feq) showValue(c);
}

void Window::update(int feq) {
  for (auto& c : d_->controls) {
    if (feq != 0 && c.feq != feq) continue;
    if (!c.binding.bound()) continue;
    bool rejected = false;
    // Rejections are ignored here. A control that fails to deformat keeps its text and its edited
    // flag.
    takeValue(c, rejected);
  }
}

void Window::bind(int feq, const Binding& b) {
  Control& c = need(feq);
  c.binding = b;
  // A closed window shows the value later, when open() calls display(0).
  if (d_->open) showValue(c);
}

int Window::bind(std::string_view useName, const Binding& b) {
  std::string l = lower(useName);
  int n = 0;
  for (auto& c : d_->controls)
    if (!c.use.empty() && lower(c.use) == l) {
      c.binding = b;
      if (d_->open) showValue(c);
      ++n;
    }
  if (n == 0) unknownName("control using", useName, "window " + name());
  return n;
}

// --- controls -------------------------------------------------------------------------
int Window::create(Kind kind, int feq, int parent) {
  // Number 0 asks for the next free number: one more than the highest, so 13 when the highest is
  // 12.
  if (feq == 0) feq = highestFeq() + 1;
  if (find(feq)) throw std::invalid_argument(name() + ": control " + std::to_string(feq) + " exists");
  Control c;
  c.feq = feq;
  c.kind = kind;
  c.parent = parent;
  // A new control starts hidden.
  c.hide = true;  // created controls show once they are placed and unhidden
  d_->controls.push_back(std::move(c));
  changed(feq, Prop::Type);
  return feq;
}

void Window::destroy(int feq) {
  // Every control with this number is removed. The view is told even when none existed.
  d_->controls.remove_if([feq](const Control& c) { return c.feq == feq; });
  // When the focused control is removed, the window is left with no focus rather than moving it
  // on.
  if (d_->focus == feq) {
    d_->focus = 0;
    showFocusMessage(*this);
  }
  changed(feq, Prop::Type);
}

void Window::setPosition(int feq, int x, int y, int w, int h) {
  if (feq == 0) {
    auto& a = d_->attrs;
    a.x = x;
    a.y = y;
    a.w = w;
    a.h = h;
    // Width is the single notice for any change of position or size, both for the window and for a
    // control.
    changed(0, Prop::Width);
    return;
  }
  Control& c = need(feq);
  c.x = x;
  c.y = y;
  c.w = w;
  c.h = h;
  changed(feq, Prop::Width);
}

// --- alerts ----------------------------------------------------------------------------
void Window::alert(int key) {
  auto& a = d_->alerts;
  // A key is stored at most once, and feq 0 stands for the window itself.
  if (std::find(a.begin(), a.end(), key) == a.end()) a.push_back(key);
}
void Window::alert(int feq, int key) {
  auto& a = need(feq).alerts;
  if (std::find(a.begin(), a.end(), key) == a.end()) a.push_back(key);
}
void Window::unalert(int key) {
  auto& a = d_->alerts;
  a.erase(std::remove(a.begin(), a.end(), key), a.end());
}
void Window::unalert(int feq, int key) {
  auto& a = need(feq).alerts;
  a.erase(std::remove(a.begin(), a.end(), key), a.end());
}
bool Window::alerted(int feq, int key) const {
  if (feq == 0) return std::find(d_->alerts.begin(), d_->alerts.end(), key) != d_->alerts.end();
  // Asking about an unknown control answers false, whereas alert() and unalert() throw for it.
  const Control* c = findc(feq);
  return c && std::find(c->alerts.begin(), c->alerts.end(), key) != c->alerts.end();
}

// --- rows ------------------------------------------------------------------------------
int Window::rowCount(int feq) const { return static_cast<int>(needc(feq).rows.size()); }

const ListRow& Window::row(int feq, int r) const {
  const Control& c = needc(feq);
  // Rows are numbered from 1. Any other index returns the shared empty row.
  if (r < 1 || r > static_cast<int>(c.rows.size())) return kNoRow;
  return c.rows[static_cast<std::size_t>(r - 1)];
}

void Window::setRows(int feq, std::vector<ListRow> rows) {
  Control& c = need(feq);
  c.rows = std::move(rows);
  int n = static_cast<int>(c.rows.size());
  // A selection past the new end is pulled back to the last row: selected 7 with 3 rows becomes 3.
  // A List with nothing selected gets row 1; other kinds keep 0.
  if (c.selected > n) c.selected = n;
  if (c.selected == 0 && n > 0 && c.kind == Kind::List) c.selected = 1;
  changed(feq, Prop::Count);
}

void Window::addRow(int feq, ListRow r) {
  Control& c = need(feq);
  c.rows.push_back(std::move(r));
  changed(feq, Prop::Count);
}

void Window::insertRow(int feq, int at, ListRow r) {
  Control& c = need(feq);
  int n = static_cast<int>(c.rows.size());
  // The position is clamped to 1..n+1, so with 3 rows, 0 inserts first and 9 appends. The selected
  // index is not shifted.
  at = std::clamp(at, 1, n + 1);
  c.rows.insert(c.rows.begin() + (at - 1), std::move(r));
  changed(feq, Prop::Count);
}

void Window::setRow(int feq, int r, ListRow row) {
  Control& c = need(feq);
  // A row number out of range is ignored without any notice.
  if (r < 1 || r > static_cast<int>(c.rows.size())) return;
  c.rows[static_cast<std::size_t>(r - 1)] = std::move(row);
  changed(feq, Prop::Count);
}

void Window::deleteRow(int feq, int r) {
  Control& c = need(feq);
  if (r < 1 || r > static_cast<int>(c.rows.size())) return;
  c.rows.erase(c.rows.begin() + (r - 1));
  // Deleting the last row while it is selected moves the selection up one, and deleting the only
  // row makes it 0.
  if (c.selected > static_cast<int>(c.rows.size())) c.selected = static_cast<int>(c.rows.size());
  changed(feq, Prop::Count);
}

void Window::clearRows(int feq) {
  Control& c = need(feq);
  c.rows.clear();
  c.selected = 0;
  changed(feq, Prop::Count);
}

int Window::columnCount(int feq) const {
  const Control& c = needc(feq);
  // A control with rows but no format counts as one column.
  if (c.format.columns.empty() && c.hasRows()) return 1;
  return static_cast<int>(c.format.columns.size());
}

std::string Window::cellText(int feq, int r, int column) const {
  const Control& c = needc(feq);
  const ListRow& row = this->row(feq, r);
  int field = column;
  std::string pic;
  // Through the format, a column maps to a field and a picture. Without a format, the column
  // number is used as the field directly, unformatted. For example, column 2 with field 4 formats
  // cell 4 under column 2's picture.
  if (column >= 1 && column <= static_cast<int>(c.format.columns.size())) {
    field = c.format.columns[static_cast<std::size_t>(column - 1)].field;
    pic = c.format.columns[static_cast<std::size_t>(column - 1)].picture;
  }
  // A field out of range, including any field of the empty row, gives an empty string.
  if (field < 1 || field > static_cast<int>(row.cells.size())) return {};
  const std::string& v = row.cells[static_cast<std::size_t>(field - 1)].value;
  if (pic.empty()) return visibleText(clip(v));
  return visibleText(showAs(numericPicture(pic) ? Value(toNumber(v)) : Value(v), pic));
}

// --- handlers -------------------------------------------------------------------------
void Window::registerHandler(int event, Handler h, const void* owner, int control) {
  // Handlers are tried in the order they were registered. Registering the same triple twice makes
  // it run twice.
  d_->handlers.push_back({event, control, std::move(h), owner});
}

void Window::unregisterHandler(int event, const void* owner, int control) {
  auto& hs = d_->handlers;
  // Every registration with the same event, owner and control is removed at once.
  hs.erase(std::remove_if(hs.begin(), hs.end(),
                          [&](const Impl::Reg& r) {
                            return r.event == event && r.owner == owner && r.control == control;
                          }),
           hs.end());
}

// --- properties ---------------------------------------------------------------------------
std::string Window::propText(int feq, Prop p, int index) const {
  const auto& d = *d_;
  if (feq == 0) {
    switch (p) {
      case Prop::Text: return d.attrs.caption;
      case Prop::Icon: return d.attrs.icon;
      case Prop::Wallpaper: return d.attrs.wallpaper;
      case Prop::FontName: return d.attrs.font.name;
      case Prop::StatusText: {
        // Status zones count from 1, and index 0 means zone 1. An unset zone reads as empty.
        auto it = d.status.find(index == 0 ? 1 : index);
        return it == d.status.end() ? std::string() : it->second;
      }
      // Properties without text are read through propInt and returned as decimal.
      default: return std::to_string(propInt(0, p, index));
    }
  }
  const Control& c = needc(feq);
  switch (p) {
    case Prop::Text: return c.text;
    case Prop::FontName: return c.font.name;
    case Prop::Icon: return c.icon;
    case Prop::Tip: return c.tip;
    case Prop::Msg: return c.msg;
    // A control without columns gives an empty string rather than an empty format.
    case Prop::Format: return c.format.columns.empty() ? std::string() : c.format.str();
    case Prop::Cursor: return c.cursor;
    case Prop::ValueOn: return c.valueOn;
    case Prop::ValueOff: return c.valueOff;
    case Prop::Value: return c.value;
    case Prop::KeyText: return c.keyText;
    case Prop::Picture: return c.picture;
    case Prop::DragId: return c.dragId;
    case Prop::Use: return c.use;
    case Prop::IconList: {
      auto it = c.icons.find(index);
      return it == c.icons.end() ? std::string() : it->second;
    }
    default: return std::to_string(propInt(feq, p, index));
  }
}

std::int64_t Window::propInt(int feq, Prop p, int index) const {
  const auto& d = *d_;
  if (feq == 0) {
    const auto& a = d.attrs;
    switch (p) {
      case Prop::Xpos: return a.x;
      case Prop::Ypos: return a.y;
      case Prop::Width: return a.w;
      case Prop::Height: return a.h;
      case Prop::Iconize: return d.iconized;
      case Prop::Maximize: return d.maximized;
      // Only an open window that the desk lists as active counts as active.
      case Prop::Active: return d.open && desk().active == d.id;
      case Prop::Timer: return a.timer;
      case Prop::MinWidth: return a.minW;
      case Prop::MinHeight: return a.minH;
      case Prop::MaxWidth: return a.maxW;
      case Prop::MaxHeight: return a.maxH;
      case Prop::AcceptAll: return d.acceptAll;
      case Prop::Resizable: return a.resizable;
      case Prop::Immediate: return a.immediate;
      case Prop::FontSize: return a.font.size;
      case Prop::FontStyle: return a.font.style;
      case Prop::StatusZones: return static_cast<std::int64_t>(a.statusWidths.size());
      case Prop::StatusWidth:
        return index >= 1 && index <= static_cast<int>(a.statusWidths.size())
                   ? a.statusWidths[static_cast<std::size_t>(index - 1)]
                   : 0;
      // A window is visible only when it is open, not iconized and not hidden. Hide reads true for
      // any closed window.
      case Prop::Visible: return d.open && !d.iconized && !d.hidden;
      case Prop::Hide: return !d.open || d.hidden;
      default: return 0;
    }
  }
  const Control& c = needc(feq);
  switch (p) {
    case Prop::Hide: return c.hide;
    case Prop::Disable: return c.disable;
    case Prop::Color: return c.color;
    case Prop::FontColor: return c.fontColor;
    case Prop::FontSize: return c.font.size;
    case Prop::FontStyle: return c.font.style;
    case Prop::Selected: return c.selected;
    case Prop::Items: {
      if (!c.hasRows()) return 0;
      // An explicit viewRows wins for a List. Otherwise drop lists use drop × kListLine and other
      // controls their height, less one line for a header. For example, height 55 with a header
      // gives (55 − 10) / 10 = 4, and drop 8 gives 8. The result is never below 1.
      if (c.kind == Kind::List && c.viewRows > 0) return c.viewRows;
      int h = c.kind == Kind::DropList || c.kind == Kind::DropCombo ? c.drop * kListLine : c.h;
      bool header = false;
      for (const auto& col : c.format.columns) header = header || !col.header.empty();
      int lines = (h - (header ? kListLine : 0)) / kListLine;
      return lines < 1 ? 1 : lines;
    }
    // The first visible row is taken as 1 whenever there are rows.
    case Prop::FirstRow: return c.rows.empty() ? 0 : 1;
    case Prop::Xpos: return c.x;
    case Prop::Ypos: return c.y;
    case Prop::Width: return c.w;
    case Prop::Height: return c.h;
    case Prop::Immediate: return c.immediate;
    case Prop::Drop: return c.drop;
    case Prop::Checked: return c.checked;
    case Prop::Key: return c.key;
    case Prop::ReadOnly: return c.readOnly;
    case Prop::Skip: return c.skip;
    case Prop::Default: return c.isDefault;
    case Prop::VScrollPos: return c.vscrollPos;
    case Prop::ColumnWidth:
      return index >= 1 && index <= static_cast<int>(c.format.columns.size())
                 ? c.format.columns[static_cast<std::size_t>(index - 1)].width
                 : 0;
    case Prop::MouseDownRow: return c.mouseDownRow;
    case Prop::MouseDownColumn: return c.mouseDownColumn;
    case Prop::MouseDownField: return c.mouseDownField;
    case Prop::Type: return static_cast<int>(c.kind);
    case Prop::Fill: return c.fill;
    case Prop::Bevel: return index >= 1 && index <= 3 ? c.bevel[index - 1] : 0;
    case Prop::Progress: return c.progress;
    case Prop::RangeLow: return c.rangeLow;
    case Prop::RangeHigh: return c.rangeHigh;
    case Prop::Visible: return shown(c);
    case Prop::Enabled: return enabledc(c);
    case Prop::Parent: return c.parent;
    case Prop::Count: return static_cast<std::int64_t>(c.rows.size());
    // Caret and anchor can be in either order, so the start is the smaller and the end the larger.
    case Prop::SelStart: return std::min(c.caret, c.anchor);
    case Prop::SelEnd: return std::max(c.caret, c.anchor);
    case Prop::Touched: return c.edited;
    default: return 0;
  }
}

void Window::setProp(int feq, Prop p, std::string_view value, int index) {
  auto& d = *d_;
  std::string v(value);
  if (feq == 0) {
    switch (p) {
      case Prop::Text: d.attrs.caption = v; break;
      case Prop::Icon: d.attrs.icon = v; break;
      case Prop::Wallpaper: d.attrs.wallpaper = v; break;
      case Prop::FontName: d.attrs.font.name = v; break;
      case Prop::StatusText: {
        int zone = index == 0 ? 1 : index;
        // Setting a zone to its current text sends no notice.
        if (d.status[zone] == v) return;
        d.status[zone] = v;
        break;
      }
      // Properties without text are converted to a number and set through the numeric setProp.
      default: setProp(0, p, toNumber(v), index); return;
    }
    changed(0, p);
    return;
  }
  Control& c = need(feq);
  switch (p) {
    case Prop::Text:
      // Equal text changes nothing. New text resets the caret and clears edited, so the program's
      // text is not taken back as the user's.
      if (c.text == v) return;
      setEntryText(c, v);
      c.edited = false;
      break;
    case Prop::FontName: c.font.name = v; break;
    case Prop::Icon: c.icon = v; break;
    case Prop::Tip: c.tip = v; break;
    case Prop::Msg:
      c.msg = v;
      // The focus message is shown again only when this control holds the focus.
      if (d.focus == feq) showFocusMessage(*this);
      break;
    case Prop::Format: {
      ListFormat f = ListFormat::parse(v);
      c.format = std::move(f);
      break;
    }
    case Prop::Cursor: c.cursor = v; break;
    case Prop::ValueOn: c.valueOn = v; break;
    case Prop::ValueOff: c.valueOff = v; break;
    case Prop::Value: c.value = v; break;
    case Prop::KeyText: c.keyText = v; break;
    case Prop::Picture: c.picture = v; break;
    case Prop::DragId: c.dragId = v; break;
    case Prop::Use: c.use = v; break;
    case Prop::IconList: c.icons[index] = v; break;
    default: setProp(feq, p, toNumber(v), index); return;
  }
  changed(feq, p);
}

void Window::setProp(int feq, Prop p, std::int64_t value, int index) {
  auto& d = *d_;
  // Values are truncated to int for every property.
  int v = static_cast<int>(value);
  if (feq == 0) {
    auto& a = d.attrs;
    switch (p) {
      case Prop::Xpos: a.x = v; break;
      case Prop::Ypos: a.y = v; break;
      case Prop::Width: a.w = v; break;
      case Prop::Height: a.h = v; break;
      case Prop::Iconize:
        d.iconized = v != 0;
        // Iconized and maximized exclude each other; setting one clears the other.
        if (d.iconized) d.maximized = false;
        break;
      case Prop::Maximize:
        d.maximized = v != 0;
        if (d.maximized) d.iconized = false;
        break;
      case Prop::Active:
        // Only a nonzero value on an open window activates it. Zero does nothing.
        if (v && d.open) deskActivate(*this, true);
        break;
      case Prop::Timer:
        a.timer = v;
        // The next tick is counted from now, and any tick already marked pending is forgotten.
        d.timerDue = nowHundredths() + v;
        d.timerPending = false;
        break;
      case Prop::MinWidth: a.minW = v; break;
      case Prop::MinHeight: a.minH = v; break;
      case Prop::MaxWidth: a.maxW = v; break;
      case Prop::MaxHeight: a.maxH = v; break;
      case Prop::AcceptAll:
        // One starts a fresh accept-all. Zero ends it and discards its pending steps.
        if (v)
          acceptAll();
        else {
          d.acceptAll = false;
          d.steps.clear();
        }
        break;
      case Prop::Resizable: a.resizable = v != 0; break;
      case Prop::Immediate: a.immediate = v != 0; break;
      case Prop::FontSize: a.font.size = v; break;
      case Prop::FontStyle: a.font.style = v; break;
      case Prop::StatusWidth: {
        if (index < 1) return;
        // Zones up to the index are created with width 0. Setting zone 3 on a window with one zone
        // adds two.
        if (static_cast<int>(a.statusWidths.size()) < index) a.statusWidths.resize(static_cast<std::size_t>(index), 0);
        a.statusWidths[static_cast<std::size_t>(index - 1)] = v;
        break;
      }
      case Prop::Hide:
        if (d.hidden == (v != 0)) return;
        d.hidden = v != 0;
        break;
      default: return;
    }
    changed(0, p);
    return;
  }
  Control& c = need(feq);
  switch (p) {
    case Prop::Hide: {
      if (c.hide == (v != 0)) return;
      c.hide = v != 0;
      // A chosen tab stays chosen when it is hidden (the sheet's choice is the program's).
      if (c.hide && d.focus == feq) {
        d.focus = 0;
        showFocusMessage(*this);
      }
      break;
    }
    case Prop::Disable:
      if (c.disable == (v != 0)) return;
      c.disable = v != 0;
      break;
    case Prop::Color:
      if (c.color == v) return;
      c.color = v;
      break;
    case Prop::FontColor: c.fontColor = v; break;
    case Prop::FontSize: c.font.size = v; break;
    case Prop::FontStyle: c.font.style = v; break;
    case Prop::Selected:
      // A sheet takes any value as its chosen tab. An Option also checks the radio at that 1-based
      // position and unchecks the rest. Other kinds are clamped as in selectRow.
      if (c.kind == Kind::Sheet) {
        c.selected = v;
      } else if (c.kind == Kind::Option) {
        c.selected = v;
        int index = 0;
        for (auto& r : d.controls)
          if (r.kind == Kind::Radio && r.parent == feq) {
            bool on = ++index == v;
            if (r.checked != on) {
              r.checked = on;
              changed(r.feq, Prop::Checked);
            }
          }
      } else {
        int n = static_cast<int>(c.rows.size());
        c.selected = std::clamp(v, n ? 1 : 0, n);
      }
      break;
    case Prop::Xpos: c.x = v; break;
    case Prop::Ypos: c.y = v; break;
    case Prop::Width: c.w = v; break;
    case Prop::Height: c.h = v; break;
    case Prop::Immediate: c.immediate = v != 0; break;
    case Prop::Drop: c.drop = v; break;
    case Prop::Checked: c.checked = v != 0; break;
    case Prop::Key: c.key = v; break;
    case Prop::ReadOnly: c.readOnly = v != 0; break;
    case Prop::Skip: c.skip = v != 0; break;
    case Prop::Default: c.isDefault = v != 0; break;
    // The scroll position is kept within 0..100.
    case Prop::VScrollPos: c.vscrollPos = std::clamp(v, 0, 100); break;
    case Prop::ColumnWidth:
      if (index < 1 || index > static_cast<int>(c.format.columns.size())) return;
      // A negative width becomes 0.
      c.format.columns[static_cast<std::size_t>(index - 1)].width = std::max(0, v);
      break;
    case Prop::Fill: c.fill = v; break;
    case Prop::Bevel:
      if (index < 1 || index > 3) return;
      c.bevel[index - 1] = v;
      break;
    case Prop::Progress: c.progress = v; break;
    case Prop::RangeLow: c.rangeLow = v; break;
    case Prop::RangeHigh: c.rangeHigh = v; break;
    case Prop::MouseDownRow: c.mouseDownRow = v; break;
    case Prop::MouseDownColumn: c.mouseDownColumn = v; break;
    case Prop::MouseDownField: c.mouseDownField = v; break;
    case Prop::SelStart:
    case Prop::SelEnd: {
      // The position is clamped to the text's length in characters. SelStart collapses the
      // selection there, and SelEnd moves only the caret. SelStart 2 followed by SelEnd 5 selects
      // characters 2 to 5.
      int at = std::clamp(v, 0, static_cast<int>(utf8Length(c.text)));
      c.caret = at;
      if (p == Prop::SelStart) c.anchor = at;
      ++c.selectionSet;
      break;
    }
    case Prop::Touched: c.edited = v != 0; break;
    // Properties without a number are passed on as text to the text setProp.
    default: setProp(feq, p, std::to_string(value), index); return;
  }
  changed(feq, p);
}

// --- focus ------------------------------------------------------------------------------
void Window::moveFocus(int to, bool postSelected, int key) {
  auto& d = *d_;
  int from = d.focus;
  // Moving to the control that already has the focus does nothing unless a Selected was asked for.
  // Even then, no Selected is queued because the focus did not change.
  if (from == to && !postSelected) return;
  d.focus = to;
  // An entry left keeps its cursor but nothing stays selected, as a line editor does.
  if (from != to)
    if (Control* left = find(from); left && left->hasEntry()) left->anchor = left->caret;
  // The view is told about the control that now has the focus.
  changed(to, Prop::Selected);
  showFocusMessage(*this);
  if (postSelected && from != to) {
    Event s;
    s.code = EVENT::Selected;
    s.control = to;
    // The key that moved the focus travels in param.
    s.param = key;
    deliverLater(s);
  }
}

// Leaving the focused control: an edited entry is taken into its variable and accepted.
// 0: nothing to do, 1: Accepted queued, 2: Rejected queued.
int Window::leaveFocused() {
  Control* c = find(d_->focus);
  // Only an edited control with an entry is taken back. Leaving an untouched control queues
  // nothing.
  if (!c || !c->edited || !c->hasEntry()) return 0;
  bool rejected = false;
  takeValue(*c, rejected);
  Event e;
  e.code = rejected ? EVENT::Rejected : EVENT::Accepted;
  e.control = c->feq;
  deliverLater(e);
  return rejected ? 2 : 1;
}

// The rest of a user action runs once the procedure has seen the entry's Accepted, and
// not at all when the entry was refused or the procedure moved the focus itself.
void Window::leaveThen(std::function<void()> then) {
  int r = leaveFocused();
  // Result 0 runs the action at once. Result 1 defers it to a step, which runs after the procedure
  // has handled the Accepted. Result 2 drops the action.
  if (r == 0)
    then();
  else if (r == 1)
    pushStep(std::move(then));
}

}  // namespace pf
