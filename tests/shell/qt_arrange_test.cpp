// Window > Tile, Cascade and Arrange Icons on the Qt view (offscreen), with Browse Websites,
// Browse Categories and Search open: the frame keeps its size, every child keeps within its
// limits and its place in the frame, and none covers another.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/layout.h"
#include "platform/ui/qt/dialog_units.h"
#include "platform/ui/qt/qt_view.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "shell/main_program.h"
#include "tests/sites/sites_fixture.h"
#include "tests/support/qt_desktop.h"

namespace {

using qbtest::findByName;

const std::vector<std::string> Children = {"BrowseWebsites", "BrowseCategories", "BuscadorF3"};

QMdiSubWindow* subOf(const std::string& name) {
  pf::Window* w = findByName(name);
  return w ? qobject_cast<QMdiSubWindow*>(pf::qt::widgetFor(w->id())) : nullptr;
}

QMdiArea* area() {
  QMdiSubWindow* s = subOf("BrowseWebsites");
  return s ? s->mdiArea() : nullptr;
}

// What one child looks like after an arrangement.
struct Seen {
  std::string name;
  QRect outer;                // in the MDI area
  QSize client, least, most;  // the window's client and its limits, in pixels
  QSize frame;                // what its frame adds
  int width = 0, height = 0;  // the model's size, in dialog units
  int maxWidth = 0;           // the model's limit (0: none)
  bool minimised = false;
  pf::qt::Units units;
  int iconWidth = 0;  // the width the style gives a minimised window
};

// Every child the user sees, as it stands.
std::vector<Seen> look() {
  std::vector<Seen> out;
  for (const std::string& n : Children) {
    QMdiSubWindow* s = subOf(n);
    pf::Window* w = findByName(n);
    if (!s || !w || !s->isVisible()) continue;
    QStyle* st = s->style();
    int fw = st->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, s);
    int th = st->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, s);
    QWidget* c = s->widget();
    out.push_back({n, s->geometry(), c->size(), c->minimumSize(), c->maximumSize(), QSize(2 * fw, th + fw),
                   static_cast<int>(w->propInt(0, pf::Prop::Width)), static_cast<int>(w->propInt(0, pf::Prop::Height)),
                   static_cast<int>(w->propInt(0, pf::Prop::MaxWidth)), s->isMinimized(), pf::qt::unitsOf(c->font()),
                   st->pixelMetric(QStyle::PM_MdiSubWindowMinimizedWidth, nullptr, s)});
  }
  return out;
}

void expectApart(const std::vector<Seen>& seen, const QRect& room) {
  for (const Seen& a : seen) {
    EXPECT_TRUE(room.contains(a.outer)) << a.name << " leaves the frame's client area";
    for (const Seen& b : seen)
      if (&a != &b && a.outer.intersects(b.outer)) ADD_FAILURE() << a.name << " covers " << b.name;
  }
}

// The window's frame hugs its client: a child made larger than its limits would show an
// empty band, one made smaller would cut its controls.
void expectWithinLimits(const Seen& s) {
  EXPECT_EQ(s.outer.size(), s.client + s.frame) << s.name;
  EXPECT_GE(s.client.width(), s.least.width()) << s.name;
  EXPECT_GE(s.client.height(), s.least.height()) << s.name;
  EXPECT_LE(s.client.width(), s.most.width()) << s.name;
  EXPECT_LE(s.client.height(), s.most.height()) << s.name;
}

class QtArrange : public ::testing::Test {
 protected:
  void SetUp() override {
    qbtest::addCategories({"All Categories", "News", "Travel"});
    qbtest::addSites({{"Atlas", "http://a.example", "Travel"}, {"Bank", "http://b.example", "News"}});
    qb::installThreadHooks();
    qb::registerHelp();
  }

  // Opens the three children (the first start opens Browse Websites by itself), then runs
  // `steps` one after the other once the program has settled.
  void run(std::vector<std::function<void()>> steps) {
    std::vector<std::function<void()>> all = {
        [] { pf::appFrame()->userPress(pf::appFrame()->feq("?BROWSECATEGORIES")); },
        [] {
          pf::Window* b = findByName("BrowseWebsites");
          b->userPress(b->feq("?GISBUSKDAF3"));
        },
        [this] {
          for (const std::string& n : Children) opened += findByName(n) && subOf(n) && subOf(n)->isVisible();
        },
    };
    all.insert(all.end(), steps.begin(), steps.end());
    all.push_back([] { pf::appFrame()->userClose(); });
    qbtest::runMainProgramWith(all);
  }

