// The keyboard on the Qt view, offscreen: every key goes to the widget that has Qt's focus,
// as a real keyboard's would. Hot keys, the menu bar, boxes and dialogs, and the focus
// that comes back after a box.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/testing.h"
#include "platform/ui/keys.h"
#include "platform/ui/qt/qt_view.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"

namespace {

const char* kFrame = R"(
window KeysFrame frame "Quillbox" size 420,280 status -1,60
  menubar
    menu ?FILE "&File"
      item ?TIDY "&Tidy"
      item ?OPEN "&Open child"
      separator
      item ?EXIT "E&xit"
    end
    menu ?WINDOWMENU "&Window"
      item ?TILE "T&ile"
    end
  end
  toolbar height 26
    button ?TBWEB "&Websites" at 3,2 size 65,22
    button ?TBCAT "Categ&ories" at 72,2 size 65,22
  end
end
)";

// A form like the website form: prompts with hot keys before their entries, a tick box,
// tabs, OK and Cancel; one letter ("O") also on the frame's toolbar, one ("F") on a tab and
// the frame's menu.
const char* kChild = R"(
window KeysChild mdi "Keys child" size 260,150
  sheet ?SHEET at 2,2 size 256,110
    tab ?TAB1 "&Main"
      prompt ?P1 "&Description:" at 5,20 size 45,10
      entry ?LOC:ONE at 55,19 size 100,11 picture "@s20"
      prompt ?P2 "&Logon ID:" at 5,35 size 45,10
      entry ?LOC:TWO at 55,34 size 100,11 picture "@s20"
      check ?LOC:HL "Tick to &Highlight" at 5,50 size 100,10 values "1" "0"
    end
    tab ?TAB2 "&File tab"
    end
    tab ?TAB3 "&Notes"
    end
  end
  button ?OK "&OK" at 100,125 size 40,14 default
  button ?CANCEL "&Cancel" at 150,125 size 40,14
end
)";

// A window the form opens over itself on its own thread, as the website form opens over
// its browse.
const char* kInner = R"(
window KeysInner mdi "Keys inner" size 200,80
  entry ?LOC:INNER at 10,10 size 100,11 picture "@s20"
  button ?CLOSE "Clo&se" at 10,40 size 40,14
end
)";

QApplication& app() { return qbtest::qtApp(); }

pf::Window* named(const std::string& name) {
  for (pf::Window* w : pf::windowsInZOrder())
    if (w->name() == name) return w;
  return nullptr;
}

QWidget* widgetOf(pf::Window* w, const char* control) {
  return w ? pf::qt::controlWidget(w->id(), w->feq(control)) : nullptr;
}

// A key as the keyboard sends it: to the widget that has the focus.
void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  // An open menu has the keyboard to itself.
  QWidget* to = QApplication::activePopupWidget();
  if (!to) to = QApplication::focusWidget();
  if (!to) to = QApplication::activeWindow();
  ASSERT_NE(to, nullptr) << "no widget has the keyboard";
  QTest::keyClick(to, k, mods);
}

bool wait(const std::function<bool()>& until) {
  pf::qt::pump(5000, until);
  return until();
}

