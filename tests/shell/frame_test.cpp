// The frame as a user meets it: dispatch, guards, confirmations, the preference
// bootstrap, calendar and clock, the Maintenance menu, and leaving the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "data/dictionary.h"
#include "data/globals.h"
#include "platform/classes/help_book.h"
#include "platform/classes/help_viewer.h"
#include "platform/core/dates.h"
#include "platform/os/desktop_shell.h"
#include "platform/os/drag_setting.h"
#include "platform/os/recording_desktop_shell.h"
#include "platform/ui/layout.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/ui.h"
#include "shell/main_frame.h"
#include "shell/main_program.h"
#include "shell/procedures.h"
#include "tests/support/temp_dir.h"

namespace {

// One procedure run as the recorders see it: the thread it ran on (1 is the frame's own, per the
// checks below), the stack size it was started with, and the two mode globals as they stood when
// it was called.
struct Call {
  std::string name;
  int thread;
  int stack;
  int removeTagMode;
  int passwordChangeMode;
};
// Filled by every recorder and by fakeBrowse; SetUp and each case clear it, so a size check counts
// only the runs of that step.
std::vector<Call> calls;

// Every procedure that SetUp replaces with a recorder and TearDown empties again.
const char* Names[] = {"BrowseWebsites",
                       "BrowseCategories",
                       "Win_OtherLink",
                       "Rpt_Websites",
                       "Rpt_WebsitesByCat",
                       "Rpt_Visits",
                       "Rpt_WebsitesSelectedCat",
                       "Rpt_FavoritesOnly",
                       "Rpt_WebsitesSecurityOnly",
                       "Rpt_Integrity",
                       "Win_Preferences",
                       "RemoveTagging",
                       "Win_BackupData",
                       "Update_Password",
                       "Create_CSV",
                       "Win_About"};

// Finds the procedure by a linear scan over AllProcs; a name with no procedure throws, so a wrong
// entry in Names stops SetUp instead of leaving a procedure unrecorded.
qb::Proc proc(std::string_view name) {
  for (qb::Proc p : qb::AllProcs)
    if (qb::procName(p) == name) return p;
  throw std::invalid_argument("no procedure " + std::string(name));
}

// A stand-in browse: a window of its own that keeps the open flag while it runs.
const char* BrowseLayout = R"(
window FakeBrowse mdi "Browse Websites" size 200,100
  button ?CLOSE "Close" at 10,10 size 40,14
end
)";
// When set, fakeBrowse answers a close request by cycling, so its window stays open and the frame
// cannot close.
bool browseRefusesClose = false;

// Sets the open flag before opening and clears it after its accept loop ends, so
// GLO_BrowseSitesOpen is 1 exactly while the window runs; the ?CLOSE button gives Accepted, which
// closes it.
void fakeBrowse() {
  calls.push_back({"BrowseWebsites", pf::thread(), pf::ctx().stackSize, 0, 0});
  pf::Window w("FakeBrowse");
  GLO_BrowseSitesOpen = 1;
  w.open();
  while (w.accept()) {
    // A close from the window's own box and a close-down of the whole program are both refused
    // while browseRefusesClose holds.
    bool closing = w.event() == pf::EVENT::CloseWindow || w.event() == pf::EVENT::CloseDown;
    if (closing && browseRefusesClose) w.cycle();
    if (w.event() == pf::EVENT::Accepted) w.close();
  }
  GLO_BrowseSitesOpen = 0;
}

// Creates the preferences file anew and adds r as its one record; r is copied because the file
// reads and writes through the buffer it is given. A failed ASSERT here ends only this helper, not
// the test.
void writeDefaults(const DefaultsRecord& r) {
  DefaultsRecord buf = r;
  pf::File f(DefaultsDesc(), &buf);
  ASSERT_EQ(f.create(), pf::Err::None);
  ASSERT_EQ(f.open(), pf::Err::None);
  ASSERT_EQ(f.add(), pf::Err::None);
  ASSERT_EQ(f.close(), pf::Err::None);
}

// Gives every record in file order, or none when the file does not open; each one is copied out of
// the single buffer that next() fills.
std::vector<DefaultsRecord> readDefaults() {
  std::vector<DefaultsRecord> out;
  DefaultsRecord buf;
  pf::File f(DefaultsDesc(), &buf);
  if (f.open() != pf::Err::None) return out;
  f.set();
  while (f.next() == pf::Err::None) out.push_back(buf);
  (void)f.close();
  return out;
}

