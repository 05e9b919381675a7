// Context help: which page F1 opens, keyword look-ups, and the help object's life.
#include <gtest/gtest.h>

#include <functional>

#include "platform/classes/help_book.h"
#include "platform/classes/help_controller.h"
#include "platform/classes/help_viewer.h"
#include "platform/classes/window_controller.h"
#include "platform/ui/keys.h"
#include "platform/ui/layout.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/ui.h"
#include "tests/support/temp_dir.h"

namespace {

// Two entries, so one can carry a control topic and the other shows what happens without one.
// SetUp registers this under the name that helpWindow opens.
const char* HelpLayout = R"(
window HelpWin plain "Help Test" size 150,60
  entry ?ONE at 5,5 size 60,10
  entry ?TWO at 5,20 size 60,10
end
)";

// Read by helpWindow when the driver starts it, so a test sets these fields before driver.start.
// SetUp resets them for each test. key is the help key handed to HelpInit; F12 by default.
struct Config {
  std::string windowTopic;
  bool controlTopic = false;
  int key = pf::Key::F12;
};
Config config;
// Points at the controller on helpWindow's stack only while that window's accept loop runs, and is
// null before and after, so tests check it before use.
pf::HelpController* live = nullptr;

// Opens the window, then initialises help. The window topic is set only when one is configured,
// and the control topic goes only on ?ONE. It then publishes the controller and loops until the
// window closes. HelpKill runs before live is cleared, so nothing reaches a killed controller
// through live.
void helpWindow() {
  pf::Window w("HelpWin");
  w.open();
  pf::HelpController help;
  help.HelpInit("Test.chm", config.key);
  if (!config.windowTopic.empty()) help.HelpSetTopic(config.windowTopic);
  if (config.controlTopic) help.HelpAddTopic(w.feq("?ONE"), "one.htm");
  live = &help;
  while (w.accept()) {}
  help.HelpKill();
  live = nullptr;
}

class HelpTest : public ::testing::Test {
 protected:
  // Registers the book under the same name helpWindow passes to HelpInit. helpShown and config are
  // globals shared by every test, so both are reset here.
  void SetUp() override {
    pf::registerLayout("HelpWin", HelpLayout);
    pf::HelpBook book;
    book.pages = {{"index.html", "<p>contents</p>"},
                  {"one.htm", "<p>one</p>"},
                  {"win.htm", "<p>win</p>"},
                  {"tour.htm", "<p>tour</p>"}};
    // The keyword key is all lower case. KeywordLookup shows that a look-up in upper case and with
    // trailing spaces still finds it.
    book.keywords = {{"browse websites tour", "tour.htm"}};
    pf::registerHelpBook("Test.chm", book);
    pf::helpShown().clear();
    config = Config{};
  }
  // Gives an empty string when nothing has been shown, so a test can compare without first
  // checking the size.
  std::string lastPage() { return pf::helpShown().empty() ? "" : pf::helpShown().back().page; }

  pf::TestDriver driver;
};

// Precedence, traced row by row: a topic on the focused control wins; otherwise the window topic;
// otherwise index.html. For example, win.htm with a topic on ?ONE but focus on ?TWO gives win.htm.
TEST_F(HelpTest, F1OpensTheControlThenTheWindowThenTheContents) {
  struct Case {
    std::string windowTopic;
    bool controlTopic;
    const char* focus;
    const char* page;
  } cases[] = {
      {"", false, "?ONE", "index.html"},    {"", true, "?ONE", "one.htm"},        {"", true, "?TWO", "index.html"},
      {"win.htm", true, "?ONE", "one.htm"}, {"win.htm", true, "?TWO", "win.htm"}, {"win.htm", false, "?ONE", "win.htm"},
  };
  for (const Case& c : cases)
    [&] {
      SCOPED_TRACE(std::string(c.focus) + " window topic '" + c.windowTopic + "'");
      config.windowTopic = c.windowTopic;
      config.controlTopic = c.controlTopic;
      driver.start(helpWindow);
      driver.focus(c.focus);
      // Cleared after focusing, so the count below holds only what F1 produced.
      pf::helpShown().clear();
      driver.press("F1");
      ASSERT_EQ(pf::helpShown().size(), 1u) << "F1 arrives as the help key, once";
      EXPECT_EQ(lastPage(), c.page);
      EXPECT_TRUE(pf::helpShown().back().found);
      // F12 is the configured help key, and it shows a second page as well.
      driver.press("F12");
      EXPECT_EQ(pf::helpShown().size(), 2u);
      // Closing the window ends helpWindow's loop, which kills help before the next case starts.
      driver.closeBox();
    }();
}

