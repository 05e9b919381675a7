// The website reports, the visits report, the integrity check and the chooser, played
// through the progress window and the preview.
#include <gtest/gtest.h>

#include "platform/core/pictures.h"
#include "platform/runtime/runtime.h"
#include "reports/reports.h"
#include "shell/procedures.h"
#include "tests/reports/reports_fixture.h"
#include "tests/support/slices.h"

namespace qbtest {
namespace {

using Reports = ReportsTest;

// Zeta has a logon with leading blanks and a password, Alpha is the only favourite, and Mid has
// only a password. The blank-description site is left out of the listing by description.
const std::vector<Site> kSites = {
    {"Zeta News", "http://zeta.example", "News", 3, "  zuser", "zpass"},
    {"Alpha Shop", "http://alpha.example", "Shops", 0, "", "", 1},
    {"Mid Travel", "http://mid.example", "Travel", 7, "", "secret"},
    {"", "http://nodescription.example", "News", 2},  // not in the description key
};

TEST_F(Reports, ListingExcludesIdsByDefault) {
  addSites(kSites);
  pf::ReportDocument doc = print(qb::Rpt_Websites, "&Exclude");
  ASSERT_EQ(doc.pages.size(), 1u);
  EXPECT_EQ(column(doc, "?WEB:DESCRIPTION"), (std::vector<std::string>{"Alpha Shop", "Mid Travel", "Zeta News"}));
  // Alpha Shop has 0 visits, which prints as an empty field rather than 0.
  EXPECT_EQ(column(doc, "?WEB:VISITS"), (std::vector<std::string>{"", "7", "3"}));
  // With &Exclude, the logon and password fields print blank on every line, and the safe-place
  // note is blank too.
  EXPECT_EQ(column(doc, "?LOC:LOGON"), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(column(doc, "?LOC:PWORD"), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(column(doc, "?LOC:STORE"), (std::vector<std::string>{""}));
  EXPECT_EQ(column(doc, "?STRING16"), (std::vector<std::string>{"All by Description"}));
  EXPECT_EQ(column(doc, "?PAGECOUNT"), (std::vector<std::string>{"Page 1"}));
  // The stamp is today's date in picture D017, worked out the same way here, so the test holds on
  // any day.
  EXPECT_EQ(column(doc, "?REPORTDATESTAMP"), (std::vector<std::string>{pf::format(pf::Value(pf::today()), "D017")}));
  EXPECT_EQ(pf::printJobs().back().name, "QZKB Report");
  EXPECT_EQ(pf::globalResponse(), pf::Response::None) << "the test thread's own response is untouched";
}

TEST_F(Reports, IncludeTrimsAndCutsIds) {
  // The logon is three leading blanks and then 30 L; the password is 40 P. Both are longer than
  // their fields on the report.
  addSites({{"One", "http://one.example", "News", 1, "   " + std::string(30, 'L'), std::string(40, 'P')}});
  pf::ReportDocument doc = print(qb::Rpt_Websites, "&Include");
  ASSERT_EQ(doc.pages.size(), 1u);
  // The blanks are trimmed before the cut, so the logon keeps 20 L rather than 3 blanks and 17 L.
  // The password is cut at 25.
  EXPECT_EQ(column(doc, "?LOC:LOGON"), (std::vector<std::string>{std::string(20, 'L')}));
  EXPECT_EQ(column(doc, "?LOC:PWORD"), (std::vector<std::string>{std::string(25, 'P')}));
  auto store = doc.pages[0].itemsOf("?LOC:STORE");
  ASSERT_EQ(store.size(), 1u);
  EXPECT_EQ(store[0]->text, "Store in a safe place");
  EXPECT_TRUE(store[0]->font.underline);
}

TEST_F(Reports, EachListingHasItsOrderFilterAndSubtitle) {
  struct Case {
    void (*report)();
    const char* subtitle;
    std::vector<std::string> descriptions;
  };
  // By category, the News group comes first, and within it the blank description sorts ahead of
  // Zeta News. Security-only keeps Mid (password) and Zeta (logon and password).
  const Case cases[] = {
      {qb::Rpt_WebsitesByCat, "All by Category", {"", "Zeta News", "Alpha Shop", "Mid Travel"}},
      {qb::Rpt_FavoritesOnly, "Favorites Only", {"Alpha Shop"}},
      {qb::Rpt_WebsitesSecurityOnly, "Only websites with an ID and/or Password.", {"Mid Travel", "Zeta News"}},
  };
  addSites(kSites);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subtitle);
    // Each case starts with no jobs, so the last job that print returns is this case's own.
    pf::clearPrintJobs();
    pf::ReportDocument doc = print(c.report);
    EXPECT_EQ(column(doc, "?STRING16"), (std::vector<std::string>{c.subtitle}));
    EXPECT_EQ(column(doc, "?WEB:DESCRIPTION"), c.descriptions);
  }
}

TEST_F(Reports, SelectedCategoryReportsTheChosenCategoryThenBlanksIt) {
  addSites(kSites);
  // The picker is replaced by a procedure that just leaves News in GLO_DelCategory.
  qb::setProcedure(qb::Proc::Win_SelectCategory, [] { GLO_DelCategory = "News"; });
  pf::ReportDocument doc = print(qb::Rpt_WebsitesSelectedCat);
  qb::setProcedure(qb::Proc::Win_SelectCategory, {});
  // Both News sites are listed, including the one with a blank description.
  EXPECT_EQ(column(doc, "?WEB:DESCRIPTION"), (std::vector<std::string>{"", "Zeta News"}));
  EXPECT_EQ(column(doc, "?STRING16"), (std::vector<std::string>{"By a selected category only"}));
  // The report clears the choice once it is done with it.
  EXPECT_TRUE(GLO_DelCategory.blank());
}

// The walk filters on the choice as the picker left it, whatever another thread's picker
// puts into GLO:DelCategory between two slices, and names match as the category key does.
TEST_F(Reports, SelectedCategoryMatchesAsTheCategoryKey) {
  addSites({{"Zeta News", "http://zeta.example", "News"},
            {"Low News", "http://low.example", "news"},
            {"Loud News", "http://loud.example", "NEWS  "},
            {"Indented", "http://indented.example", " News"},
            {"Alpha Shop", "http://alpha.example", "Shops"}});
  qb::setProcedure(qb::Proc::Win_SelectCategory, [] { GLO_DelCategory = "news"; });
  pf::ReportDocument doc = print(qb::Rpt_WebsitesSelectedCat);
  qb::setProcedure(qb::Proc::Win_SelectCategory, {});
  // Lower-case "news" matches News, news and "NEWS  " (trailing blanks ignored), but not " News",
  // whose leading blank makes it a different key. The matches come out in description order.
  EXPECT_EQ(column(doc, "?WEB:DESCRIPTION"), (std::vector<std::string>{"Loud News", "Low News", "Zeta News"}));
}

TEST_F(Reports, SelectedCategoryAsksThePicker) {
  addSites(kSites);
  {
    // Builds a category file so that the real picker window has names to offer.
    CategoryRecord r;
    pf::File f(CategoryDesc(), &r);
    ASSERT_EQ(f.create(), pf::Err::None);
    ASSERT_EQ(f.open(), pf::Err::None);
    for (const char* n : {"All Categories", "Default", "News", "Travel"}) {
      r.CATEGORY = n;
      ASSERT_EQ(f.add(), pf::Err::None);
    }
    (void)f.close();
  }
  d.start(qb::Rpt_WebsitesSelectedCat);
  // The picker opens before the options question.
  ASSERT_EQ(d.window().name(), "Win_SelectCategory");
  d.pick("?CAT:CATEGORY", "Travel");
  // Closing the picker with Travel chosen hands over to the options question.
  d.click("?CLOSE");
  d.answer("&Exclude");
  walk();
  d.click("?PREVIEW:PRINTBUTTON", "_PreviewWindow_");
  ASSERT_EQ(pf::printJobs().size(), 1u);
  EXPECT_EQ(column(pf::printJobs()[0].printed, "?WEB:DESCRIPTION"), (std::vector<std::string>{"Mid Travel"}));
  EXPECT_TRUE(GLO_DelCategory.blank());
}

TEST_F(Reports, NoRecordsShowsTheNoticeAndNoPreview) {
  addSites(kSites);
  struct Case {
    const char* name;
    void (*report)();
    const char* category;
    bool asks;
  };
  // The visits case comes last because it replaces the websites file with one unvisited site,
  // which would spoil the cases after it.
  const Case cases[] = {
      {"category without websites", qb::Rpt_WebsitesSelectedCat, "Default", true},
      {"picker leaves it blank", qb::Rpt_WebsitesSelectedCat, "", true},
      {"nothing visited", qb::Rpt_Visits, "", false},
  };
  for (const Case& c : cases)
    [&] {
      SCOPED_TRACE(c.name);
      std::string category = c.category;
      // The name is copied, so the stored procedure keeps its own string.
      qb::setProcedure(qb::Proc::Win_SelectCategory, [category] { GLO_DelCategory = category; });
      if (c.report == qb::Rpt_Visits) {
        // A file where nothing was visited.
        (void)pf::removeFile(WSitesDesc().diskName);
        addSites({{"Never", "http://never.example", "News", 0}});
      }
      pf::Response response = pf::Response::None;
      // globalResponse is read inside the started procedure, where the report set it; the test
      // thread's own response stays untouched.
      d.start([&] {
        c.report();
        response = pf::globalResponse();
      });
      // Only the selected-category report asks the options question; visits asks nothing.
      if (c.asks) d.answer("&Exclude");
      walk();
      ASSERT_NE(d.box(), nullptr);
      EXPECT_EQ(d.box()->message.caption, "No Records");
      EXPECT_EQ(d.box()->message.text, "There are no records available to process.");
      // Answers the notice with its first button.
      d.answer(1);
      EXPECT_FALSE(isOpen("_PreviewWindow_"));
      EXPECT_FALSE(progressOpen());
      // A report that finds nothing ends as cancelled, not completed.
      EXPECT_EQ(response, pf::Response::Cancelled);
    }();
  qb::setProcedure(qb::Proc::Win_SelectCategory, {});
  EXPECT_TRUE(pf::printJobs().empty());
}

TEST_F(Reports, CancelOrExitPrintsNothing) {
  addSites(kSites);
  pf::Response response = pf::Response::None;
  d.start([&] {
    qb::Rpt_Websites();
    response = pf::globalResponse();
  });
  d.answer("&Exclude");
  ASSERT_TRUE(progressOpen());
  // No time has been advanced yet, so the percentage is still empty.
  EXPECT_EQ(d.text("?PROGRESS:PCTTEXT"), "") << "a report's percentage starts empty";
  // Cancelling from the progress window ends the report with no preview and a Cancelled response.
  d.click("?PROGRESS:CANCEL");
  EXPECT_FALSE(progressOpen());
  EXPECT_FALSE(isOpen("_PreviewWindow_"));
  EXPECT_EQ(response, pf::Response::Cancelled);

  d.start([&] {
    qb::Rpt_Websites();
    response = pf::globalResponse();
  });
  d.answer("&Exclude");
  walk();
  ASSERT_TRUE(isOpen("_PreviewWindow_"));
  // The preview opens maximised, with Save As disabled.
  EXPECT_TRUE(d.window("_PreviewWindow_").propInt(0, pf::Prop::Maximize));
  EXPECT_FALSE(d.enabled("?PREVIEW:SAVEAS", "_PreviewWindow_"));
  d.choose("?PREVIEW:EXIT", "_PreviewWindow_");
  EXPECT_FALSE(isOpen("_PreviewWindow_"));
  EXPECT_EQ(response, pf::Response::Completed) << "leaving the preview still completes";
  EXPECT_TRUE(pf::printJobs().empty());
}

// When printing cannot start, the box says why and the preview stays open; its Print Setup
// road leads to a PDF file (or another printer) and prints from there.
TEST_F(Reports, PrintThatCannotStartSaysWhyAndKeepsThePreview) {
  addSites(kSites);
  struct Case {
    const char* name;
    std::vector<std::string> printers;
    std::string chosen;  // the printer the set-up had chosen
    std::string why;
    bool giveUpInTheSetUp;  // else in the box
  } cases[] = {
      {"no printer", {}, "", "No printer is installed, so the report cannot be printed.", false},
      {"printer gone", {"Office"}, "Gone", "The printer \"Gone\" is not available.", true},
  };
  // In the first round, "no printer" cancels the box, while "printer gone" cancels the Print Setup
  // dialog instead. Both pick a PDF file in the second round.
  for (const Case& c : cases)
    [&] {
      SCOPED_TRACE(c.name);
      pf::clearPrintJobs();
      // The desktop's printers and the set-up's current choice are set first, so the print fails
      // for this case's reason.
      pf::setDesktopPrinters(c.printers);
      pf::setPrinterChoice({c.chosen, "", 1});
      pf::Response response = pf::Response::None;
      d.start([&] {
        qb::Rpt_Websites();
        response = pf::globalResponse();
      });
      d.answer("&Exclude");
      walk();
      ASSERT_TRUE(isOpen("_PreviewWindow_"));
      // Round 0 backs out and must leave the user in the preview with nothing printed. Round 1
      // goes through Print Setup to the PDF file and breaks out.
      for (int round = 0; round < 2; ++round) {
        d.click("?PREVIEW:PRINTBUTTON", "_PreviewWindow_");
        pf::Dialog* b = d.box();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->message.caption, "Print");
        EXPECT_EQ(b->message.text, c.why + "||Choose Print Setup to pick a printer or to print to a PDF file.");
        EXPECT_EQ(b->buttons, (std::vector<std::string>{"Print &Setup...", "&Cancel"}));
        // Trace: for "no printer", round 0 takes this branch and answers &Cancel; for "printer
        // gone", round 0 goes to Print Setup and cancels there.
        if (round == 0 && !c.giveUpInTheSetUp) {
          d.answer("&Cancel");
        } else {
          d.answer("Print &Setup...");
          ASSERT_NE(d.box(), nullptr);
          ASSERT_EQ(d.box()->kind, pf::DialogKind::PrinterSetup);
          EXPECT_TRUE(d.box()->printing) << "its OK prints";
          if (round == 0) {
            d.answerPrinter(false);
          } else {
            // Choosing the PDF file here prints at once, because the set-up's OK prints.
            d.answerPrinter(pf::PrinterChoice{"", dir.file("report.pdf"), 1});
            break;
          }
        }
        // This is reached only in round 0; round 1 leaves the loop above.
        EXPECT_EQ(d.box(), nullptr);
        EXPECT_TRUE(isOpen("_PreviewWindow_")) << "the user is back in the preview";
        EXPECT_TRUE(pf::printJobs().empty());
      }
      // Printing from the preview closes it and completes the report.
      EXPECT_FALSE(isOpen("_PreviewWindow_"));
      EXPECT_EQ(response, pf::Response::Completed);
      ASSERT_EQ(pf::printJobs().size(), 1u);
      EXPECT_EQ(pf::printJobs()[0].output, dir.file("report.pdf"));
      EXPECT_EQ(column(pf::printJobs()[0].printed, "?WEB:DESCRIPTION"),
                (std::vector<std::string>{"Alpha Shop", "Mid Travel", "Zeta News"}));
      EXPECT_EQ(pf::printerChoice().file, dir.file("report.pdf")) << "the set-up keeps what it chose";
    }();
}

TEST_F(Reports, ManyWebsitesFillSeveralPagesAndPagesCanBeChosen) {
  std::vector<Site> many;
  // The 70 sites are named Site 100 to Site 169, so their text order matches their number order.
  for (int i = 0; i < 70; ++i) many.push_back({"Site " + std::to_string(100 + i), "http://x", "News", 1});
  addSites(many);
  d.start(qb::Rpt_Websites);
  d.answer("&Exclude");
  walk();
  ASSERT_TRUE(isOpen("_PreviewWindow_"));
  // 70 lines at 29 a page give 29 + 29 + 12, three pages.
  EXPECT_EQ(d.text("?PREVIEW:PAGECOUNT", "_PreviewWindow_"), "of 3");  // 29 lines a page
  d.click("?PREVIEW:NEXTBUTTON", "_PreviewWindow_");
  EXPECT_EQ(d.text("?PREVIEW:PAGE", "_PreviewWindow_"), "2");
  d.choose("?PREVIEW:PAGESTOPRINT", "_PreviewWindow_");
  // Page 9 lies past page 3.
  d.type("?PAGES", "9", "_PagesToPrint_");
  d.click("?OK", "_PagesToPrint_");
  ASSERT_NE(d.box(), nullptr) << "a page outside the report is refused";
  d.answer(1);
  // The same dialog stays open for a second try; 2-3 prints two pages.
  d.type("?PAGES", "2-3", "_PagesToPrint_");
  d.click("?OK", "_PagesToPrint_");
  ASSERT_EQ(pf::printJobs().size(), 1u);
  const pf::ReportDocument& doc = pf::printJobs()[0].printed;
  ASSERT_EQ(doc.pages.size(), 2u);
  EXPECT_EQ(doc.pages[0].textsOf("?PAGECOUNT"), (std::vector<std::string>{"Page 2"}));
  // The last line of page 3 is the last site, 100 + 69.
  EXPECT_EQ(doc.pages[1].textsOf("?WEB:DESCRIPTION").back(), "Site 169");
  EXPECT_EQ(doc.pages[0].textsOf("?STRING12"), (std::vector<std::string>{"Quillbox"})) << "every page has its header";
}

// A long report shows its first page at once and lays the rest out beneath the preview;
// what needs every page (printing, the page count) waits for the last one.
TEST_F(Reports, PreviewShowsPageOneWhileTheRestIsLaidOut) {
  std::vector<Site> many;
  // There are 200 sites, Site 1000 to Site 1199, with visits equal to i. At 29 lines a page they
  // make 7 pages, the seventh holding 26.
  for (int i = 0; i < 200; ++i) many.push_back({"Site " + std::to_string(1000 + i), "http://x", "News", i});
  addSites(many);
  struct Case {
    const char* action;  // pressed while pages are still to come
    std::size_t printedPages;
  };
  // Print pressed early must wait and then print all 7 pages. Exit pressed early closes the
  // preview and prints nothing.
  for (const Case& c : {Case{"?PREVIEW:PRINTBUTTON", 7}, Case{"?PREVIEW:EXITBUTTON", 0}})
    [&] {
      SCOPED_TRACE(c.action);
      pf::clearPrintJobs();
      pf::Response response = pf::Response::None;
      Slices slices(d, 10);
      d.start([&] {
        qb::Rpt_Websites();
        response = pf::globalResponse();
      });
      d.answer("&Exclude");
      slices.run(
          {}, [&] { return isOpen("_PreviewWindow_"); }, 20);
      ASSERT_TRUE(isOpen("_PreviewWindow_")) << "page 1 is shown before the walk ends";
      EXPECT_EQ(d.text("?PREVIEW:PAGE", "_PreviewWindow_"), "1");
      // The trailing dots mark a page count that is not final yet.
      EXPECT_EQ(d.text("?PREVIEW:PAGECOUNT", "_PreviewWindow_"), "of 1...");
      // The progress window is hidden, not closed, since the walk still has pages to lay out.
      EXPECT_EQ(d.window("Rpt_Websites").propInt(0, pf::Prop::Hide), 1) << "the progress window hides";
      d.advance(1);
      EXPECT_EQ(d.text("?PREVIEW:PAGECOUNT", "_PreviewWindow_"), "of 1...") << "ten records a slice";
      d.click(c.action, "_PreviewWindow_");
      if (c.printedPages) {
        EXPECT_TRUE(pf::printJobs().empty()) << "printing waits for the last page";
        ASSERT_TRUE(isOpen("_PreviewWindow_"));
        // Lets the walk finish; the preview must close once the waiting print has run.
        slices.run(
            {}, [&] { return !isOpen("_PreviewWindow_"); }, 400);
      }
      EXPECT_FALSE(isOpen("_PreviewWindow_"));
      EXPECT_FALSE(progressOpen());
      EXPECT_EQ(response, pf::Response::Completed);
      // The Exit case ends here, with no job.
      if (!c.printedPages) {
        EXPECT_TRUE(pf::printJobs().empty());
        return;
      }
      ASSERT_EQ(pf::printJobs().size(), 1u);
      const pf::ReportDocument& doc = pf::printJobs()[0].printed;
      EXPECT_EQ(doc.pages.size(), c.printedPages);
      std::vector<std::string> names = column(doc, "?WEB:DESCRIPTION");
      // All 200 lines are printed, in description order from first to last.
      ASSERT_EQ(names.size(), 200u);
      EXPECT_EQ(names.front(), "Site 1000");
      EXPECT_EQ(names.back(), "Site 1199");
      EXPECT_EQ(column(doc, "?PAGECOUNT").back(), "Page 7");
    }();
}

TEST_F(Reports, PreviewCountsEveryPageOnceLaidOut) {
  std::vector<Site> many;
  // 100 sites at 29 lines a page give 29 + 29 + 29 + 13, four pages.
  for (int i = 0; i < 100; ++i) many.push_back({"Site " + std::to_string(1000 + i), "http://x", "News", 1});
  addSites(many);
  Slices slices(d, 10);
  d.start(qb::Rpt_Websites);
  d.answer("&Exclude");
  slices.run(
      {}, [&] { return isOpen("_PreviewWindow_"); }, 20);
  ASSERT_TRUE(isOpen("_PreviewWindow_"));
  // Only page 1 is laid out when the preview first shows, so Next stays disabled.
  EXPECT_FALSE(d.enabled("?PREVIEW:NEXTBUTTON", "_PreviewWindow_")) << "no page 2 yet";
  slices.run(
      {}, [&] { return d.text("?PREVIEW:PAGECOUNT", "_PreviewWindow_") == "of 4"; }, 100);
  EXPECT_EQ(d.text("?PREVIEW:PAGECOUNT", "_PreviewWindow_"), "of 4");
  EXPECT_TRUE(d.enabled("?PREVIEW:NEXTBUTTON", "_PreviewWindow_"));
  d.choose("?PREVIEW:PAGESTOPRINT", "_PreviewWindow_");
  // Once every page is counted, the dialog offers the full range.
  EXPECT_EQ(d.text("?PAGES", "_PagesToPrint_"), "1-4");
  d.type("?PAGES", "4", "_PagesToPrint_");
  d.click("?OK", "_PagesToPrint_");
  ASSERT_EQ(pf::printJobs().size(), 1u);
  // Page 4 on its own ends with the last site, Site 1099.
  EXPECT_EQ(column(pf::printJobs()[0].printed, "?WEB:DESCRIPTION").back(), "Site 1099");
  EXPECT_FALSE(progressOpen());
}

TEST_F(Reports, VisitsListsVisitedMostFirstWithBlankDates) {
  // Never has 0 visits and is left out. Twice A and Twice B tie at 2 and keep description order.
  // Dates of 0 print blank.
  addSites({{"Once", "http://a", "News", 1, "", "", 0, 80000, 0, 80500},
            {"Never", "http://b", "News", 0},
            {"Often", "http://c", "Shops", 12, "", "", 0, 0, 80100, 80600},
            {"Twice A", "http://d", "News", 2},
            {"Twice B", "http://e", "News", 2}});
  pf::ReportDocument doc = print(qb::Rpt_Visits, nullptr);
  EXPECT_EQ(column(doc, "?WEB:DESCRIPTION"), (std::vector<std::string>{"Often", "Twice A", "Twice B", "Once"}));
  EXPECT_EQ(column(doc, "?WEB:VISITS"), (std::vector<std::string>{"12", "2", "2", "1"}));
  EXPECT_EQ(column(doc, "?WEB:DATEADDED"),
            (std::vector<std::string>{"", "", "", pf::format(pf::Value(80000), "D017")}));
  EXPECT_EQ(column(doc, "?WEB:DATEUPDATED")[0], pf::format(pf::Value(80100), "D017"));
  // The visits column prints in bold.
  EXPECT_TRUE(doc.pages[0].itemsOf("?WEB:VISITS")[0]->font.bold);
  EXPECT_EQ(column(doc, "?STRING16:2"),
            (std::vector<std::string>{"Excludes any websites that have not yet been visited."}));
}

TEST_F(Reports, IntegrityPrintsOneLinePerFailedCheck) {
  const std::string notHttp = "URL does not begin with http - Is this OK?";
  const std::string prefixOnly = "No URL, has 'http://www.' only?";
  const std::string notVisited = "This website has not been visited to date";
  const std::string noCategory = "This website does not have a category?";
  const std::string noDescription = "This website does not have a description?";
  // Trace: the first blank-description site fails four checks (not http, not visited, no category,
  // no description), and the second fails only the description check, giving five blank rows. A
  // fails prefix-only and not-visited. B to E fail not-http, a leading blank included. F passes,
  // so upper-case HTTP is accepted. G lacks a category, and H passes.
  addSites({{"", "nothing", "", 0},  // blank descriptions: not in the key, checked first
            {"A prefix only", "http://www.", "News", 0},
            {"B bare host", "example.com", "News", 1},
            {"C other scheme", "ftp://files.example", "News", 1},
            {"D empty address", "", "News", 1},
            {"E leading blank", " http://e.example", "News", 1},
            {"F upper case", "HTTP://F.EXAMPLE", "News", 1},
            {"G no category", "http://g.example", "", 1},
            {"H fine", "http://h.example", "News", 4},
            {"", "http://blank.example", "News", 1}});
  pf::ReportDocument doc = print(qb::Rpt_Integrity, nullptr);
  EXPECT_EQ(column(doc, "?WEB:DESCRIPTION"),
            (std::vector<std::string>{"", "", "", "", "", "A prefix only", "A prefix only", "B bare host",
                                      "C other scheme", "D empty address", "E leading blank", "G no category"}));
  EXPECT_EQ(column(doc, "?WEB:WEBADDRESS").front(), "nothing");
  // The fifth row is the second blank-description site, whose only fault is its description.
  EXPECT_EQ(column(doc, "?WEB:WEBADDRESS")[4], "http://blank.example");
  EXPECT_EQ(column(doc, "?LOC:RPTSTRG"),
            (std::vector<std::string>{notHttp, notVisited, noCategory, noDescription, noDescription, prefixOnly,
                                      notVisited, notHttp, notHttp, notHttp, notHttp, noCategory}));
  EXPECT_EQ(column(doc, "?STRING12"), (std::vector<std::string>{"Integrity Report"}));
  // The clean-file notice must not be the last box shown.
  EXPECT_TRUE(d.boxTexts().size() == 0 || d.boxTexts().back().find("no irregularities") == std::string::npos);
}

TEST_F(Reports, IntegrityFindsAWebsiteWithoutDescription) {
  // Its only fault is the one the description key cannot show.
  addSites({{"Fine", "http://fine.example", "News", 2}, {"", "http://fine.example/2", "News", 2}});
  pf::ReportDocument doc = print(qb::Rpt_Integrity, nullptr);
  // Fine adds no line, so the report holds exactly this one.
  EXPECT_EQ(column(doc, "?LOC:RPTSTRG"), (std::vector<std::string>{"This website does not have a description?"}));
  for (const std::string& text : d.boxTexts()) EXPECT_EQ(text.find("no irregularities"), std::string::npos);
}

TEST_F(Reports, IntegrityOfCleanFileSaysSoWithoutPreview) {
  addSites({{"Fine", "http://fine.example", "News", 2}});
  d.start(qb::Rpt_Integrity);
  walk();
  // With nothing to report, the walk ends in a notice box rather than a preview.
  EXPECT_FALSE(isOpen("_PreviewWindow_"));
  ASSERT_NE(d.box(), nullptr);
  EXPECT_EQ(d.box()->message.text, "All website records have been checked and no irregularities were found.");
  EXPECT_EQ(d.box()->message.caption, "Process complete...");
  d.answer(1);
  // Answering the notice also closes the progress window.
  EXPECT_FALSE(progressOpen());
}

TEST_F(Reports, ChooserRunsTheChosenReportThenCloses) {
  addSites(kSites);
  pf::Response response = pf::Response::None;
  auto chooser = [&] {
    qb::Win_Reports();
    response = pf::globalResponse();
  };
  // Untouched radios: the listing by description.
  d.start(chooser);
  ASSERT_EQ(d.window().caption(), "Report options...");
  // ?CLOSE with no radio touched runs the listing by description, which asks the options question.
  d.click("?CLOSE");
  d.answer("&Exclude");
  walk();
  d.click("?PREVIEW:PRINTBUTTON", "_PreviewWindow_");
  ASSERT_EQ(pf::printJobs().size(), 1u);
  EXPECT_EQ(column(pf::printJobs()[0].printed, "?STRING16"), (std::vector<std::string>{"All by Description"}));
  EXPECT_FALSE(isOpen("Win_Reports"));
  // The chooser itself returns Cancelled even though the report it ran completed, and
  // GLO_Win_ReportsThread is cleared when it closes.
  EXPECT_EQ(response, pf::Response::Cancelled);
  EXPECT_EQ(GLO_Win_ReportsThread, 0);

  // The third choice: visits, which asks nothing.
  d.start(chooser);
  d.click("?LOC:SELREPORT:RADIO3:2");
  d.click("?CLOSE");
  // No answer is given, since visits asks no options question.
  walk();
  d.click("?PREVIEW:PRINTBUTTON", "_PreviewWindow_");
  ASSERT_EQ(pf::printJobs().size(), 2u);
  EXPECT_EQ(column(pf::printJobs()[1].printed, "?STRING16"), (std::vector<std::string>{"Sorted by visits."}));
  EXPECT_FALSE(isOpen("Win_Reports"));

  // Cancel runs nothing.
  d.start(chooser);
  d.click("?CANCEL");
  EXPECT_FALSE(isOpen("Win_Reports"));
  EXPECT_EQ(response, pf::Response::Cancelled);
  // The job count stays at the two printed above.
  EXPECT_EQ(pf::printJobs().size(), 2u);
}

TEST_F(Reports, ChooserIsShownOnce) {
  d.start(qb::Win_Reports);
  // While the first chooser is open, GLO_Win_ReportsThread holds a non-zero value.
  int shownBy = GLO_Win_ReportsThread;
  ASSERT_NE(shownBy, 0);
  bool secondReturned = false;
  d.start([&] {
    qb::Win_Reports();
    secondReturned = true;
  });
  // The second call returns at once instead of opening another window.
  EXPECT_TRUE(secondReturned);
  int open = 0;
  for (const auto& w : d.windows()) open += w.name == "Win_Reports";
  EXPECT_EQ(open, 1);
  // The guard still holds the first chooser's value; Cancel on that chooser resets it to 0.
  EXPECT_EQ(GLO_Win_ReportsThread, shownBy);
  d.click("?CANCEL", "Win_Reports");
  EXPECT_EQ(GLO_Win_ReportsThread, 0);
}

}  // namespace
}  // namespace qbtest