// Widths 40, 41 and 20 differ from the fallbacks 45, 45 and 25 the bootstrap tests expect, so a
// loaded value can be told from a default one. With autoOpen 0 no browse starts by itself.
DefaultsRecord preferences(std::uint8_t autoOpen = 0) {
  DefaultsRecord r;
  r.RECORDNUMBER = 1;
  r.AUTOOPENBROWSE = autoOpen;
  r.SHOWPWORDS = 1;
  r.SHOWCATS = 1;
  r.DEFAULTCAT = "All Categories";
  r.COLUMN4WIDTH = 40;
  r.COLUMN5WIDTH = 41;
  r.COLUMN6WIDTH = 20;
  return r;
}

class FrameTest : public ::testing::Test {
 protected:
  // Runs before each test: every procedure becomes a recorder, and the globals the frame reads are
  // put back to a known state, since they outlive each test.
  void SetUp() override {
    calls.clear();
    browseRefusesClose = false;
    pf::registerLayout("FakeBrowse", BrowseLayout);
    for (const char* n : Names) {
      std::string name = n;
      // The name is captured by value, because the loop's string ends before the frame calls the
      // recorder.
      qb::setProcedure(proc(name), [name] {
        calls.push_back({name, pf::thread(), pf::ctx().stackSize, GLO_RemoveTagMode, GLO_PasswordChangeMode});
      });
    }
    GLO_BrowseSitesOpen = GLO_BrowseCatsOpen = 0;
    GLO_PasswordOn = 0;
    GLO_RemoveTagMode = 0;
    GLO_HomePage = "";
    qb::registerHelp();
    pf::helpShown().clear();
    pf::setDesktopShell(&shell);
  }
  void TearDown() override {
    // The shell is unset first, since it is a member destroyed with the fixture.
    pf::setDesktopShell(nullptr);
    // An empty function takes each recorder out again.
    for (const char* n : Names) qb::setProcedure(proc(n), {});
  }

  // Runs the program with `user` playing; the frame is open when it starts.
  void run(const std::function<void()>& user) {
    qb::installThreadHooks();
    // The user function runs once the frame is up; the check makes a frame that failed to open end
    // the test at once.
    driver.run(qb::MainProgram, [&] {
      ASSERT_FALSE(driver.windows().empty());
      user();
    });
  }

  // An empty string when no message box is up, so comparing with "" checks that none is shown.
  std::string box() { return driver.box() ? driver.box()->message.text : std::string(); }

  qbtest::TempDir dir;
  pf::RecordingDesktopShell shell;
  // The driver starts on 10 December 2026 at 9:00AM; time counts in hundredths of a second, as the
  // clock cases in FrameTexts show.
  pf::TestDriver driver{pf::dateToDay(2026, 12, 10), 9 * 360000 + 1};
};

// A procedure the frame leaves out of its registration ends the program when it is asked for.
TEST(ProcedureRegistry, TheFrameRegistersEveryProcedure) {
  // Registers the real procedures, then checks that none of them is left empty.
  qb::registerProcedures();
  for (qb::Proc p : qb::AllProcs) {
    SCOPED_TRACE(std::string(qb::procName(p)));
    EXPECT_TRUE(static_cast<bool>(qb::procedure(p)));
  }
}

TEST(ProcedureRegistryDeathTest, AnUnregisteredProcedureFailsLoudly) {
  // Asking for a procedure that was never set ends the process with a message naming it.
  EXPECT_DEATH({ (void)qb::procedure(qb::Proc::Win_About); }, "Win_About was never registered");
}

