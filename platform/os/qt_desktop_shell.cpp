#include "platform/os/qt_desktop_shell.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace pf {

bool QtDesktopShell::openUrl(const std::string& address) {
  // Strict parsing: an address Qt would have to guess at is not opened.
  QUrl url(QString::fromStdString(address).trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.isLocalFile() || url.scheme().isEmpty()) return false;
  return QDesktopServices::openUrl(url);
}

}  // namespace pf