  static void menu(const char* item) { pf::appFrame()->userPress(pf::appFrame()->feq(item)); }

  qbtest::TempDir dir;
  qbtest::QtApp app;
  int opened = 0;
};

TEST_F(QtArrange, TileKeepsTheFrameAndEveryChildWithinItsLimits) {
  QRect frameBefore, frameAfter, room;
  std::vector<Seen> seen;
  run({
      [&] {
        frameBefore = pf::qt::frameWidget()->geometry();
        menu("?TILE");
      },
      [&] {
        frameAfter = pf::qt::frameWidget()->geometry();
        room = area()->viewport()->rect();
        seen = look();
      },
  });
  ASSERT_EQ(opened, 3);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(frameAfter, frameBefore);
  expectApart(seen, room);
  for (const Seen& s : seen) {
    SCOPED_TRACE(s.name);
    expectWithinLimits(s);
    // The model knows the size the window has now.
    EXPECT_NEAR(s.width, s.units.dx(s.client.width()), 1);
    EXPECT_NEAR(s.height, s.units.dy(s.client.height()), 1);
  }
  EXPECT_EQ(seen[1].width, 151) << "Browse Categories keeps its width";
}

TEST_F(QtArrange, CascadeGivesEveryChildItsDesignedSize) {
  std::vector<Seen> seen;
  int step = 0;
  run({
      [&] {
        // The user made Browse Websites smaller than designed before choosing Cascade.
        if (QMdiSubWindow* s = subOf("BrowseWebsites")) s->resize(s->minimumSizeHint());
      },
      [&] { menu("?CASCADE"); },
      [&] {
        seen = look();
        QStyle* st = area()->style();
        step = st->pixelMetric(QStyle::PM_TitleBarHeight) + st->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
      },
  });
  ASSERT_EQ(opened, 3);
  ASSERT_EQ(seen.size(), 3u);
  for (const Seen& s : seen) {
    SCOPED_TRACE(s.name);
    expectWithinLimits(s);
    const pf::WindowAttrs& designed = pf::findLayout(s.name).window;
    EXPECT_GE(s.width, s.maxWidth > 0 ? std::min(designed.w, s.maxWidth) : designed.w);
    EXPECT_GE(s.height, designed.h);
  }
  // Each title bar shows below the one behind it.
  std::vector<int> tops;
  for (const Seen& s : seen) tops.push_back(s.outer.top());
  std::sort(tops.begin(), tops.end());
  for (std::size_t i = 1; i < tops.size(); ++i) EXPECT_GE(tops[i] - tops[i - 1], step);
}

TEST_F(QtArrange, ArrangeIconsLinesTheMinimisedUpAndTileLeavesThemRoom) {
  std::vector<Seen> icons, tiled;
  QRect room;
  run({
      [&] {
        subOf("BuscadorF3")->showMinimized();
        subOf("BrowseCategories")->showMinimized();
      },
      [&] { menu("?ARRANGE"); },
      [&] {
        icons = look();
        menu("?TILE");
      },
      [&] {
        tiled = look();
        room = area()->viewport()->rect();
      },
  });
  ASSERT_EQ(opened, 3);
  ASSERT_EQ(icons.size(), 3u);
  std::vector<Seen> minimised;
  for (const Seen& s : icons)
    if (s.minimised) minimised.push_back(s);
  ASSERT_EQ(minimised.size(), 2u);
  for (const Seen& s : minimised) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.outer.bottom(), room.bottom());
    EXPECT_GE(s.outer.width(), s.iconWidth) << "an icon shows its title";
  }
  expectApart(minimised, room);
  ASSERT_EQ(tiled.size(), 3u);
  expectApart(tiled, room);
  EXPECT_FALSE(tiled[0].minimised);
  expectWithinLimits(tiled[0]);
}

}  // namespace