// Thread 1 is the frame's own; choices run there are not checked for a stack size, while the
// others must start on another thread with the listed one, 50000 or 25000.
TEST_F(FrameTest, EveryChoiceReachesItsProcedure) {
  writeDefaults(preferences());
  struct Case {
    const char* item;
    const char* procedure;
    bool frameThread;
    int stack;
  } cases[] = {
      {"?LINKSBUT", "BrowseWebsites", false, 50000},
      {"?BROWSESITES", "BrowseWebsites", false, 50000},
      {"?CATBUT", "BrowseCategories", false, 25000},
      {"?BROWSECATEGORIES", "BrowseCategories", false, 25000},
      {"?BROWSENOTLISTED", "Win_OtherLink", true, 0},
      {"?REPORTSWEBSITELISTING", "Rpt_Websites", false, 50000},
      {"?REPORTSBYCATEGORY", "Rpt_WebsitesByCat", false, 50000},
      {"?REPORTSVISITS", "Rpt_Visits", false, 25000},
      {"?REPORTSBYSELCAT", "Rpt_WebsitesSelectedCat", false, 50000},
      {"?REPORTSFAVORITEWEBSITESONLY", "Rpt_FavoritesOnly", false, 50000},
      {"?RPTSONLYIDORPASSWORD", "Rpt_WebsitesSecurityOnly", false, 25000},
      {"?PREFERENCESSEL", "Win_Preferences", true, 0},
      {"?REPORTSINTEGRITYREPORT", "Rpt_Integrity", false, 25000},
      {"?FILEPWORDPROTECTION", "Update_Password", false, 25000},
      {"?FILEEXPORTTOCSV", "Create_CSV", false, 25000},
      {"?FILECREATEADATABACKUP", "Win_BackupData", true, 0},
      {"?BUPBUT", "Win_BackupData", false, 25000},
      {"?ABOUTABOUT", "Win_About", true, 0},
  };
  run([&] {
    for (const Case& c : cases)
      [&] {
        SCOPED_TRACE(c.item);
        calls.clear();
        driver.choose(c.item);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].name, c.procedure);
        EXPECT_EQ(calls[0].thread == 1, c.frameThread);
        if (!c.frameThread) {
          EXPECT_EQ(calls[0].stack, c.stack);
        }
      }();
  });
}

TEST_F(FrameTest, PasswordItemsWithoutAPassword) {
  writeDefaults(preferences());
  run([&] {
    EXPECT_TRUE(driver.enabled("?FILEPWORDPROTECTION"));
    EXPECT_FALSE(driver.enabled("?FILECHGCLEARPASSWORDPROTECTION"));
  });
}

TEST_F(FrameTest, PasswordItemsWithAPassword) {
  writeDefaults(preferences());
  // The flag is set before the run, so the frame reads it as it starts and enables only the
  // change-or-clear item.
  GLO_PasswordOn = 1;
  run([&] {
    EXPECT_FALSE(driver.enabled("?FILEPWORDPROTECTION"));
    EXPECT_TRUE(driver.enabled("?FILECHGCLEARPASSWORDPROTECTION"));
    driver.choose("?FILECHGCLEARPASSWORDPROTECTION");
    ASSERT_EQ(calls.size(), 1u);
    // Change-or-clear calls Update_Password with GLO_PasswordChangeMode set to 1 beforehand.
    EXPECT_EQ(calls[0].passwordChangeMode, 1);
    GLO_PasswordOn = 0;  // removed in the password form: the items keep their state
    driver.advance(100);
    EXPECT_TRUE(driver.enabled("?FILECHGCLEARPASSWORDPROTECTION"));
    EXPECT_FALSE(driver.enabled("?FILEPWORDPROTECTION"));
  });
}

TEST_F(FrameTest, WindowMenuArrangesTheChildren) {
  writeDefaults(preferences());
  run([&] {
    std::vector<pf::MdiArrangement> asked;
    // The handler records each arrangement asked for; it is unset before asked goes out of scope,
    // since it refers to it.
    pf::setArrangeHandler([&](pf::MdiArrangement how) { asked.push_back(how); });
    driver.choose("?TILE");
    driver.choose("?CASCADE");
    driver.choose("?ARRANGE");
    pf::setArrangeHandler(nullptr);
    EXPECT_EQ(asked, (std::vector<pf::MdiArrangement>{pf::MdiArrangement::Tile, pf::MdiArrangement::Cascade,
                                                      pf::MdiArrangement::ArrangeIcons}));
  });
}

TEST_F(FrameTest, HomePageButton) {
  writeDefaults(preferences());
  run([&] {
    // With no home page a message box explains where to enter it, and nothing is handed to the
    // desktop.
    driver.choose("?INTERNETLINK");
    EXPECT_EQ(box(), "Enter (Copy and Paste) the address (URL) of your Home Page under [Preferences].||You can "
                     "then use this button for direct access to your Home Page.");
    EXPECT_EQ(driver.box()->message.caption, "No Home Page address (URL) entered...");
    driver.answer(1);
    EXPECT_TRUE(shell.opened.empty());

    GLO_HomePage = "www.example.org   ";
    driver.choose("?INTERNETLINK");
    EXPECT_EQ(driver.box(), nullptr);
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened[0], "http://www.example.org");
  });
}

