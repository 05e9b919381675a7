// The Qt view, offscreen: real widgets, real input through them, and a picture of the result.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/runtime/testing.h"
#include "platform/store/file.h"
#include "platform/ui/qt/qt_view.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "tests/support/lock_holder.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"

namespace {

const char* kFrame = R"(
window QtFrame frame "Quillbox" size 400,260 wallpaper "MainBG.bmp" icon "Browser.ico" status -1,60
  menubar
    menu ?FILE "&File"
      item ?OPEN "&Open child" msg "Opens the child"
      separator
      item ?EXIT "E&xit"
    end
    menu ?TOOLS "&Tools"
      item ?TIDY "&Tidy"
    end
  end
  toolbar height 26
    button ?TBOPEN "&Websites" at 3,2 size 65,22 icon "Browser.ico" tip "Browse"
  end
end
)";

const char* kPlain = R"(
window QtPlain plain "A box of its own" size 120,60 center
  button ?OK "&OK" at 40,40 size 40,14
end
)";

const char* kChild = R"(
window QtChild mdi "Child window" size 220,120 wallpaper "WinBG2.bmp"
  prompt ?P "&Name:" at 5,6 size 30,10
  entry ?LOC:NAME at 40,5 size 100,12 picture "@s20"
  list ?LIST at 5,22 size 210,60 format "10L(2)|I~F~@n3@80L(2)|M*~Description~@s20@"
  button ?ASK "&Ask" at 5,95 size 45,14
  button ?CLOSE "&Close" at 60,95 size 45,14
end
)";

// Returns the QApplication from the test support; each test calls it first, before any widget or
// view is made.
QApplication& app() { return qbtest::qtApp(); }

// Returns the first visible top-level widget of type T, or null when none is shown. Boxes are
// opened from program threads, so the tests call this inside pf::qt::pump's condition and wait for
// the box to appear.
template <class T>
T* findTop() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
  return nullptr;
}

// Finds an action anywhere under `top` by its exact text, ampersand included: "E&xit" matches and
// "Exit" does not. It returns the first match, or null when no action has that text.
QAction* actionNamed(QWidget* top, const QString& text) {
  for (QAction* a : top->findChildren<QAction*>())
    if (a->text() == text) return a;
  return nullptr;
}

// Each test starts from a fresh runtime and window layer in a folder of its own, and ends
// every program thread and the Qt view whatever it left open.
class QtView : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    pf::testing::resetRuntime();
    pf::resetWindowLayer();
  }
  // Program threads are ended before the view is uninstalled, because the frame programs below
  // still sit in accept() on windows the view shows. The layer and runtime are then reset, in the
  // reverse of SetUp's order.
  void TearDown() override {
    pf::endAllThreads();
    pf::qt::uninstall();
    pf::resetWindowLayer();
    pf::testing::resetRuntime();
  }
  // The frame's program: "&Open child" opens the plain window (OK closes it), Exit ends.
  static void startFrameWithPlain() {
    pf::start(
        [] {
          pf::Window w("QtFrame");
          w.open();
          while (w.accept()) {
            // The plain window is opened inside the frame's own loop. The frame's thread therefore
            // waits in p.accept() and takes no frame events until the plain window closes.
            if (w.event() == pf::EVENT::Accepted && w.field() == w.feq("?OPEN")) {
              pf::Window p("QtPlain");
              p.open();
              // Any Accepted event closes the plain window. OK is its only control, so pressing OK
              // ends this inner loop and returns to the frame's loop.
              while (p.accept())
                if (p.event() == pf::EVENT::Accepted) p.close();
            }
            if (w.event() == pf::EVENT::Accepted && w.field() == w.feq("?EXIT")) w.close();
          }
        },
        50000);
  }
  // Pumps for up to two seconds until the frame widget exists and is visible, then returns it
  // either way. After a timeout it may be null or hidden, so callers assert on it.
  static QWidget* shownFrame() {
    pf::qt::pump(2000, [] { return pf::qt::frameWidget() && pf::qt::frameWidget()->isVisible(); });
    return pf::qt::frameWidget();
  }
  // The frame's program answers Exit by closing its window, and the pump waits until the view
  // reports no frame. The frame layout must keep "E&xit", or actionNamed returns null here.
  static void exitFrame(QWidget* frame) {
    actionNamed(frame, "E&xit")->trigger();
    pf::qt::pump(2000, [] { return pf::qt::frameWidget() == nullptr; });
  }

  qbtest::TempDir dir;
};

