/*
 * Edits the program's default preferences in a form bound to the defaults record, with a drop list
 * of categories that fills in the default category. Setup opens the category and defaults files
 * and reads the first defaults record so that the form changes it. On OK the backup drive is
 * upper-cased and checked and each record field is validated. The values are then copied into the
 * process-wide globals, and the record is written back only if its copy on file is unchanged since
 * it was read. If it changed, the globals are put back from a snapshot and the record on file is
 * shown instead.
 */
#include <string>
#include <vector>

#include "data/access.h"
#include "data/dictionary.h"
#include "data/globals.h"
#include "maintenance/maintenance.h"
#include "platform/classes/drop_list_lookup.h"
#include "platform/classes/error_manager.h"
#include "platform/classes/file_accessor.h"
#include "platform/classes/window_controller.h"
#include "platform/core/strings.h"
#include "platform/runtime/message.h"
#include "platform/store/view.h"
#include "platform/ui/binding.h"
#include "platform/ui/ui.h"

namespace qb {
namespace {

class PreferencesWindow : public pf::WindowController {
 public:
  PreferencesWindow() : WindowController("Win_Preferences") {
    pf::Window& w = win();
    // Each control edits the record buffer field it is bound to, so the form and the PREF record
    // are one set of values.
    w.bind("PREF:AUTOOPENBROWSE", pf::use(PREF->AUTOOPENBROWSE));
    w.bind("PREF:SHOWPWORDS", pf::use(PREF->SHOWPWORDS));
    w.bind("PREF:SHOWCATS", pf::use(PREF->SHOWCATS));
    w.bind("PREF:TOOLTIPSONOFF", pf::use(PREF->TOOLTIPSONOFF));
    w.bind("PREF:HOMEPAGE", pf::use(PREF->HOMEPAGE));
    w.bind("PREF:NOMAINBG", pf::use(PREF->NOMAINBG));
    w.bind("PREF:DEFAULTBUPDRIVE", pf::use(PREF->DEFAULTBUPDRIVE));
    // The drop list's display field lives in the category record buffer, not in PREF.
    w.bind("CAT:CATEGORY", pf::use(CAT->CATEGORY));
  }

  pf::Answer Setup() override {
    if (auto rc = SetupBegin(); rc != pf::Answer::Continue) return rc;
    // FIRSTFIELD is where the focus goes back when an OK check fails or the record changed on
    // file.
    FIRSTFIELD = feq("?PREF:AUTOOPENBROWSE");
    WindowAddButton(feq("?CANCEL"), pf::Response::Cancelled);
    WindowAddSaveFile(Access_Defaults());
    PRIMARY = &Relate_Defaults();
    if (SetupFiles({&Relate_Category(), &Relate_Defaults()}) != 0) return pf::Answer::LeaveLoop;
    Defaults().set();
    // When a record exists the window always edits it. When none exists, the request the window
    // was called with stays, and insert or delete is refused just below.
    if (Defaults().next() == pf::Err::None) REQUEST = ORIGINALREQUEST = pf::Request::Change;
    if (REQUEST == pf::Request::Insert || REQUEST == pf::Request::Delete) {
      pf::AppErrors.throwError(REQUEST == pf::Request::Insert ? pf::Msg::InsertIllegal : pf::Msg::DeleteIllegal);
      // Handled rather than LeaveLoop: the window does not go on to open.
      return pf::Answer::Handled;
    }
    OKCONTROL = feq("?OK");
    if (PrepareFiles() != pf::Answer::Continue) return pf::Answer::Handled;
    OpenWindow();
    drop.DropListInit(feq("?CAT:CATEGORY"), catView, Relate_Category(), *this);
    drop.ViewAddSortOrder(&CAT_CatKey());
    drop.DropAddDisplayField(pf::use(CAT->CATEGORY));
    // Picking a category copies CAT->CATEGORY into PREF->DEFAULTCAT, which is the value the OK
    // saves.
    drop.DropAddUpdateField(pf::use(CAT->CATEGORY), pf::use(PREF->DEFAULTCAT));
    drop.DEFAULTFILL = 0;
    WindowAddComponent(drop);
    SetupEnd();
    return pf::Answer::Continue;
  }

  pf::Answer TearDown() override {
    if (auto rc = WindowController::TearDown(); rc != pf::Answer::Continue) return rc;
    return TearDownEnd();
  }

  pf::Answer OnAccepted() override {
    int c = win().field();
    if (c == feq("?PASTEBUT")) {
      paste();
    } else if (c == feq("?PREF:DEFAULTBUPDRIVE")) {
      // Typed drive letters are upper-cased as soon as the field is accepted, e.g. "e" shows as
      // "E".
      PREF->DEFAULTBUPDRIVE = pf::upper(PREF->DEFAULTBUPDRIVE.str());
      win().display(c);
    } else if (c == feq("?OK")) {
      // A false return skips the base handler, so the OK does not complete and the form stays
      // open.
      if (!okSteps()) return pf::Answer::Handled;
    } else if (c == feq("?HELP")) {
      // The base handler runs first; the keyword lookup follows only when a help object exists.
      pf::Answer rc = WindowController::OnAccepted();
      if (Help) Help->HelpKeywordLookup("Apply your default preferences", "Not found", "Help Topic");
      return rc;
    }
    return WindowController::OnAccepted();
  }

 private:
  int feq(const char* name) { return win().feq(name); }

