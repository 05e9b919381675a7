/*
 * Lists the categories in a window of fixed width with a row count, and screens the Insert, Change
 * and Delete buttons before the base handling runs them. Editing goes only through those buttons:
 * the list's own edit keys are swallowed, and a double-click is posted as a press of Change so its
 * checks apply. The reload counts every row itself before the base reload fills the list. The
 * window sets GLO_BrowseCatsOpen while open, and on closing it notes that changes need the
 * websites browse reopened when that browse is open.
 */
#include <algorithm>
#include <string>

#include "data/access.h"
#include "data/dictionary.h"
#include "data/globals.h"
#include "platform/classes/browse_manager.h"
#include "platform/classes/error_manager.h"
#include "platform/classes/window_controller.h"
#include "platform/core/strings.h"
#include "platform/runtime/message.h"
#include "platform/store/view.h"
#include "platform/ui/keys.h"
#include "platform/ui/ui.h"
#include "platform/ui/wait_cursor.h"
#include "sites/categories.h"

namespace qb {

namespace {

class BrowseCategoriesWindow;

class CategoriesBrowse : public pf::BrowseManager {
 public:
  explicit CategoriesBrowse(BrowseCategoriesWindow& w) : owner_(w) {}
  int BrowseReload() override;
  pf::Answer BrowseOnKey(int key) override;

 private:
  BrowseCategoriesWindow& owner_;
};

class BrowseCategoriesWindow : public pf::WindowController {
 public:
  BrowseCategoriesWindow() : WindowController("BrowseCategories"), brw(*this) {
    InstanceMarker = &GLO_BrowseCategoriesThread;
    ResizeMinSize = 0;
  }

  pf::Answer Setup() override;
  pf::Answer TearDown() override;
  pf::Response ExecuteUpdate(int number, pf::Request request) override;
  pf::Answer OnAccepted() override;
  void SetupResizer(pf::ControlResizer& r) override;

  int feq(const char* name) { return win().feq(name); }

  std::int32_t LOC_COUNT = 0;
  std::uint8_t LOC_ChangeMade = 0;

 private:
  // True when the button's handling stops here.
  bool refuseChange();
  bool refuseDelete();