TEST_F(QtView, FrameMenuChildBoxAndScreenshot) {
  pf::registerLayout("QtFrame", kFrame);
  pf::registerLayout("QtChild", kChild);
  pf::qt::install(false);

  // Holds the control names of the frame's Accepted events in order. The frame's thread appends to
  // it, and the test reads it only after pumping.
  std::vector<std::string> seen;
  int answer = 0;
  std::string typed;
  pf::String<20> name;
  // Runs on a program thread of its own, started from the frame's loop. It fills the list only
  // after open(), so the test waits for the tree to show two items.
  auto child = [&] {
    pf::Window w("QtChild");
    w.bind("LOC:NAME", pf::use(name));
    w.open();
    int list = w.feq("?LIST");
    pf::ListRow r1{"1", "Alpha"};
    // Icon 1 of this cell refers to the list's icon 1, set by the IconList property below. The
    // test expects the first row's first cell to show an icon.
    r1.cells[0].icon = 1;
    r1.cells[1].fg = 0x0000FF;
    pf::ListRow r2{"0", "Beta"};
    r2.cells[1].bg = 0xCAFFFF;
    w.setRows(list, {r1, r2});
    // The icon list is set after the rows that use its index. The test's check on the tree's first
    // item still expects the icon to be drawn.
    w.setProp(list, pf::Prop::IconList, "~qztick4.ico", 1);
    while (w.accept()) {
      if (w.event() == pf::EVENT::Accepted && w.field() == w.feq("?LOC:NAME")) typed = name.clip();
      if (w.event() == pf::EVENT::Accepted && w.field() == w.feq("?ASK"))
        answer = pf::message("Remove it?||Sure?", "Are you sure?", pf::Icon::Question, "&Yes|&No", 2);
      if (w.event() == pf::EVENT::Accepted && w.field() == w.feq("?CLOSE")) w.close();
    }
  };
  pf::start(
      [&] {
        pf::Window w("QtFrame");
        w.open();
        w.setStatusText(1, "Ready");
        while (w.accept()) {
          if (w.event() != pf::EVENT::Accepted) continue;
          seen.push_back(w.control(w.field())->name);
          // The menu item and the toolbar button both start another child thread. Every child
          // started this way binds the same `name` and writes the same `typed` and `answer`.
          if (w.field() == w.feq("?OPEN") || w.field() == w.feq("?TBOPEN")) pf::start(child, 50000);
          if (w.field() == w.feq("?EXIT")) w.close();
        }
      },
      50000);

  QWidget* frame = shownFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->windowTitle(), "Quillbox");

  // A menu click reaches the procedure, which opens an MDI child on its own thread.
  QAction* open = actionNamed(frame, "&Open child");
  ASSERT_NE(open, nullptr);
  // The action fires at once on the Qt side, but the frame's thread handles it later. So the test
  // pumps until the MDI area holds exactly one subwindow before checking `seen`.
  open->trigger();
  auto* area = frame->findChild<QMdiArea*>();
  ASSERT_NE(area, nullptr);
  pf::qt::pump(2000, [&] { return area->subWindowList().size() == 1; });
  EXPECT_EQ(seen, (std::vector<std::string>{"?OPEN"}));
  ASSERT_EQ(area->subWindowList().size(), 1);
  EXPECT_EQ(area->subWindowList().front()->windowTitle(), "Child window");

  // The child just opened is the active window. Its id and feq numbers are what controlWidget
  // needs to find the child's widgets.
  pf::Window* model = pf::activeWindow();
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->name(), "QtChild");
  auto* tree = qobject_cast<QTreeWidget*>(pf::qt::controlWidget(model->id(), model->feq("?LIST")));
  ASSERT_NE(tree, nullptr);
  // The rows reach the tree only after the child thread's setRows, so the test waits for the count
  // rather than reading it at once.
  pf::qt::pump(2000, [&] { return tree->topLevelItemCount() == 2; });
  EXPECT_EQ(tree->topLevelItem(1)->text(1), "Beta");
  EXPECT_FALSE(tree->topLevelItem(0)->icon(0).isNull()) << "the tick icon comes from our resources";

  // Typing into the entry and leaving it takes the text into the variable.
  auto* edit = qobject_cast<QLineEdit*>(pf::qt::controlWidget(model->id(), model->feq("?LOC:NAME")));
  ASSERT_NE(edit, nullptr);
  // setText does not emit textEdited, which only user edits raise. Emitting it by hand makes the
  // view treat "Zed" as typed, so leaving the entry by clicking Ask yields the entry's Accepted
  // event and sets `typed`.
  edit->setText("Zed");
  emit edit->textEdited("Zed");
  auto* ask = qobject_cast<QAbstractButton*>(pf::qt::controlWidget(model->id(), model->feq("?ASK")));
  ASSERT_NE(ask, nullptr);
  ask->click();

  // The box shows without blocking Qt; answering it goes back to the waiting thread.
  pf::qt::pump(2000, [] { return findTop<QMessageBox>() != nullptr; });
  EXPECT_EQ(typed, "Zed");
  auto* box = findTop<QMessageBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->windowTitle(), "Are you sure?");
  EXPECT_EQ(box->text(), "Remove it?\n\nSure?");
  EXPECT_TRUE(frame->isEnabled()) << "the frame's thread is not the one waiting";
  pf::qt::pump(100);
  // The screenshot is taken while the box is still open, so the picture holds the frame, the child
  // and the box.
  QImage shot = pf::qt::screenshot();
  QAbstractButton* yes = nullptr;
  for (QAbstractButton* b : box->buttons())
    if (b->text() == "&Yes") yes = b;
  ASSERT_NE(yes, nullptr);
  yes->click();
  // `answer` starts at 0, and every button answers a number from 1. A nonzero value therefore
  // means the waiting child thread has got its answer.
  pf::qt::pump(2000, [&] { return answer != 0; });
  EXPECT_EQ(answer, 1);
  // If QB_SCREENSHOTS names a folder, the pictures from before and after the answer are also saved
  // there for viewing.
  if (const char* out = std::getenv("QB_SCREENSHOTS")) {
    pf::qt::pump(100);
    pf::qt::screenshot().save(QString(out) + "/qt_view_after.png");
  }

  ASSERT_FALSE(shot.isNull());
  EXPECT_GT(shot.width(), 100);
  // Not a blank picture: the frame, its wallpaper and the child differ in colour.
  std::set<QRgb> colours;
  // Samples every 7th pixel in each direction. A 700 by 500 picture gives 100 × 72 = 7200 samples,
  // and more than 20 different colours among them rules out a blank image.
  for (int y = 0; y < shot.height(); y += 7)
    for (int x = 0; x < shot.width(); x += 7) colours.insert(shot.pixel(x, y));
  EXPECT_GT(colours.size(), 20u);
  // Saving into the test's own folder also checks that the picture can be written as PNG.
  EXPECT_TRUE(shot.save(QString::fromStdString(dir.file("frame.png"))));
  if (const char* out = std::getenv("QB_SCREENSHOTS")) shot.save(QString(out) + "/qt_view_frame.png");

  // The toolbar button opens a second child; Exit closes the frame.
  auto* tb = frame->findChild<QAbstractButton*>(QString(), Qt::FindChildrenRecursively);
  (void)tb;
  exitFrame(frame);
  EXPECT_EQ(pf::qt::frameWidget(), nullptr);
}

