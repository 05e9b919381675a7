// The text viewer hosted by a small window of its own, with find and print enabled.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/classes/error_manager.h"
#include "platform/classes/line_file.h"
#include "platform/classes/text_pages.h"
#include "platform/classes/text_printer.h"
#include "platform/classes/text_searcher.h"
#include "platform/classes/text_viewer.h"
#include "platform/report/print.h"
#include "platform/ui/keys.h"
#include "platform/ui/layout.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/window.h"
#include "tests/support/temp_dir.h"

namespace {

// What a window hosting the viewer does, without the window controller around it.
void viewerWindow(pf::TextSearcher* searcher, std::vector<std::string>* listAfterKill,
                  pf::TextViewer** running = nullptr) {
  // The file and viewer live on this thread's stack. The pointer given through running stays valid
  // only while this function's loop runs.
  pf::Window w("ViewerHost");
  pf::LineFile file;
  pf::TextViewer viewer;
  if (running) *running = &viewer;
  w.open();
  int list = w.feq("?LIST");
  // If the viewer cannot start, the window returns without running its event loop.
  if (!viewer.TextViewerInit(file, "lines.txt", w, list, pf::AppErrors,
                             pf::TextViewerFlag::Find | pf::TextViewerFlag::Print))
    return;
  if (searcher) viewer.TextViewerSetSearcher(*searcher);
  w.select(list);
  while (w.accept()) {
    if (w.event() == pf::EVENT::CloseWindow) {
      // After kill, the list's format, row count and Immediate property are recorded, to show what
      // the viewer gives back to the window.
      viewer.TextViewerKill();
      if (listAfterKill) {
        listAfterKill->push_back(w.propText(list, pf::Prop::Format));
        listAfterKill->push_back(std::to_string(w.rowCount(list)));
        listAfterKill->push_back(std::to_string(w.propInt(list, pf::Prop::Immediate)));
      }
      continue;
    }
    // Only events on the list field are passed to the viewer.
    if (w.field() == list) viewer.TextViewerTakeEvent(w.event());
  }
}

class TextViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list's format here is the one the viewer must restore when it is killed.
    pf::registerLayout("ViewerHost", R"(
window ViewerHost plain "Lines" size 200,120
  list ?LIST at 4,4 size 192,100 format "50L(2)|M~Old~@s20@"
end
)");
    pf::AppErrors.init();
    // Forty lines of the form "line<tab>N", in the same relative file that viewerWindow opens.
    std::ofstream out("lines.txt", std::ios::binary);
    for (int i = 1; i <= 40; ++i) out << "line\t" << i << "\n";
  }
  qbtest::TempDir dir;
};

// The popup's Print through the print-options dialog: every line, or lines `first` to `last`.
void print(pf::TestDriver& d, const std::string& first = {}, const std::string& last = {}, bool preview = false) {
  d.focus("?LIST");
  // A right click opens the viewer's popup menu, and answering "&Print" opens the print-options
  // dialog.
  d.press("MouseRight");
  d.answer("&Print");
  ASSERT_EQ(d.window().caption(), "Print");
  if (!first.empty()) {
    // Picking the Lines range enables the first and last line fields.
    d.pick("?Range", "Lines");
    d.type("?FirstLine", first);
    d.type("?LastLine", last);
  }
  if (preview) d.check("?Preview", true);
  d.click("?Print");
}

// The printed rows of every page, in order.
std::vector<std::string> printedRows(const pf::ReportDocument& doc) {
  std::vector<std::string> out;
  // Pages are walked in order and, within each page, its ?LINE texts in order.
  for (const auto& page : doc.pages)
    for (const auto& text : page.textsOf("?LINE")) out.push_back(text);
  return out;
}

bool isOpen(pf::TestDriver& d, const std::string& name) {
  for (const auto& w : d.windows())
    if (w.name == name) return true;
  return false;
}