// The frame and the form: each writes down what it saw ("child ?OK", "frame ?TBWEB"); the
// form's F5 asks the boxes of `asks` one after the other and writes down each answer.
class QtKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    pf::testing::resetRuntime();
    pf::resetWindowLayer();
    pf::registerLayout("KeysFrame", kFrame);
    pf::registerLayout("KeysChild", kChild);
    pf::registerLayout("KeysInner", kInner);
    pf::qt::install(false);
    pf::start(
        [this] {
          pf::Window w("KeysFrame");
          w.open();
          while (w.accept()) {
            if (w.event() != pf::EVENT::Accepted) continue;
            if (const pf::Control* c = w.control(w.field())) seen.push_back("frame " + c->name);
            if (w.field() == w.feq("?OPEN")) pf::start([this] { child(); }, 50000);
            if (w.field() == w.feq("?EXIT")) w.close();
          }
        },
        50000);
    ASSERT_TRUE(wait([] { return pf::qt::frameWidget() && pf::qt::frameWidget()->isVisible(); }));
    pf::appFrame()->userPress(pf::appFrame()->feq("?OPEN"));
    ASSERT_TRUE(wait([] {
      pf::Window* c = named("KeysChild");
      return c && pf::activeWindow() == c && QApplication::focusWidget() == widgetOf(c, "?LOC:ONE");
    }));
    seen.clear();
  }
  void TearDown() override {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    pf::endAllThreads();
    pf::qt::pump(100);
    pf::qt::uninstall();
    pf::resetWindowLayer();
    pf::testing::resetRuntime();
  }

  void child() {
    pf::Window w("KeysChild");
    w.bind("LOC:ONE", pf::use(one));
    w.bind("LOC:TWO", pf::use(two));
    w.alert(pf::Key::F5);
    w.alert(pf::Key::F6);
    w.open();
    while (w.accept()) {
      if (w.event() == pf::EVENT::AlertKey && w.keyCode() == pf::Key::F6) inner();
      // F5 asks as Delete asks "Confirm Delete" in a list: the focus stays where it was.
      if (w.event() == pf::EVENT::AlertKey && w.keyCode() == pf::Key::F5)
        for (auto& ask : asks) answers.push_back(ask());
      if (w.event() == pf::EVENT::NewSelection && w.field() == w.feq("?SHEET"))
        seen.push_back("tab " + std::to_string(w.choice(w.feq("?SHEET"))));
      if (w.event() != pf::EVENT::Accepted) continue;
      const pf::Control* c = w.control(w.field());
      if (!c || c->kind == pf::Kind::Entry) continue;
      seen.push_back("child " + c->name);
    }
  }

  void inner() {
    pf::Window w("KeysInner");
    w.bind("LOC:INNER", pf::use(three));
    w.alert(pf::Key::F5);
    w.open();
    while (w.accept()) {
      if (w.event() == pf::EVENT::AlertKey && w.keyCode() == pf::Key::F5)
        for (auto& ask : asks) answers.push_back(ask());
      if (w.event() == pf::EVENT::Accepted && w.field() == w.feq("?CLOSE")) w.close();
    }
  }

  std::vector<std::string> seen;
  std::vector<std::function<int()>> asks;
  std::vector<int> answers;
  pf::String<20> one, two, three;
  qbtest::TempDir dir;
};

// A hot key goes to the active window's own control first, then to the frame's toolbar,
// then to the frame's menus, then to the window's tabs; a prompt's hot key hands the focus
// to its entry; a letter nothing answers types nothing.
TEST_F(QtKeys, HotKeysReachTheControlTheyName) {
  struct Case {
    Qt::Key key;
    const char* expect;  // what was seen, "focus ?NAME", or "menu &File"
  } cases[] = {
      {Qt::Key_L, "focus ?LOC:TWO"}, {Qt::Key_D, "focus ?LOC:ONE"},
      {Qt::Key_H, "child ?LOC:HL"},  {Qt::Key_O, "child ?OK"},  // not the toolbar's "Categ&ories"
      {Qt::Key_W, "frame ?TBWEB"},                              // the form has no W: the toolbar's
      {Qt::Key_F, "menu &File"},                                // the menu, not the form's "&File tab"
      {Qt::Key_N, "tab 3"},          {Qt::Key_Q, "nothing"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.expect);
    seen.clear();
    pf::Window* c = named("KeysChild");
    ASSERT_NE(c, nullptr) << "the form has gone";
    ASSERT_TRUE(wait([&] { return c->takesInput(); }));
    key(k.key, Qt::AltModifier);
    std::string expect = k.expect;
    auto menuOpen = [] {
      QMenu* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      return m && m->isVisible() ? "menu " + m->title().toStdString() : std::string();
    };
    auto got = [&] {
      if (!menuOpen().empty()) return menuOpen();
      if (expect.rfind("focus ", 0) == 0) {
        const pf::Control* f = c->control(c->focus());
        bool qtToo = QApplication::focusWidget() == pf::qt::controlWidget(c->id(), c->focus());
        return f && qtToo ? "focus " + f->name : std::string();
      }
      return seen.empty() ? std::string("nothing") : seen.front();
    };
    wait([&] { return got() == expect; });
    EXPECT_EQ(got(), expect);
    // Esc closes the menu, a second one leaves the menu bar.
    if (!menuOpen().empty()) key(Qt::Key_Escape);
    wait([&] { return !QApplication::activePopupWidget(); });
    if (qobject_cast<QMenuBar*>(QApplication::focusWidget())) key(Qt::Key_Escape);
    wait([&] { return !qobject_cast<QMenuBar*>(QApplication::focusWidget()); });
  }
  EXPECT_EQ(one.clip(), "") << "an Alt key typed into the entry";
  EXPECT_EQ(two.clip(), "");
  // The prompts draw their hot keys underlined.
  pf::Window* c = named("KeysChild");
  ASSERT_NE(c, nullptr);
  auto* prompt = qobject_cast<QLabel*>(widgetOf(c, "?P1"));
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->text(), "&Description:");
  EXPECT_EQ(prompt->buddy(), prompt);
}

