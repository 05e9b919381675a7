// The password, About and licence windows drawn by the Qt view (offscreen). With
// QB_SCREENSHOTS set to a folder, the pictures are saved there to be looked at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/runtime/runtime.h"
#include "platform/runtime/testing.h"
#include "platform/ui/keys.h"
#include "platform/ui/qt/qt_view.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "tests/shell/password/shell_fixture.h"
#include "tests/support/on_screen.h"

namespace qbtest {
namespace {

using Screens = ShellTest;

// Returns the first window in z-order with this name, or nullptr. Callers look it up again each
// time because windows come and go.
pf::Window* named(const std::string& name) {
  for (pf::Window* w : pf::windowsInZOrder())
    if (w->name() == name) return w;
  return nullptr;
}

TEST_F(Screens, PasswordAboutAndLicenceDraw) {
  // QApplication holds a reference to argc and uses argv, so both must live as long as app does.
  int argc = 1;
  char arg0[] = "screens";
  char* argv[] = {arg0, nullptr};
  QApplication app(argc, argv);
  writeAccess("Secret1");  // before the view: the driver it uses leaves no view behind
  pf::testing::resetRuntime();
  pf::resetWindowLayer();
  pf::qt::install(false);
  {
    // Copies the licence from the source tree into the test folder, so the viewer shows real text.
    std::ofstream out("ViewLic.txt");
    std::ifstream in(std::string(QB_SOURCE_DIR) + "/resources/ViewLic.txt");
    out << in.rdbuf();
  }
  qb::installThreadHooks();
  // The program is started with the same start-up sequence as runProgram, but under the Qt view.
  pf::start(
      [] {
        pf::AppErrors.init();
        pf::AppIni.init("Linkvue.ini");
        MakeThreadAccess();
        qb::Main();
      },
      50000);
  const char* folder = std::getenv("QB_SCREENSHOTS");
  // Waits until the window is on screen before capturing it. frame=true captures id 0 instead of
  // the window's own id, and the picture is saved only when a folder is given.
  auto shot = [&](const std::string& window, const std::string& file, bool frame = false) {
    // The first window waits for the start's key checks, which take their time.
    pf::qt::pump(10000, [&] { return onScreen(window) != nullptr; });
    pf::Window* w = named(window);
    ASSERT_NE(w, nullptr) << window;
    QImage img = pf::qt::screenshot(frame ? 0 : w->id());
    EXPECT_FALSE(img.isNull()) << window;
    EXPECT_GT(img.width(), 100) << window;
    if (folder) img.save(QString::fromStdString(std::string(folder) + "/" + file + ".png"));
  };
  // Presses the control as a user, then pumps events until the window closes or stops taking
  // input.
  auto press = [](const std::string& window, const std::string& control) {
    pf::Window* w = named(window);
    ASSERT_NE(w, nullptr) << window;
    w->userPress(w->feq(control));
    // Done when the window has gone or another has come over it.
    pf::qt::pump(5000, [&] { return !named(window) || !named(window)->takesInput(); });
  };
  auto focusOn = [](pf::Window* w, const std::string& control) {
    w->userFocus(w->feq(control));
    pf::qt::pump(5000, [&] { return w->focus() == w->feq(control); });
  };
  // Waits until any dialog is open, which is how the popup menu shows up.
  auto menuShown = [] { pf::qt::pump(5000, [] { return !pf::openDialogs().empty(); }); };

  shot("ValidatePassword", "validate_password");
  pf::Window* v = named("ValidatePassword");
  ASSERT_NE(v, nullptr);
  focusOn(v, "?LOC:PASSWORD");
  v->userType(v->feq("?LOC:PASSWORD"), "Secret1");
  shot("ValidatePassword", "validate_password_typed");
  press("ValidatePassword", "?CLOSE");

  pf::Window* frame = named("Main");
  ASSERT_NE(frame, nullptr);
  // The change/clear item is used because a password was given at start.
  frame->userPress(frame->feq("?FILECHGCLEARPASSWORDPROTECTION"));
  shot("Update_Password", "update_password", true);
  pf::Window* u = named("Update_Password");
  ASSERT_NE(u, nullptr);
  u->userClose();
  pf::qt::pump(5000, [] { return !named("Update_Password"); });

  frame->userPress(frame->feq("?ABOUTABOUT"));
  shot("Win_About", "about");
  press("Win_About", "?BUTTON3");
  shot("ViewLicence", "licence");
  pf::Window* l = named("ViewLicence");
  focusOn(l, "?ASCIIBOX");
  l->userKey(pf::Key::MouseRight);
  menuShown();
  ASSERT_FALSE(pf::openDialogs().empty());
  pf::answerDialog(pf::openDialogs().front()->id, 1);  // Find
  shot("TextViewerFind", "find");
  press("TextViewerFind", "?Cancel");
  l->userKey(pf::Key::MouseRight);
  menuShown();
  pf::answerDialog(pf::openDialogs().front()->id, 7);  // Goto
  shot("TextViewerGoto", "goto");
  press("TextViewerGoto", "?Cancel");
  // Threads end first and get a short pump to finish, before the view is removed and the layers
  // reset.
  pf::endAllThreads();
  pf::qt::pump(50);
  pf::qt::uninstall();
  pf::resetWindowLayer();
  pf::testing::resetRuntime();
}

}  // namespace
}  // namespace qbtest