TEST_F(TextViewerTest, PrintSendsTheChosenLinesAsPagesNamedAfterTheFile) {
  pf::clearPrintJobs();
  pf::TestDriver d;
  d.start([] { viewerWindow(nullptr, nullptr); });
  // The tab after the four letters of "line" is shown as four spaces.
  EXPECT_EQ(d.rows("?LIST").front().front(), "line    1") << "tabs line up";
  print(d);
  print(d, "39", "99");
  const auto& jobs = pf::printJobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].name, "lines.txt");
  // All forty lines fit on a single page.
  ASSERT_EQ(jobs[0].printed.pages.size(), 1u);
  const pf::ReportPage& page = jobs[0].printed.pages[0];
  EXPECT_EQ(page.textsOf("?TITLE"), (std::vector<std::string>{"lines.txt"}));
  EXPECT_EQ(page.textsOf("?PAGE"), (std::vector<std::string>{"Page 1"}));
  std::vector<std::string> all;
  for (int i = 1; i <= 40; ++i) all.push_back("line    " + std::to_string(i));
  EXPECT_EQ(printedRows(jobs[0].printed), all) << "tabs line up on paper too";
  EXPECT_EQ(printedRows(jobs[1].printed), (std::vector<std::string>{"line    39", "line    40"}));
  pf::clearPrintJobs();
}

// A line longer than a row goes on in the rows below it, cut between characters, even
// across a page break; a full page goes on on the next.
TEST_F(TextViewerTest, PrintWrapsLongLinesAndFillsPagesInOrder) {
  const int columns = pf::TextPages::kColumns, perPage = pf::TextPages::kRowsPerPage;
  // wide is exactly columns characters but columns + 1 bytes. It fills one row only if a row is
  // counted in characters and the two-byte letter is never cut in half.
  const std::string wide = std::string(columns - 1, 'a') + "\xc3\xa9";  // ends in a two-byte letter
  const std::string full = std::string(columns, 'b');
  std::vector<std::string> expected;
  {
    std::ofstream out("lines.txt", std::ios::binary);
    // perPage - 2 short rows. wide and full then take the page's last two rows, so the "end" part
    // of the same file line starts page 2.
    for (int i = 1; i < perPage - 1; ++i) {
      out << "row " << i << "\n";
      expected.push_back("row " + std::to_string(i));
    }
    // full is exactly one row, so it wraps into no empty extra row. The empty line after it still
    // prints as an empty row.
    out << wide << full << "end\n" << full << "\n\nlast\n";
    for (const auto& row : {wide, full, std::string("end"), full, std::string(), std::string("last")})
      expected.push_back(row);
  }
  pf::clearPrintJobs();
  pf::TestDriver d;
  d.start([] { viewerWindow(nullptr, nullptr); });
  print(d);
  ASSERT_EQ(pf::printJobs().size(), 1u);
  const pf::ReportDocument& doc = pf::printJobs()[0].printed;
  ASSERT_EQ(doc.pages.size(), 2u);
  EXPECT_EQ(printedRows(doc), expected);
  EXPECT_EQ(doc.pages[0].textsOf("?LINE").size(), static_cast<std::size_t>(perPage));
  EXPECT_EQ(doc.pages[1].textsOf("?LINE").front(), "end") << "the long line's last row";
  EXPECT_EQ(doc.pages[1].textsOf("?PAGE"), (std::vector<std::string>{"Page 2"}));
  EXPECT_EQ(doc.pages[1].textsOf("?TITLE"), (std::vector<std::string>{"lines.txt"}));
  pf::clearPrintJobs();
}

