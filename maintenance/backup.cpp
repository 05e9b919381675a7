/*
 * Copies the data files, as one backup set, into a SitesBup folder on a drive the user picks. The
 * user types a drive letter or takes it from a D to H button. focusChecks maps it to a folder
 * through the drive table file, and startBackup begins the set there, adds each data file on disk,
 * and commits. The progress bar updates after each file, and any failure shows one error message
 * and leaves the window ready to retry.
 */
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "data/dictionary.h"
#include "data/globals.h"
#include "maintenance/maintenance.h"
#include "platform/classes/ini_manager.h"
#include "platform/classes/window_controller.h"
#include "platform/core/strings.h"
#include "platform/runtime/events.h"
#include "platform/runtime/message.h"
#include "platform/store/backup_set.h"
#include "platform/store/file.h"
#include "platform/ui/binding.h"
#include "platform/ui/ui.h"

namespace qb {

// Returns the folder the drive table gives for the letter, or an empty string when none is set.
// Trailing slashes go but a lone one stays: "/media/usb//" gives "/media/usb", and "/" stays "/".
std::string driveFolder(char letter) {
  pf::IniManager table;
  table.init(DriveTableFile);
  if (!table.hasSection("Drives")) {
    // Made once, so the user finds the letters to fill in.
    const char* home = std::getenv("HOME");
    // C gets the home folder, or an empty value without HOME, and D to H are written empty.
    table.update("Drives", "C", home ? home : "");
    for (char l = 'D'; l <= 'H'; ++l) table.update("Drives", std::string(1, l), "");
  }
  std::string folder = pf::trim(table.fetch("Drives", std::string(1, letter)));
  table.kill();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

namespace {

// One file to copy: the getter for its description, and the progress percent shown once it has
// been handled.
struct BackupFile {
  const pf::FileDesc& (*desc)();
  std::uint8_t progress;
};
// Progress reads 45, 60, 75, then 100 after Category. The set is committed only after all four.
const BackupFile BackupFiles[] = {{WSitesDesc, 45}, {DefaultsDesc, 60}, {AccessDesc, 75}, {CategoryDesc, 100}};

class BackupWindow : public pf::WindowController {
 public:
  BackupWindow() : WindowController("Win_BackupData") {
    InstanceMarker = &GLO_Win_BackupDataThread;
    win().bind("LOC:DRIVELETTER", pf::use(LOC_DRIVELETTER));
    win().bind("FULLDIRECTORYNAME", pf::use(FULLDIRECTORYNAME));
    win().bind("LOC:PROGRESS", pf::use(progress_));
  }

  pf::Answer Setup() override {
    if (auto rc = SetupBegin(); rc != pf::Answer::Continue) return rc;
    FIRSTFIELD = feq("?LOC:DRIVELETTER:PROMPT");
    WindowAddButton(feq("?CLOSE"), pf::Response::Cancelled);
    // done_ starts at zero, so closing before a finished backup warns that nothing was copied.
    done_ = 0;
    OpenWindow();
    SetupEnd();
    return pf::Answer::Continue;
  }

  pf::Answer RunEventLoop() override {
    // A saved default backup drive fills in the letter before the user acts.
    if (!GLO_DefaultBupDrive.blank()) {
      LOC_DRIVELETTER = GLO_DefaultBupDrive.str();
      win().display();
    }
    return WindowController::RunEventLoop();
  }

  pf::Answer TearDown() override {
    if (auto rc = WindowController::TearDown(); rc != pf::Answer::Continue) return rc;
    if (!done_) pf::message("No data files have been backed up!", "Close selected!", pf::Icon::Exclamation);
    return TearDownEnd();
  }

  pf::Answer OnSelected() override {
    // Selecting Start runs the letter checks first. A failing check returns Handled, so the
    // platform's own handling is skipped.
    if (win().field() == feq("?STARTBUP") && !focusChecks()) return pf::Answer::Handled;
    return WindowController::OnSelected();
  }

  pf::Answer OnAccepted() override {
    int c = win().field();
    static constexpr std::pair<char, const char*> driveButtons[] = {{'D', "?DBUT"},
                                                                    {'E', "?EBUT"},
                                                                    {'F', "?FBUT"},
                                                                    {'G', "?GBUT"},
                                                                    {'H', "?HBUT"}};
    // A drive button puts its letter in and moves the selection to Start.
    for (auto [letter, button] : driveButtons) {
      if (c == feq(button)) {
        LOC_DRIVELETTER = std::string(1, letter);
        win().select(feq("?STARTBUP"));
        win().display();
      }
    }
    // A press whose focus checks stopped (a first C:, a bad letter) copies nothing.
    if (c == feq("?STARTBUP")) {
      if (!prepared_) return pf::Answer::Handled;
      startBackup();
    }
    pf::Answer rc = WindowController::OnAccepted();
    if (c == feq("?HELPBUT")) {
      UpdateComponents();
      if (Help) Help->HelpKeywordLookup("Backup", "Not found", "Help Topic");
    }
    return rc;
  }

 private:
  int feq(const char* name) { return win().feq(name); }

  // False when the focus goes back to the drive letter.
  bool focusChecks() {
    // prepared_ becomes true only when this check runs through to a target, so a Start press after
    // any earlier return copies nothing.
    prepared_ = false;
    std::string letter = LOC_DRIVELETTER.str();
    char l = letter.empty() ? ' ' : letter[0];
    // The first C: only warns and sends focus back to the letter. warnedC_ lets the next C:
    // through to the target.
    if (l == 'C' && !warnedC_) {
      pf::message(
          "The program and its data are normally already on the C: drive.| If on C: it is recommended to backup "
          "to some other drive.|| USB flash or external hard drives are a good choice.||You can still backup to "
          "C: by clicking on the [Start] button.",
          "Are you sure?", pf::Icon::Question);
      warnedC_ = 1;
      win().select(feq("?LOC:DRIVELETTER"));
      return true;
    }
    // C passes here. Any letter outside upper-case A to Z fails, lower-case ones included.
    if (l != 'C' && (l < 'A' || l > 'Z')) {
      pf::message("The Drive Letter must be in the range of [ A - Z ].", "No Destination Drive!", pf::Icon::RedCross);
      win().select(feq("?LOC:DRIVELETTER"));
      return false;
    }
    // The shown name is drive style: the letter E gives E:\SitesBup.
    FULLDIRECTORYNAME = std::string(1, l) + ":\\SitesBup";
    std::string root = driveFolder(l);
    // A root of "/media/usb" gives "/media/usb/SitesBup", and "/" gives "/SitesBup". An unmapped
    // letter leaves target_ empty, which startBackup reports as a copy error.
    target_ = root.empty() ? std::string() : (root == "/" ? "" : root) + "/SitesBup";
    // One that cannot be made is reported when the set begins there.
    if (!target_.empty() && !pf::fileExists(target_)) (void)pf::makeDirectory(target_);
    prepared_ = true;
    win().display(feq("?FULLDIRECTORYNAME"));
    return true;
  }

  void setButtons(bool enabled) {
    for (const char* b : {"?STARTBUP", "?CLOSE", "?HELPBUT"}) enabled ? win().enable(feq(b)) : win().disable(feq(b));
  }

  // The copies go in as one set: a failure anywhere leaves the last backup as it was.
  // Only a folder takes them; whatever else bears the name is never written over.
  void startBackup() {
    // The buttons stay off while copying. copyError, or a Yes to another backup, turns them back
    // on.
    setButtons(false);
    std::vector<const pf::FileDesc*> members;
    // The set names all four files, including any that are not on disk.
    for (const BackupFile& f : BackupFiles) members.push_back(&f.desc());
    pf::BackupSet set(members);
    if (target_.empty() || set.begin(target_) != pf::Err::None) {
      copyError();
      return;
    }
    for (const BackupFile& f : BackupFiles) {
      fileName_ = f.desc().diskName;
      // A file not on disk is skipped without error, and its progress step still shows.
      if (pf::fileExists(fileName_) && set.add(f.desc()) != pf::Err::None) {
        copyError();
        return;
      }
      progress_ = f.progress;
      win().display();
    }
    // The previous backup is replaced only if the commit succeeds.
    if (set.commit() != pf::Err::None) {
      copyError();
      return;
    }
    done_ = 1;
    LOC_DRIVELETTER.clear();
    fileName_.clear();
    win().display();
    // Answer 1 is Yes, which resets the form for another drive. No closes the window.
    if (pf::message("The backup process is complete.||   Create another backup?", "Data Backup...", pf::Icon::Question,
                    "&Yes|&No", 1) == 1) {
      win().select(feq("?LOC:DRIVELETTER"));
      setButtons(true);
      progress_ = 0;
      win().display();
    } else {
      win().post(pf::EVENT::CloseWindow);
    }
  }

  void copyError() {
    pf::message(
        "Some possible reasons...|     - Is drive the letter entered correct?|     - Is the backup media in the "
        "selected drive?|     - Is the disk full?||     Please check then retry.",
        "Error...", pf::Icon::RedCross);
    // done_ goes back to zero, so closing after a failure warns that nothing was backed up.
    done_ = 0;
    setButtons(true);
    progress_ = 0;
    win().display();
  }

  pf::String<1> LOC_DRIVELETTER;
  pf::CString<255> FULLDIRECTORYNAME;
  std::uint8_t progress_ = 0;
  // Set after the first C: warning, so one window warns at most once.
  std::uint8_t warnedC_ = 0;
  std::uint8_t done_ = 0;
  std::string fileName_;
  bool prepared_ = false;
  std::string target_;  // the folder on this machine that FULLDIRECTORYNAME stands for
};

}  // namespace

// Runs the backup window to its end and passes its answer on as the global response.
void Win_BackupData() {
  BackupWindow w;
  pf::setGlobalResponse(w.Execute());
}

}  // namespace qb
