// The report document model: bands laid out into pages, and page ranges.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/unknown_name.h"

#include "platform/core/field.h"
#include "platform/report/print.h"
#include "platform/report/report.h"

namespace {

// The detail controls bound through pf::use read name and count at the time each detail prints, so
// printRows sets them before every print call.
struct Small {
  pf::String<10> name;
  pf::Long count;
  pf::Report r;
  Small() {
    // Details start 20 mm down the page and share 30 mm, so with 10 mm details the rows sit at y
    // 20, 30 and 40.
    r.detailTop = 20;
    r.detailHeight = 30;  // three 10 mm details a page
    // The header is placed at x 1, so its controls shift right by 1 mm, as the title's x of 8
    // checks later.
    auto& h = r.header(1, 0, 200, 20);
    r.text(h, "?TITLE", "Title", 7, 7, 50, 7);
    auto& d = r.detail("?DETAIL", 200, 10, {"Arial", 8});
    r.field(d, "?NAME", pf::use(name, "s5"), 8, 0, 40, 5).bold();
    r.field(d, "?COUNT", pf::use(count, "N8B"), 50, 2, 20, 5, pf::Align::Right);
    r.line(d, "?RULE", 0, 0, 0, 6);
    auto& f = r.footer(0, 258, 206, 16);
    r.text(f, "?STAMP", "<-- Date Stamp -->", 19, 1, 23, 5);
    r.pageNumber(f, "?PAGECOUNT", "pPage <<#p", 180, 1, 17, 5);
  }
  void printRows(int n) {
    for (int i = 1; i <= n; ++i) {
      name = "Row number " + std::to_string(i);
      // Every third row gets 0, which the N8B picture shows blank.
      count = i % 3 == 0 ? 0 : i;
      // print returns 0 once the band is laid out; a closed report or an unknown band gives -1.
      ASSERT_EQ(r.print("?DETAIL"), 0);
    }
  }
};

// Seven rows at three a page give three pages, the last holding one detail.
TEST(ReportDocument, DetailsFillPagesWithHeaderAndFooterOnEach) {
  Small s;
  s.r.open();
  // Set once before printing, the stamp text appears in every page's footer.
  s.r.setText("?STAMP", "10/12/2026");
  s.printRows(7);
  s.r.endPages();
  const pf::ReportDocument& doc = s.r.document();
  EXPECT_EQ(doc.name, "QZKB Report");
  ASSERT_EQ(doc.pages.size(), 3u);
  for (std::size_t p = 0; p < 3; ++p) {
    EXPECT_EQ(doc.pages[p].textsOf("?TITLE"), (std::vector<std::string>{"Title"}));
    EXPECT_EQ(doc.pages[p].textsOf("?PAGECOUNT"), (std::vector<std::string>{"Page " + std::to_string(p + 1)}));
    EXPECT_EQ(doc.pages[p].textsOf("?STAMP"), (std::vector<std::string>{"10/12/2026"}));
  }
  // Cut to the picture; a zero shows blank; numbers carry no padding.
  EXPECT_EQ(doc.pages[0].textsOf("?NAME"), (std::vector<std::string>{"Row n", "Row n", "Row n"}));
  EXPECT_EQ(doc.pages[0].textsOf("?COUNT"), (std::vector<std::string>{"1", "2", ""}));
  EXPECT_EQ(doc.pages[2].textsOf("?NAME").size(), 1u);
  // Positions: the band's place on the page plus the control's place in the band.
  auto names = doc.pages[1].itemsOf("?NAME");
  ASSERT_EQ(names.size(), 3u);
  // Page 2's first detail sits at detailTop 20 and its third at 20 + 2 * 10 = 40.
  EXPECT_DOUBLE_EQ(names[0]->y, 20);
  EXPECT_DOUBLE_EQ(names[2]->y, 40);
  EXPECT_DOUBLE_EQ(names[0]->x, 8);
  EXPECT_TRUE(names[0]->font.bold);
  EXPECT_EQ(names[0]->font.name, "Arial");
  auto title = doc.pages[0].itemsOf("?TITLE");
  EXPECT_DOUBLE_EQ(title[0]->x, 8);  // header at x 1
  auto rule = doc.pages[0].itemsOf("?RULE");
  ASSERT_EQ(rule.size(), 3u);
  EXPECT_EQ(rule[0]->kind, pf::PageItem::Kind::Line);
}

// A name the code asks for and the report lacks stops the developer builds with the name
// and the report; a release build carries on as if nothing had been found.
TEST(ReportDocument, AnUnknownControlNameStopsTheProgramWithItsNameAndReport) {
  // The threadsafe style re-runs the test binary for each death check, which is safer once Qt or
  // other threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    std::function<bool(pf::Report&)> ask;  // what a release build answers: true
    const char* says;
  };
  const Case cases[] = {
      {"a detail band", [](pf::Report& r) { return r.print("?DETAILS") == -1; },
       "no detail band \\?DETAILS in report QZKB Report"},
      {"a text to set", [](pf::Report& r) { return !r.setText("?STAMPS", "x"); },
       "no text control \\?STAMPS in report QZKB Report"},
      {"a field is no text to set", [](pf::Report& r) { return !r.setText("?NAME", "x"); },
       "no text control \\?NAME in report"},
      {"a text to read", [](pf::Report& r) { return r.textOf("?TITEL").empty(); },
       "no control \\?TITEL in report QZKB Report"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Small s;
    s.r.open();
    // nameChecks tells whether this build stops on unknown names; otherwise each call must answer
    // as the lambda expects.
    if (pf::nameChecks())
      EXPECT_DEATH(c.ask(s.r), c.says);
    else
      EXPECT_TRUE(c.ask(s.r));
  }
  Small s;
  s.r.open();
  // Control names match regardless of letter case.
  EXPECT_TRUE(s.r.setText("?stamp", "10/12/2026")) << "letter case ignored";
  EXPECT_EQ(s.r.textOf("?STAMP"), "10/12/2026");
}

TEST(ReportDocument, NothingPrintedMeansNoPageAndClosedReportPrintsNothing) {
  Small s;
  EXPECT_EQ(s.r.print("?DETAIL"), -1) << "not open";
  s.r.open();
  // Only asked without name checks, since with them the unknown band would stop the program.
  if (!pf::nameChecks()) {
    EXPECT_EQ(s.r.print("?NOSUCHBAND"), -1);
  }
  s.r.endPages();
  EXPECT_TRUE(s.r.document().pages.empty());
  s.printRows(2);
  // discardPages throws away pages printed so far, so the following endPages yields none.
  s.r.discardPages();
  s.r.endPages();
  EXPECT_TRUE(s.r.document().pages.empty());
}

// The second argument is the page count. Ranges and lists keep their given order, and blanks are
// allowed. A malformed part, page 0, a page past the count, a reversed range, an empty item or an
// overflowing number gives an empty result.
TEST(ReportDocument, PageRanges) {
  struct Case {
    const char* text;
    std::vector<int> pages;
  };
  const Case cases[] = {
      {"1-3", {1, 2, 3}}, {"2", {2}},   {" 1 - 2 , 4", {1, 2, 4}},
      {"4,1", {4, 1}},    {"", {}},     {"0", {}},
      {"5", {}},          {"3-2", {}},  {"1-", {}},
      {"a", {}},          {"1,,2", {}}, {"99999999999", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(pf::parsePageRange(c.text, 4), c.pages) << c.text;
}

TEST(ReportDocument, PrintingWithoutDisplayRecordsTheChosenPages) {
  Small s;
  s.r.open();
  s.printRows(7);
  s.r.endPages();
  // Clears jobs left by earlier tests, so the count below sees only this test's job.
  pf::clearPrintJobs();
  EXPECT_EQ(pf::printDocument(s.r.document(), {3, 1}), pf::PrintResult::Printed);
  // An empty document returns NothingToPrint and records no job, which keeps the job count at one.
  EXPECT_EQ(pf::printDocument(pf::ReportDocument{}), pf::PrintResult::NothingToPrint) << "no page, no job";
  ASSERT_EQ(pf::printJobs().size(), 1u);
  EXPECT_EQ(pf::printJobs()[0].pages, (std::vector<int>{3, 1}));
  ASSERT_EQ(pf::printJobs()[0].printed.pages.size(), 2u);
  EXPECT_EQ(pf::printJobs()[0].printed.pages[0].textsOf("?PAGECOUNT"), (std::vector<std::string>{"Page 3"}));
  // Leaves the shared job list empty for later tests.
  pf::clearPrintJobs();
}

}  // namespace