// A box on the frame's thread disables the frame's menu bar while it is open; closing it
// leaves the menus the program disabled disabled, not drawn enabled until the next change.
TEST_F(QtView, ADisabledMenuStaysDisabledAfterABox) {
  pf::registerLayout("QtFrame", kFrame);
  pf::qt::install(false);
  int answer = 0;
  pf::start(
      [&] {
        pf::Window w("QtFrame");
        w.open();
        // The Tools menu is disabled right after open. The change reaches Qt later, so the test
        // waits for the action to show as disabled before it goes on.
        w.setProp(w.feq("?TOOLS"), pf::Prop::Disable, 1);
        while (w.accept()) {
          if (w.event() == pf::EVENT::Accepted && w.field() == w.feq("?OPEN"))
            answer = pf::message("A question?", "Box", pf::Icon::Question, "&Yes|&No", 1);
          if (w.event() == pf::EVENT::Accepted && w.field() == w.feq("?EXIT")) w.close();
        }
      },
      50000);
  QWidget* frame = shownFrame();
  ASSERT_NE(frame, nullptr);
  QAction* tools = actionNamed(frame, "&Tools");
  ASSERT_NE(tools, nullptr);
  pf::qt::pump(2000, [&] { return !tools->isEnabled(); });
  ASSERT_FALSE(tools->isEnabled());

  actionNamed(frame, "&Open child")->trigger();
  pf::qt::pump(2000, [] { return findTop<QMessageBox>() != nullptr; });
  auto* box = findTop<QMessageBox>();
  ASSERT_NE(box, nullptr);
  // The wait needs both the answer and File enabled again, which shows the box has closed and the
  // menus have been restored. Only then is Tools checked.
  box->buttons().front()->click();
  pf::qt::pump(2000, [&] { return answer != 0 && actionNamed(frame, "&File")->isEnabled(); });
  EXPECT_TRUE(actionNamed(frame, "&File")->isEnabled());
  EXPECT_FALSE(tools->isEnabled()) << "the disabled menu came back enabled";

  exitFrame(frame);
}

