#pragma once

#include <string>
#include <vector>

namespace pf {

// What the help window was asked to show.
struct HelpShown {
  std::string file;       // the help file name as given
  std::string page;       // the page shown ("index.html" for the contents)
  bool found = true;      // false: the file or page does not exist
  bool contents = false;  // the file was opened at its contents
};

// The window that shows help pages (helpPageHtml gives a page's HTML). Without one
// installed (headless), pages are only recorded in helpShown().
class HelpViewer {
 public:
  virtual ~HelpViewer() = default;
  virtual void show(const HelpShown& what) = 0;
};
void setHelpViewer(HelpViewer* viewer);
// Every page shown since the start (or the last clear), oldest first.
std::vector<HelpShown>& helpShown();
// Shows a page of a help file in the installed viewer and records it in helpShown().
void presentHelp(const std::string& file, const std::string& page, bool contents = false);

}  // namespace pf