  void paste() {
    std::string text = pf::clipboard();
    if (!PREF->HOMEPAGE.blank()) {
      // Button 1 is Overwrite and is also the default, so any other answer leaves the address as
      // it was and puts the focus on it.
      if (pf::message("Do you want to overwrite the existing address?", "Field not empty...", pf::Icon::Question,
                      "&Overwrite|&Cancel", 1) != 1) {
        win().select(feq("?PREF:HOMEPAGE"));
        return;
      }
      PREF->HOMEPAGE = text;
    }
    if (PREF->HOMEPAGE.blank()) PREF->HOMEPAGE = text;
    win().display(feq("?PREF:HOMEPAGE"));
  }

  // False when the OK stops and the form stays open.
  bool okSteps() {
    // The form's values must reach the buffer before they are checked and copied.
    win().update();
    PREF->DEFAULTBUPDRIVE = pf::upper(PREF->DEFAULTBUPDRIVE.str());
    win().display(feq("?PREF:DEFAULTBUPDRIVE"));
    std::string drive = PREF->DEFAULTBUPDRIVE.clip();
    // The C and D cases only warn; the OK goes on after the message.
    if (drive == "C") {
      pf::message(
          "The program and its data are normally already on the C: drive.| It is recommended to use an external "
          "drive.|| USB flash or external hard drives are a good choice.",
          "Are you sure?", pf::Icon::Question);
    } else if (drive == "D") {
      pf::message(
          "Is 'D' is a DVD or CD-ROM drive?||If so please be advised that you can not backup directly to DVD or "
          "CD-ROM.|| USB flash or external hard drives are a good choice.",
          "Are you sure?", pf::Icon::Question);
    } else if (!drive.empty() && (drive[0] < 'A' || drive[0] > 'Z')) {
      pf::message(
          "The backup destination drive must be in the range of [A - Z].||Alternatively it can be left blank and "
          "selected at the time of backup.|",
          "Invalid...", pf::Icon::RedCross);
      win().select(feq("?PREF:DEFAULTBUPDRIVE"));
      return false;
    }
    if (!recordPasses()) {
      win().select(FIRSTFIELD);
      return false;
    }
    // The snapshot lets a save refused because the file changed undo the global copies made just
    // below.
    const Copies before = copies();
    GLO_AutoOpenBrowse = PREF->AUTOOPENBROWSE;
    GLO_ShowPwords = PREF->SHOWPWORDS;
    GLO_DefaultBupDrive = PREF->DEFAULTBUPDRIVE.str();
    GLO_ShowCats = PREF->SHOWCATS;
    GLO_DefaultCat = PREF->DEFAULTCAT.str();
    GLO_HomePage = PREF->HOMEPAGE.str();
    // After the copies: a stale category stays in force until the next start.
    if (CAT->CATEGORY.blank()) PREF->DEFAULTCAT = "All Categories";
    if (PREF->HOMEPAGE.blank()) GLO_HomePage.clear();
    std::vector<unsigned char> onFile;
    // The write happens only if the record on file still matches the one read; otherwise onFile
    // receives the record as it is now on disk.
    pf::Err rc = Defaults().putIfUnchanged(RecordAsRead(), onFile);
    if (rc == pf::Err::FileChanged) {
      // Another program saved its preferences meanwhile: nothing is saved or put in force.
      restore(before);
      Access_Defaults().FileThrowMessage(pf::Msg::PutError, {});
      // The form then shows the other program's saved values instead of the ones just typed.
      TakeRecordOnFile(onFile);
      win().select(FIRSTFIELD);
      return false;
    }
    if (rc != pf::Err::None) {
      pf::stopBox(pf::error());
    } else {
      // Only a successful put takes a new snapshot.
      SnapshotRecord();
    }
    // A nonzero TOOLTIPSONOFF turns tips off.
    pf::setNoTips(PREF->TOOLTIPSONOFF != 0);
    return true;
  }

  // The process-wide preference copies the OK sets.
  struct Copies {
    std::uint8_t autoOpenBrowse, showPwords, showCats;
    std::string defaultBupDrive, defaultCat, homePage;
  };
  Copies copies() const {
    return {GLO_AutoOpenBrowse,        GLO_ShowPwords,       GLO_ShowCats,
            GLO_DefaultBupDrive.str(), GLO_DefaultCat.str(), GLO_HomePage.str()};
  }
  void restore(const Copies& c) {
    GLO_AutoOpenBrowse = c.autoOpenBrowse;
    GLO_ShowPwords = c.showPwords;
    GLO_ShowCats = c.showCats;
    GLO_DefaultBupDrive = c.defaultBupDrive;
    GLO_DefaultCat = c.defaultCat;
    GLO_HomePage = c.homePage;
  }

  // The file's own checks of every field (the record number's range), each reported.
  bool recordPasses() {
    // Field numbers are 1-based. The loop stops at the first field whose check reports anything
    // worse than Benign, so later fields go unchecked.
    const int fields = static_cast<int>(DefaultsDesc().fields.size());
    for (int f = 1; f <= fields; ++f)
      if (Access_Defaults().FileValidateFieldReport(f) != pf::Level::Benign) return false;
    return true;
  }

  pf::View catView{Category()};
  pf::DropListLookup drop;
};

}  // namespace

// Runs the window modally and hands its response on as the global response.
void Win_Preferences() {
  PreferencesWindow w;
  pf::setGlobalResponse(w.Execute());
}

}  // namespace qb
