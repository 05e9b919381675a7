/*
 * The viewer's Find command. Ask shows a modal dialog, copies its entries into the searcher's
 * public settings and, on each Next, calls Next from the viewer's selected line. Next walks the
 * lines through readLine and tests each one with Matches. The settings stay in the object between
 * dialogs, so a later Ask opens with the last search filled in.
 */
#include "platform/classes/text_searcher.h"

#include "platform/classes/text_viewer.h"
#include "platform/core/field.h"
#include "platform/core/strings.h"
#include "platform/runtime/message.h"
#include "platform/ui/binding.h"
#include "platform/ui/layout.h"
#include "platform/ui/window.h"

namespace pf {
namespace {

// Registered on first use so that no program needs to ship it.
void registerFindDialog() {
  if (!hasLayout("TextViewerFind"))
    registerLayout("TextViewerFind", R"(
window TextViewerFind plain "Find" size 236,62 center
  prompt ?FindPrompt "Find What:" at 6,9 size 40,10
  entry ?FindWhat at 48,8 size 120,11 picture "@s32"
  check ?MatchCase "Match &Case" at 6,28 size 60,10
  option ?Direction "&Direction" at 72,22 size 96,30
    radio ?DirectionUp "&Up" at 80,34 size 34,10 value "Up"
    radio ?DirectionDown "&Down" at 120,34 size 40,10 value "Down"
  end
  button ?Next "&Next" at 178,7 size 50,14 default
  button ?Cancel "&Cancel" at 178,25 size 50,14
end
)");
}

}  // namespace

bool TextSearcher::Matches(const std::string& line) const {
  // An empty pattern matches nothing, where find("") would match every line.
  if (what.empty()) return false;
  if (matchCase) return line.find(what) != std::string::npos;
  // Both sides are lowered before the search, so "Error" finds "ERROR" and "error".
  return lower(line).find(lower(what)) != std::string::npos;
}

std::int64_t TextSearcher::Next(TextViewer& viewer, std::int64_t from) {
  if (what.empty()) return 0;
  std::string text;
  if (up) {
    std::int64_t n = from == 0 ? 1 : from - 1;
    for (; n >= 1; --n)
      if (viewer.readLine(n, text) && Matches(text)) return n;
    return 0;
  }
  // Going down, the search ends at the first line readLine cannot give, which is the file's end.
  for (std::int64_t n = from == 0 ? 1 : from + 1; viewer.readLine(n, text); ++n)
    if (Matches(text)) return n;
  return 0;
}

void TextSearcher::Ask(TextViewer& viewer) {
  registerFindDialog();
  Window w("TextViewerFind");
  String<32> findWhat(what);
  std::uint8_t caseOn = matchCase ? 1 : 0;
  std::string direction = up ? "Up" : "Down";
  w.bind(w.feq("?FindWhat"), use(findWhat));
  w.bind(w.feq("?MatchCase"), use(caseOn));
  w.bind(w.feq("?Direction"), use(direction));
  w.open();
  w.display();
  w.select(w.feq("?FindWhat"));
  while (w.accept()) {
    if (w.event() == EVENT::CloseWindow) continue;  // the close box: the loop ends
    if (w.event() != EVENT::Accepted) continue;
    if (w.field() == w.feq("?Cancel")) {
      w.close();
    } else if (w.field() == w.feq("?Next")) {
      w.update();
      what = findWhat.clip();
      matchCase = caseOn != 0;
      up = direction == "Up";
      // An empty entry searches nothing, and focus returns to the entry.
      if (what.empty()) {
        w.select(w.feq("?FindWhat"));
        continue;
      }
      std::int64_t found = Next(viewer, viewer.selectedLine());
      if (found)
        viewer.showLine(found, true);
      else
        message("\"" + what + "\" was not found.", "Find", Icon::Information);
    }
  }
}

}  // namespace pf
