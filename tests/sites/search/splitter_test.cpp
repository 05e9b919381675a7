// The splitter bar: its limits, the drag, the cursor, and the browse's bar between the
// list and the notes.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/classes/splitter_bar.h"
#include "platform/ui/layout.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "tests/sites/sites_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// Holds a control's top and height, read back from the window.
struct Geometry {
  int y, h;
};
Geometry geometry(pf::Window& w, const std::string& control) {
  int f = w.feq(control);
  return {static_cast<int>(w.propInt(f, pf::Prop::Ypos)), static_cast<int>(w.propInt(f, pf::Prop::Height))};
}

// A window 100 high: ?TOP 10..50, a bar of 2 at 52, ?BOT 56..86.
constexpr const char* SplitLayout = R"(window SplitTest plain "Split" size 100,100 resize
  list ?TOP at 0,10 size 100,40 format "100L(2)|M~A~@s20@"
  region ?BAR at 0,52 size 100,2 drag "S" cursor "SizeNS"
  list ?BOT at 0,56 size 100,30 format "100L(2)|M~A~@s20@"
end
)";

// Opens SplitTest with one bar between ?TOP and ?BOT and runs the window until it closes, then
// kills the splitter. With moveAbove or moveBelow set, that neighbour is added with 0 as the last
// argument instead of 1.
struct SplitWindow {
  std::uint8_t moveAbove = 0, moveBelow = 0;
  pf::SplitterBar split;
  void operator()() {
    pf::Window w("SplitTest");
    w.open();
    // SplitterInit comes before the bar is added, and the number SplitterAddBar returns is what
    // ties each neighbour to the bar.
    split.SplitterInit(w, 0);
    int bar = split.SplitterAddBar(w.feq("?BAR"));
    split.SplitterAddAbove(bar, w.feq("?TOP"), moveAbove, moveAbove ? 0 : 1);
    split.SplitterAddBelow(bar, w.feq("?BOT"), moveBelow, moveBelow ? 0 : 1);
    while (w.accept()) {}
    split.SplitterKill();
  }
};

class SplitterTest : public ::testing::Test {
 protected:
  // The layout is registered before each test so that pf::Window("SplitTest") can find it.
  void SetUp() override { pf::registerLayout("SplitTest", SplitLayout); }
  qbtest::TempDir dir;
  pf::TestDriver d;
};

TEST_F(SplitterTest, ResizedNeighboursKeepTheEdgeBuffer) {
  SplitWindow s;
  d.start([&] { s(); });
  pf::Window& w = d.window("SplitTest");
  // Far up: the top list keeps 5; far down: the bottom list keeps 5.
  d.drag("?BAR", 10, 1, 0, -200);
  // MINIMUMPOS 17 leaves ?TOP its 5 rows (10..15) plus the 2 gap that stood between 50 and 52.
  // MAXIMUMPOS 77 puts ?BOT at 81, 4 below the bar as at the start, and leaves it 5 rows down to
  // 86.
  EXPECT_EQ(s.split.MINIMUMPOS, 17);
  EXPECT_EQ(s.split.MAXIMUMPOS, 77);
  EXPECT_EQ(geometry(w, "?BAR").y, 17);
  EXPECT_EQ(geometry(w, "?TOP").h, 5);
  EXPECT_EQ(geometry(w, "?BOT").y, 21);
  // The bottom edge of ?BOT stays at 86: 21 + 65.
  EXPECT_EQ(geometry(w, "?BOT").h, 65);
  d.drag("?BAR", 10, 1, 0, 200);
  EXPECT_EQ(geometry(w, "?BAR").y, 77);
  EXPECT_EQ(geometry(w, "?TOP").h, 65);
  EXPECT_EQ(geometry(w, "?BOT").y, 81);
  EXPECT_EQ(geometry(w, "?BOT").h, 5);
  // MOVINGSPLIT reads 0 again once the drag is over.
  EXPECT_EQ(s.split.MOVINGSPLIT, 0);
}

