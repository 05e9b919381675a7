// The Qt help window as the program's help viewer.
#pragma once

class QWidget;

namespace pf {

// Installs the Qt help window as the program's help viewer (needs a QApplication).
void installQtHelpViewer();
// Closes the help window if it is open (program end).
void closeQtHelpViewer();
// The help window once it has been shown, else nullptr.
QWidget* qtHelpWindow();

}  // namespace pf