// Asking for F1 as the help key gets a message box. After Ignore, init is not marked done, neither
// key shows help, and F1 keeps its own alias.
TEST_F(HelpTest, F1AsHelpKeyIsRefused) {
  config.key = pf::Key::F1;
  driver.start(helpWindow);
  ASSERT_NE(driver.box(), nullptr);
  EXPECT_EQ(driver.box()->message.text, "HTML Help Cannot use the F1Key as it's Aliased KEY!");
  driver.answer("&Ignore");
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live->BINITDONE, 0);
  driver.press("F1");
  driver.press("F12");
  EXPECT_TRUE(pf::helpShown().empty());
  EXPECT_EQ(pf::aliasOf(pf::Key::F1), pf::Key::F1);
}

// Every call before HelpInit does nothing, and HelpKill gives 1 there as it does on a live
// controller, even twice in a row. After the kill F1 is unaliased and neither the contents nor the
// help key shows anything.
TEST_F(HelpTest, NothingHappensBeforeInitOrAfterKill) {
  pf::HelpController help;
  help.HelpShowContents();
  help.HelpShowTopic("one.htm");
  help.HelpAddTopic(1, "one.htm");
  help.HelpKeywordLookup("Browse websites tour", "Not found", "Help Topic");
  EXPECT_EQ(help.HelpKill(), 1);
  EXPECT_TRUE(pf::helpShown().empty());

  driver.start(helpWindow);
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live->HelpKill(), 1);
  EXPECT_EQ(live->HelpKill(), 1);
  EXPECT_EQ(pf::aliasOf(pf::Key::F1), pf::Key::F1) << "F1 is itself again";
  live->HelpShowContents();
  driver.press("F12");
  EXPECT_TRUE(pf::helpShown().empty());
}

// Adding a second page for the same control keeps one entry in QHELPTOPICS, and the later page is
// the one shown.
TEST_F(HelpTest, SecondTopicForAControlReplacesTheFirst) {
  driver.start(helpWindow);
  ASSERT_NE(live, nullptr);
  int one = driver.feq("?ONE");
  live->HelpAddTopic(one, "one.htm");
  live->HelpAddTopic(one, "win.htm");
  EXPECT_EQ(live->QHELPTOPICS->size(), 1u);
  live->HelpShowControlTopic(one);
  EXPECT_EQ(lastPage(), "win.htm");
}

TEST_F(HelpTest, LongPageNameIsCut) {
  driver.start(helpWindow);
  ASSERT_NE(live, nullptr);
  // A 300-character name reaches the viewer as its first 255 characters. No such page exists, so
  // found is false.
  live->HelpShowTopic(std::string(300, 'p'));
  EXPECT_EQ(lastPage(), std::string(255, 'p'));
  EXPECT_FALSE(pf::helpShown().back().found);
}

TEST_F(HelpTest, KeywordLookup) {
  driver.start(helpWindow);
  ASSERT_NE(live, nullptr);
  // The match ignores letter case and trailing spaces. When it is found, no box appears.
  live->HelpKeywordLookup("BROWSE websites tour  ", "Help Topic", "Not Found");
  EXPECT_EQ(lastPage(), "tour.htm");
  EXPECT_EQ(driver.box(), nullptr);

  pf::helpShown().clear();
  // Runs on a new driver thread so that its message box can be answered. live still points at the
  // first window's controller. The second argument becomes the box text and the third its caption.
  driver.start([] { live->HelpKeywordLookup("Backup", "Not found", "Help Topic"); });
  ASSERT_NE(driver.box(), nullptr);
  EXPECT_EQ(driver.box()->message.text, "Not found");
  EXPECT_EQ(driver.box()->message.caption, "Help Topic");
  driver.answer(1);
  EXPECT_TRUE(pf::helpShown().empty());
}

TEST_F(HelpTest, HelpWindowOutlivesItsWindow) {
  // Records each page shown and fetches its HTML from the book, so the test can check what the
  // viewer got after the window is gone.
  struct Recorder : pf::HelpViewer {
    void show(const pf::HelpShown& what) override {
      pages.push_back(what.page);
      lastHtml = pf::helpPageHtml(what.file, what.page);
    }
    std::vector<std::string> pages;
    std::string lastHtml;
  } viewer;
  pf::setHelpViewer(&viewer);
  driver.start(helpWindow);
  driver.press("F1");
  driver.closeBox();
  // The help shown is not one of the driver's windows, so closing HelpWin leaves none while the
  // viewer still holds the page.
  EXPECT_TRUE(driver.windows().empty());
  ASSERT_EQ(viewer.pages.size(), 1u);
  EXPECT_EQ(viewer.lastHtml, "<p>contents</p>");
  // Restored so later tests are not recorded.
  pf::setHelpViewer(nullptr);
}