// Each flag combination is tried from both the toolbar button and the File menu item; the caption
// turns plural when both browses are open, and no procedure runs.
TEST_F(FrameTest, BackupIsRefusedWhileABrowseIsOpen) {
  writeDefaults(preferences());
  struct Case {
    int sites, cats;
    const char* text;
    const char* caption;
  } cases[] = {
      {1, 0, "Please [Close] the Browse Websites window to enable the Backup option", "File open..."},
      {0, 1, "Please [Close] the Browse Categories window to enable the Backup option", "File open..."},
      {1, 1, "Please [Close] the Browse Websites and Browse Categories windows to enable the Backup option",
       "Files open..."},
  };
  run([&] {
    for (const Case& c : cases) {
      for (const char* item : {"?BUPBUT", "?FILECREATEADATABACKUP"})
        [&] {
          SCOPED_TRACE(std::string(item) + " " + c.text);
          GLO_BrowseSitesOpen = static_cast<std::uint8_t>(c.sites);
          GLO_BrowseCatsOpen = static_cast<std::uint8_t>(c.cats);
          driver.choose(item);
          EXPECT_EQ(box(), c.text);
          ASSERT_NE(driver.box(), nullptr);
          EXPECT_EQ(driver.box()->message.caption, c.caption);
          driver.answer(1);
          EXPECT_TRUE(calls.empty());
        }();
    }
    // Both flags are cleared so the frame can end normally after the user function.
    GLO_BrowseSitesOpen = GLO_BrowseCatsOpen = 0;
  });
}

// Each reset asks first, with Cancel as default button 2; Cancel runs nothing, Remove runs
// RemoveTagging on the frame thread with GLO_RemoveTagMode set to 1, 2 or 3.
TEST_F(FrameTest, TaggingResetsAskFirst) {
  writeDefaults(preferences());
  struct Case {
    const char* item;
    const char* text;
    int mode;
  } cases[] = {
      {"?MAINTENANCERESETCOLORS", "Warning: All Color tagging will be removed!", 1},
      {"?MAINTENANCECLEARHL", "Warning: All Highlight tagging will be removed!", 2},
      {"?MAINTENANCERESETCLEARALLFAVORITESTAGGING", "Warning: All Favorite tagging will be removed (un-ticked)!", 3},
  };
  run([&] {
    for (const Case& c : cases)
      [&] {
        SCOPED_TRACE(c.item);
        calls.clear();
        driver.choose(c.item);
        ASSERT_NE(driver.box(), nullptr);
        EXPECT_EQ(box(), c.text);
        EXPECT_EQ(driver.box()->message.caption, "Are you sure?");
        EXPECT_EQ(driver.box()->buttons, (std::vector<std::string>{"&Remove", "&Cancel"}));
        EXPECT_EQ(driver.box()->message.defaultButton, 2);
        driver.answer("&Cancel");
        EXPECT_TRUE(calls.empty());

        driver.choose(c.item);
        driver.answer("&Remove");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].name, "RemoveTagging");
        EXPECT_EQ(calls[0].thread, 1);
        EXPECT_EQ(calls[0].removeTagMode, c.mode);
      }();
  });
}

TEST_F(FrameTest, MaintenanceMenuFollowsTheWebsitesBrowse) {
  writeDefaults(preferences());
  // fakeBrowse keeps GLO_BrowseSitesOpen set while its window is open, so the menu state follows a
  // real window opening and closing.
  qb::setProcedure(qb::Proc::BrowseWebsites, fakeBrowse);
  run([&] {
    EXPECT_TRUE(driver.enabled("?MAINTENANCEMENU"));
    driver.choose("?BROWSESITES");
    // Activating the frame gives it an event, on which the Maintenance menu is disabled while the
    // flag is set.
    driver.activate("Quillbox");
    EXPECT_FALSE(driver.enabled("?MAINTENANCEMENU"));
    driver.click("?CLOSE", "FakeBrowse");
    // Advancing lets the frame see that the browse has closed and enable the menu again.
    driver.advance(100);
    EXPECT_TRUE(driver.enabled("?MAINTENANCEMENU"));

    // The flag set with no frame event since: the choice itself is refused.
    GLO_BrowseSitesOpen = 1;
    calls.clear();
    driver.choose("?PREFERENCESSEL");
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(driver.enabled("?MAINTENANCEMENU"));
    GLO_BrowseSitesOpen = 0;
  });
}