// F10 and the hot keys open the frame's menus with the first item highlighted; Enter
// chooses it and closes the menu.
TEST_F(QtKeys, MenusOpenFromTheKeyboardAndEnterChooses) {
  struct Case {
    Qt::Key open;
    Qt::KeyboardModifiers mods;
    const char* menu;
  } cases[] = {
      {Qt::Key_F10, Qt::NoModifier, "&File"},
      {Qt::Key_F, Qt::AltModifier, "&File"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.menu);
    seen.clear();
    key(k.open, k.mods);
    ASSERT_TRUE(wait([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
    EXPECT_EQ(qobject_cast<QMenu*>(QApplication::activePopupWidget())->title().toStdString(), k.menu);
    key(Qt::Key_Return);
    wait([&] { return !seen.empty(); });
    EXPECT_EQ(seen, std::vector<std::string>{"frame ?TIDY"});
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu stayed open";
  }
}

QWidget* openBox() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && (qobject_cast<QMessageBox*>(w) || qobject_cast<QDialog*>(w))) return w;
  return nullptr;
}

// Each box takes the keyboard when it opens, also the one that follows another; Enter
// presses its default button, Esc its cancelling one; afterwards the form's control has
// the keyboard again, not the frame's toolbar.
TEST_F(QtKeys, BoxesAnswerEnterAndEscAndGiveTheFocusBack) {
  struct Case {
    const char* what;
    std::function<int()> ask;
    Qt::Key key;
    int answer;
  } cases[] = {
      {"save record, Enter",
       [] { return pf::message("Save?", "Save Record", pf::Icon::Question, "&Yes|&No|&Cancel", 3); }, Qt::Key_Return,
       3},
      {"save record, Esc",
       [] { return pf::message("Save?", "Save Record", pf::Icon::Question, "&Yes|&No|&Cancel", 1); }, Qt::Key_Escape,
       3},
      {"remove, Enter",
       [] { return pf::message("Remove?", "Are you sure?", pf::Icon::Exclamation, "&Remove|&Cancel", 2); },
       Qt::Key_Return, 2},
      {"yes no, Esc", [] { return pf::message("Save it?", "Save?", pf::Icon::Question, "&Yes|&No", 1); },
       Qt::Key_Escape, 2},
      {"note, Enter", [] { return pf::message("Please note", "Note"); }, Qt::Key_Return, 1},
      {"note, Esc", [] { return pf::message("URL OK?", "Link"); }, Qt::Key_Escape, 1},
      {"calendar, Enter", [] { return pf::calendarDialog(pf::CalendarRequest{}) != 0 ? 1 : 0; }, Qt::Key_Return, 1},
      {"calendar, Esc", [] { return pf::calendarDialog(pf::CalendarRequest{}) != 0 ? 1 : 0; }, Qt::Key_Escape, 0},
      {"file, Esc",
       [] {
         std::string name;
         return pf::fileDialog(pf::FileRequest{"File to save to", "SitesCSV.csv", "CSV files|*.csv", true}, name) ? 1
                                                                                                                  : 0;
       },
       Qt::Key_Escape, 0},
  };
  for (const Case& k : cases) asks.push_back(k.ask);
  pf::Window* c = named("KeysChild");
  ASSERT_NE(c, nullptr);
  c->userPress(c->feq("?LOC:TWO"));
  ASSERT_TRUE(wait([&] { return QApplication::focusWidget() == widgetOf(c, "?LOC:TWO"); }));
  key(Qt::Key_F5);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    QWidget* box = nullptr;
    bool focused = wait([&] {
      box = openBox();
      return box && answers.size() == i && QApplication::activeWindow() == box && QApplication::focusWidget() &&
             box->isAncestorOf(QApplication::focusWidget());
    });
    EXPECT_TRUE(focused) << "the box did not take the keyboard";
    if (!box) break;
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, cases[i].key);
    wait([&] { return answers.size() > i; });
    ASSERT_GT(answers.size(), i) << "the key did not answer the box";
    EXPECT_EQ(answers[i], cases[i].answer);
  }
  // The form's entry that had the focus has it again, and typing goes there.
  EXPECT_TRUE(wait([&] { return QApplication::focusWidget() == widgetOf(c, "?LOC:TWO"); }));
  key(Qt::Key_X);
  key(Qt::Key_Tab);
  EXPECT_TRUE(wait([&] { return two.clip() == "x"; }));
}

