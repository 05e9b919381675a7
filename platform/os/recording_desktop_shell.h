// A desktop shell for tests and the driver: it opens nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/os/desktop_shell.h"

namespace pf {

// Records every address instead of opening it.
class RecordingDesktopShell : public DesktopShell {
 public:
  bool openUrl(const std::string& address) override {
    opened.push_back(address);
    return answer;
  }
  std::vector<std::string> opened;
  bool answer = true;
};

}  // namespace pf