TEST_F(TextViewerTest, PreviewShowsThePagesAndItsPrintPrintsThem) {
  pf::clearPrintJobs();
  pf::TestDriver d;
  d.start([] { viewerWindow(nullptr, nullptr); });
  print(d, "3", "4", true);
  ASSERT_TRUE(isOpen(d, "_PreviewWindow_"));
  EXPECT_TRUE(pf::printJobs().empty()) << "nothing printed before the preview's Print";
  d.click("?PREVIEW:PRINTBUTTON", "_PreviewWindow_");
  EXPECT_FALSE(isOpen(d, "_PreviewWindow_"));
  ASSERT_EQ(pf::printJobs().size(), 1u);
  EXPECT_EQ(pf::printJobs()[0].name, "lines.txt");
  EXPECT_EQ(printedRows(pf::printJobs()[0].printed), (std::vector<std::string>{"line    3", "line    4"}));
  pf::clearPrintJobs();
}

// Each dialog of the viewer's popup menu goes with Esc, as its Cancel does, and the viewer
// stays open.
TEST_F(TextViewerTest, EscClosesEveryDialogOfThePopup) {
  struct Case {
    const char* item;
    const char* caption;
  };
  // Each case uses a fresh driver and viewer.
  for (const Case& c : {Case{"&Find", "Find"}, Case{"&Goto", "Goto"}, Case{"&Print", "Print"}}) {
    SCOPED_TRACE(c.item);
    pf::TestDriver d;
    d.start([] { viewerWindow(nullptr, nullptr); });
    d.focus("?LIST");
    d.press("MouseRight");
    d.answer(c.item);
    EXPECT_EQ(d.window().caption(), c.caption);
    d.press("Esc");
    EXPECT_EQ(d.window().caption(), "Lines");
    // Closes the viewer window, ending its thread before the next case starts.
    d.closeBox();
  }
}

// Without a printer the box says why and offers the set-up, whose Print to File prints;
// from the preview the user is back in it after Cancel.
TEST_F(TextViewerTest, PrintWithoutPrinterSaysWhyAndOffersTheSetUp) {
  for (bool preview : {false, true})
    [&] {
      SCOPED_TRACE(preview ? "from the preview" : "straight");
      pf::clearPrintJobs();
      pf::TestDriver d;
      // With no desktop printers, Print has no printer to use and shows a box instead.
      pf::setDesktopPrinters({});
      d.start([] { viewerWindow(nullptr, nullptr); });
      auto printAndExpectTheBox = [&] {
        if (preview)
          d.click("?PREVIEW:PRINTBUTTON", "_PreviewWindow_");
        else
          print(d);
        ASSERT_NE(d.box(), nullptr);
        EXPECT_EQ(d.box()->message.text,
                  "No printer is installed, so the report cannot be printed.||Choose Print Setup to pick a "
                  "printer or to print to a PDF file.");
      };
      if (preview) {
        // The preview is opened first, since in that case Print is pressed inside it.
        print(d, {}, {}, true);
        ASSERT_TRUE(isOpen(d, "_PreviewWindow_"));
      }
      printAndExpectTheBox();
      // Cancel prints nothing and leaves the user where Print was pressed.
      d.answer("&Cancel");
      EXPECT_TRUE(pf::printJobs().empty());
      EXPECT_EQ(isOpen(d, "_PreviewWindow_"), preview) << "the user is back where Print was";
      printAndExpectTheBox();
      d.answer("Print &Setup...");
      ASSERT_NE(d.box(), nullptr);
      ASSERT_EQ(d.box()->kind, pf::DialogKind::PrinterSetup);
      // The choice names a PDF file as output. The job prints all forty rows to it, and the
      // preview closes.
      d.answerPrinter(pf::PrinterChoice{"", dir.file("lines.pdf"), 1});
      EXPECT_FALSE(isOpen(d, "_PreviewWindow_"));
      ASSERT_EQ(pf::printJobs().size(), 1u);
      EXPECT_EQ(pf::printJobs()[0].output, dir.file("lines.pdf"));
      EXPECT_EQ(printedRows(pf::printJobs()[0].printed).size(), 40u);
      pf::clearPrintJobs();
    }();
}