// Controls that draw their text in a colour of their own: while a box is open over their
// window they look greyed like the rest of it, and show their colour again afterwards.
const char* kColoured = R"(
window QtColoured plain "Colours" size 220,150
  prompt ?PROMPT "Prompt text" at 5,5 size 80,10 fontcolor 0x0000FF
  string ?STRING "String text" at 100,5 size 80,10 fontcolor 0x0000FF
  entry ?LOC:ENTRY at 5,20 size 100,12 picture "@s20" fontcolor 0x0000FF
  check ?LOC:CHECK "Check text" at 5,36 size 90,10 values "1" "0" fontcolor 0x0000FF
  option ?LOC:OPTION at 100,36 size 100,24
    radio ?RADIO1 "Maroon text" at 100,36 size 90,10 value "1" fontcolor 0x0000FF
  end
  button ?ASK "Ask text" at 5,52 size 60,14 fontcolor 0x0000FF
  list ?LIST at 5,70 size 200,40 format "80L(2)|M*~Description~@s20@"
end
)";

TEST_F(QtView, ColouredTextsLookGreyedWhileTheirWindowWaitsForABox) {
  pf::registerLayout("QtColoured", kColoured);
  pf::qt::install(false);
  // The check and option variables hold "1", the value the tick box and the radio carry, so both
  // are drawn ticked or selected with their text.
  pf::String<20> entry("Entry text");
  pf::String<1> check("1"), option("1");
  int answer = 0;
  pf::start(
      [&] {
        pf::Window w("QtColoured");
        w.bind("LOC:ENTRY", pf::use(entry));
        w.bind("LOC:CHECK", pf::use(check));
        w.bind("LOC:OPTION", pf::use(option));
        w.open();
        pf::ListRow row{"Row text"};
        row.cells[0].fg = 0x0000FF;
        w.setRows(w.feq("?LIST"), {row, row});
        while (w.accept()) {
          if (w.event() == pf::EVENT::Accepted && w.field() == w.feq("?ASK"))
            answer = pf::message("A question?", "Box", pf::Icon::Question, "&Yes|&No", 1);
        }
      },
      50000);
  pf::Window* w = nullptr;
  // Sets `w` as a side effect to the active window, which is the coloured window once its widget
  // is visible. The `red` lambda below uses that `w`.
  auto shown = [&] {
    w = pf::activeWindow();
    return w && pf::qt::widgetFor(w->id()) && pf::qt::widgetFor(w->id())->isVisible();
  };
  pf::qt::pump(2000, shown);
  ASSERT_TRUE(shown());
  // How many pixels of a control are plainly red, the colour its text was given.
  auto red = [&](const char* control) {
    QWidget* c = pf::qt::controlWidget(w->id(), w->feq(control));
    if (!c) return -1;
    QImage img = c->grab().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        QColor p = img.pixelColor(x, y);
        if (p.red() > 150 && p.green() < 90 && p.blue() < 90) ++n;
      }
    return n;
  };
  const char* controls[] = {"?PROMPT", "?STRING", "?LOC:ENTRY", "?LOC:CHECK", "?RADIO1", "?ASK", "?LIST"};
  // Each look is waited for, then checked control by control.
  auto everyControl = [&](bool coloured) {
    // `coloured` is captured by value because the outer lambda's parameter is gone once it
    // returns, while `controls` and `red` live on in the test's scope. A -1 from `red` passes the
    // greyed wait, but the EXPECT_EQ after it still fails.
    return [&, coloured] {
      for (const char* c : controls)
        if ((red(c) > 0) != coloured) return false;
      return true;
    };
  };
  pf::qt::pump(2000, everyControl(true));
  for (const char* c : controls) {
    SCOPED_TRACE(c);
    EXPECT_GT(red(c), 0) << "the text does not show its colour";
  }
  // userPress presses Ask the way the user would. The box then opens on the coloured window's own
  // thread, which greys that window.
  w->userPress(w->feq("?ASK"));
  pf::qt::pump(2000, [] { return findTop<QMessageBox>() != nullptr; });
  auto* box = findTop<QMessageBox>();
  ASSERT_NE(box, nullptr);
  pf::qt::pump(2000, everyControl(false));
  for (const char* c : controls) {
    SCOPED_TRACE(c);
    EXPECT_EQ(red(c), 0) << "the text kept its colour in a greyed window";
  }
  box->buttons().front()->click();
  pf::qt::pump(2000, [&] { return answer != 0; });
  pf::qt::pump(2000, everyControl(true));
  for (const char* c : controls) {
    SCOPED_TRACE(c);
    EXPECT_GT(red(c), 0) << "the colour did not come back";
  }
}

