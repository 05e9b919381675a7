// Opening web and mail addresses with the desktop's default handler. Tests install
// recording stand-ins.
#pragma once

#include <string>

namespace pf {

class DesktopShell {
 public:
  virtual ~DesktopShell() = default;
  // Hands an address to the desktop's default handler; false when it refused.
  virtual bool openUrl(const std::string& address) = 0;
};

// The installed shell; Qt's desktop services unless a test installed its own.
DesktopShell& desktopShell();
// nullptr puts the default back. The caller keeps ownership.
void setDesktopShell(DesktopShell* shell);

}  // namespace pf
