/*
 * Shows the report chooser, a radio group bound to LOC_SELREPORT that starts on the first report.
 * Pressing ?CLOSE runs the chosen report on this thread before the base handling of the button,
 * and ?HELP looks up the help topic on printing reports.
 */
#include "data/globals.h"
#include "platform/classes/window_controller.h"
#include "reports/reports.h"

namespace qb {

namespace {

class WinReportsWindow : public pf::WindowController {
 public:
  WinReportsWindow() : WindowController("Win_Reports") {
    InstanceMarker = &GLO_Win_ReportsThread;
    win().bind("LOC:SELREPORT", pf::use(LOC_SELREPORT));
    win().setProp(win().feq("?LOC:SELREPORT:RADIO3:2"), pf::Prop::Tip,
                  "Number of website visits to date.\n     (sorted most to least)");
  }

  pf::Answer Setup() override {
    if (auto rc = SetupBegin(); rc != pf::Answer::Continue) return rc;
    FIRSTFIELD = win().feq("?LOC:SELREPORT:RADIO1:2");
    WindowAddButton(win().feq("?CLOSE"), pf::Response::Cancelled);
    WindowAddButton(win().feq("?CANCEL"), pf::Response::Cancelled);
    LOC_SELREPORT = 1;
    OpenWindow();
    SetupEnd();
    return pf::Answer::Continue;
  }

  pf::Answer OnAccepted() override {
    int c = win().field();
    if (c == win().feq("?CLOSE")) {
      // Copies the radio's screen value into LOC_SELREPORT before it is read.
      win().update();
      using Report = void (*)();
      // Radio value n runs entry n - 1: value 3 runs Rpt_Visits, value 4 the selected-category
      // listing.
      static const Report reports[] = {Rpt_Websites,      Rpt_WebsitesByCat,       Rpt_Visits, Rpt_WebsitesSelectedCat,
                                       Rpt_FavoritesOnly, Rpt_WebsitesSecurityOnly};
      // Values outside 1 to 6 run nothing instead of indexing past the table.
      if (LOC_SELREPORT >= 1 && LOC_SELREPORT <= 6) reports[LOC_SELREPORT - 1]();
    } else if (c == win().feq("?HELP")) {
      win().update();
      if (Help) Help->HelpKeywordLookup("Printing reports", "Not found", "Help Topic");
    }
    // Reached after the report has returned, so ?CLOSE, registered as a cancelling button, is
    // handled only then.
    return WindowController::OnAccepted();
  }

  pf::Answer TearDown() override {
    if (auto rc = WindowController::TearDown(); rc != pf::Answer::Continue) return rc;
    return TearDownEnd();
  }

 private:
  std::uint8_t LOC_SELREPORT = 0;
};

}  // namespace

void Win_Reports() {
  WinReportsWindow w;
  pf::setGlobalResponse(w.Execute());
}

}  // namespace qb