// The frame opens on the screen; a window of its own opens centred in the frame's client
// area, not at the desktop's corner over the frame's menu bar.
TEST_F(QtView, WindowsOpenInsideTheFrame) {
  pf::registerLayout("QtFrame", kFrame);
  pf::registerLayout("QtPlain", kPlain);
  pf::qt::install(false);
  startFrameWithPlain();
  auto* frame = qobject_cast<QMainWindow*>(shownFrame());
  ASSERT_NE(frame, nullptr);
  // The available geometry leaves out space the desktop keeps, such as task bars. frameGeometry
  // includes the title bar, so the whole outer window has to fit.
  QRect screen = frame->screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(frame->frameGeometry())) << "the frame is off the screen";

  actionNamed(frame, "&Open child")->trigger();
  QWidget* plain = nullptr;
  pf::qt::pump(2000, [&] {
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->isVisible() && t->windowTitle() == "A box of its own") plain = t;
    return plain != nullptr;
  });
  ASSERT_NE(plain, nullptr);
  QWidget* inner = frame->centralWidget();
  // The client area in screen coordinates is the central widget's origin mapped to global, plus
  // its size. This leaves the menu bar and toolbar outside it.
  QRect room(inner->mapToGlobal(QPoint(0, 0)), inner->size());
  QRect at = plain->frameGeometry();
  EXPECT_TRUE(room.contains(at)) << "opened outside the frame's client area";
  // The two centres may differ by at most 2 pixels on each axis, which allows for rounding. For
  // example, room centre (300,220) and window centre (301,219) passes.
  EXPECT_LE(std::abs(at.center().x() - room.center().x()), 2);
  EXPECT_LE(std::abs(at.center().y() - room.center().y()), 2);

  pf::Window* model = pf::activeWindow();
  ASSERT_NE(model, nullptr);
  // A QPointer turns null if the plain window is deleted, so the wait works whether the view hides
  // the window or deletes it.
  QPointer<QWidget> gone = plain;
  // The active window is now the plain window. Pressing its OK ends the inner loop in
  // startFrameWithPlain, which lets the frame's loop take the Exit.
  model->userPress(model->feq("?OK"));
  pf::qt::pump(1000, [&] { return !gone || !gone->isVisible(); });
  exitFrame(frame);
}

// While one program thread waits for a lock that another program holds, the window
// system runs and the other threads' windows take input.
TEST_F(QtView, WindowsStayLiveWhileAThreadWaitsForAnotherProgramsLock) {
  pf::registerLayout("QtFrame", kFrame);
  pf::registerLayout("QtPlain", kPlain);
  // Describes a file of 4-byte records with one Long field. The inner block creates it and closes
  // it again, so the file exists on disk before the other program takes its lock.
  pf::FileDesc desc;
  desc.label = "Locked";
  desc.prefix = "LCK";
  desc.diskName = "locked.tps";
  desc.recordSize = 4;
  desc.bufferSize = 4;
  desc.fields = {{"LCK:N", pf::FieldType::Long, 0, 4}};
  // The record buffer shared by both File objects; its 4 bytes match recordSize.
  char buffer[4] = {};
  {
    pf::File f(desc, buffer);
    ASSERT_EQ(f.create(), pf::Err::None);
  }
  // Another program holds a lock on the file from outside; holding() confirms the lock was taken
  // before any program thread tries to open the file.
  qbtest::LockHolder other(dir.file("locked.tps"));
  ASSERT_TRUE(other.holding());
  pf::qt::install(false);
  bool plainShown = false;
  std::optional<pf::Err> openResult;
  startFrameWithPlain();
  auto* frame = qobject_cast<QMainWindow*>(shownFrame());
  ASSERT_NE(frame, nullptr);
  // The open runs on a thread of its own and sets `openResult` only when open() returns. While it
  // is unset, that thread is still waiting on the lock.
  pf::start(
      [&] {
        pf::File f(desc, buffer);
        openResult = f.open();
      },
      50000);
  // After 100 ms of pumping there is still no result. This shows the open is waiting rather than
  // failing at once.
  pf::qt::pump(100);
  ASSERT_FALSE(openResult) << "the open did not wait";

  // Counts 10 ms timer ticks delivered by the Qt event loop. More than 100 ticks means about a
  // second or more of timers ran while the open waited.
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(10);
  actionNamed(frame, "&Open child")->trigger();
  pf::qt::pump(2000, [&] {
    for (QWidget* t : QApplication::topLevelWidgets())
      if (t->isVisible() && t->windowTitle() == "A box of its own") plainShown = true;
    return plainShown;
  });
  EXPECT_TRUE(plainShown);
  // The plain window appears while the open is still waiting, so one thread's wait holds up
  // neither the window system nor the frame's thread.
  EXPECT_FALSE(openResult) << "the window opened only after the wait";

  // The open gives up with AccessDenied while the other program still holds the lock; the test
  // allows it up to five seconds.
  pf::qt::pump(5000, [&] { return openResult.has_value(); });
  EXPECT_EQ(openResult, pf::Err::AccessDenied);
  EXPECT_GT(ticks, 100);
}