TEST_F(SplitterTest, MovedNeighboursKeepTheirHeight) {
  SplitWindow s;
  s.moveAbove = s.moveBelow = 1;
  d.start([&] { s(); });
  pf::Window& w = d.window("SplitTest");
  // Pressed on the bar's top row and pulled 3 up, every piece shifts by 3 and both lists keep
  // their heights.
  d.drag("?BAR", 10, 0, 0, -3);
  EXPECT_EQ(s.split.MINIMUMPOS, 47);
  EXPECT_EQ(s.split.MAXIMUMPOS, 59);
  EXPECT_EQ(geometry(w, "?BAR").y, 49);
  EXPECT_EQ(geometry(w, "?TOP").y, 7);
  EXPECT_EQ(geometry(w, "?TOP").h, 40);
  EXPECT_EQ(geometry(w, "?BOT").y, 53);
  EXPECT_EQ(geometry(w, "?BOT").h, 30);
}

TEST_F(SplitterTest, PointerOffsetCursorAndOverlay) {
  SplitWindow s;
  d.start([&] { s(); });
  pf::Window& w = d.window("SplitTest");
  int bar = w.feq("?BAR");
  EXPECT_EQ(w.propText(bar, pf::Prop::Cursor), "SizeNS");
  // Pressed one unit below the bar's top (its height is 2).
  w.userMouse(bar, pf::EVENT::MouseDown, 10, 53);
  d.idle();
  EXPECT_EQ(d.cursor(), "");
  // A move to 43 puts the bar at 42 (43 - 1). Only the move shows the SizeNS cursor, not the
  // press.
  w.userMouse(bar, pf::EVENT::MouseMove, 10, 43);
  d.idle();
  EXPECT_EQ(d.cursor(), "SizeNS");
  EXPECT_EQ(s.split.POINTERBAROFFSET, 1);
  EXPECT_EQ(geometry(w, "?BAR").y, 42);
  EXPECT_EQ(geometry(w, "?TOP").h, 40);  // the neighbours wait for the release
  EXPECT_TRUE(w.hidden(s.split.OVERLAYBOXFEQ));
  EXPECT_EQ(w.propInt(s.split.OVERLAYBOXFEQ, pf::Prop::Ypos), 42);
  w.userMouse(bar, pf::EVENT::MouseUp, 10, 43);
  d.idle();
  EXPECT_EQ(d.cursor(), "");
  // After the release, ?TOP runs 10..40, ?BOT starts at 46 (42 + 4), and ?BOT still ends at 86.
  EXPECT_EQ(geometry(w, "?TOP").h, 30);
  EXPECT_EQ(geometry(w, "?BOT").y, 46);
  EXPECT_EQ(geometry(w, "?BOT").h, 40);
  EXPECT_FALSE(w.hidden(bar));
  // Moves and releases while idle change nothing.
  w.userMouse(bar, pf::EVENT::MouseMove, 10, 70);
  d.idle();
  EXPECT_EQ(geometry(w, "?BAR").y, 42);
}

TEST_F(SplitterTest, NoRoomHoldsTheBar) {
  SplitWindow s;
  d.start([&] { s(); });
  pf::Window& w = d.window("SplitTest");
  // Control 0 is the window itself, and its height is cut to 25.
  w.setProp(0, pf::Prop::Height, 25);
  d.drag("?BAR", 10, 0, 0, 10);
  // With no room, the limits cross and the bar rests at the minimum.
  EXPECT_LE(s.split.MAXIMUMPOS, s.split.MINIMUMPOS);
  EXPECT_EQ(geometry(w, "?BAR").y, s.split.MINIMUMPOS);
}

class BrowseSplitTest : public qbtest::SitesTest {};