// Keys typed faster than the program turns: the ones after a key that opens a box are the
// box's, in order, whether it is on the screen yet or not; the ones after its answer go
// to the form again. Also when the greyed form has let the focus go and the window system
// hands the keys to the frame.
TEST_F(QtKeys, KeysTypedAheadOfABoxReachIt) {
  auto saveRecord = [] { return pf::message("Save?", "Save Record", pf::Icon::Question, "&Yes|&No|&Cancel", 3); };
  auto note = [] { return pf::message("Please note", "Note"); };
  struct Case {
    const char* what;
    std::vector<std::function<int()>> asks;  // the boxes F5 opens, one after the other
    std::vector<Qt::Key> keys;               // typed at once after F5
    bool focusGone;                          // the keys reach the frame: the form let the focus go
    std::vector<int> answers;
    const char* typed;  // what the form's entry took afterwards
  } cases[] = {
      {"Enter answers the box", {saveRecord}, {Qt::Key_Return, Qt::Key_X}, false, {3}, "x"},
      {"Esc answers the box", {saveRecord}, {Qt::Key_Escape, Qt::Key_X, Qt::Key_Y}, false, {3}, "xy"},
      {"a button's letter answers the box", {saveRecord}, {Qt::Key_N, Qt::Key_X}, false, {2}, "x"},
      {"one key for each of two boxes", {note, saveRecord}, {Qt::Key_Return, Qt::Key_Y, Qt::Key_X}, false, {1, 1}, "x"},
      {"keys the frame got", {saveRecord}, {Qt::Key_Return, Qt::Key_X}, true, {3}, "x"},
  };
  pf::Window* c = named("KeysChild");
  ASSERT_NE(c, nullptr);
  auto* entry = qobject_cast<QLineEdit*>(widgetOf(c, "?LOC:ONE"));
  ASSERT_NE(entry, nullptr);
  std::string typed;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    [&] {
      asks = k.asks;
      answers.clear();
      seen.clear();
      ASSERT_TRUE(wait([&] { return c->takesInput() && QApplication::focusWidget() == entry; }));
      key(Qt::Key_F5);
      if (k.focusGone) QApplication::focusWidget()->clearFocus();
      for (Qt::Key x : k.keys) {
        if (k.focusGone)
          QTest::keyClick(pf::qt::frameWidget(), x);
        else
          key(x);
      }
      typed += k.typed;
      wait([&] { return answers.size() == k.answers.size() && !openBox() && entry->text().toStdString() == typed; });
      EXPECT_EQ(answers, k.answers);
      EXPECT_EQ(openBox(), nullptr) << "a box still waits for its key";
      EXPECT_EQ(entry->text().toStdString(), typed);
      EXPECT_EQ(seen, std::vector<std::string>{}) << "a key for the box reached the form";
    }();
    // A box left waiting would hold the next row's keys.
    for (int i = 0; i < 3 && !pf::openDialogs().empty(); ++i) {
      pf::answerDialog(pf::openDialogs().front()->id, 1);
      wait([] { return pf::openDialogs().empty(); });
    }
  }
}

