#pragma once

#include <string>

#include "platform/os/desktop_shell.h"

namespace pf {

// Qt's desktop services: the program's shell unless a test installed its own.
class QtDesktopShell : public DesktopShell {
 public:
  bool openUrl(const std::string& address) override;
};

}  // namespace pf
