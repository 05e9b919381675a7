/*
 * Shows a window whose drop-down lists every category by name and copies the chosen name into
 * GLO_DelCategory. Setup opens the category file, opens the window, then attaches the drop-down as
 * a window component; a file that fails to open ends the window before it appears. InstanceMarker
 * ties the running window to GLO_Win_SelectCategoryThread.
 */
#include "data/access.h"
#include "data/dictionary.h"
#include "data/globals.h"
#include "platform/classes/drop_combo_lookup.h"
#include "platform/classes/window_controller.h"
#include "platform/store/view.h"
#include "sites/categories.h"

namespace qb {

namespace {

class SelectCategoryWindow : public pf::WindowController {
 public:
  SelectCategoryWindow() : WindowController("Win_SelectCategory") {
    InstanceMarker = &GLO_Win_SelectCategoryThread;
    WindowTopic = "Win_SelectCategory.htm";
  }

  pf::Answer Setup() override {
    if (auto rc = SetupBegin(); rc != pf::Answer::Continue) return rc;
    FIRSTFIELD = win().feq("?PROMPT1");
    // The ?CLOSE button ends the window with a Cancelled response.
    WindowAddButton(win().feq("?CLOSE"), pf::Response::Cancelled);
    // A non-zero answer from SetupFiles leaves the loop before the window opens.
    if (SetupFiles({&Relate_Category()}) != 0) return pf::Answer::LeaveLoop;
    OpenWindow();
    // Every category in name order; the row of GLO:DelCategory (else the first) is
    // taken at once, so GLO:DelCategory names a category from the start.
    combo.DropComboInit(pf::use(CAT->CATEGORY), win().feq("?CAT:CATEGORY"), view, Relate_Category(), *this, 0, 1, 0);
    combo.ViewAddSortOrder(nullptr);
    combo.DropAddDisplayField(pf::use(CAT->CATEGORY));
    combo.DropAddUpdateField(pf::use(CAT->CATEGORY), pf::use(GLO_DelCategory));
    WindowAddComponent(combo);
    SetupEnd();
    return pf::Answer::Continue;
  }

  pf::Answer TearDown() override {
    if (auto rc = WindowController::TearDown(); rc != pf::Answer::Continue) return rc;
    return TearDownEnd();
  }

 private:
  // The category view the drop-down reads its rows from.
  pf::View view{Category()};
  pf::DropComboLookup combo;
};

}  // namespace

void Win_SelectCategory() {
  SelectCategoryWindow w;
  pf::setGlobalResponse(w.Execute());
}

}  // namespace qb
