// The buttons of a window's title bar.
#pragma once

class QWidget;

namespace pf::qt {

// A window that keeps its size: no maximise button in its title bar (from the window manager
// or the MDI area) and, for an MDI child, no edges to drag. Before the window is first shown.
void keepItsSize(QWidget* window);

}  // namespace pf::qt