TEST_F(BrowseSplitTest, TheDesignedLimitsAndTheResizerAfterADrag) {
  qbtest::addSites({{"Paper", "http://p.example", "News"}});
  openBrowse();
  pf::Window& w = d.window("BrowseWebsites");
  // The bar's designed top is 230.
  ASSERT_EQ(geometry(w, "?HSPLIT").y, 230);
  d.drag("?HSPLIT", 100, 1, 0, -400);
  // At its top limit the bar sits at 27 and the list keeps 5: 27 - 22.
  EXPECT_EQ(geometry(w, "?HSPLIT").y, 27);
  EXPECT_EQ(geometry(w, "?BROWSE:1").h, 5);
  d.drag("?HSPLIT", 100, 1, 0, 400);
  // At its bottom limit the notes start 6 below the bar (281) and keep 5, ending at 286.
  EXPECT_EQ(geometry(w, "?HSPLIT").y, 275);
  EXPECT_EQ(geometry(w, "?WEB:SITENOTES").y, 281);
  EXPECT_EQ(geometry(w, "?WEB:SITENOTES").h, 5);

  // Pressed 2 below the top: the bar keeps that distance to the pointer.
  d.drag("?HSPLIT", 100, 2, 0, -65);
  // From 275, pulled 65 up with the same offset, the bar is at 210. That leaves the list 188 (210
  // - 22), and the notes 216..286.
  EXPECT_EQ(geometry(w, "?HSPLIT").y, 210);
  EXPECT_EQ(geometry(w, "?BROWSE:1").h, 188);
  EXPECT_EQ(geometry(w, "?WEB:SITENOTES").y, 216);
  EXPECT_EQ(geometry(w, "?WEB:SITENOTES").h, 70);

  // A larger window grows from the layout the user chose.
  d.resizeWindow(439, 428, "BrowseWebsites");
  // Growing the height by 100, from 328 to 428, moves the bar and the notes down by 100 and
  // lengthens the list by 100.
  EXPECT_EQ(geometry(w, "?HSPLIT").y, 310);
  EXPECT_EQ(geometry(w, "?BROWSE:1").h, 288);
  EXPECT_EQ(geometry(w, "?WEB:SITENOTES").y, 316);
  d.click("?CLOSE", "BrowseWebsites");
}

// Whatever the size and wherever the bar, every control shows whole in the window, none
// covers another, and the tabs' frame ends at the bar.
TEST_F(BrowseSplitTest, EverySizeKeepsTheControlsApart) {
  qbtest::addSites({{"Paper", "http://p.example", "News"}});
  openBrowse();
  pf::Window& w = d.window("BrowseWebsites");
  struct Case {
    const char* what;
    int barMove, width, height;
  };
  // Each case starts from the designed size, then moves the bar if asked, then resizes.
  const Case cases[] = {
      {"designed", 0, 439, 328},
      {"maximised", 0, 900, 600},
      {"smallest", 0, 419, 250},
      {"bar up, maximised", -60, 900, 600},
      {"bar down, maximised", 30, 900, 600},
      {"bar up, designed", -60, 439, 328},
  };
  // Gives the control's left, top, right and bottom.
  auto box = [&](const pf::Control& c) { return std::array<int, 4>{c.x, c.y, c.x + c.w, c.y + c.h}; };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    d.resizeWindow(439, 328, "BrowseWebsites");
    if (k.barMove) d.drag("?HSPLIT", 100, 1, 0, k.barMove);
    d.resizeWindow(k.width, k.height, "BrowseWebsites");
    // The window grows no smaller than its controls allow.
    const int width = static_cast<int>(w.propInt(0, pf::Prop::Width));
    const int height = static_cast<int>(w.propInt(0, pf::Prop::Height));
    EXPECT_GE(width, k.width);
    EXPECT_GE(height, k.height);
    std::vector<const pf::Control*> shown;
    for (const pf::Control& c : w.controls())
      if (c.feq > 0 && w.visible(c.feq) && c.kind != pf::Kind::Sheet && c.kind != pf::Kind::Tab) shown.push_back(&c);
    for (const pf::Control* c : shown) {
      auto a = box(*c);
      EXPECT_TRUE(a[0] >= 0 && a[1] >= 0 && a[2] <= width && a[3] <= height) << c->name;
      for (const pf::Control* o : shown) {
        auto b = box(*o);
        // The strict comparisons let controls touch at an edge without counting as covering.
        if (o != c && a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3])
          ADD_FAILURE() << c->name << " covers " << o->name;
      }
    }
    // The tabs' frame must end at or above the bar, and the record count must sit below the top of
    // the notes.
    EXPECT_LE(geometry(w, "?CURRENTTAB").y + geometry(w, "?CURRENTTAB").h, geometry(w, "?HSPLIT").y);
    EXPECT_GT(geometry(w, "?LOC:RECORDCOUNT").y, geometry(w, "?WEB:SITENOTES").y);
  }
  d.click("?CLOSE", "BrowseWebsites");
}

}  // namespace