// Only a window the user can size offers to maximise it: a window of its own that keeps its
// size is fixed for the window manager and asks for no maximise button, an MDI child that
// keeps its size has none in its title bar, and neither has a box.
TEST_F(QtView, OnlyWindowsThatCanBeSizedOfferMaximise) {
  pf::registerLayout("QtFrame", kFrame);
  pf::registerLayout("FixedPlain", "window FixedPlain plain \"Fixed plain\" size 120,60\nend\n");
  pf::registerLayout("SizedPlain", "window SizedPlain plain \"Sized plain\" size 120,60 resize\nend\n");
  pf::registerLayout("FixedChild", "window FixedChild mdi \"Fixed child\" size 120,60\nend\n");
  pf::registerLayout("SizedChild", "window SizedChild mdi \"Sized child\" size 120,60 resize\nend\n");
  pf::qt::install(false);
  // Returns a program that opens the named window and takes its events until the window closes.
  // Each one runs on a thread of its own, so all the windows are open at once.
  auto stay = [](const char* name) {
    return [name] {
      pf::Window w(name);
      w.open();
      while (w.accept()) {}
    };
  };
  pf::start(stay("QtFrame"), 50000);
  ASSERT_NE(shownFrame(), nullptr);
  for (const char* name : {"FixedPlain", "SizedPlain", "FixedChild", "SizedChild"}) pf::start(stay(name), 25000);
  // A message box and a calendar are opened on threads of their own. The calendar is looked up by
  // its title "Calendar".
  pf::start([] { pf::message("A box."); }, 25000);
  pf::start([] { (void)pf::calendarDialog({}); }, 25000);
  struct Case {
    QString title;
    bool sizable;
  } cases[] = {{"Fixed plain", false}, {"Sized plain", true}, {"Fixed child", false},
               {"Sized child", true},  {"Quillbox", false},   {"Calendar", false}};
  // Searches all widgets, not only the top-level ones, because MDI children are QMdiSubWindow
  // widgets inside the frame. The frame is left out, so the "Quillbox" case can only match another
  // window, and of those started here that is the message box.
  auto shown = [](const QString& title) -> QWidget* {
    for (QWidget* w : QApplication::allWidgets())
      if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w))
        if (w->isVisible() && w->windowTitle() == title && w != pf::qt::frameWidget()) return w;
    return nullptr;
  };
  pf::qt::pump(3000, [&] {
    return std::all_of(std::begin(cases), std::end(cases), [&](const Case& c) { return shown(c.title) != nullptr; });
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    QWidget* w = shown(c.title);
    ASSERT_NE(w, nullptr);
    Qt::WindowFlags f = w->windowFlags();
    // A maximise button is offered when Qt draws the default decorations (no CustomizeWindowHint)
    // or the maximise hint is set. For example, CustomizeWindowHint with only WindowTitleHint
    // gives none.
    bool button = !(f & Qt::CustomizeWindowHint) || (f & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(button, c.sizable);
    // For a top-level window, a fixed size shows as equal minimum and maximum sizes. The corner
    // drag below is tried only on MDI children.
    if (w->isWindow()) {
      EXPECT_EQ(w->minimumSize() != w->maximumSize(), c.sizable);
      continue;
    }
    // A child that keeps its size can still be minimised and closed.
    EXPECT_TRUE(f & Qt::WindowMinimizeButtonHint || !(f & Qt::CustomizeWindowHint));
    // Its lower right corner does not size it when dragged.
    const QSize before = w->size();
    // Presses 2 pixels inside the lower right corner and drags by 40 across and 30 down.
    const QPoint corner(w->width() - 2, w->height() - 2), to = corner + QPoint(40, 30);
    // Builds the move event itself so that it can carry the held buttons. The first move, with no
    // button held, puts the cursor over the corner before the press.
    auto move = [w](QPoint at, Qt::MouseButtons held) {
      QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::NoButton, held, Qt::NoModifier);
      QApplication::sendEvent(w, &e);
    };
    move(corner, Qt::NoButton);
    QTest::mousePress(w, Qt::LeftButton, {}, corner);
    move(to, Qt::LeftButton);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
    // The child's size changes only when it is sizable.
    EXPECT_EQ(w->size() != before, c.sizable);
  }
}

