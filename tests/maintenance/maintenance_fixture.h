// A working folder with the data files, the program's globals at their defaults, and a
// driver that plays the user.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "data/globals.h"
#include "maintenance/maintenance.h"
#include "platform/classes/error_manager.h"
#include "platform/classes/ini_manager.h"
#include "platform/core/strings.h"
#include "platform/store/file.h"
#include "platform/ui/test_driver.h"
#include "platform/ui/ui.h"
#include "shell/main_frame.h"
#include "shell/main_program.h"
#include "tests/support/record_files.h"
#include "tests/support/temp_dir.h"

namespace qbtest {

struct Web {
  std::string address;
  std::uint8_t colour = 1, highlight = 0, favourite = 0;
};

// Writes a fresh websites file holding the given sites in order. Each one is described "Site 1",
// "Site 2" and so on, counting from 1, and filed under "News". The tests find websites again by
// those descriptions. An ASSERT failure returns from this function only, and the file is then not
// closed.
inline void writeSites(const std::vector<Web>& sites) {
  WSitesRecord r;
  pf::File f(WSitesDesc(), &r);
  ASSERT_EQ(f.create(), pf::Err::None);
  ASSERT_EQ(f.open(), pf::Err::None);
  // The adds all fall between logout and the commit below, so they are written as one batch.
  ASSERT_EQ(f.logout(), pf::Err::None);
  int n = 0;
  for (const auto& s : sites) {
    // Clears the record for each site so that no field carries over from the site before it.
    r = WSitesRecord{};
    r.DESCRIPTION = "Site " + std::to_string(++n);
    r.WEBADDRESS = s.address;
    r.CATEGORY = "News";
    r.TEXTCOLOR = s.colour;
    r.HIGHLIGHT = s.highlight;
    r.FAVOURITEYN = s.favourite;
    ASSERT_EQ(f.add(), pf::Err::None);
  }
  ASSERT_EQ(f.commit(), pf::Err::None);
  (void)f.close();
}

inline std::vector<WSitesRecord> readSites() { return readRecords<WSitesRecord>(WSitesDesc()); }

// Unlike writeSites there is no logout or commit, so each add stands on its own; only CATEGORY is
// set on the shared record.
inline void writeCategories(const std::vector<std::string>& names) {
  CategoryRecord r;
  pf::File f(CategoryDesc(), &r);
  ASSERT_EQ(f.create(), pf::Err::None);
  ASSERT_EQ(f.open(), pf::Err::None);
  for (const auto& n : names) {
    r.CATEGORY = n;
    ASSERT_EQ(f.add(), pf::Err::None);
  }
  (void)f.close();
}

// The file binds to the local copy r, so the new file holds exactly one record equal to pref.
inline void writePrefs(const DefaultsRecord& pref) {
  DefaultsRecord r = pref;
  pf::File f(DefaultsDesc(), &r);
  ASSERT_EQ(f.create(), pf::Err::None);
  ASSERT_EQ(f.open(), pf::Err::None);
  ASSERT_EQ(f.add(), pf::Err::None);
  (void)f.close();
}

// set() goes to the start and next() reads the first record. EXPECT is used rather than ASSERT
// because ASSERT cannot return from a function with a value.
inline DefaultsRecord readPrefs() {
  DefaultsRecord r;
  pf::File f(DefaultsDesc(), &r);
  EXPECT_EQ(f.open(), pf::Err::None);
  f.set();
  EXPECT_EQ(f.next(), pf::Err::None);
  (void)f.close();
  return r;
}

// Binary mode keeps the CR LF line ends that the CSV tests compare. A missing file gives "".
inline std::string slurp(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class MaintenanceTest : public ::testing::Test {
 protected:
  // Brings back the globals that the maintenance passes read and clear, so no test sees a value
  // left behind by the one before it.
  void SetUp() override {
    pf::AppErrors.init();
    pf::AppIni.init("Linkvue.ini");
    qb::installThreadHooks();
    qb::registerProcedures();
    GLO_DefaultBupDrive = "";
    GLO_Win_BackupDataThread = 0;
    GLO_RemoveTagMode = 0;
    GLO_CSVRecordCount = 0;
    pf::setNoTips(false);
  }
  // Turns tips back on so that a test which turned them off does not pass that on.
  void TearDown() override {
    pf::setNoTips(false);
    pf::AppIni.kill();
  }
  // The open box's caption and text ("" when none).
  std::string box() { return d.box() ? d.box()->message.caption + ": " + d.box()->message.text : ""; }
  // Answers the open box, which must have `caption`.
  void expectBox(const std::string& caption, const std::string& answer = "&OK") {
    // An ASSERT here ends expectBox only, not the calling test.
    ASSERT_NE(d.box(), nullptr) << "expected " << caption;
    EXPECT_EQ(d.box()->message.caption, caption) << d.box()->message.text;
    d.answer(answer);
  }
  bool isOpen(const std::string& name) {
    for (const auto& w : d.windows())
      if (w.name == name) return true;
    return false;
  }

  // Declared before d, so the folder exists before the driver is built and outlives it.
  TempDir dir;
  pf::TestDriver d;
};

}  // namespace qbtest
