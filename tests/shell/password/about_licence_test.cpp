// The About window, its link, and the licence agreement in the text viewer.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/keys.h"
#include "platform/ui/ui.h"
#include "shell/about.h"
#include "tests/shell/password/shell_fixture.h"

namespace qbtest {
namespace {

class AboutTest : public ShellTest {
 protected:
  // Writes ViewLic.txt into the test's own folder in binary mode, ending each line with CRLF so
  // the viewer gets those exact bytes. An empty vector leaves a file with no lines, which the
  // viewer must show as an empty list.
  void writeLicence(const std::vector<std::string>& lines) {
    std::ofstream out("ViewLic.txt", std::ios::binary);
    for (const auto& l : lines) out << l << "\r\n";
  }
  static std::vector<std::string> numberedLines(int n) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) out.push_back("Line " + std::to_string(i));
    return out;
  }
  // Opens the viewer from the About window's third button. A failed ASSERT here only returns from
  // this helper, so callers check the top window again before relying on it.
  void openLicence(pf::TestDriver& d) {
    d.choose("?ABOUTABOUT");
    ASSERT_EQ(d.window().name(), "Win_About");
    d.click("?BUTTON3");
  }
  // Keeps only the first column of each row in view. A row with no columns becomes "", so blank
  // licence lines still count as rows and the comparisons keep their positions.
  static std::vector<std::string> shown(pf::TestDriver& d) {
    std::vector<std::string> out;
    for (const auto& r : d.rows("?ASCIIBOX", "ViewLicence")) out.push_back(r.empty() ? std::string() : r[0]);
    return out;
  }
  // The driver's selected row counts from 1 within the rows in view. Any value outside 1..size,
  // such as 0 when nothing is selected, gives "" rather than an index out of range.
  static std::string selectedText(pf::TestDriver& d) {
    int row = d.selected("?ASCIIBOX", "ViewLicence");
    auto rows = shown(d);
    return row >= 1 && row <= static_cast<int>(rows.size()) ? rows[row - 1] : std::string();
  }
  // Right mouse button on the list; the popup is left open.
  static void rightClick(pf::TestDriver& d) {
    // Focus goes to the list first so that the right button reaches it. The popup must then be the
    // open box, so callers can answer it by the text of an item.
    d.focus("?ASCIIBOX");
    d.press("MouseRight");
    ASSERT_NE(d.box(), nullptr);
    ASSERT_EQ(d.box()->kind, pf::DialogKind::Popup);
  }
};

TEST_F(AboutTest, LinkOpensTheAuthorsWebsiteOnlyFromTheAddress) {
  pf::TestDriver d;
  runProgram(d, [&] {
    d.choose("?ABOUTABOUT");
    ASSERT_EQ(d.window().caption(), "About Quillbox  -  Version 1.40");
    // The link is a separate region control laid over the URL prompt, with the same rectangle and
    // a hand cursor. Only a click inside that region opens the site.
    EXPECT_EQ(d.text("?QZWEBURL"), qb::AuthorWebsite);
    const pf::Control* area = d.window().control(qb::AboutLinkArea);
    const pf::Control* url = d.window().control(d.feq("?QZWEBURL"));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->kind, pf::Kind::Region);
    EXPECT_EQ(area->cursor, "~hand.cur");
    EXPECT_EQ(std::vector<int>({area->x, area->y, area->w, area->h}),
              std::vector<int>({url->x, url->y, url->w, url->h}));
    // Clicking the prompt itself must record nothing in the recording shell. Only the region's
    // click adds the site's address, and it does so once.
    d.click("?PROMPT1:2");
    EXPECT_TRUE(shell.opened.empty());
    d.click(std::to_string(qb::AboutLinkArea));
    EXPECT_EQ(shell.opened, std::vector<std::string>{qb::AuthorWebsite});
    EXPECT_EQ(d.window().name(), "Win_About") << "the window stays open";
    d.click("?BUTTON1");
    EXPECT_FALSE(isOpen(d, "Win_About"));
  });
  // Once the window has closed, its thread global must be back to 0 after the program ends.
  EXPECT_EQ(GLO_Win_AboutThread, 0);
}

TEST_F(AboutTest, LicenceOpensFromAboutAndReturnsToIt) {
  writeLicence({"Quillbox Licence Agreement", "", "Permission is hereby granted"});
  pf::TestDriver d;
  runProgram(d, [&] {
    openLicence(d);
    ASSERT_EQ(d.window().name(), "ViewLicence");
    EXPECT_EQ(d.window().caption(), "Licence Agreement");
    EXPECT_EQ(shown(d), (std::vector<std::string>{"Quillbox Licence Agreement", "", "Permission is hereby granted"}));
    EXPECT_FALSE(d.window("Win_About").takesInput()) << "About waits for the licence";
    d.click("?CLOSE");
    EXPECT_FALSE(isOpen(d, "ViewLicence"));
    ASSERT_EQ(d.window().name(), "Win_About");
    // Again: the file is read afresh from its first line and the list is as designed.
    writeLicence({"Changed"});
    // The same button again, with About still on top after the first viewer closed.
    d.click("?BUTTON3");
    EXPECT_EQ(shown(d), std::vector<std::string>{"Changed"});
    // Esc closes the viewer and returns to About, just as the Close button does.
    d.press("Esc");
    EXPECT_EQ(d.window().name(), "Win_About");
  });
}