  pf::View view{Category()};
  CategoriesBrowse brw;
  bool setOpenFlag_ = false;
};

// A missing or closed view is left to the base reload.
int CategoriesBrowse::BrowseReload() {
  if (!VIEW || !VIEW->isOpen()) return pf::BrowseManager::BrowseReload();
  pf::WaitCursor wait;
  Relate_Category().RelationSetQuickScan(true);
  std::int32_t count = 0;
  VIEW->set();
  // Every row is fetched once to count it: 5 from BrowseFetchNext ends the count, and any other
  // non-zero code turns quick scan off, asks the window to close and returns 3.
  for (;;) {
    int r = BrowseFetchNext();
    if (r == 5) break;
    if (r != 0) {
      Relate_Category().RelationSetQuickScan(false);
      // The list cannot be trusted any more.
      WINDOW->win().post(pf::EVENT::CloseWindow);
      return 3;
    }
    ++count;
  }
  // The shown count is capped: 40000 categories show as 32767.
  owner_.LOC_COUNT = std::min<std::int32_t>(count, 32767);
  // Quick scan stays on through the base reload and is turned off after it.
  int rc = pf::BrowseManager::BrowseReload();
  Relate_Category().RelationSetQuickScan(false);
  return rc;
}

pf::Answer CategoriesBrowse::BrowseOnKey(int key) {
  switch (key) {
    case pf::Key::MouseLeft2:
      // Through the button, so that its checks apply.
      if (BrowseHasRecords()) WINDOW->win().post(pf::EVENT::Accepted, CHANGECONTROL);
      return pf::Answer::Handled;
    case pf::Key::Insert:
    case pf::Key::Delete:
    case pf::Key::CtrlEnter:
      // Editing happens only through the buttons.
      return pf::Answer::Handled;
    default: return pf::BrowseManager::BrowseOnKey(key);
  }
}

pf::Answer BrowseCategoriesWindow::Setup() {
  if (auto rc = SetupBegin(); rc != pf::Answer::Continue) return rc;
  int list = feq("?BROWSE:1");
  FIRSTFIELD = list;
  WindowAddButton(feq("?CLOSE"), pf::Response::Cancelled);
  LOC_ChangeMade = 0;
  // Files open before BrowseInit; a failure leaves before the window opens, so the open flag is
  // never set.
  if (SetupFiles({&Relate_Category()}) != 0) return pf::Answer::LeaveLoop;
  brw.BrowseInit(list, view, Relate_Category(), *this);
  brw.INSERTCONTROL = feq("?INSERT:2");
  brw.CHANGECONTROL = feq("?CHANGE:2");
  brw.DELETECONTROL = feq("?DELETE:2");
  win().bind(feq("?LOC:COUNT"), pf::use(LOC_COUNT));
  OpenWindow();
  GLO_BrowseCatsOpen = 1;
  setOpenFlag_ = true;
  brw.BrowseAddSortOrder(&CAT_CatKey());
  brw.StepTextInit();
  brw.BrowseAddLocator(pf::use(CAT->CATEGORY));
  brw.BrowseAddField("CAT:CATEGORY", pf::use(CAT->CATEGORY), 1);
  brw.ASKPROCEDURE = 1;
  WindowAddComponent(brw);
  pf::Window& w = win();
  // Equal minimum and maximum widths hold the window at 151 wide; only its height varies, from 200
  // to 500.
  w.setProp(0, pf::Prop::MinWidth, 151);
  w.setProp(0, pf::Prop::MaxWidth, 151);
  w.setProp(0, pf::Prop::MinHeight, 200);
  w.setProp(0, pf::Prop::MaxHeight, 500);
  SetupEnd();
  return pf::Answer::Continue;
}

void BrowseCategoriesWindow::SetupResizer(pf::ControlResizer& r) {
  using namespace pf;
  // The list grows only downward, and every other control moves down with it.
  r.ResizeSetStrategy(feq("?BROWSE:1"), ResizePos::Fixed, ResizePos::Fixed, ResizeSize::Fixed, ResizeSize::Grow);
  for (const char* c : {"?CURRENTTAB", "?INSERT:2", "?CHANGE:2", "?DELETE:2", "?LOC:COUNT", "?HELP", "?CLOSE"})
    r.ResizeSetStrategy(feq(c), ResizePos::Fixed, ResizePos::Move, ResizeSize::Fixed, ResizeSize::Fixed);
}

pf::Answer BrowseCategoriesWindow::TearDown() {
  if (auto rc = WindowController::TearDown(); rc != pf::Answer::Continue) return rc;
  // LOC_ChangeMade is set by Insert or an allowed Change, not by Delete, and the note shows only
  // if the files were opened.
  if (FILESOPENED && GLO_BrowseSitesOpen == 1 && LOC_ChangeMade == 1)
    pf::message("Please note:|Any changes to Categories will not take effect in Browse Websites |until that "
                "window has been closed then re-opened.",
                "The Browse Websites is open...", pf::Icon::Information);
  // A start refused by the one-instance rule leaves the open window's flag alone.
  if (setOpenFlag_) GLO_BrowseCatsOpen = 0;
  setOpenFlag_ = false;
  LOC_ChangeMade = 0;
  return TearDownEnd();
}

// Runs the base handling, then UpdateCategory with the request, and returns its response passed
// through orCancelled.
pf::Response BrowseCategoriesWindow::ExecuteUpdate(int number, pf::Request request) {
  WindowController::ExecuteUpdate(number, request);
  pf::setGlobalRequest(request);
  UpdateCategory();
  return pf::orCancelled(pf::globalResponse());
}

// The reserved names and the default category are compared as the category key compares
// names: without regard to letter case.
bool BrowseCategoriesWindow::refuseChange() {
  std::string name = CAT->CATEGORY.clip();
  if (reservedCategoryName(name)) {
    pf::message("This category is required by the program and can not be changed.", name, pf::Icon::Exclamation);
    return true;
  }
  return false;
}

bool BrowseCategoriesWindow::refuseDelete() {
  std::string name = CAT->CATEGORY.clip();
  if (reservedCategoryName(name)) {
    pf::message("This category is required by the program and can not be deleted.", name, pf::Icon::Exclamation);
    return true;
  }
  if (pf::foldEqual(name, GLO_DefaultCat.clip())) {
    pf::message("This category is set as the default category to use under [Preferences].||To enable removal "
                "deselect it under [Preferences] first.",
                CAT->CATEGORY.str(), pf::Icon::Exclamation);
    return true;
  }
  // The selected record is read again; its position, left empty if that read fails, feeds the
  // two-spellings test below.
  pf::Position selected = brw.BrowseUpdateViewRecord() ? Category().position() : pf::Position{};
  GLO_DelCategory = CAT->CATEGORY.str();
  GLO_RenameMode = 0;
  // GLO_DelCategory and GLO_RenameMode are set before the DeleteCategory call; a count above zero
  // from it means the name is in use.
  bool inUse = DeleteCategory({0, CAT->CATEGORY.str(), {}, {}}).count > 0;
  // A file may hold one name in two spellings; the websites keep the other row.
  if (inUse && !selected.empty() && categoryNameTaken(CAT->CATEGORY.str(), selected)) {
    // The delete goes ahead here with GLO_DelCategory emptied.
    GLO_DelCategory = "";
    return false;
  }
  if (inUse) {
    pf::message("This category is currently in use and can not be deleted.||TIP: This category can be renamed by "
                "selecting the [Change] button.",
                CAT->CATEGORY.str(), pf::Icon::Exclamation);
    // A refused delete empties GLO_DelCategory; a delete allowed because the name is unused leaves
    // it holding the name.
    GLO_DelCategory = "";
    return true;
  }
  return false;
}

pf::Answer BrowseCategoriesWindow::OnAccepted() {
  int c = win().field();
  if (c == feq("?INSERT:2")) {
    LOC_ChangeMade = 1;
  } else if (c == feq("?CHANGE:2") && brw.BrowseHasRecords()) {
    if (refuseChange()) return pf::Answer::Handled;
    LOC_ChangeMade = 1;
  } else if (c == feq("?DELETE:2") && brw.BrowseHasRecords()) {
    if (refuseDelete()) return pf::Answer::Handled;
  }
  pf::Answer rc = WindowController::OnAccepted();
  // Help is looked up after the base handling and a components update.
  if (c == feq("?HELP")) {
    UpdateComponents();
    if (Help) Help->HelpKeywordLookup("Add a new category", "Not found", "Help Topic");
  }
  return rc;
}

}  // namespace

void BrowseCategories() {
  BrowseCategoriesWindow w;
  pf::setGlobalResponse(w.Execute());
}

}  // namespace qb
