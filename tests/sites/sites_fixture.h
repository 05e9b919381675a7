// A folder with websites and categories on file, the browse's globals at their
// defaults, and a driver that plays the user.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "data/globals.h"
#include "platform/classes/error_manager.h"
#include "platform/classes/ini_manager.h"
#include "platform/classes/window_controller.h"
#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/os/desktop_shell.h"
#include "platform/os/recording_desktop_shell.h"
#include "platform/ui/test_driver.h"
#include "shell/main_frame.h"
#include "shell/main_program.h"
#include "sites/browse_websites.h"
#include "tests/support/record_files.h"
#include "tests/support/temp_dir.h"

namespace qbtest {

struct Site {
  std::string description, address, category;
  std::uint8_t favourite = 0, highlight = 0, colour = 1;
  std::string logon = {}, password = {}, notes = {};
  std::int32_t visits = 0;
};

inline void addSites(const std::vector<Site>& sites) {
  addRecords<WSitesRecord>(WSitesDesc(), sites, [](WSitesRecord& r, const Site& s) {
    // Resets the buffer first, so fields not set below (the dates, for instance) hold a fresh
    // record's values whatever the buffer held before.
    r = WSitesRecord{};
    r.DESCRIPTION = s.description;
    r.WEBADDRESS = s.address;
    r.CATEGORY = s.category;
    r.FAVOURITEYN = s.favourite;
    r.HIGHLIGHT = s.highlight;
    r.TEXTCOLOR = s.colour;
    r.LOGONID = s.logon;
    r.PASSWORD = s.password;
    r.SiteNotes = s.notes;
    r.VISITS = s.visits;
  });
}

inline void addCategories(const std::vector<std::string>& names) {
  // Only the name is set; one category record is written per name, in the order given.
  addRecords<CategoryRecord>(CategoryDesc(), names, [](CategoryRecord& r, const std::string& n) { r.CATEGORY = n; });
}

// The preferences record alone in Defaults.tps, naming `defaultCategory`.
inline void writePreferences(const std::string& defaultCategory) {
  (void)pf::removeFile(DefaultsDesc().diskName);
  // The file was removed just above, so the one-element vector leaves exactly one preferences
  // record on file, numbered 1.
  addRecords<DefaultsRecord>(DefaultsDesc(), std::vector<std::string>{defaultCategory},
                             [](DefaultsRecord& r, const std::string& category) {
                               r = DefaultsRecord{};
                               r.RECORDNUMBER = 1;
                               r.DEFAULTCAT = category;
                             });
}

inline std::vector<WSitesRecord> readSites() { return readRecords<WSitesRecord>(WSitesDesc()); }

// A copy, not a pointer: the list handed in is often a temporary that dies at the semicolon.
// Not found fails the test at once.
inline WSitesRecord findSite(const std::vector<WSitesRecord>& all, const std::string& d) {
  // Matches on the clipped description and returns the first record that matches.
  for (const auto& r : all)
    if (r.DESCRIPTION.clip() == d) return r;
  throw std::runtime_error("no website \"" + d + "\" on file");
}

class SitesTest : public ::testing::Test {
 protected:
  // Resets every global the browse reads, because globals survive from one test to the next in the
  // same process. It also installs the recording shell and writes five categories and a
  // preferences record with an empty default category.
  void SetUp() override {
    pf::AppErrors.init();
    pf::AppIni.init("Linkvue.ini");
    qb::registerHelp();
    qb::installThreadHooks();
    qb::registerProcedures();
    pf::setDesktopShell(&shell);
    GLO_BrowseSitesOpen = 0;
    GLO_BrowseWebsitesThread = GLO_UpdateWebsitesThread = 0;
    GLO_ShowPwords = GLO_ShowCats = 1;
    GLO_DefaultCat = "All Categories";
    GLO_Column4Width = 75;
    GLO_Column5Width = 75;
    GLO_Column6Width = 100;
    addCategories({"All Categories", "Default", "News", "Shops", "Travel"});
    writePreferences("");
  }
  void TearDown() override {
    // Uninstalls the shell before the member it points to is destroyed.
    pf::setDesktopShell(nullptr);
    pf::AppIni.kill();
  }

  // Opens the browse on a thread of its own.
  void openBrowse() {
    d.start(qb::BrowseWebsites, "");
    ASSERT_EQ(d.window().name(), "BrowseWebsites");
  }
  // `c` is 1-based, so column(3) reads cell r[2]. A row with fewer cells gives "", so each row
  // yields exactly one entry and positions match the rows.
  std::vector<std::string> column(int c, const std::string& in = "BrowseWebsites") {
    std::vector<std::string> out;
    for (const auto& r : d.rows("?BROWSE:1", in))
      out.push_back(c - 1 < static_cast<int>(r.size()) ? pf::trim(r[c - 1]) : "");
    return out;
  }
  std::string caption() { return d.window("BrowseWebsites").caption(); }
  // Empty when no box is open, so a test can check "no message" and "message text" the same way.
  std::string boxText() { return d.box() ? d.box()->message.text : std::string(); }
  std::string boxCaption() { return d.box() ? d.box()->message.caption : std::string(); }
  std::string count() { return d.text("?LOC:RECORDCOUNT", "BrowseWebsites"); }

  // Declared first, so it is built before the shell and driver and destroyed after them: the
  // folder outlives both.
  TempDir dir;
  pf::RecordingDesktopShell shell;
  // The driver's clock starts on the day for 10 December 2026, which the notes tests expect to see
  // as 10/12/2026.
  pf::TestDriver d{pf::dateToDay(2026, 12, 10), 9 * 360000 + 1};
};

}  // namespace qbtest
