/*
 * Chooses the desktop shell: an installed one if set, otherwise a file-scope Qt shell.
 */
#include "platform/os/desktop_shell.h"

#include "platform/os/qt_desktop_shell.h"

namespace pf {
namespace {

QtDesktopShell defaultShell;
DesktopShell* installedShell = nullptr;

}  // namespace

DesktopShell& desktopShell() { return installedShell ? *installedShell : defaultShell; }
void setDesktopShell(DesktopShell* shell) { installedShell = shell; }

}  // namespace pf
