/*
 * Shows the licence file in a text viewer window with Find, restoring the window's placement, with
 * help on F12.
 */
#include "shell/view_licence.h"

#include <memory>
#include <string>

#include "platform/classes/error_manager.h"
#include "platform/classes/text_viewer_window.h"
#include "platform/ui/keys.h"

namespace qb {
namespace {

class ViewLicenceWindow : public pf::TextViewerWindow {
 public:
  ViewLicenceWindow() : TextViewerWindow("ViewLicence") { ResizeStrategy = 0; }

  pf::Answer Setup() override {
    if (auto rc = SetupBegin(); rc != pf::Answer::Continue) return rc;
    WindowAddButton(win().feq("?CLOSE"), pf::Response::Cancelled);
    FIRSTFIELD = win().feq("?ASCIIBOX");
    OpenWindow();
    RestorePlacement();
    fileName_ = LicenceFile;
    // The viewer is attached to ?ASCIIBOX only after the window opens; if it cannot take the file,
    // Setup returns LeaveLoop and neither alert keys nor help are set up.
    ready_ = viewer_.TextViewerInit(file_, fileName_, win(), win().feq("?ASCIIBOX"), pf::AppErrors,
                                    pf::TextViewerFlag::Find);
    if (!ready_) return pf::Answer::LeaveLoop;
    SetAlertKeys();
    Help = std::make_unique<pf::HelpController>();
    Help->HelpInit(HelpFile, pf::Key::F12, &win());
    return pf::Answer::Continue;
  }

  pf::Answer TearDown() override {
    if (auto rc = WindowController::TearDown(); rc != pf::Answer::Continue) return rc;
    return TearDownEnd();
  }

 private:
  std::string fileName_;
};

}  // namespace

void ViewLicence() {
  ViewLicenceWindow w;
  pf::setGlobalResponse(w.Execute());
}

}  // namespace qb
