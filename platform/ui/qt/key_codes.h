// The model's key codes and Qt's key presses, both ways.
#pragma once

#include <QString>
#include <Qt>

class QKeyEvent;

namespace pf::qt {

// The model's key code of a Qt key press (0 for keys the program never sees).
int keyCodeOf(const QKeyEvent* e);

// A key press as Qt reports it, kept to be handed on later.
struct QtKeyPress {
  int key = 0;  // Qt::Key
  Qt::KeyboardModifiers mods;
  QString text;
};
QtKeyPress keyPressOf(const QKeyEvent* e);
// The press that gives model key `code` (key 0 when no Qt key does).
QtKeyPress keyPressOf(int code);

}  // namespace pf::qt