TEST_F(FrameTest, BootstrapOfAMissingPreferencesFile) {
  // With no preferences file the frame writes one with defaults, and its auto-open setting of 1
  // starts the websites browse on another thread with a 50000 stack.
  run([&] {
    ASSERT_EQ(calls.size(), 1u) << "the websites browse opens by itself";
    EXPECT_EQ(calls[0].name, "BrowseWebsites");
    EXPECT_NE(calls[0].thread, 1);
    EXPECT_EQ(calls[0].stack, 50000);
  });
  auto recs = readDefaults();
  ASSERT_EQ(recs.size(), 1u);
  const DefaultsRecord& r = recs[0];
  EXPECT_EQ(r.RECORDNUMBER, 1);
  EXPECT_EQ(r.AUTOOPENBROWSE, 1);
  EXPECT_EQ(r.SHOWPWORDS, 1);
  EXPECT_EQ(r.SHOWCATS, 1);
  EXPECT_EQ(r.TOOLTIPSONOFF, 0);
  EXPECT_EQ(r.DEFAULTCAT.clip(), "All Categories");
  EXPECT_EQ(r.COLUMN4WIDTH, 45);
  EXPECT_EQ(r.COLUMN5WIDTH, 45);
  EXPECT_EQ(r.COLUMN6WIDTH, 25);
  // Tooltips stay on, since TOOLTIPSONOFF is 0.
  EXPECT_FALSE(pf::noTips());
  EXPECT_EQ(GLO_Column4Width, 45);
  EXPECT_EQ(GLO_Column6Width, 25);
  EXPECT_EQ(GLO_DefaultCat.clip(), "All Categories");
}

TEST_F(FrameTest, BootstrapOfAnEmptyPreferencesFile) {
  {
    // The file is created with no records inside.
    DefaultsRecord buf;
    pf::File f(DefaultsDesc(), &buf);
    ASSERT_EQ(f.create(), pf::Err::None);
  }
  // An empty file shows no message box; the default record is added and auto-open is set.
  run([&] { EXPECT_EQ(box(), "") << "an empty file is no error"; });
  auto recs = readDefaults();
  ASSERT_EQ(recs.size(), 1u) << "the file gets its record";
  EXPECT_EQ(recs[0].COLUMN5WIDTH, 45);
  EXPECT_EQ(GLO_AutoOpenBrowse, 1);
}

TEST_F(FrameTest, BootstrapOfZeroWidthsAndSettings) {
  // Zero widths fall back to 45, 45 and 25 in the globals only; the record in the file keeps its
  // zeros.
  DefaultsRecord r = preferences();
  r.COLUMN4WIDTH = 0;
  r.COLUMN5WIDTH = 0;
  r.COLUMN6WIDTH = 0;
  r.TOOLTIPSONOFF = 1;
  r.HOMEPAGE = "https://example.org/  ";
  r.DEFAULTBUPDRIVE = "E";
  r.DEFAULTCAT = "News";
  writeDefaults(r);
  run([&] { EXPECT_TRUE(calls.empty()) << "no browse when the preferences say so"; });
  EXPECT_EQ(GLO_Column4Width, 45);
  EXPECT_EQ(GLO_Column5Width, 45);
  EXPECT_EQ(GLO_Column6Width, 25);
  EXPECT_TRUE(pf::noTips());
  // Trailing spaces are dropped from the home page.
  EXPECT_EQ(GLO_HomePage.str(), "https://example.org/");
  EXPECT_EQ(GLO_DefaultBupDrive.str(), "E");
  EXPECT_EQ(GLO_DefaultCat.clip(), "News");
  auto recs = readDefaults();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].COLUMN4WIDTH, 0) << "the record is not changed";
  // The tooltip setting is global and would otherwise carry into later tests.
  pf::setNoTips(false);
}

TEST_F(FrameTest, BootstrapReportsAnUnreadableFile) {
  {
    // Plain text in place of the preferences file makes it unreadable as a data file.
    std::ofstream out("Defaults.tps");
    out << "this is not a data file at all, just some text that fills a page or so\n";
  }
  run([&] {
    // The message begins with "Error with "; once it is answered the frame keeps running and the
    // widths fall back to 45.
    EXPECT_EQ(box().rfind("Error with ", 0), 0u) << box();
    driver.answer(1);
    EXPECT_FALSE(driver.windows().empty()) << "the frame goes on";
  });
  EXPECT_EQ(GLO_Column4Width, 45);
}

