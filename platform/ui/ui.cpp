/*
 * Keeps the program-wide state of the window layer in one Desk reached through desk(): the open
 * windows, their stacking, the active window, open boxes, key aliases, cursor, clipboard, printer
 * and timers. deskOpened, deskClosed and deskActivate keep z, opened and active in step, post
 * LoseFocus and GainFocus to the windows' threads and refresh the focus message. Every box goes
 * through waitForDialog, which registers a Dialog, tells the view and parks the calling program
 * thread until answerDialog marks it answered and wakes that thread. Most changes end in
 * notifyProgram so that the view can redraw.
 */
#include "platform/ui/ui.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "platform/runtime/message.h"
#include "platform/runtime/queue_pick.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/view_observer.h"

namespace pf {

Desk& desk() {
  static Desk* d = new Desk();  // outlives fibers unwound at exit
  return *d;
}

// Every visible change to the desk ends here; with no view set it does nothing.
void notifyProgram() {
  if (desk().view) desk().view->programChanged();
}

namespace {

Window::Impl& impl(Window& w) { return WindowAccess::of(w); }

void postTo(Window& w, int code) {
  Event e;
  e.code = code;
  e.window = w.id();
  post(std::move(e), w.thread());
}

void eraseId(std::vector<std::uintptr_t>& v, std::uintptr_t id) {
  v.erase(std::remove(v.begin(), v.end(), id), v.end());
}

// Frames stay behind everything: their children are drawn inside them.
void toFront(std::uintptr_t id) {
  // z is topmost first, so an ordinary window goes to the front and a frame to the back; an id
  // with no live window counts as not a frame. Erasing first keeps each id in z once.
  auto& d = desk();
  eraseId(d.z, id);
  Window* w = findWindow(id);
  if (w && w->kind() == WindowKind::Frame)
    d.z.push_back(id);
  else
    d.z.insert(d.z.begin(), id);
}

}  // namespace

// Answered boxes stay in dialogs until their waiting thread has returned, so only unanswered ones
// block.
bool threadBlocked(int thread) {
  for (const auto& dlg : desk().dialogs)
    if (dlg->thread == thread && !dlg->answered) return true;
  return false;
}

void showFocusMessage(Window& w) {
  if (!w.isOpen()) return;
  // A window with its own status bar, other than a frame, shows its message even when it is not
  // active; otherwise only the active window writes, into the frame's bar.
  const bool ownBar = !w.attrs().statusWidths.empty() && w.kind() != WindowKind::Frame;
  if (!ownBar && desk().active != w.id()) return;
  Window* bar = ownBar ? &w : appFrame();
  if (!bar) return;
  const Control* c = w.control(w.focus());
  // A radio button speaks for its option box.
  if (c && c->msg.empty() && c->kind == Kind::Radio) c = w.control(c->parent);
  // With no focused control the zone is blanked.
  bar->setStatusText(1, c ? c->msg : std::string());
}

// The new window becomes active without a GainFocus of its own; only the previous active window,
// if still open, is told it lost focus. old of 0 means none was active.
void deskOpened(Window& w) {
  auto& d = desk();
  d.opened.push_back(w.id());
  toFront(w.id());
  std::uintptr_t old = d.active;
  d.active = w.id();
  if (old && old != w.id())
    if (Window* o = findWindow(old); o && o->isOpen()) postTo(*o, EVENT::LoseFocus);
  showFocusMessage(w);
  notifyProgram();
}

void deskClosed(Window& w) {
  auto& d = desk();
  eraseId(d.opened, w.id());
  eraseId(d.z, w.id());
  if (d.active == w.id()) {
    d.active = 0;
    // w is already out of opened and z, so it cannot be picked again: first the top window of its
    // own thread, else the topmost window left.
    Window* next = topWindow(w.thread());
    if (!next && !d.z.empty()) next = findWindow(d.z.front());
    if (next) {
      // A window lower on its own thread can only be reached through that thread's top.
      if (Window* top = topWindow(next->thread())) next = top;
      d.active = next->id();
      toFront(next->id());
      postTo(*next, EVENT::GainFocus);
      showFocusMessage(*next);
    }
  }
  notifyProgram();
}

// Activating any window of a thread activates that thread's top window: if thread 3 opened A then
// B, activating A activates B. It is brought to the front even when already active; events and the
// status message only follow a change.
void deskActivate(Window& w, bool postEvents) {
  auto& d = desk();
  if (!w.isOpen()) return;
  Window* target = topWindow(w.thread());
  if (!target) target = &w;
  toFront(target->id());
  if (d.active != target->id()) {
    std::uintptr_t old = d.active;
    d.active = target->id();
    if (postEvents) {
      if (Window* o = findWindow(old); o && o->isOpen()) postTo(*o, EVENT::LoseFocus);
      postTo(*target, EVENT::GainFocus);
    }
    showFocusMessage(*target);
  }
  notifyProgram();
}

Window* findWindow(std::uintptr_t id) {
  auto& d = desk();
  auto it = d.windows.find(id);
  return it == d.windows.end() ? nullptr : it->second;
}

std::vector<Window*> windowsInZOrder() {
  std::vector<Window*> out;
  for (auto id : desk().z)
    if (Window* w = findWindow(id)) out.push_back(w);
  return out;
}

Window* activeWindow() { return findWindow(desk().active); }

// opened is searched newest first, so this is the most recently opened window of the thread still
// registered.
Window* topWindow(int thread) {
  if (thread == 0) thread = pf::thread();
  auto& o = desk().opened;
  for (auto it = o.rbegin(); it != o.rend(); ++it)
    if (Window* w = findWindow(*it); w && w->thread() == thread) return w;
  return nullptr;
}

// The first frame in opening order.
Window* appFrame() {
  for (auto id : desk().opened)
    if (Window* w = findWindow(id); w && w->kind() == WindowKind::Frame) return w;
  return nullptr;
}

void setFrameStatus(int zone, const std::string& text) {
  Window* w = appFrame();
  if (!w) w = topWindow();
  if (w) w->setStatusText(zone, text);
}

// Mapping a key to itself removes the entry, so aliasOf answers the key unchanged either way.
void setKeyAlias(int from, int to) {
  if (from == to)
    desk().aliases.erase(from);
  else
    desk().aliases[from] = to;
}
void clearKeyAlias(int from) { desk().aliases.erase(from); }
// One lookup only: with 1 to 2 and 2 to 3, aliasOf(1) is 2.
int aliasOf(int key) {
  auto& a = desk().aliases;
  auto it = a.find(key);
  return it == a.end() ? key : it->second;
}

void setNoTips(bool off) {
  desk().noTips = off;
  notifyProgram();
}
bool noTips() { return desk().noTips; }

void beep() {
  ++desk().beeps;
  notifyProgram();
}
int beepCount() { return desk().beeps; }

void raiseWindow(Window& w) {
  if (!w.isOpen()) return;
  ++desk().raises;
  deskActivate(w, true);
}

int raiseCount() { return desk().raises; }

void pushWaitCursor() {
  ++desk().waitDepth;
  notifyProgram();
}
void popWaitCursor() {
  // Popping at depth 0 leaves it at 0.
  if (desk().waitDepth > 0) --desk().waitDepth;
  notifyProgram();
}
int waitCursorDepth() { return desk().waitDepth; }
void setProgramCursor(const std::string& cursor) {
  desk().cursor = cursor;
  notifyProgram();
}
const std::string& programCursor() { return desk().cursor; }

std::string clipboard() {
  auto& d = desk();
  // Each backend function is checked on its own; without one the in-memory text is used.
  return d.clipBackend.get ? d.clipBackend.get() : d.clip;
}
void setClipboard(const std::string& text) {
  auto& d = desk();
  if (d.clipBackend.set)
    d.clipBackend.set(text);
  else
    d.clip = text;
}
void setClipboardBackend(ClipboardBackend backend) { desk().clipBackend = std::move(backend); }

// "&Yes|&No" gives {"&Yes", "&No"}; a trailing bar gives a last empty text, as the loop runs once
// more with start equal to the size.
std::vector<std::string> splitButtons(const std::string& buttons) {
  std::vector<std::string> out;
  if (buttons.empty()) return {"&OK"};
  std::size_t start = 0;
  while (start <= buttons.size()) {
    std::size_t bar = buttons.find('|', start);
    out.push_back(buttons.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

// Unlike splitButtons, empty text gives one empty line; "a||b" gives {"a", "", "b"}.
std::vector<std::string> messageLines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t bar = text.find('|', start);
    out.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

// A doubled "&&" becomes one "&" and a single "&" is dropped: "Save && &Quit" gives "Save & Quit";
// a trailing "&" disappears.
std::string stripAmpersand(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      if (i + 1 < s.size() && s[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += s[i];
  }
  return out;
}

// --- boxes -------------------------------------------------------------------------------
namespace {

// The keys still waiting in the calling thread's queue go to the box that has just opened,
// as they would to whatever has the keyboard when the program catches up with the typing.
void takeTypedAhead(Dialog& box) {
  // Recognises only input events whose serial still names a Key in the window's pending inputs.
  auto pendingKey = [](const Event& e) -> Input* {
    Window* w = e.code == INPUT::Event ? findWindow(e.window) : nullptr;
    if (!w) return nullptr;
    auto& inputs = impl(*w).inputs;
    auto it = inputs.find(e.param);
    return it != inputs.end() && it->second.kind == Input::Key ? &it->second : nullptr;
  };
  Event e;
  while (takeEvent([&](const Event& x) { return pendingKey(x) != nullptr; }, e)) {
    box.typedAhead.push_back(pendingKey(e)->a);
    impl(*findWindow(e.window)).inputs.erase(e.param);
  }
}

// Shows a box on the calling thread and waits for its answer. Removed from the screen
// also when the wait is cut short by the end of the program.
Dialog waitForDialog(Dialog proto) {
  auto& d = desk();
  // The box is owned through a unique_ptr, so dlg stays valid while other boxes are added to the
  // vector.
  auto owned = std::make_unique<Dialog>(std::move(proto));
  owned->id = d.nextDialog++;
  owned->thread = pf::thread();
  Dialog* dlg = owned.get();
  d.dialogs.push_back(std::move(owned));
  // history gets a copy now; Remove overwrites it with the final state.
  d.history.push_back(*dlg);
  int id = dlg->id;
  // Remove's destructor runs on every way out, unwinding included: it stores the final state in
  // history, drops the box, tells the view and notifies. The returned Dialog is copied before it
  // runs.
  struct Remove {
    int id;
    ~Remove() {
      auto& dd = desk();
      for (auto it = dd.dialogs.begin(); it != dd.dialogs.end(); ++it)
        if ((*it)->id == id) {
          for (auto& h : dd.history)
            if (h.id == id) h = **it;
          dd.dialogs.erase(it);
          break;
        }
      if (dd.view) dd.view->dialogClosed(id);
      notifyProgram();
    }
  } remove{id};
  if (inProgramThread()) takeTypedAhead(*dlg);
  if (d.view) d.view->dialogOpened(*dlg);
  notifyProgram();
  // Off a program thread the box is answered at once: the default button for messages, 0 for every
  // other kind.
  if (!inProgramThread()) {
    // Nobody can answer while we hold the scheduler's stack: the default answer stands.
    dlg->answered = true;
    dlg->answer = dlg->kind == DialogKind::Message ? dlg->message.defaultButton : 0;
    return *dlg;
  }
  // The windows of this thread go on ticking while the box waits (the frame's clock).
  const int me = pf::thread();
  // Timer events for open windows of this thread only.
  auto tick = [me](const Event& e) {
    Window* w = e.code == EVENT::Timer && e.window ? findWindow(e.window) : nullptr;
    return w && w->isOpen() && w->thread() == me;
  };
  // waitUntil returns when the box is gone, answered or a tick is queued; queued ticks are
  // delivered one by one, and the loop ends only when no tick remains.
  for (;;) {
    waitUntil([id, &tick] {
      Dialog* x = findDialog(id);
      return !x || x->answered || queueHolds(tick);
    });
    Event t;
    if (!takeEvent(tick, t)) break;
    if (Window* w = findWindow(t.window)) tickCovered(*w, t);
  }
  Dialog* x = findDialog(id);
  // A box removed meanwhile, as by resetWindowLayer, answers 0.
  return x ? *x : Dialog{};
}

int showMessage(const MessageRequest& r) {
  Dialog proto;
  proto.kind = DialogKind::Message;
  proto.message = r;
  proto.buttons = splitButtons(r.buttons);
  // A default outside the buttons falls back to the first: "&Yes|&No" with 5 becomes 1.
  if (proto.message.defaultButton < 1 || proto.message.defaultButton > static_cast<int>(proto.buttons.size()))
    proto.message.defaultButton = 1;
  Dialog done = waitForDialog(std::move(proto));
  return done.answer;
}

void showHalt(const std::string& text) {
  Dialog proto;
  proto.kind = DialogKind::Halt;
  proto.message.text = text;
  proto.message.caption = "Halt";
  proto.message.icon = Icon::Hand;
  proto.buttons = {"&OK"};
  waitForDialog(std::move(proto));
  // The halt is only requested after the box returns.
  if (desk().exitOnHalt) desk().haltRequested = true;
}

}  // namespace

// The header's example gives Find 1 and Print 2 (greyed), a separator, the title Move unnumbered,
// Top 3 and Page Up 4 at depth 1, a separator, then Goto 5.
std::vector<PopupItem> popupItems(const std::string& menu) {
  std::vector<PopupItem> out;
  int depth = 0, number = 0;
  std::string cur;
  auto flush = [&](bool opensSubmenu) {
    // Empty segments, as after "}" before "|", make no item, but a title before "{" is kept even
    // when empty.
    if (cur.empty() && !opensSubmenu) return;
    PopupItem it;
    it.depth = depth;
    if (cur == "-") {
      it.separator = true;
    } else {
      it.disabled = !cur.empty() && cur[0] == '~';
      it.text = it.disabled ? cur.substr(1) : cur;
      it.submenu = opensSubmenu;
      if (!opensSubmenu) it.number = ++number;
    }
    out.push_back(std::move(it));
    cur.clear();
  };
  for (char c : menu) {
    if (c == '|') {
      flush(false);
    } else if (c == '{') {
      flush(true);
      ++depth;
    } else if (c == '}') {
      flush(false);
      // A "}" without its "{" does not take depth below 0.
      if (depth > 0) --depth;
    } else {
      cur += c;
    }
  }
  flush(false);
  return out;
}

int popup(const std::string& menu) {
  Dialog proto;
  proto.kind = DialogKind::Popup;
  proto.message.text = menu;
  auto items = popupItems(menu);
  // buttons holds only numbered items, so button index plus 1 equals the item's number.
  for (const auto& it : items)
    if (it.number) proto.buttons.push_back(it.text);
  int answer = waitForDialog(std::move(proto)).answer;
  for (const auto& it : items)
    if (it.number == answer) return it.disabled ? 0 : answer;
  return 0;
}

namespace {
std::function<void(MdiArrangement)>& arrangeHandler() {
  static std::function<void(MdiArrangement)> h;
  return h;
}
}  // namespace

void arrangeChildren(MdiArrangement how) {
  // With no handler set nothing is arranged.
  if (arrangeHandler()) arrangeHandler()(how);
}
void setArrangeHandler(std::function<void(MdiArrangement)> handler) { arrangeHandler() = std::move(handler); }

int printerSetup(bool printing) {
  Dialog proto;
  proto.kind = DialogKind::PrinterSetup;
  proto.printer = desk().printer;
  proto.printing = printing;
  Dialog done = waitForDialog(std::move(proto));
  // Anything but OK leaves the printer choice as it was.
  if (done.answer != 1) return 0;
  setPrinterChoice(done.printer);
  return 1;
}

PrinterChoice printerChoice() { return desk().printer; }

void setPrinterChoice(const PrinterChoice& choice) {
  desk().printer = choice;
  // A copy count of 0 or less is stored as 1.
  if (desk().printer.copies < 1) desk().printer.copies = 1;
}

void answerPrinterSetup(int id, const PrinterChoice& chosen) {
  Dialog* d = findDialog(id);
  if (!d || d->answered || d->kind != DialogKind::PrinterSetup) return;
  // The choice is stored before answerDialog wakes the waiting thread, which then returns it.
  d->printer = chosen;
  answerDialog(id, 1);
}

std::vector<std::string> desktopPrinters() {
  auto& d = desk();
  // An explicitly set list wins even when empty, then the view's list, then the single default.
  if (d.printers) return *d.printers;
  if (d.view)
    if (auto names = d.view->printers()) return *names;
  return {"Printer"};
}

void setDesktopPrinters(std::vector<std::string> names) { desk().printers = std::move(names); }

std::int32_t calendarDialog(const CalendarRequest& r) {
  Dialog proto;
  proto.kind = DialogKind::Calendar;
  proto.calendar = r;
  if (proto.calendar.date == 0) proto.calendar.date = today();
  Dialog done = waitForDialog(std::move(proto));
  // A cancelled calendar gives 0 whatever date it showed.
  return done.answer ? done.answerDate : 0;
}

bool fileDialog(const FileRequest& r, std::string& fileName) {
  FileRequest ask = r;
  // Refusing to replace asks again with the refused name proposed.
  for (;;) {
    Dialog proto;
    proto.kind = r.save ? DialogKind::SaveFile : DialogKind::OpenFile;
    proto.file = ask;
    Dialog done = waitForDialog(std::move(proto));
    // Cancel or an empty name returns false and leaves fileName as it was.
    if (!done.answer || done.answerText.empty()) return false;
    // The name chosen is the file written, spelt exactly so: a file of just that name is
    // replaced only when the user says so, and one spelt otherwise is another file.
    struct stat st {};
    // lstat does not follow a symbolic link, so a link counts under its own name; directories
    // never prompt. The question defaults to No, and any answer but Yes asks again.
    if (r.save && ::lstat(done.answerText.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) &&
        message(done.answerText + " already exists.|Do you want to replace it?", r.title, Icon::Exclamation, "&Yes|&No",
                2) != 1) {
      ask.fileName = done.answerText;
      continue;
    }
    fileName = done.answerText;
    return true;
  }
}

std::vector<Dialog*> openDialogs() {
  std::vector<Dialog*> out;
  auto& d = desk().dialogs;
  // Newest first; boxes answered but not yet removed are left out.
  for (auto it = d.rbegin(); it != d.rend(); ++it)
    if (!(*it)->answered) out.push_back(it->get());
  return out;
}

Dialog* findDialog(int id) {
  for (auto& d : desk().dialogs)
    if (d->id == id) return d.get();
  return nullptr;
}

void answerDialog(int id, int answer, const std::string& text, std::int32_t date) {
  Dialog* d = findDialog(id);
  // The first answer wins; later ones for the same box are ignored.
  if (!d || d->answered) return;
  d->answered = true;
  d->answer = answer;
  d->answerText = text;
  d->answerDate = date;
  // Waking the thread makes waitForDialog's condition be checked again.
  wake(d->thread);
}

DesktopArea desktopArea(const Window& w) {
  if (ViewObserver* v = desk().view)
    if (auto a = v->desktopArea(w)) return *a;
  return {0, 0, 853, 630};  // 1280 by 1024 pixels at 1.5 and 1.625 pixels a unit
}

void setViewObserver(ViewObserver* v) { desk().view = v; }
ViewObserver* viewObserver() { return desk().view; }

void installWindowLayer(bool exitOnHalt) {
  auto& d = desk();
  d.installed = true;
  d.exitOnHalt = exitOnHalt;
  // From now on the runtime's messages and halts show as boxes through waitForDialog.
  setMessageHandler(showMessage);
  setHaltHandler(showHalt);
}

// --- timers -------------------------------------------------------------------------------
namespace {
// Hundredths in a day: 100 by 60 by 60 by 24.
constexpr std::int64_t kDay = 8640000;
}

// Day and clock are joined into one count so that due times compare across midnight.
std::int64_t nowHundredths() { return static_cast<std::int64_t>(today()) * kDay + clockTime() - 1; }

std::int64_t nextTimerDue() {
  std::int64_t best = 0;
  for (auto id : desk().opened) {
    Window* w = findWindow(id);
    if (!w) continue;
    auto& m = impl(*w);
    // A window whose tick is still pending counts for no due time.
    if (m.attrs.timer <= 0 || m.timerPending) continue;
    if (best == 0 || m.timerDue < best) best = m.timerDue;
  }
  return best;
}

void pollTimers() {
  std::int64_t now = nowHundredths();
  // The loop walks a copy of opened rather than the live list while posting.
  std::vector<std::uintptr_t> ids = desk().opened;
  for (auto id : ids) {
    Window* w = findWindow(id);
    if (!w || !w->isOpen()) continue;
    auto& m = impl(*w);
    if (m.attrs.timer <= 0 || m.timerPending) continue;
    if (m.timerDue > now) continue;
    m.timerPending = true;
    // The next due time counts from now, so missed periods are not made up: timer 50, due 1000,
    // polled at 1130 gives one tick and next due 1180.
    m.timerDue = now + m.attrs.timer;
    postTo(*w, EVENT::Timer);
  }
}

// Window objects stay registered and are only marked closed; nextId, nextDialog, the view, raises,
// the clipboard backend and the install flags are kept.
void resetWindowLayer() {
  auto& d = desk();
  d.z.clear();
  d.opened.clear();
  d.active = 0;
  d.dialogs.clear();
  d.history.clear();
  d.aliases.clear();
  d.noTips = false;
  d.waitDepth = 0;
  d.cursor.clear();
  d.clip.clear();
  d.beeps = 0;
  d.haltRequested = false;
  d.closeDown = CloseDownRound{};
  d.printer = PrinterChoice{};
  d.printers.reset();
  for (auto& [id, w] : d.windows) impl(*w).open = false;
}

}  // namespace pf