// Typing on at once after the key that opens a window: the typing goes into that window
// once it is set up, not into the window it was typed over; so does a key the window
// system still hands to the window under it.
TEST_F(QtKeys, KeysTypedAheadOfAWindowReachIt) {
  pf::Window* c = named("KeysChild");
  ASSERT_NE(c, nullptr);
  auto* under = qobject_cast<QLineEdit*>(widgetOf(c, "?LOC:ONE"));
  ASSERT_NE(under, nullptr);
  key(Qt::Key_F6);
  key(Qt::Key_X);
  key(Qt::Key_Y);
  pf::Window* inner = nullptr;
  QLineEdit* entry = nullptr;
  EXPECT_TRUE(wait([&] {
    inner = named("KeysInner");
    entry = inner ? qobject_cast<QLineEdit*>(widgetOf(inner, "?LOC:INNER")) : nullptr;
    return entry && entry->text() == "xy";
  }));
  QTest::keyClick(under, Qt::Key_Z);
  key(Qt::Key_Tab);
  EXPECT_TRUE(wait([&] { return three.clip() == "xyz"; })) << three.clip();
  EXPECT_EQ(under->text().toStdString(), "") << "typed into the window under the new one";
}

// The window under a form of its own thread is greyed; the user clicking it (or the window
// manager handing the focus to the frame when a box goes) must not bring it over the form:
// the form stays in front, a box open over the form keeps the keyboard, and afterwards the
// typing goes into the form.
TEST_F(QtKeys, AWindowHeldByAFormStaysBehindIt) {
  struct Case {
    const char* what;
    bool box;                           // a box is open over the form meanwhile
    std::function<void(QWidget*)> act;  // brings the held window's frame forward
  } cases[] = {
      {"a click on it", false,
       [](QWidget* held) { QTest::mouseClick(held, Qt::LeftButton, {}, QPoint(held->width() / 2, 4)); }},
      {"a click on it under a box", true,
       [](QWidget* held) { QTest::mouseClick(held, Qt::LeftButton, {}, QPoint(held->width() / 2, 4)); }},
      {"the frame activated under a box", true, [](QWidget*) { pf::qt::frameWidget()->activateWindow(); }},
  };
  asks.push_back([] { return pf::message("The website address does not start with: http", "URL OK?"); });
  pf::Window* child = named("KeysChild");
  ASSERT_NE(child, nullptr);
  key(Qt::Key_F6);
  pf::Window* form = nullptr;
  ASSERT_TRUE(wait([&] {
    form = named("KeysInner");
    return form && pf::activeWindow() == form && QApplication::focusWidget() == widgetOf(form, "?LOC:INNER");
  }));
  QWidget* held = pf::qt::widgetFor(child->id());
  QWidget* front = pf::qt::widgetFor(form->id());
  auto* area = qobject_cast<QMdiSubWindow*>(front) ? qobject_cast<QMdiSubWindow*>(front)->mdiArea() : nullptr;
  ASSERT_NE(area, nullptr);
  auto onTop = [&] {
    auto stack = area->subWindowList(QMdiArea::StackingOrder);
    return !stack.isEmpty() && stack.back() == front && area->activeSubWindow() == front;
  };
  std::string typed;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    QWidget* box = nullptr;
    if (k.box) {
      key(Qt::Key_F5);
      ASSERT_TRUE(wait([&] { return (box = openBox()) && QApplication::activeWindow() == box; }));
    }
    k.act(held);
    pf::qt::pump(200);
    EXPECT_TRUE(wait(onTop)) << "the held window came to the front";
    EXPECT_EQ(pf::activeWindow(), form);
    if (box) {
      EXPECT_TRUE(wait([&] { return QApplication::activeWindow() == box; })) << "the box lost the keyboard";
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_Return);
      ASSERT_TRUE(wait([&] { return openBox() == nullptr; }));
    }
    EXPECT_TRUE(wait([&] { return QApplication::focusWidget() == widgetOf(form, "?LOC:INNER"); }))
        << "the form's entry did not get the keyboard back";
    key(Qt::Key_K);
    typed += "k";
  }
  key(Qt::Key_Tab);
  EXPECT_TRUE(wait([&] { return three.clip() == typed; })) << three.clip();
}

}  // namespace