// Day numbers run so that day 4 is Thursday, January 1, 1801; the 2024 case checks a leap day.
TEST(FrameTexts, CalendarAndClock) {
  struct Case {
    std::int32_t day;
    const char* text;
  } cases[] = {
      {4, "Thursday, January 1, 1801"},
      {pf::dateToDay(2026, 12, 10), "Thursday, December 10, 2026"},
      {pf::dateToDay(2026, 12, 13), "Sunday, December 13, 2026"},
      {pf::dateToDay(2027, 1, 2), "Saturday, January 2, 2027"},
      {pf::dateToDay(2024, 2, 29), "Thursday, February 29, 2024"},
  };
  for (const Case& c : cases) EXPECT_EQ(qb::calendarText(c.day), c.text);
  // Nine hours of 360000 hundredths plus one gives "9:00AM", and 23:59 gives "11:59PM": a
  // twelve-hour clock with no leading zero.
  EXPECT_EQ(qb::clockText(9 * 360000 + 1), "9:00AM");
  EXPECT_EQ(qb::clockText(23 * 360000 + 59 * 6000 + 1), "11:59PM");
}

TEST(FrameClock, CalendarAndClockFollowTheTime) {
  qbtest::TempDir dir;
  writeDefaults(preferences());
  // Starts at 23:59:58; advance(300) crosses midnight, so both the calendar field and status field
  // 4 change, and advance(6000) is one more minute.
  pf::TestDriver d(pf::dateToDay(2026, 12, 10), 23 * 360000 + 59 * 6000 + 58 * 100 + 1);
  qb::installThreadHooks();
  d.run(qb::MainProgram, [&] {
    EXPECT_EQ(d.text("?CALENDAR"), "Thursday, December 10, 2026");
    EXPECT_EQ(d.status(4), "11:59PM");
    d.advance(300);
    EXPECT_EQ(d.text("?CALENDAR"), "Friday, December 11, 2026") << "within a second of midnight";
    EXPECT_EQ(d.status(4), "12:00AM");
    d.advance(6000);
    EXPECT_EQ(d.status(4), "12:01AM");
  });
}

TEST_F(FrameTest, LeavingEmptiesTheClipboardAndSavesThePlacement) {
  writeDefaults(preferences());
  run([&] {
    // A password left on the clipboard must be gone after the program ends.
    pf::setClipboard("my secret password");
    driver.choose("?EXIT");
    EXPECT_TRUE(driver.programEnded());
  });
  EXPECT_EQ(pf::clipboard(), "");
  // The window placement is saved in an ini file with a [Main] section.
  std::ifstream in("Linkvue.ini");
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_NE(s.str().find("[Main]"), std::string::npos) << s.str();
}

// The desktop's drag-full-windows setting is off while the program runs and comes back
// as the user had it; one that was off is never written.
TEST_F(FrameTest, TheDesktopsDragSettingIsOffWhileTheProgramRuns) {
  // Records each value written to the drag setting; get() returns the latest one.
  struct Desktop : pf::DragSetting {
    int value;
    std::vector<int> written;
    explicit Desktop(int v) : value(v) {}
    int get() override { return value; }
    void set(int v) override {
      value = v;
      written.push_back(v);
    }
  };
  writeDefaults(preferences());
  for (int before : {1, 0}) {
    SCOPED_TRACE("setting before the start: " + std::to_string(before));
    Desktop desktop(before);
    pf::setDragSetting(&desktop);
    int whileRunning = -1;
    run([&] {
      whileRunning = desktop.value;
      driver.choose("?EXIT");
    });
    pf::setDragSetting(nullptr);
    EXPECT_EQ(whileRunning, 0);
    EXPECT_EQ(desktop.value, before);
    // A setting of 1 is written as 0 at the start and as 1 at the end; a setting of 0 is never
    // written.
    EXPECT_EQ(desktop.written, (before ? std::vector<int>{0, 1} : std::vector<int>{}));
  }
}

