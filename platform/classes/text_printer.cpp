/*
 * The text viewer's Print command. Ask runs a modal options dialog whose Print button turns the
 * choice into a range of lines and hands it to PrintLines. PrintLines reads those lines through
 * the viewer, lays them out as TextPages and sends the pages to the printer or to a preview. The
 * TextPages object stays on the stack for the whole print or preview, since the page source it
 * hands out must not outlive it.
 */
#include "platform/classes/text_printer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/classes/text_pages.h"
#include "platform/classes/text_viewer.h"
#include "platform/report/previewer.h"
#include "platform/report/print.h"
#include "platform/runtime/message.h"
#include "platform/ui/binding.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui.h"
#include "platform/ui/wait_cursor.h"
#include "platform/ui/window.h"

namespace pf {
namespace {

// Registered on first use so that no program needs to ship it.
void registerPrintDialog() {
  // The check lets every call after the first skip registering the layout again.
  if (!hasLayout("TextViewerPrint"))
    registerLayout("TextViewerPrint", R"(
window TextViewerPrint plain "Print" size 200,92 center
  option ?Range "Print Range" at 6,4 size 120,62
    radio ?RangeAll "&All lines" at 12,16 size 60,10 value "All"
    radio ?RangeLines "&Lines" at 12,30 size 40,10 value "Lines"
  end
  prompt ?FirstPrompt "&From:" at 24,46 size 22,10
  entry ?FirstLine at 48,45 size 30,11 picture "@s10"
  prompt ?LastPrompt "&To:" at 82,46 size 14,10
  entry ?LastLine at 96,45 size 28,11 picture "@s10"
  check ?Preview "Pre&view" at 12,72 size 60,10
  button ?Print "&Print" at 136,7 size 56,14 default
  button ?Setup "&Setup..." at 136,25 size 56,14
  button ?Cancel "&Cancel" at 136,43 size 56,14
end
)");
}

}  // namespace

bool TextPrinter::PrintLines(TextViewer& viewer, std::int64_t first, std::int64_t last, bool preview) {
  std::vector<std::string> lines;
  std::string text;
  {
    WaitCursor wait;
    // The loop stops at the first line readLine cannot give, so a `last` past the end prints only
    // up to the file's end.
    for (std::int64_t n = first; n <= last && viewer.readLine(n, text); ++n) lines.push_back(text);
  }
  // Nothing read, as with `first` past the end: nothing is printed and the answer is false.
  if (lines.empty()) return false;
  TextPages pages(viewer.fileName(), lines);
  const PageSource source = pages.source();
  // Without a preview only PrintResult::Printed counts, so a cancelled print dialog answers false.
  if (!preview) return printPagesAsking(source) == PrintResult::Printed;
  ReportPreviewer previewer;
  bool printed = false;
  // Printed from inside the preview, so a print that cannot start leaves the user in it.
  (void)previewer.PreviewDisplay(source, 100, 1, 1, 1, {}, [&] {
    // PAGESTOPRINT passes on the pages chosen in the preview.
    PrintResult rc = printPagesAsking(source, previewer.PAGESTOPRINT);
    printed = rc == PrintResult::Printed;
    // Printed, Cancelled and NothingToPrint answer true; any other result answers false.
    return printed || rc == PrintResult::Cancelled || rc == PrintResult::NothingToPrint;
  });
  return printed;
}

void TextPrinter::Ask(TextViewer& viewer) {
  registerPrintDialog();
  Window w("TextViewerPrint");
  std::int64_t selected = viewer.selectedLine();
  std::string range = "All";
  std::string first = std::to_string(selected ? selected : 1);
  std::string last = std::to_string(selected ? selected : viewer.topLine() + viewer.pageSize() - 1);
  std::uint8_t preview = 0;
  w.bind(w.feq("?Range"), use(range));
  w.bind(w.feq("?FirstLine"), use(first));
  w.bind(w.feq("?LastLine"), use(last));
  w.bind(w.feq("?Preview"), use(preview));
  w.open();
  w.display();
  while (w.accept()) {
    // Only Accepted events act on the buttons; any other event goes back round the loop.
    if (w.event() != EVENT::Accepted) continue;
    int f = w.field();
    if (f == w.feq("?Cancel")) {
      w.close();
    } else if (f == w.feq("?Setup")) {
      printerSetup();
    } else if (f == w.feq("?Print")) {
      // update copies the controls into the bound strings before they are read.
      w.update();
      // lineCount reads the file to its end, even when All is chosen.
      std::int64_t from = 1, to = viewer.lineCount();
      if (range == "Lines") {
        std::int64_t a = parseLineNumber(first), b = parseLineNumber(last);
        // parseLineNumber gives -1 for an empty or non-digit entry, so a bad entry and a reversed
        // range both land here; the dialog stays open with focus back on From.
        if (a < 1 || b < a) {
          message("Give a first and a last line, the first not after the last.", "Print", Icon::Exclamation);
          w.select(w.feq("?FirstLine"));
          continue;
        }
        from = a;
        to = std::min(b, to);
      }
      w.close();
      // A From past the end leaves from greater than to, and nothing is printed after the dialog
      // closes.
      if (from <= to) PrintLines(viewer, from, to, preview != 0);
    }
  }
}

}  // namespace pf