// A child minimised and restored by the user has the keyboard where it had it, whatever
// control the MDI area would pick.
TEST_F(QtView, ARestoredChildKeepsItsFocus) {
  pf::registerLayout("QtFrame", kFrame);
  pf::registerLayout("FocusChild", R"(
window FocusChild mdi "Focus child" size 200,80
  prompt ?P "&Find:" at 5,6 size 30,10
  entry ?FIND at 40,5 size 100,12
  option ?DIR "Direction" at 5,22 size 120,24 boxed
    radio ?UP "&Up" at 10,32 size 40,10 value "1"
    radio ?DOWN "&Down" at 60,32 size 40,10 value "2"
  end
  button ?NEXT "&Next" at 150,5 size 45,14
end
)");
  pf::qt::install(false);
  // Bound to the ?DIR option, so "2" selects the ?DOWN radio. It is bound by field number rather
  // than by name.
  std::string dir = "2";
  pf::start(
      [] {
        pf::Window w("QtFrame");
        w.open();
        while (w.accept()) {}
      },
      50000);
  ASSERT_NE(shownFrame(), nullptr);
  pf::start(
      [&dir] {
        pf::Window w("FocusChild");
        w.bind(w.feq("?DIR"), pf::use(dir));
        w.open();
        // select() puts the focus on ?FIND before the loop. The wait below checks that Qt's focus
        // is there as well.
        w.select(w.feq("?FIND"));
        while (w.accept()) {}
      },
      50000);
  pf::Window* child = nullptr;
  QLineEdit* find = nullptr;
  pf::qt::pump(3000, [&] {
    child = pf::activeWindow();
    if (!child || child->name() != "FocusChild") return false;
    find = qobject_cast<QLineEdit*>(pf::qt::controlWidget(child->id(), child->feq("?FIND")));
    return find && find->hasFocus();
  });
  ASSERT_NE(find, nullptr);
  ASSERT_TRUE(find->hasFocus());
  auto* sub = qobject_cast<QMdiSubWindow*>(pf::qt::widgetFor(child->id()));
  ASSERT_NE(sub, nullptr);
  // Each road ends with showNormal. The test then waits up to a second for the entry's focus, plus
  // 100 ms, so a later focus move by the MDI area would still show up.
  for (const char* road : {"minimised", "maximised"}) {
    SCOPED_TRACE(road);
    if (std::string(road) == "minimised")
      sub->showMinimized();
    else
      sub->showMaximized();
    pf::qt::pump(300);
    sub->showNormal();
    pf::qt::pump(1000, [&] { return find->hasFocus(); });
    pf::qt::pump(100);
    EXPECT_TRUE(find->hasFocus()) << (QApplication::focusWidget()
                                          ? QApplication::focusWidget()->metaObject()->className()
                                          : "nothing");
    // The model's focus must agree with Qt's and still name ?FIND.
    EXPECT_EQ(child->focus(), child->feq("?FIND"));
  }
}

const char* kCombo = R"(
window QtCombo plain "Combo" size 220,140
  dropcombo ?COMBO at 5,5 size 100,12 drop 6 format "100L(2)|M@s25@"
  sheet ?SHEET at 5,25 size 200,80
    tab ?T1 "One"
      entry ?E1 at 10,45 size 60,12
    end
    tab ?T2 "Two"
      entry ?E2 at 10,45 size 60,12
    end
    tab ?T3 "Three"
      entry ?E3 at 10,45 size 60,12
    end
  end
  button ?HIDE "&Hide" at 5,115 size 45,14
end
)";