TEST_F(FrameTest, ClosingTheFrameClosesOtherThreadsWindowsFirst) {
  writeDefaults(preferences());
  qb::setProcedure(qb::Proc::BrowseWebsites, fakeBrowse);
  run([&] {
    browseRefusesClose = true;
    driver.choose("?BROWSESITES");
    driver.activate("Quillbox");
    // Closing the frame while the browse refuses leaves both windows open and the flag set.
    driver.closeBox("Quillbox");
    driver.advance(200);
    EXPECT_EQ(driver.windows().size(), 2u) << "a window that refuses keeps the frame open";
    EXPECT_EQ(GLO_BrowseSitesOpen, 1);

    browseRefusesClose = false;
    driver.activate("Quillbox");
    // With refusal off, Exit closes the browse through its own loop and then ends the program.
    driver.choose("?EXIT");
    driver.advance(200);
    EXPECT_TRUE(driver.programEnded());
  });
  EXPECT_EQ(GLO_BrowseSitesOpen, 0) << "the browse ran its own close";
}

TEST_F(FrameTest, HelpFromTheFrame) {
  writeDefaults(preferences());
  run([&] {
    driver.choose("?HELPHELPCONTENTS");
    ASSERT_FALSE(pf::helpShown().empty());
    // Contents opens index.html; Quick Help opens tour.htm, which the book has.
    EXPECT_EQ(pf::helpShown().back().page, "index.html");
    driver.choose("?HELPQUICKHELP");
    EXPECT_EQ(pf::helpShown().back().page, "tour.htm");
    EXPECT_TRUE(pf::helpShown().back().found);
    pf::helpShown().clear();
    // F1 in the frame opens the contents page as well.
    driver.press("F1");
    ASSERT_FALSE(pf::helpShown().empty()) << "F1 works in the frame";
    EXPECT_EQ(pf::helpShown().back().page, "index.html");
  });
}

TEST(HelpPages, EveryKeywordAndTopicHasItsPage) {
  qb::registerHelp();
  const pf::HelpBook* book = pf::findHelpBook("LINKVUE.chm");
  // The contents page, every listed keyword, the named topic pages and every index entry must each
  // name a page in the book.
  ASSERT_NE(book, nullptr);
  EXPECT_TRUE(book->pages.count(book->contents));
  for (const char* k :
       {"Browse websites tour", "Add a new website", "Edit a website", "Backup", "Add a new category",
        "Edit a category", "Printing reports", "Apply your default preferences", "Apply Password Protection"})
    [&] {
      SCOPED_TRACE(k);
      std::string key = k;
      // Keywords are looked up in lower case, so the book's keyword map must be keyed in lower
      // case.
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      ASSERT_TRUE(book->keywords.count(key));
      EXPECT_TRUE(book->pages.count(book->keywords.at(key)));
    }();
  for (const char* t : {"Program defaults.htm", "Win_SelectCategory.htm", "Win_QuickLink.htm"})
    EXPECT_TRUE(book->pages.count(t)) << t;
  for (const auto& e : book->index) EXPECT_TRUE(book->pages.count(e.page)) << e.keyword << " -> " << e.page;
  // The contents lead to every page, and only to pages there are.
  std::set<std::string> listed;
  // Held in a std::function so the lambda can call itself for each entry's children; entries with
  // an empty page are skipped but their children are still walked.
  std::function<void(const std::vector<pf::HelpContentsEntry>&)> walk = [&](const auto& entries) {
    for (const auto& e : entries) {
      if (!e.page.empty()) {
        EXPECT_TRUE(book->pages.count(e.page)) << e.title << " -> " << e.page;
        listed.insert(e.page);
      }
      walk(e.children);
    }
  };
  walk(book->tree);
  // Every page must appear somewhere in the contents tree.
  for (const auto& [name, html] : book->pages) EXPECT_TRUE(listed.count(name)) << name << " is not in the contents";
  // Links between the pages all lead somewhere.
  for (const auto& [name, html] : book->pages) {
    // Scans each page for href=" and takes the text up to the next quote as the target, at + 6
    // skipping those six characters; each target must be a page name, so a link with an anchor or
    // to another site fails.
    for (std::size_t at = html.find("href=\""); at != std::string::npos; at = html.find("href=\"", at + 1)) {
      std::size_t end = html.find('"', at + 6);
      std::string target = html.substr(at + 6, end - at - 6);
      EXPECT_TRUE(book->pages.count(target)) << name << " links to " << target;
    }
  }
}

}  // namespace
