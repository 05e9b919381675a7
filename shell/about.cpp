/*
 * Shows the About window. ?QZWEBURL is filled with the author's address after OpenWindow, and a
 * region created over that control opens the address through OpenURL on mouse-up. ?BUTTON1 posts a
 * close and ?BUTTON3 shows the licence. The region is placed from the text control's position, so
 * it must be created after the window is open and its text set.
 */
#include "shell/about.h"

#include "data/globals.h"
#include "platform/classes/window_controller.h"
#include "platform/ui/controls.h"
#include "shell/open_url.h"
#include "shell/view_licence.h"

namespace qb {
namespace {

class WinAboutWindow : public pf::WindowController {
 public:
  WinAboutWindow() : WindowController("Win_About") {
    InstanceMarker = &GLO_Win_AboutThread;
    ResizeStrategy = 0;
  }

  pf::Answer Setup() override {
    if (auto rc = SetupBegin(); rc != pf::Answer::Continue) return rc;
    OpenWindow();
    win().setText(win().feq("?QZWEBURL"), AuthorWebsite);
    createLinkArea();
    SetupEnd();
    return pf::Answer::Continue;
  }

  pf::Answer TearDown() override {
    if (auto rc = WindowController::TearDown(); rc != pf::Answer::Continue) return rc;
    return TearDownEnd();
  }

  pf::Answer OnFieldEvent() override {
    // Only a mouse-up on the region opens the address, so other events on it pass straight to the
    // base class.
    if (win().field() == AboutLinkArea && win().event() == pf::EVENT::MouseUp) OpenURL(win().id(), AuthorWebsite);
    return WindowController::OnFieldEvent();
  }

  pf::Answer OnAccepted() override {
    int control = win().field();
    // Both checks run in turn; a control matching neither does nothing here.
    if (control == win().feq("?BUTTON1")) win().post(pf::EVENT::CloseWindow);
    if (control == win().feq("?BUTTON3")) ViewLicence();
    return WindowController::OnAccepted();
  }

 private:
  // A region exactly over the address, so that only the address reacts to the mouse.
  void createLinkArea() {
    int area = win().create(pf::Kind::Region, AboutLinkArea);
    win().setProp(area, pf::Prop::Immediate, 1);
    // If the text control is not found, the region keeps its created position and still gets the
    // hand cursor.
    if (const pf::Control* url = win().control(win().feq("?QZWEBURL")))
      win().setPosition(area, url->x, url->y, url->w, url->h);
    win().unhide(area);
    win().setProp(area, pf::Prop::Cursor, "~hand.cur");
  }
};

}  // namespace

void Win_About() {
  WinAboutWindow w;
  pf::setGlobalResponse(w.Execute());
}

}  // namespace qb