TEST(HelpBook, BuiltFromFiles) {
  // Only the .htm and .html files become pages. keywords.txt holds "keyword|page" lines, where #
  // comments and lines without a bar are skipped and CRLF or LF both end a line. Keyword keys are
  // lower-cased, while index keeps each keyword as written, sorted without regard to case. In
  // contents.txt, each two spaces of indent is one level deeper, and a line without a bar is a
  // book with an empty page.
  pf::HelpBook b = pf::helpBookFromFiles({{"index.html", "i"},
                                          {"A page.htm", "a"},
                                          {"notes.txt", "ignored"},
                                          {"keywords.txt", "# comment\r\nOne Key|A page.htm\r\nbroken line\n"
                                                           "another|index.html\n"},
                                          {"contents.txt", "# comment\r\n"
                                                           "Start|index.html\n"
                                                           "Book\n"
                                                           "  Inner book\n"
                                                           "    Deep|A page.htm\n"
                                                           "  Second|index.html\r\n"
                                                           "Last|A page.htm\n"}});
  EXPECT_EQ(b.pages.size(), 2u);
  ASSERT_EQ(b.keywords.count("one key"), 1u);
  EXPECT_EQ(b.keywords.at("one key"), "A page.htm");
  EXPECT_EQ(b.keywords.size(), 2u);
  ASSERT_EQ(b.index.size(), 2u);
  EXPECT_EQ(b.index[0].keyword, "another") << "in keyword order, letter case ignored";
  EXPECT_EQ(b.index[1].keyword, "One Key") << "as written";

  // The tree as an outline: depth, title, page.
  std::vector<std::string> outline;
  // std::function lets the lambda call itself for each entry's children.
  std::function<void(const std::vector<pf::HelpContentsEntry>&, int)> walk = [&](const auto& entries, int depth) {
    for (const auto& e : entries) {
      outline.push_back(std::to_string(depth) + " " + e.title + "|" + e.page);
      walk(e.children, depth + 1);
    }
  };
  walk(b.tree, 0);
  EXPECT_EQ(outline, (std::vector<std::string>{"0 Start|index.html", "0 Book|", "1 Inner book|", "2 Deep|A page.htm",
                                               "1 Second|index.html", "0 Last|A page.htm"}));
}

// A title comes from <title> with entities decoded, or else is the page name, also for a missing
// page. Page text leaves out the head. An inline tag does not split a word, &nbsp; becomes a
// space, and numeric entities become UTF-8.
TEST(HelpBook, TitlesTextAndSearch) {
  pf::HelpBook b;
  b.pages = {
      {"a.htm", "<html><head><title>Backup &amp; restore</title><style>p{}</style></head>"
                "<body><h1>Backup</h1><p>Copy the <b>data</b>base files; a backup&nbsp;copy.</p></body></html>"},
      {"b.htm", "<html><head><title>Passwords</title></head><body><p>Keep the password safe. "
                "Passwords are not in the backup.</p></body></html>"},
      {"c.htm", "<p>No title here &#233;t&#xE9;</p>"},
  };
  EXPECT_EQ(b.title("a.htm"), "Backup & restore");
  EXPECT_EQ(b.title("c.htm"), "c.htm");
  EXPECT_EQ(b.title("missing.htm"), "missing.htm");
  EXPECT_EQ(pf::helpPageText(b.pages["a.htm"]), "Backup Copy the database files; a backup copy.")
      << "the head is left out; an inline tag does not split a word";
  EXPECT_EQ(pf::helpPageText(b.pages["c.htm"]), "No title here \xC3\xA9t\xC3\xA9");

  // Search folds letter case, also for é. Every word must match the start of some word in the page
  // text, and the title is not searched. Pages come out with the most hits first. "backup" gives
  // a.htm 2 hits (Backup, backup) and b.htm 1, and a blank query finds nothing.
  struct Case {
    const char* words;
    std::vector<std::string> pages;  // in the order found
  } cases[] = {
      {"backup", {"a.htm", "b.htm"}},  // two hits, then one
      {"BACKUP copy", {"a.htm"}},      // every word must be there
      {"pass", {"b.htm"}},             // a word matches the words it begins
      {"database", {"a.htm"}},
      {"été", {"c.htm"}},
      {"ÉTÉ", {"c.htm"}},  // letter case of every letter
      {"restore", {}},     // the title is not the page's text
      {"  ", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    std::vector<std::string> found;
    for (const auto& h : b.search(c.words)) found.push_back(h.page);
    EXPECT_EQ(found, c.pages);
  }
  auto hits = b.search("backup");
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].title, "Backup & restore");
  EXPECT_EQ(hits[0].hits, 2);
}

}  // namespace