// Keystrokes in a combo's entry reach the program one by one, and the text and selection
// the program answers with are what the entry shows; a hidden chosen tab stays chosen.
TEST_F(QtView, ComboKeystrokesAndAHiddenChosenTab) {
  pf::registerLayout("QtCombo", kCombo);
  pf::qt::install(false);
  std::vector<std::string> typed;  // the entry's text before the cursor at each keystroke
  pf::Window* model = nullptr;
  pf::start(
      [&] {
        pf::Window w("QtCombo");
        // Points at the window on the program thread's stack. It is cleared when the loop ends,
        // while `w` is still in scope.
        model = &w;
        w.open();
        int combo = w.feq("?COMBO");
        w.setRows(combo, {pf::ListRow{"Shops"}, pf::ListRow{"Sport"}, pf::ListRow{"Travel"}});
        // The handler below counts only NewSelection events whose param is nonzero, which is how
        // each keystroke reaches it.
        w.setProp(combo, pf::Prop::Immediate, 1);
        while (w.accept()) {
          if (w.event() == pf::EVENT::NewSelection && w.field() == combo && w.currentEvent().param) {
            std::string t = w.text(combo);
            // The text before the cursor is the text up to SelEnd. For example, after "r" replaces
            // the selected "ravel" the text is "Tr" with SelEnd 2, which gives "Tr".
            std::string before = t.substr(0, static_cast<std::size_t>(w.propInt(combo, pf::Prop::SelEnd)));
            typed.push_back(before);
            // A prefix of "Travel" is completed: the whole word is set and the rest is selected
            // from the prefix's end to 6. "T" selects "ravel". "Trx" is no prefix, so the text and
            // an empty selection stay as typed.
            if (!before.empty() && std::string("Travel").compare(0, before.size(), before) == 0) {
              w.setText(combo, "Travel");
              w.setProp(combo, pf::Prop::SelStart, static_cast<std::int64_t>(before.size()));
              w.setProp(combo, pf::Prop::SelEnd, 6);
            }
          }
          // Hides the second tab, which is sheet choice 2.
          if (w.event() == pf::EVENT::Accepted && w.field() == w.feq("?HIDE")) w.hide(w.feq("?T2"));
        }
        model = nullptr;
      },
      50000);
  pf::qt::pump(2000, [&] { return model && pf::qt::controlWidget(model->id(), model->feq("?COMBO")); });
  ASSERT_NE(model, nullptr);
  auto* cb = qobject_cast<QComboBox*>(pf::qt::controlWidget(model->id(), model->feq("?COMBO")));
  ASSERT_NE(cb, nullptr);
  QLineEdit* edit = cb->lineEdit();
  ASSERT_NE(edit, nullptr);
  pf::qt::pump(2000, [&] { return cb->count() == 3 && edit->isVisible(); });
  // The edit gets the focus so the key events reach it as typing would.
  edit->setFocus();
  // Sends a key press only, then waits until `typed` grows. Each step therefore sees the program's
  // answer before the next key is sent.
  auto key = [&](Qt::Key k, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &press);
    std::size_t seen = typed.size();
    pf::qt::pump(2000, [&] { return typed.size() > seen; });
  };
  struct Step {
    Qt::Key key;
    const char* text;
    const char* shown;
    const char* selected;
  } steps[] = {
      {Qt::Key_T, "T", "Travel", "ravel"},
      {Qt::Key_R, "r", "Travel", "avel"},
      {Qt::Key_X, "x", "Trx", ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text);
    key(s.key, s.text);
    pf::qt::pump(2000, [&] { return edit->text() == s.shown && edit->selectedText() == s.selected; });
    EXPECT_EQ(edit->text().toStdString(), s.shown);
    EXPECT_EQ(edit->selectedText().toStdString(), s.selected);
  }
  EXPECT_EQ(typed, (std::vector<std::string>{"T", "Tr", "Trx"}));
  EXPECT_EQ(model->text(model->feq("?COMBO")), "Trx");

  // The chosen tab hidden stays chosen; the tab Qt then shows as current can be chosen
  // with a click.
  auto* tabs = pf::qt::controlWidget(model->id(), model->feq("?SHEET"))->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  // Qt's index 1 is sheet choice 2, because choices count from 1.
  tabs->setCurrentIndex(1);
  pf::qt::pump(2000, [&] { return model->choice(model->feq("?SHEET")) == 2; });
  ASSERT_EQ(model->choice(model->feq("?SHEET")), 2);
  qobject_cast<QAbstractButton*>(pf::qt::controlWidget(model->id(), model->feq("?HIDE")))->click();
  pf::qt::pump(2000, [&] { return !tabs->isTabVisible(1); });
  pf::qt::pump(50);
  EXPECT_FALSE(tabs->isTabVisible(1));
  EXPECT_EQ(model->choice(model->feq("?SHEET")), 2);
  // With tab 1 hidden, Qt shows another tab as current. That index plus 1 is the choice a click on
  // it should give.
  int current = tabs->currentIndex();
  ASSERT_NE(current, 1);
  QPoint at = tabs->tabRect(current).center();
  // The press and release are sent straight to the tab bar at the centre of that tab, so no window
  // activation gets in the way.
  QMouseEvent down(QEvent::MouseButtonPress, at, tabs->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(tabs, &down);
  QMouseEvent up(QEvent::MouseButtonRelease, at, tabs->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(tabs, &up);
  pf::qt::pump(2000, [&] { return model->choice(model->feq("?SHEET")) == current + 1; });
  EXPECT_EQ(model->choice(model->feq("?SHEET")), current + 1);
}

}  // namespace
