/*
 * Records each help request in a process-wide list, oldest first, with found starting false and
 * passed to helpPageHtml, then hands it to the installed viewer when there is one.
 */
#include "platform/classes/help_viewer.h"

#include "platform/classes/help_book.h"

namespace pf {
namespace {

HelpViewer* installedViewer = nullptr;

}  // namespace

void setHelpViewer(HelpViewer* viewer) { installedViewer = viewer; }

std::vector<HelpShown>& helpShown() {
  static std::vector<HelpShown> shown;
  return shown;
}

void presentHelp(const std::string& file, const std::string& page, bool contents) {
  HelpShown what{file, page, false, contents};
  helpPageHtml(file, page, &what.found);
  helpShown().push_back(what);
  if (installedViewer) installedViewer->show(what);
}

}  // namespace pf