TEST_F(AboutTest, LicenceFileMissingOrEmpty) {
  {
    // No ViewLic.txt is written for this first run. Its scope ends the driver before the second
    // run starts.
    pf::TestDriver d;
    runProgram(d, [&] {
      openLicence(d);
      ASSERT_NE(d.box(), nullptr);
      EXPECT_EQ(d.box()->message.caption, "File Load Error");
      // rfind with position 0 is a starts-with test. The error detail after "Error: " is not
      // checked.
      EXPECT_EQ(d.box()->message.text.rfind("ViewLic.txt File Load Error.  Error: ", 0), 0u) << d.box()->message.text;
      d.answer(1);
      EXPECT_FALSE(isOpen(d, "ViewLicence"));
      EXPECT_EQ(d.window().name(), "Win_About");
      EXPECT_TRUE(d.window().takesInput());
    });
  }
  // The second run has a file that exists but holds no line, so the viewer opens with nothing in
  // it.
  writeLicence({});
  pf::TestDriver d;
  runProgram(d, [&] {
    openLicence(d);
    ASSERT_EQ(d.window().name(), "ViewLicence");
    EXPECT_TRUE(shown(d).empty());
    // Jumping to the end of an empty list must not bring in any rows.
    d.press("Ctrl+PgDn");
    EXPECT_TRUE(shown(d).empty());
  });
}

TEST_F(AboutTest, LongLinesWrapIntoRowsAtAWord) {
  std::string longLine;
  // The words take 10 × 6 + 50 × 7 = 410 bytes, then a multibyte non-ASCII tail, so one row cannot
  // hold the whole line.
  for (int i = 0; i < 60; ++i) longLine += "word" + std::to_string(i) + " ";
  longLine += "ünïcödé end";
  ASSERT_GT(longLine.size(), 255u);
  writeLicence({"short", longLine, "after"});
  pf::TestDriver d;
  runProgram(d, [&] {
    openLicence(d);
    // A row breaks at the last blank at or before byte 254, and that blank is dropped. Here word37
    // spans bytes 249 to 254, the blank at 248 is found, cut = 249, so row one is bytes 0 to 247
    // and row two starts with "word37".
    std::size_t cut = longLine.rfind(' ', 254) + 1;
    EXPECT_EQ(shown(d),
              (std::vector<std::string>{"short", longLine.substr(0, cut - 1), longLine.substr(cut), "after"}));
  });
}

TEST_F(AboutTest, ScrollingReadsThePageInView) {
  writeLicence(numberedLines(500));
  pf::TestDriver d;
  runProgram(d, [&] {
    openLicence(d);
    auto rows = shown(d);
    // The size of a page is taken from the first screen, so the test does not depend on the
    // window's height.
    int page = static_cast<int>(rows.size());
    ASSERT_GT(page, 5);
    ASSERT_LT(page, 500) << "only the lines in view are in the list";
    EXPECT_EQ(rows.front(), "Line 1");
    d.focus("?ASCIIBOX");
    d.press("Ctrl+PgDn");
    // Ctrl+PgDn fills a whole page ending at the last line and selects that line.
    EXPECT_EQ(shown(d).back(), "Line 500");
    EXPECT_EQ(static_cast<int>(shown(d).size()), page);
    EXPECT_EQ(selectedText(d), "Line 500");
    d.press("Ctrl+PgUp");
    EXPECT_EQ(shown(d).front(), "Line 1");
    d.press("PgDn");
    EXPECT_EQ(shown(d).front(), "Line " + std::to_string(page + 1));
    d.press("PgUp");
    EXPECT_EQ(shown(d).front(), "Line 1");
    // With the bottom row selected, Down moves the view by exactly one line instead of a page.
    d.clickRow("?ASCIIBOX", page);
    d.press("Down");
    EXPECT_EQ(shown(d).front(), "Line 2") << "a line down at the bottom row scrolls one line";
    d.press("Ctrl+End");
    EXPECT_EQ(shown(d).back(), "Line 500");
    d.press("Ctrl+Home");
    EXPECT_EQ(shown(d).front(), "Line 1");
    d.scroll("?ASCIIBOX", pf::EVENT::ScrollDrag, 100);
    EXPECT_EQ(shown(d).back(), "Line 500");
    d.scroll("?ASCIIBOX", pf::EVENT::ScrollDrag, 50);
    EXPECT_EQ(shown(d).front(), "Line " + std::to_string(1 + (500 - page) / 2));
    // The popup's Move items.
    for (auto [item, first] :
         std::vector<std::pair<std::string, std::string>>{{"Bottom", "Line " + std::to_string(500 - page + 1)},
                                                          {"&Top", "Line 1"},
                                                          {"Page &Down", "Line " + std::to_string(page + 1)},
                                                          {"Page &Up", "Line 1"}}) {
      rightClick(d);
      d.answer(item);
      EXPECT_EQ(shown(d).front(), first) << item;
    }
  });
}

