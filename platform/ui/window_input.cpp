// The user's side of a window: what a click, a key or a typed text does. The user* calls
// come from outside the program threads (the view, the test driver); they post the action to
// the window's thread, where accept() carries it out in order with the program's events.
#include <algorithm>
#include <string>

#include "platform/core/field.h"
#include "platform/core/pictures.h"
#include "platform/core/secret.h"
#include "platform/core/strings.h"
#include "platform/core/visible_text.h"
#include "platform/ui/keys.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/window.h"

namespace pf {
namespace {

// The kinds that hold rows a click or double-click can pick; runInput sends Row and DoubleClick
// inputs on to pickRow only for these.
bool isListLike(Kind k) { return k == Kind::List || k == Kind::DropList || k == Kind::Combo || k == Kind::DropCombo; }

// The bytes a text typed into the control can keep: its variable's room, and for an
// entry with a string picture that picture's width.
std::size_t textRoom(const Control& c) {
  // npos means no limit: an unbound control or one bound to a std::string keeps whatever is typed.
  std::size_t room = std::string::npos;
  const Binding& b = c.binding;
  // Only string, C string and memo variables have a fixed room; numeric and other bound types
  // leave the limit at npos.
  if (b.bound() && !b.stdString) {
    if (b.type == FieldType::String || b.type == FieldType::CString || b.type == FieldType::Memo)
      room = static_cast<std::size_t>(fieldTextWidth(b.type, b.size));
  }
  // The binding's own picture wins over the control's layout picture when both are set.
  const std::string& pic = b.picture.empty() ? c.picture : b.picture;
  // A text box never limits by picture. For other controls the room is the smaller of the two: on
  // a variable of room 20 with a string picture of width 5, the room is 5.
  if (c.kind != Kind::Text && !pic.empty()) {
    Picture p = parsePicture(pic);
    if (p.kind == Picture::Kind::String && p.width > 0) room = std::min(room, static_cast<std::size_t>(p.width));
  }
  return room;
}

}  // namespace

// The user's side may act on a window only while this holds; each pointer, key and tab input
// checks it before posting.
bool Window::takesInput() const {
  const auto& d = *d_;
  if (!d.open || d.iconized || d.hidden) return false;
  // Only the topmost window of its thread answers the user; windows beneath it on the same thread
  // ignore clicks and keys.
  if (topWindow(d.thread) != this) return false;
  return !threadBlocked(d.thread);
}

// Tells whether any window of `thread` still holds a pending focus, press, key, row, double-click,
// tab or close input; scroll, mouse, resize, move, state and list-row inputs are not counted.
bool inputWaiting(int thread) {
  for (const auto& [id, w] : desk().windows) {
    const Window::Impl& d = WindowAccess::of(*w);
    if (d.thread != thread) continue;
    // Inputs still in d.inputs have been posted but not yet run by runInput, which erases each as
    // it takes it.
    for (const auto& [serial, in] : d.inputs) switch (in.kind) {
        case Input::Focus:
        case Input::Press:
        case Input::Key:
        case Input::Row:
        case Input::DoubleClick:
        case Input::Tab:
        case Input::Close: return true;
        default: break;
      }
  }
  return false;
}

// True only when the window is open, its thread is waiting in accept() and that thread's queue is
// empty.
bool Window::waitsForUser() const { return d_->open && d_->waiting && queueEmpty(d_->thread); }

// Stores the input under a new serial and posts an INPUT::Event carrying only that serial, so the
// input runs in order with the program's events when accept() reaches it. Nothing is stored or
// posted for a closed window.
void Window::postInput(int kind, int feq, int a, int b, int c) {
  auto& d = *d_;
  if (!d.open) return;
  Input in;
  in.kind = static_cast<Input::Kind>(kind);
  in.feq = feq;
  in.a = a;
  in.b = b;
  in.c = c;
  // Serials only grow, so a stale event whose input was already taken finds nothing in runInput
  // and is ignored.
  std::int64_t serial = d.nextInput++;
  d.inputs[serial] = in;
  Event e;
  e.code = INPUT::Event;
  e.control = feq;
  e.param = serial;
  e.window = d.id;
  pf::post(std::move(e), d.thread);
}

void Window::userFocus(int feq) {
  if (takesInput()) postInput(Input::Focus, feq);
}
void Window::userPress(int feq) {
  if (takesInput()) postInput(Input::Press, feq);
}
void Window::userKey(int key) {
  if (takesInput()) postInput(Input::Key, 0, key);
}
void Window::userSelectRow(int feq, int row, int column) {
  if (takesInput()) postInput(Input::Row, feq, row, column);
}
void Window::userDoubleClick(int feq, int row, int column) {
  if (takesInput()) postInput(Input::DoubleClick, feq, row, column);
}
void Window::userChooseTab(int sheet, int tab) {
  if (takesInput()) postInput(Input::Tab, sheet, tab);
}
void Window::userScroll(int feq, int ev, int thumb) {
  if (takesInput()) postInput(Input::Scroll, feq, ev, thumb);
}
void Window::userMouse(int feq, int ev, int x, int y) {
  if (takesInput()) postInput(Input::Mouse, feq, ev, x, y);
}
void Window::userColumnResize(int feq, int column, int width) {
  if (takesInput()) postInput(Input::ColumnResize, feq, column, width);
}
void Window::userMoveColumn(int feq, int from, int to) {
  if (takesInput()) postInput(Input::MoveColumn, feq, from, to);
}
void Window::userClose() {
  if (takesInput()) postInput(Input::Close, 0);
}
// Resize, move, state and list-row changes only need the window open, not takesInput(), so they
// still reach an iconized window or one beneath others.
void Window::userResize(int w, int h) {
  if (d_->open) postInput(Input::Resize, 0, w, h);
}
void Window::userMove(int x, int y) {
  if (d_->open) postInput(Input::Move, 0, x, y);
}
void Window::userSetState(Prop state) {
  if (d_->open) postInput(Input::State, 0, static_cast<int>(state));
}
void Window::userListRows(int feq, int rows) {
  if (d_->open) postInput(Input::ListRows, feq, rows);
}
// Activation is not posted: deskActivate runs at once on the caller's side.
void Window::userActivate() {
  if (d_->open) deskActivate(*this, true);
}

// Typing changes what the control shows at once; the variable follows when it is accepted.
// The control takes only what its variable stores: hidden characters are dropped and a
// full entry takes no more (the view is told, so it shows what was taken).
void Window::userType(int feq, std::string_view text) {
  // Hidden characters are dropped by enteredText, and the result is cut to the bytes the control
  // can keep, never splitting a UTF-8 character.
  if (!takesInput()) return;
  Control* c = find(feq);
  if (!c || !c->hasEntry() || c->readOnly || !enabledc(*c)) return;
  std::string taken = enteredText(text, c->kind == Kind::Text);
  taken.resize(utf8Fit(taken, textRoom(*c)));
  // `cut` is true when anything typed was not kept; the view must then be told even if the stored
  // text did not change, so it stops showing the rejected characters.
  bool cut = taken != text;
  // Typing the same text again into an already edited entry changes nothing and posts nothing; for
  // example, with room 5 and "abcde" already edited, typing "abcdef" only sends the change notice
  // so the view drops the "f".
  if (c->text == taken && c->edited) {
    if (cut) changed(feq, Prop::Text);
    // The local copy of a password is wiped on every return path, so no extra plain copy of it
    // stays in memory.
    if (c->password) wipe(taken);
    return;
  }
  setEntryText(*c, taken, false);
  if (c->password) wipe(taken);
  c->edited = true;
  changed(feq, Prop::Text);
}

// Unlike userType, the editor's text is stored as given, without the room or hidden-character
// filtering.
void Window::userKeystroke(int feq, std::string_view text, int cursor, int anchor, int key) {
  if (!takesInput()) return;
  Control* c = find(feq);
  if (!c || !c->hasEntry() || c->readOnly || !enabledc(*c)) return;
  if (c->text != text) {
    setEntryText(*c, text, false);
    c->edited = true;
    changed(feq, Prop::Text);
  }
  // Cursor and anchor are counted in characters, not bytes, and kept within 0..length of the
  // stored text.
  int n = static_cast<int>(utf8Length(c->text));
  c->caret = std::clamp(cursor, 0, n);
  c->anchor = std::clamp(anchor, 0, n);
  // Only the newest keystroke is reported: the text it left holds the ones before it.
  ++c->keystrokes;
  // Each posted keystroke carries the counter's value; runInput drops any whose value is no longer
  // current. Three quick keystrokes post 1, 2 and 3, but by the time they run the counter is 3, so
  // only the third reaches the procedure as NewSelection.
  if (c->immediate && c->hasRows()) postInput(Input::Keystroke, feq, key, c->keystrokes);
}

// Carries out one posted user input on the window's own thread; the serial in e.param looks it up.
void Window::runInput(const Event& e) {
  auto& d = *d_;
  auto it = d.inputs.find(e.param);
  if (it == d.inputs.end()) return;
  // The input is copied before erase because erasing invalidates the iterator and the map entry.
  Input in = it->second;
  d.inputs.erase(it);
  // Control 0 means the window itself, so c stays nullptr for window-level inputs such as a key, a
  // close or a resize.
  Control* c = in.feq ? find(in.feq) : nullptr;
  auto usable = [&](const Control* x) { return x && shown(*x) && enabledc(*x); };
  switch (in.kind) {
    case Input::Focus: {
      // A click into the control that already has the focus posts no Selected.
      if (!c || !focusable(*c) || d.focus == in.feq) return;
      int to = in.feq;
      // The move is handed to leaveThen, the same path every focus-changing action here takes,
      // rather than made at once.
      leaveThen([this, to] { moveFocus(to, true); });
      return;
    }
    case Input::Press:
      if (usable(c)) pressControl(in.feq);
      return;
    case Input::Key: {
      // Alert keys come first: a key alerted on the focused control or on the window (0) becomes
      // AlertKey and is not pressed, used as a hot key or given its default action.
      int key = aliasOf(in.a);
      if (alerted(d.focus, key) || alerted(0, key)) {
        Event a;
        a.code = EVENT::AlertKey;
        a.control = d.focus;
        a.param = key;
        deliverLater(a);
        return;
      }
      // pressMnemonic answers true for every Alt key without Ctrl, so such a key never reaches
      // keyDefault even when nothing answers it.
      if (pressByKey(key) || pressMnemonic(key)) return;
      keyDefault(key);
      return;
    }
    case Input::Row:
    case Input::DoubleClick:
      if (usable(c) && isListLike(c->kind)) pickRow(*c, in.a, in.b, in.kind == Input::DoubleClick);
      return;
    case Input::Tab: {
      // `in.a` is the tab's 1-based position among this sheet's tabs in layout order.
      if (!usable(c) || c->kind != Kind::Sheet) return;
      int index = 0;
      const Control* tab = nullptr;
      for (const auto& x : d.controls)
        if (x.kind == Kind::Tab && x.parent == c->feq && ++index == in.a) tab = &x;
      // A missing, hidden or disabled tab, or the one already chosen, does nothing.
      if (!tab || tab->hide || tab->disable || c->selected == in.a) return;
      int sheet = c->feq, choice = in.a;
      leaveThen([this, sheet, choice] {
        Control& s = need(sheet);
        s.selected = choice;
        changed(sheet, Prop::Selected);
        // If the focused control lies on the tab just left and is no longer shown, the focus is
        // cleared rather than left on a hidden control.
        const Control* f = findc(d_->focus);
        if (f && !shown(*f)) {
          d_->focus = 0;
          showFocusMessage(*this);
        }
        Event n;
        n.code = EVENT::NewSelection;
        n.control = sheet;
        deliverLater(n);
      });
      return;
    }
    case Input::Scroll: {
      if (!usable(c)) return;
      // Only a thumb drag moves the stored position, clamped to 0..100; the other scroll events
      // just pass through with the thumb as their parameter.
      if (in.a == EVENT::ScrollDrag) {
        c->vscrollPos = std::clamp(in.b, 0, 100);
        changed(in.feq, Prop::VScrollPos);
      }
      Event s;
      s.code = in.a;
      s.control = in.feq;
      s.param = in.b;
      deliverLater(s);
      return;
    }
    case Input::Mouse: {
      if (!c) return;
      d.mouseX = in.b;
      d.mouseY = in.c;
      // While a button is held, every mouse event goes to the control that took the MouseDown,
      // even when the pointer is over another.
      int target = d.capture ? d.capture : in.feq;
      Control* t = find(target);
      if (!t) return;
      // A press on a hidden or disabled control is dropped and starts no capture.
      if (in.a == EVENT::MouseDown) {
        if (!usable(t)) return;
        d.capture = target;
        d.pressX = in.b;
        d.pressY = in.c;
        d.dragging = false;
      } else if (in.a == EVENT::MouseMove) {
        // Dragging starts once per press, on the first move away from the press point, and only
        // for a control with a drag id.
        if (d.capture && !d.dragging && !t->dragId.empty() && (in.b != d.pressX || in.c != d.pressY)) {
          d.dragging = true;
          Event g;
          g.code = EVENT::Dragging;
          g.control = target;
          // Where the button went down, packed as the mouse events pack the pointer.
          g.param = (static_cast<std::int64_t>(d.pressY) << 32) | static_cast<std::uint32_t>(d.pressX);
          deliverLater(g);
        }
      }
      // Only an immediate control sees the mouse events themselves; the pointer is packed with y
      // in the high 32 bits and x in the low, so x=10, y=3 gives (3 << 32) | 10.
      if (t->immediate) {
        Event m;
        m.code = in.a;
        m.control = target;
        m.param = (static_cast<std::int64_t>(in.c) << 32) | static_cast<std::uint32_t>(in.b);
        deliverLater(m);
      }
      // The capture ends after the MouseUp has been delivered to the captured control.
      if (in.a == EVENT::MouseUp) {
        d.capture = 0;
        d.dragging = false;
      }
      return;
    }
    case Input::ColumnResize: {
      if (!usable(c)) return;
      int n = static_cast<int>(c->format.columns.size());
      // Columns are 1-based; a column outside the format or one not marked resizable is ignored.
      if (in.a < 1 || in.a > n) return;
      auto& col = c->format.columns[static_cast<std::size_t>(in.a - 1)];
      if (!col.resizable) return;
      col.width = std::max(0, in.b);
      changed(in.feq, Prop::ColumnWidth);
      Event r;
      r.code = EVENT::ColumnResize;
      r.control = in.feq;
      r.param = in.a;
      deliverLater(r);
      return;
    }
    case Input::MoveColumn: {
      if (!usable(c)) return;
      auto& cols = c->format.columns;
      int n = static_cast<int>(cols.size());
      // Both positions must be valid and differ; the move posts no event to the procedure.
      if (in.a < 1 || in.a > n || in.b < 1 || in.b > n || in.a == in.b) return;
      // Erase then insert: with columns A B C, moving 1 to 3 leaves B C, then inserts at index 2,
      // giving B C A.
      ListColumn col = cols[static_cast<std::size_t>(in.a - 1)];
      cols.erase(cols.begin() + (in.a - 1));
      cols.insert(cols.begin() + (in.b - 1), col);
      changed(in.feq, Prop::Format);
      return;
    }
    case Input::Close: {
      // The close box posts CloseWindow with a zero parameter, unlike Esc, whose CloseWindow
      // carries Key::Esc.
      Event x;
      x.code = EVENT::CloseWindow;
      deliverLater(x);
      return;
    }
    case Input::Resize: {
      auto& a = d.attrs;
      int w = in.a, h = in.b;
      // Limits of 0 or less mean none. The minimum is applied before the maximum, so with minW 200
      // a request of 150 becomes 200.
      if (a.minW > 0) w = std::max(w, a.minW);
      if (a.minH > 0) h = std::max(h, a.minH);
      if (a.maxW > 0) w = std::min(w, a.maxW);
      if (a.maxH > 0) h = std::min(h, a.maxH);
      // A size that ends where it already was posts no Sized.
      if (w == a.w && h == a.h) return;
      a.w = w;
      a.h = h;
      changed(0, Prop::Width);
      Event x;
      x.code = EVENT::Sized;
      deliverLater(x);
      return;
    }
    case Input::Move: {
      if (in.a == d.attrs.x && in.b == d.attrs.y) return;
      d.attrs.x = in.a;
      d.attrs.y = in.b;
      changed(0, Prop::Xpos);
      Event x;
      x.code = EVENT::Moved;
      deliverLater(x);
      return;
    }
    case Input::State: {
      auto state = static_cast<Prop>(in.a);
      Event x;
      // Maximizing clears the iconized state; iconizing leaves `maximized` as it was.
      if (state == Prop::Maximize) {
        if (d.maximized) return;
        d.maximized = true;
        d.iconized = false;
        x.code = EVENT::Maximized;
      } else if (state == Prop::Iconize) {
        if (d.iconized) return;
        d.iconized = true;
        x.code = EVENT::Iconized;
      } else {
        if (!d.maximized && !d.iconized) return;
        d.maximized = false;
        d.iconized = false;
        x.code = EVENT::Restored;
      }
      // Maximize and restore both report under Prop::Maximize; only iconizing reports
      // Prop::Iconize.
      changed(0, state == Prop::Iconize ? Prop::Iconize : Prop::Maximize);
      deliverLater(x);
      // Every state change except iconizing is followed by Sized, so the procedure can lay out the
      // new client area.
      if (x.code != EVENT::Iconized) {
        Event s;
        s.code = EVENT::Sized;
        deliverLater(s);
      }
      return;
    }
    case Input::Activate: deskActivate(*this, true); return;
    case Input::Keystroke: {
      // A keystroke superseded by a newer one (counter moved on) or on a control no longer
      // immediate is dropped.
      if (!c || !c->immediate || in.b != c->keystrokes) return;
      Event k;
      k.code = EVENT::NewSelection;
      k.control = in.feq;
      k.param = in.a;
      deliverLater(k);
      return;
    }
    case Input::ListRows: {
      // Only a list reports its shown row count; counts below 1 and unchanged counts are ignored.
      if (!c || c->kind != Kind::List || in.a < 1 || c->viewRows == in.a) return;
      c->viewRows = in.a;
      changed(in.feq, Prop::Items);
      Event s;
      s.code = EVENT::Sized;
      deliverLater(s);
      return;
    }
  }
}

void Window::pressControl(int feq) {
  auto& d = *d_;
  Control& c = need(feq);
  auto accepted = [this](int f) {
    Event e;
    e.code = EVENT::Accepted;
    e.control = f;
    deliverLater(e);
  };
  switch (c.kind) {
    case Kind::Item:
      // A menu separator is never accepted.
      if (c.separator) return;
      accepted(feq);
      return;
    case Kind::Button:
      // A negative number marks a toolbar button: Accepted at once, with no focus change and no
      // leaving of the focused control.
      if (c.feq < 0) {  // toolbar buttons take no focus
        accepted(feq);
        return;
      }
      leaveThen([this, feq, accepted] {
        const Control* b = findc(feq);
        if (!b) return;
        // When the press also moves the focus, Accepted is queued with pushStep after moveFocus,
        // so the procedure sees the button's Selected before its Accepted.
        if (focusable(*b) && d_->focus != feq) {
          moveFocus(feq, true);
          pushStep([accepted, feq] { accepted(feq); });
        } else {
          accepted(feq);
        }
      });
      return;
    case Kind::Check:
      leaveThen([this, feq, accepted] {
        Control* b = find(feq);
        if (!b) return;
        // The check box flips, its variable takes the new state, and Accepted follows; a rejected
        // value does not stop the Accepted.
        auto toggle = [this, feq, accepted] {
          Control* x = find(feq);
          if (!x) return;
          x->checked = !x->checked;
          bool rejected = false;
          takeValue(*x, rejected);
          changed(feq, Prop::Checked);
          accepted(feq);
        };
        if (focusable(*b) && d_->focus != feq) {
          moveFocus(feq, true);
          pushStep(toggle);
        } else {
          toggle();
        }
      });
      return;
    case Kind::Radio: {
      int option = c.parent;
      leaveThen([this, feq, option, accepted] {
        Control* r = find(feq);
        if (!r) return;
        auto choose = [this, feq, option, accepted] {
          Control* opt = find(option);
          if (!opt) return;
          // Radios are counted in layout order among the option's children; `mine` becomes the
          // pressed one's 1-based position, and only the pressed radio stays checked.
          int index = 0, mine = 0;
          for (auto& x : d_->controls)
            if (x.kind == Kind::Radio && x.parent == option) {
              ++index;
              bool on = x.feq == feq;
              if (on) mine = index;
              if (x.checked != on) {
                x.checked = on;
                changed(x.feq, Prop::Checked);
              }
            }
          // Accepted goes to the option group, not the radio, and only when the choice changed:
          // pressing the second radio while the first is chosen moves selected from 1 to 2 and
          // posts it; pressing the second again posts nothing.
          bool same = opt->selected == mine;
          opt->selected = mine;
          bool rejected = false;
          takeValue(*opt, rejected);
          changed(option, Prop::Selected);
          if (!same) accepted(option);
        };
        if (focusable(*r) && d_->focus != feq) {
          moveFocus(feq, true);
          pushStep(choose);
        } else {
          choose();
        }
      });
      return;
    }
    // A tab's press is turned into a posted Tab input with its position, so it passes the same
    // hidden, disabled and already-chosen checks as a clicked tab, one event later.
    case Kind::Tab: {
      int index = 0;
      for (const auto& x : d.controls)
        if (x.kind == Kind::Tab && x.parent == c.parent) {
          ++index;
          if (x.feq == feq) break;
        }
      postInput(Input::Tab, c.parent, index);
      return;
    }
    // An immediate region gets a MouseDown and MouseUp pair with a zero pointer parameter; other
    // regions ignore the press.
    case Kind::Region:
      if (c.immediate) {
        Event m;
        m.control = feq;
        m.code = EVENT::MouseDown;
        deliverLater(m);
        m.code = EVENT::MouseUp;
        deliverLater(m);
      }
      return;
    default:
      // Any other control kind only takes the focus, and only when it can and does not have it.
      if (focusable(c) && d.focus != feq) leaveThen([this, feq] { moveFocus(feq, true); });
      return;
  }
}

// A key that belongs to a control: a button's or menu item's key, here or on the frame.
bool Window::pressByKey(int key) {
  auto& d = *d_;
  // The first shown, enabled control in layout order whose key matches is pressed; separators
  // never are.
  for (const auto& c : d.controls)
    if (c.key == key && shown(c) && enabledc(c) && !c.separator) {
      pressControl(c.feq);
      return true;
    }
  // From an MDI child, a key not claimed here may press a frame toolbar button; userPress posts it
  // to the frame's own thread.
  if (d.attrs.kind == WindowKind::MdiChild) {
    Window* f = appFrame();
    if (f && f != this && f->takesInput()) {
      for (const auto& c : f->controls())
        if (c.feq < 0 && c.key == key && f->visible(c.feq) && f->propInt(c.feq, Prop::Enabled)) {
          f->userPress(c.feq);
          return true;
        }
    }
  }
  return false;
}

Window::Mnemonic Window::mnemonicTarget(int key) {
  // Only Alt without Ctrl is a mnemonic; anything else gets an empty target.
  if (!(key & Key::Alt) || (key & Key::Ctrl)) return {};
  auto answers = [key](Window& w, const Control& c) {
    return mnemonicKey(c.text) == key && w.shown(c) && w.enabledc(c);
  };
  auto first = [&](Window& w, auto&& kindOk) -> Mnemonic {
    for (const auto& c : w.d_->controls)
      if (kindOk(w, c) && answers(w, c)) return {&w, c.feq};
    return {};
  };
  Mnemonic m = first(*this, [](Window&, const Control& c) {
    return c.kind == Kind::Button || c.kind == Kind::Check || c.kind == Kind::Radio || c.kind == Kind::Prompt;
  });
  if (m.window) return m;
  Window* frame = d_->attrs.kind == WindowKind::MdiChild ? appFrame() : nullptr;
  // The frame counts only when it is another window and takes input itself.
  if (frame == this || (frame && !frame->takesInput())) frame = nullptr;
  if (frame) {
    m = first(*frame, [](Window&, const Control& c) { return c.feq < 0 && c.kind == Kind::Button; });
    if (m.window) return m;
  }
  // Only a menu whose parent is a menubar is a candidate, so items and submenus inside menus never
  // answer.
  auto menuOfBar = [](Window& w, const Control& c) {
    const Control* p = c.kind == Kind::Menu ? w.findc(c.parent) : nullptr;
    return p && p->kind == Kind::Menubar;
  };
  m = first(*this, menuOfBar);
  if (!m.window && frame) m = first(*frame, menuOfBar);
  if (m.window) return m;
  // Tabs are searched only in this window, after every other candidate has failed.
  return first(*this, [](Window&, const Control& c) { return c.kind == Kind::Tab; });
}

// An Alt key stroke: the control its hot key names is pressed; a prompt hands the focus to
// the control after it. A menu is the view's to open. Nothing else takes the stroke.
bool Window::pressMnemonic(int key) {
  if (!(key & Key::Alt) || (key & Key::Ctrl)) return false;
  Mnemonic m = mnemonicTarget(key);
  // No target: the stroke is still consumed.
  if (!m.window) return true;
  // In another window only a toolbar button (negative number) is pressed; a frame menu is left to
  // the view.
  if (m.window != this) {
    if (m.feq < 0) m.window->userPress(m.feq);
    return true;
  }
  const Control* c = findc(m.feq);
  if (!c || c->kind == Kind::Menu) return true;
  // A prompt itself is never pressed; its stroke moves the focus to the next focusable control
  // after it in Tab order.
  if (c->kind == Kind::Prompt) {
    int prompt = m.feq;
    leaveThen([this, prompt] {
      int to = nextFocusable(prompt, 1);
      if (to && to != d_->focus) moveFocus(to, true);
    });
    return true;
  }
  pressControl(m.feq);
  return true;
}

void Window::keyDefault(int key) {
  auto& d = *d_;
  Control* c = find(d.focus);
  // Esc always ends here: it posts CloseWindow unless the window refuses Esc closing, and never
  // reaches the focused control.
  if (key == Key::Esc) {
    if (d.attrs.noEscClose) return;
    Event x;
    x.code = EVENT::CloseWindow;
    x.param = Key::Esc;
    deliverLater(x);
    return;
  }
  // Tab and Shift+Tab work with no focused control too; the key is passed to moveFocus so the
  // Selected event's keyCode tells which of the two moved it.
  if (key == Key::Tab || key == Key::ShiftTab) {
    int dir = key == Key::Tab ? 1 : -1;
    leaveThen([this, dir, key] {
      int to = nextFocusable(d_->focus, dir);
      if (to && to != d_->focus) moveFocus(to, true, key);
    });
    return;
  }
  // Every key below acts on the focused control; with none focused they do nothing.
  if (!c) return;
  // Enter accepts a focused list, presses a focused button, and otherwise presses the first shown,
  // enabled default button in layout order, after the focused control has been left.
  if (key == Key::Enter) {
    if (c->kind == Kind::List) {
      Event a;
      a.code = EVENT::Accepted;
      a.control = c->feq;
      deliverLater(a);
      return;
    }
    if (c->kind == Kind::Button) {
      pressControl(c->feq);
      return;
    }
    leaveThen([this] {
      for (const auto& b : d_->controls)
        if (b.kind == Kind::Button && b.isDefault && shown(b) && enabledc(b)) {
          pressControl(b.feq);
          return;
        }
    });
    return;
  }
  if (key == Key::Space && (c->kind == Kind::Button || c->kind == Kind::Check || c->kind == Kind::Radio)) {
    pressControl(c->feq);
    return;
  }
  // Lists and drop lists move their selection with the keys; combos keep their keys for the entry.
  if (c->hasRows() && c->kind != Kind::Combo && c->kind != Kind::DropCombo) {
    listKey(*c, key);
    return;
  }
  if (c->hasEntry() && !c->readOnly) {
    // Paste appends the clipboard to the whole text; copy and cut take the whole text, and cut
    // then clears the entry.
    if (key == Key::CtrlV) {
      setEntryText(*c, c->text + clipboard(), false);
      c->edited = true;
      changed(c->feq, Prop::Text);
    } else if (key == Key::CtrlC || key == Key::CtrlX) {
      setClipboard(c->text);
      if (key == Key::CtrlX) {
        setEntryText(*c, "", false);
        c->edited = true;
        changed(c->feq, Prop::Text);
      }
    }
  }
}

// Arrow and page keys: the selection moves within the rows the list holds; beyond them a
// list that scrolls immediately asks the procedure for more rows.
void Window::listKey(Control& c, int key) {
  // Rows are 1-based and `selected` is 0 when nothing is selected.
  int n = static_cast<int>(c.rows.size());
  int sel = c.selected;
  // One page is the number of rows the list shows.
  int page = static_cast<int>(propInt(c.feq, Prop::Items));
  auto scroll = [&](int code) {
    Event s;
    s.code = code;
    s.control = c.feq;
    deliverLater(s);
  };
  int to = sel;
  // Non-immediate example: 10 rows, 5 shown, row 4 selected: PgDn picks row 9; from row 8 it stops
  // at row 10.
  switch (key) {
    case Key::Down:
      if (sel < n)
        to = sel + 1;
      else if (c.immediate)
        return scroll(EVENT::ScrollDown);
      break;
    case Key::Up:
      if (sel > 1)
        to = sel - 1;
      else if (c.immediate)
        return scroll(EVENT::ScrollUp);
      break;
    case Key::PgDn:
      // An immediate list sends page and top or bottom keys to the procedure as scroll events, and
      // Up or Down only when past its first or last held row.
      if (c.immediate) return scroll(EVENT::PageDown);
      to = std::min(n, sel + page);
      break;
    case Key::PgUp:
      if (c.immediate) return scroll(EVENT::PageUp);
      to = std::max(n ? 1 : 0, sel - page);
      break;
    case Key::CtrlHome:
      if (c.immediate) return scroll(EVENT::ScrollTop);
      to = n ? 1 : 0;
      break;
    case Key::CtrlEnd:
      if (c.immediate) return scroll(EVENT::ScrollBottom);
      to = n;
      break;
    case Key::Home: to = n ? 1 : 0; break;
    case Key::End: to = n; break;
    default: return;
  }
  // An empty list gives 0 and nothing is picked; the -1 column marks the pick as coming from a
  // key, not a click.
  if (to == sel || to < 1) return;
  pickRow(c, to, -1, false);
}

// A row chosen with the mouse or the keys. The row is selected first, so that an alert on
// the click sees the clicked row as the selected one.
void Window::pickRow(Control& c, int row, int column, bool twice) {
  int feq = c.feq;
  leaveThen([this, feq, row, column, twice] {
    Control* l = find(feq);
    if (!l) return;
    int n = static_cast<int>(l->rows.size());
    if (d_->focus != feq && focusable(*l)) moveFocus(feq, true);
    l->mouseDownRow = row;
    // Column -1 from a key is stored as 0; mouseDownField is the format column's field, or 0
    // outside the format.
    l->mouseDownColumn = std::max(0, column);
    l->mouseDownField = column >= 1 && column <= static_cast<int>(l->format.columns.size())
                            ? l->format.columns[static_cast<std::size_t>(column - 1)].field
                            : 0;
    bool isList = l->kind == Kind::List;
    // NewSelection is posted only for a row the control holds that differs from the selected one.
    if (row >= 1 && row <= n && row != l->selected) {
      l->selected = row;
      changed(feq, Prop::Selected);
      Event s;
      s.code = EVENT::NewSelection;
      s.control = feq;
      deliverLater(s);
    }
    // For a drop list or combo a valid row is always taken into the variable and Accepted, even
    // when it was already selected.
    if (!isList) {
      if (row >= 1 && row <= n) {
        // A combo's entry shows the row's first cell with trailing spaces trimmed and counts as
        // not edited by the user.
        if (l->kind == Kind::Combo || l->kind == Kind::DropCombo) {
          const auto& cells = l->rows[static_cast<std::size_t>(row - 1)].cells;
          std::string text = cells.empty() ? std::string() : cells[0].value;
          while (!text.empty() && text.back() == ' ') text.pop_back();
          setEntryText(*l, text, false);
          l->edited = false;
          changed(feq, Prop::Text);
        }
        bool rejected = false;
        takeValue(*l, rejected);
        Event a;
        a.code = EVENT::Accepted;
        a.control = feq;
        deliverLater(a);
      }
      return;
    }
    // In a list, a click or double-click alerted on the list or the window becomes AlertKey;
    // without an alert only a double-click is Accepted, while a single click gives just
    // NewSelection.
    int mouseKey = twice ? Key::MouseLeft2 : Key::MouseLeft;
    // Keys reach pickRow with column -1 and never raise these mouse events.
    if (column >= 0 || twice) {  // a click, not a key
      if (alerted(feq, mouseKey) || alerted(0, mouseKey)) {
        Event a;
        a.code = EVENT::AlertKey;
        a.control = feq;
        a.param = mouseKey;
        deliverLater(a);
      } else if (twice) {
        Event a;
        a.code = EVENT::Accepted;
        a.control = feq;
        deliverLater(a);
      }
    }
  });
}

}  // namespace pf
