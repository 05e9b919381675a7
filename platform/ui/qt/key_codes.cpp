/*
 * Translates between Qt key presses and the model's integer key codes, which hold a base key (a
 * letter, digit, F1 to F12 or a kNamed entry) with Shift, Ctrl and Alt flags OR-ed in. keyCodeOf
 * reads an event into a code, and keyPressOf(int) rebuilds a key, modifiers and text from a code.
 * Both directions share kNamed, so a model key maps back to its first row.
 */
#include "platform/ui/qt/key_codes.h"

#include <QKeyEvent>

#include "platform/ui/keys.h"

namespace pf::qt {
namespace {

// A table row: the Qt key, the model's base key, and the character that key types (0 for none),
// given only when neither Ctrl nor Alt is held.
struct Named {
  int qt;
  int base;
  char text;
};
// Keys with a name of their own; the first of a model key is the one it is pressed with.
constexpr Named kNamed[] = {
    {Qt::Key_Escape, Key::Esc, '\x1b'},
    {Qt::Key_Return, Key::Enter, '\r'},
    {Qt::Key_Enter, Key::Enter, '\r'},
    {Qt::Key_Tab, Key::Tab, '\t'},
    {Qt::Key_Insert, Key::Insert, 0},
    {Qt::Key_Delete, Key::Delete, 0},
    {Qt::Key_Up, Key::Up, 0},
    {Qt::Key_Down, Key::Down, 0},
    {Qt::Key_Left, Key::Left, 0},
    {Qt::Key_Right, Key::Right, 0},
    {Qt::Key_PageUp, Key::PgUp, 0},
    {Qt::Key_PageDown, Key::PgDn, 0},
    {Qt::Key_Home, Key::Home, 0},
    {Qt::Key_End, Key::End, 0},
    {Qt::Key_Space, Key::Space, ' '},
    {Qt::Key_Backspace, Key::BS, '\b'},
    {Qt::Key_Apostrophe, Key::Quote, '\''},
};

}  // namespace

int keyCodeOf(const QKeyEvent* e) {
  int k = e->key();
  // Qt reports Shift+Tab as Backtab, which maps to ShiftTab as it is, with no modifier flags
  // added.
  if (k == Qt::Key_Backtab) return Key::ShiftTab;
  int base = 0;
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12)
    base = Key::F1 + (k - Qt::Key_F1);
  else if (k >= Qt::Key_A && k <= Qt::Key_Z)
    base = 'A' + (k - Qt::Key_A);
  else if (k >= Qt::Key_0 && k <= Qt::Key_9)
    base = '0' + (k - Qt::Key_0);
  else
    for (const Named& n : kNamed)
      if (n.qt == k) base = n.base;
  // A key outside the ranges and the table, such as Qt::Key_Comma, gives 0 even with modifiers
  // held.
  if (!base) return 0;
  auto m = e->modifiers();
  if (m & Qt::ShiftModifier) base |= Key::Shift;
  if (m & Qt::ControlModifier) base |= Key::Ctrl;
  if (m & Qt::AltModifier) base |= Key::Alt;
  return base;
}

QtKeyPress keyPressOf(const QKeyEvent* e) { return {e->key(), e->modifiers(), e->text()}; }

QtKeyPress keyPressOf(int code) {
  QtKeyPress p;
  // The low eight bits are the base key; the modifier flags are tested separately below.
  const int base = code & 0xFF;
  if (code & Key::Shift) p.mods |= Qt::ShiftModifier;
  if (code & Key::Ctrl) p.mods |= Qt::ControlModifier;
  if (code & Key::Alt) p.mods |= Qt::AltModifier;
  // Shift alone still types text; Ctrl or Alt leaves the text empty.
  const bool plain = !(code & (Key::Ctrl | Key::Alt));
  if (base >= Key::F1 && base <= Key::F12) {
    p.key = Qt::Key_F1 + (base - Key::F1);
  } else if (base >= 'A' && base <= 'Z') {
    p.key = Qt::Key_A + (base - 'A');
    // Shift|'A' gives Key_A with text "A", and a plain 'A' gives text "a".
    if (plain) p.text = QChar((code & Key::Shift) ? base : base - 'A' + 'a');
  } else if (base >= '0' && base <= '9') {
    p.key = Qt::Key_0 + (base - '0');
    if (plain) p.text = QChar(base);
  } else if (code == Key::ShiftTab) {
    p.key = Qt::Key_Backtab;
  } else {
    // The first matching row wins, so Key::Enter comes back as Qt::Key_Return, not Qt::Key_Enter.
    for (const Named& n : kNamed)
      if (n.base == base) {
        p.key = n.qt;
        if (n.text && plain) p.text = QChar(n.text);
        break;
      }
  }
  // A base found nowhere leaves key 0, which callers use to skip the press.
  return p;
}

}  // namespace pf::qt
