// The buttons of a window's title bar.
#pragma once

class QWidget;

namespace pf::qt {

// A title bar without a maximise button, from the window manager or the MDI area, for a
// window that keeps its size. Before the window is first shown.
void withoutMaximizeButton(QWidget* window);

}  // namespace pf::qt
