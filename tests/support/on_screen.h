// Waiting in a Qt test for what the user sees rather than for a stretch of time: a loaded
// machine draws late, a fast one finishes what the test meant to catch half-way.
#pragma once

#include <QWidget>

#include <string>

#include "platform/ui/qt/qt_view.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"

namespace qbtest {

// The program's window `name` once the view shows it on the screen, else nullptr.
inline pf::Window* onScreen(const std::string& name) {
  for (pf::Window* w : pf::windowsInZOrder())
    if (w->name() == name) {
      QWidget* shown = pf::qt::widgetFor(w->id());
      return shown && shown->isVisible() ? w : nullptr;
    }
  return nullptr;
}

}  // namespace qbtest