TEST_F(TextViewerTest, UsesTheWindowsOwnSearcherAndGivesTheListBack) {
  struct Recording : pf::TextSearcher {
    int asked = 0;
    void Ask(pf::TextViewer& viewer) override {
      ++asked;
      what = "\t3";
      viewer.showLine(Next(viewer, 0), true);
    }
  } searcher;
  std::vector<std::string> after;
  pf::TestDriver d;
  d.start([&] { viewerWindow(&searcher, &after); });
  d.focus("?LIST");
  d.press("MouseRight");
  d.answer("&Find");
  EXPECT_EQ(searcher.asked, 1);
  int row = d.selected("?LIST");
  ASSERT_GE(row, 1);
  // selected is 1-based, so row - 1 indexes the list of rows.
  EXPECT_EQ(d.rows("?LIST")[static_cast<std::size_t>(row - 1)].front(), "line    3");
  d.closeBox();
  // After kill the list has its own format back, no rows, and Immediate off.
  EXPECT_EQ(after, (std::vector<std::string>{"50L(2)|M~Old~@s20@", "0", "0"}));
}

// One line of 10 MB: shown wrapped into rows of at most a record, read a record at a time;
// what the viewer holds stays small however long the line is.
TEST_F(TextViewerTest, AHugeLineWrapsAndKeepsMemoryFlat) {
  const std::string word = "lorem ";
  // 10485760 / 6 gives 1747626 words, so the middle line is nearly 10 MiB long.
  const std::size_t words = 10 * 1024 * 1024 / word.size();
  {
    std::ofstream out("lines.txt", std::ios::binary);
    out << "first\n";
    for (std::size_t i = 0; i < words; ++i) out << word;
    out << "needle\nlast\n";
  }
  pf::TextViewer* viewer = nullptr;
  pf::TestDriver d;
  d.start([&] { viewerWindow(nullptr, nullptr, &viewer); });
  ASSERT_NE(viewer, nullptr);
  auto rows = [&] {
    std::vector<std::string> out;
    for (const auto& r : d.rows("?LIST")) out.push_back(r.front());
    return out;
  };
  auto everyRowFits = [&] {
    // Each shown row is at most 255 bytes, the size of a record.
    for (const auto& r : rows()) EXPECT_LE(r.size(), 255u);
  };
  ASSERT_GE(rows().size(), 3u);
  EXPECT_EQ(rows()[0], "first");
  EXPECT_EQ(rows()[1].rfind("lorem lorem", 0), 0u);
  everyRowFits();

  d.focus("?LIST");
  // Ctrl+PgDn jumps to the end of the file.
  d.press("Ctrl+PgDn");
  ASSERT_EQ(rows().back(), "last");
  // The last 12 characters of the huge line's final row are "lorem needle", 6 + 6 characters.
  EXPECT_EQ(rows()[rows().size() - 2].substr(rows()[rows().size() - 2].size() - 12), "lorem needle")
      << "the line's end is the row before the next line";
  everyRowFits();
  std::int64_t count = viewer->lineCount();
  // The huge line alone needs more than 1747626 * 6 / 255, about 41120 rows.
  EXPECT_GT(count, static_cast<std::int64_t>(words * word.size() / 255));

  pf::TextSearcher find;
  find.what = "needle";
  std::int64_t found = find.Next(*viewer, 0);
  // Rows are numbered from 1 here: "last" is row count, so the row ending in needle is count - 1.
  EXPECT_EQ(found, count - 1);
  find.up = true;
  // Searching upward from 0 finds nothing, and Next returns 0 for that.
  EXPECT_EQ(find.Next(*viewer, 0), 0) << "nothing above the first line";
  EXPECT_EQ(find.Next(*viewer, count), found);
  d.press("Ctrl+PgUp");
  EXPECT_EQ(rows()[0], "first");
  // The viewer holds under 64 KiB even though the file is about 10 MB.
  EXPECT_LT(viewer->heldBytes(), 64u * 1024) << "an index and a block of lines, not the line";
}

}  // namespace