TEST_F(AboutTest, PopupOffersFindButNotPrint) {
  writeLicence(numberedLines(3));
  pf::TestDriver d;
  runProgram(d, [&] {
    openLicence(d);
    rightClick(d);
    auto items = pf::popupItems(d.box()->message.text);
    std::vector<std::string> enabled, greyed;
    // Only entries with a number are sorted into enabled and greyed. Entries without a number are
    // skipped.
    for (const auto& it : items)
      if (it.number) (it.disabled ? greyed : enabled).push_back(it.text);
    EXPECT_EQ(enabled, (std::vector<std::string>{"&Find", "&Top", "Page &Up", "Page &Down", "Bottom", "&Goto"}));
    EXPECT_EQ(greyed, std::vector<std::string>{"&Print"});
    // Answering the greyed Print item must close the popup and leave the viewer as it was.
    d.answer("&Print");
    EXPECT_EQ(d.window().name(), "ViewLicence") << "a greyed item does nothing";
    EXPECT_EQ(d.box(), nullptr);
  });
}

TEST_F(AboutTest, FindSearchesFromTheSelectedLine) {
  writeLicence({"alpha", "Apple pie", "banana", "apple tree", "cherry", "APPLE juice"});
  struct Case {
    const char* what;
    bool matchCase;
    bool up;
    int selectedRow;                 // 0: none
    std::vector<std::string> found;  // each Next in turn; "" not found
  };
  // The rows are 1 alpha, 2 Apple pie, 3 banana, 4 apple tree, 5 cherry, 6 APPLE juice. A search
  // starts next to the selected row and never at it: up from 6 finds 4, then 2, then the end.
  // Case-sensitive "APPLE" finds nothing above row 5 but finds row 6 below it.
  const Case cases[] = {
      {"apple", false, false, 0, {"Apple pie", "apple tree", "APPLE juice", ""}},
      {"apple", true, false, 0, {"apple tree", ""}},
      {"apple", false, true, 6, {"apple tree", "Apple pie", ""}},
      {"APPLE", true, true, 5, {""}},
      {"APPLE", true, false, 5, {"APPLE juice"}},
      {"kiwi", false, false, 0, {""}},
  };
  // Each case runs in its own lambda with fresh globals and a new program, so a failed ASSERT ends
  // only that case.
  for (const auto& c : cases)
    [&] {
      SCOPED_TRACE(std::string(c.what) + (c.matchCase ? " case" : "") + (c.up ? " up" : " down"));
      resetShellGlobals();
      pf::TestDriver d;
      runProgram(d, [&] {
        openLicence(d);
        if (c.selectedRow) d.clickRow("?ASCIIBOX", c.selectedRow);
        rightClick(d);
        d.answer("&Find");
        ASSERT_EQ(d.window().caption(), "Find");
        d.type("?FindWhat", c.what);
        d.check("?MatchCase", c.matchCase);
        d.pick("?Direction", c.up ? "Up" : "Down");
        for (const auto& expected : c.found) {
          d.click("?Next");
          // "" in found means an end-of-search box must be open; it is acknowledged and the next
          // Next goes on from there.
          if (expected.empty()) {
            ASSERT_NE(d.box(), nullptr) << "expected the end of the search";
            d.answer(1);
          } else {
            EXPECT_EQ(d.box(), nullptr);
            EXPECT_EQ(selectedText(d), expected);
          }
        }
        d.click("?Cancel");
        EXPECT_EQ(d.window().name(), "ViewLicence");
      });
    }();
}

TEST_F(AboutTest, GotoShowsTheLineAskedFor) {
  writeLicence(numberedLines(300));
  struct Case {
    const char* line;
    const char* selected;
  };
  const Case cases[] = {{"150", "Line 150"}, {"300", "Line 300"}, {"9999", "Line 300"}, {"1", "Line 1"}};
  pf::TestDriver d;
  runProgram(d, [&] {
    openLicence(d);
    // All cases share one viewer, each Goto starting from where the one before left the selection.
    for (const auto& c : cases)
      [&] {
        SCOPED_TRACE(c.line);
        rightClick(d);
        d.answer("&Goto");
        ASSERT_EQ(d.window().caption(), "Goto");
        d.type("?LineNo", c.line);
        d.click("?Go");
        ASSERT_EQ(d.window().name(), "ViewLicence");
        EXPECT_EQ(selectedText(d), c.selected);
      }();
    rightClick(d);
    d.answer("&Goto");
    d.type("?LineNo", "abc");
    d.click("?Go");
    EXPECT_EQ(d.window().caption(), "Goto") << "not a line number: the dialog stays";
    d.click("?Cancel");
    EXPECT_EQ(selectedText(d), "Line 1");
  });
}

}  // namespace
}  // namespace qbtest
