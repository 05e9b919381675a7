// The data backup window, played by a user, with drive letters led to test folders.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/store/cipher.h"
#include "tests/maintenance/maintenance_fixture.h"
#include "tests/support/file_modes.h"

namespace qbtest {
namespace {

// The close warning, expected whenever the window closes before a backup has completed.
const char* const NothingBackedUp = "No data files have been backed up!";
// Expected exactly as the message box holds it, '|' characters included.
const char* const CopyError =
    "Some possible reasons...|     - Is drive the letter entered correct?|     - Is the backup media in the "
    "selected drive?|     - Is the disk full?||     Please check then retry.";

// The records of a copy of a data file, read with that file's declaration and key.
template <class Record>
std::vector<Record> readCopy(const pf::FileDesc& desc, const std::string& path) {
  // Same declaration and key, pointed at the copy, so a backup is read just as the live file would
  // be.
  pf::FileDesc copy = desc;
  copy.diskName = path;
  return readRecords<Record>(copy);
}

// The web addresses in the order readRecords returned them.
std::vector<std::string> addresses(const std::vector<WSitesRecord>& sites) {
  std::vector<std::string> out;
  for (const auto& s : sites) out.push_back(s.WEBADDRESS.str());
  return out;
}

// Data for each test: one website, two categories and a defaults record. Drives lead to folders
// under the temporary directory.
class Backup : public MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    writeSites({{"http://a.org"}});
    writeCategories({"All Categories", "News"});
    writePrefs(DefaultsRecord{});
    usb = dir.path() + "/usb";
    (void)pf::makeDirectory(usb);
    (void)pf::makeDirectory(dir.path() + "/home");
    // C leads to home, E to usb, and F to nothing. G leads to a folder that is never made, so F
    // and G are the letters that cannot be copied to.
    std::ofstream("Drives.ini") << "[Drives]\nC=" << dir.path() << "/home\nE=" << usb << "\nF=\nG=" << dir.path()
                                << "/not-mounted\n";
  }
  // Asserts that the window opened, so a test never clicks into some other window.
  void open() {
    d.start(qb::Win_BackupData);
    ASSERT_EQ(d.window().name(), "Win_BackupData");
  }
  std::string usb;
};

// G, the default drive, is shown first. Pressing E makes the SitesBup folder at once, before Start
// is pressed. Only the data files that are present are copied.
TEST_F(Backup, DriveButtonPreparesFolderAndCopiesPresentFiles) {
  // No Access.tps here: it is skipped and the others still go.
  ScopedUmask anyoneMay(0);
  GLO_DefaultBupDrive = "G";
  open();
  EXPECT_EQ(d.text("?LOC:DRIVELETTER"), "G");
  d.click("?EBUT");
  EXPECT_EQ(d.box(), nullptr) << box();
  EXPECT_EQ(d.text("?FULLDIRECTORYNAME"), "E:\\SitesBup");
  EXPECT_TRUE(pf::fileExists(usb + "/SitesBup"));
  d.click("?STARTBUP");
  ASSERT_NE(d.box(), nullptr);
  EXPECT_EQ(d.box()->message.text, "The backup process is complete.||   Create another backup?");
  EXPECT_EQ(d.box()->message.caption, "Data Backup...");
  const std::string to = usb + "/SitesBup/";
  EXPECT_EQ(addresses(readCopy<WSitesRecord>(WSitesDesc(), to + "wsites.tps")),
            std::vector<std::string>{"http://a.org"});
  EXPECT_EQ(readCopy<CategoryRecord>(CategoryDesc(), to + "Category.tps").size(), 2u);
  EXPECT_EQ(readCopy<DefaultsRecord>(DefaultsDesc(), to + "Defaults.tps").size(), 1u);
  for (const char* f : {"wsites.tps", "Defaults.tps", "Category.tps"}) EXPECT_EQ(modeOf(to + f), 0600) << f;
  EXPECT_FALSE(pf::fileExists(to + "Access.tps"));
  // After a completed backup, Start stays disabled until another backup is asked for.
  EXPECT_FALSE(d.enabled("?STARTBUP"));
  d.answer("&No");
  EXPECT_EQ(d.box(), nullptr) << "a completed backup closes without the warning: " << box();
  EXPECT_FALSE(isOpen("Win_BackupData"));
}

// Answering Yes clears the letter, gives it the focus and enables Start again. Close then asks
// nothing, because a backup has already completed.
TEST_F(Backup, AnotherBackupThenCloseAsksNothing) {
  open();
  d.click("?EBUT");
  d.click("?STARTBUP");
  d.answer("&Yes");
  EXPECT_EQ(d.focused(), "?LOC:DRIVELETTER");
  EXPECT_TRUE(d.enabled("?STARTBUP"));
  EXPECT_EQ(d.text("?LOC:DRIVELETTER"), "");
  d.click("?CLOSE");
  EXPECT_EQ(d.box(), nullptr) << box();
  EXPECT_FALSE(isOpen("Win_BackupData"));
}

// Empty, a digit and a lowercase letter are each refused with the same message, and the focus goes
// back to the letter. With nothing backed up, Close warns before the window shuts.
TEST_F(Backup, RefusedLettersAndCloseWithoutBackup) {
  open();
  for (const char* letter : {"", "5", "e"})
    [&] {
      SCOPED_TRACE(letter);
      d.enter("?LOC:DRIVELETTER", letter);
      d.click("?STARTBUP");
      ASSERT_NE(d.box(), nullptr);
      EXPECT_EQ(d.box()->message.text, "The Drive Letter must be in the range of [ A - Z ].");
      expectBox("No Destination Drive!");
      EXPECT_EQ(d.box(), nullptr) << box();
      EXPECT_EQ(d.focused(), "?LOC:DRIVELETTER");
    }();
  d.click("?CLOSE");
  ASSERT_NE(d.box(), nullptr);
  EXPECT_EQ(d.box()->message.text, NothingBackedUp);
  expectBox("Close selected!");
  EXPECT_FALSE(isOpen("Win_BackupData"));
}

// The first press on C only warns, and the copy is made on the second press.
TEST_F(Backup, DriveCWarnsOnceThenBacksUp) {
  open();
  d.enter("?LOC:DRIVELETTER", "C");
  d.click("?STARTBUP");
  expectBox("Are you sure?");
  EXPECT_EQ(d.box(), nullptr) << "the first press copies nothing: " << box();
  EXPECT_EQ(d.focused(), "?LOC:DRIVELETTER");
  EXPECT_FALSE(pf::fileExists(dir.path() + "/home/SitesBup"));
  d.click("?STARTBUP");
  expectBox("Data Backup...", "&No");
  EXPECT_TRUE(pf::fileExists(dir.path() + "/home/SitesBup/wsites.tps"));
}

// F leads to an empty entry and G to a missing folder. Both end in the same copy error, and both
// buttons stay usable for another try.
TEST_F(Backup, LetterLeadingNowhereIsACopyError) {
  const char* const reasons = CopyError;
  open();
  for (const char* button : {"?FBUT", "?GBUT"})
    [&] {  // no folder given; a folder not there
      SCOPED_TRACE(button);
      d.click(button);
      d.click("?STARTBUP");
      ASSERT_NE(d.box(), nullptr);
      EXPECT_EQ(d.box()->message.text, reasons);
      expectBox("Error...");
      EXPECT_TRUE(d.enabled("?STARTBUP"));
      EXPECT_TRUE(d.enabled("?CLOSE"));
    }();
  d.click("?CLOSE");
  ASSERT_NE(d.box(), nullptr);
  EXPECT_EQ(d.box()->message.text, NothingBackedUp);
  d.answer(1);
}

// Tried once as a plain file and once as a link to a file outside usb. Both times the backup fails
// with the copy error, the user's file keeps its contents, and no staging folder is left behind.
TEST_F(Backup, ASitesBupThatIsNotAFolderIsNeverWrittenOver) {
  for (bool link : {false, true})
    [&] {
      SCOPED_TRACE(link ? "a link to a file" : "a plain file");
      const std::string mine = link ? dir.path() + "/my-file" : usb + "/SitesBup";
      (void)pf::removeFile(usb + "/SitesBup");
      ::rmdir((usb + "/SitesBup").c_str());
      std::ofstream(mine) << "the user's own";
      if (link) {
        ASSERT_EQ(::symlink(mine.c_str(), (usb + "/SitesBup").c_str()), 0);
      }
      open();
      d.click("?EBUT");
      d.click("?STARTBUP");
      ASSERT_NE(d.box(), nullptr);
      EXPECT_EQ(d.box()->message.text, CopyError);
      expectBox("Error...");
      EXPECT_EQ(slurp(mine), "the user's own");
      EXPECT_TRUE(d.enabled("?STARTBUP"));
      d.click("?CLOSE");
      ASSERT_NE(d.box(), nullptr);
      EXPECT_EQ(d.box()->message.text, NothingBackedUp);
      d.answer(1);
      EXPECT_FALSE(pf::fileExists(usb + "/SitesBup.qbcopy"));
    }();
}

// Three hundred sites are in the file before a killed writer's delete of all of them.
TEST_F(Backup, AJournalLeftHotByACrashIsPlayedBackIntoTheCopy) {
  std::vector<Web> sites;
  for (int i = 0; i < 300; ++i) sites.push_back({"http://site" + std::to_string(i) + ".org"});
  writeSites(sites);
  // Another program killed in the middle of a write, part of it already in the file.
  pid_t child = fork();
  if (child == 0) {
    sqlite3* db = nullptr;
    sqlite3_open_v2("wsites.tps", &db, SQLITE_OPEN_READWRITE, nullptr);
    pf::keyConnection(db, pf::currentKey(WSitesDesc()));
    // cache_size=1 makes the uncommitted delete spill changed pages into the database file, with
    // their old contents kept in the journal. The SIGKILL then stops any rollback from running.
    sqlite3_exec(db, "PRAGMA cache_size=1; BEGIN; DELETE FROM rec;", nullptr, nullptr, nullptr);
    kill(getpid(), SIGKILL);
  }
  int st = 0;
  waitpid(child, &st, 0);
  struct stat js {};
  // Without a non-empty journal the test would show nothing, so it stops here.
  ASSERT_EQ(::stat("wsites.tps-journal", &js), 0);
  ASSERT_GT(js.st_size, 0) << "the writer left no journal";

  open();
  d.click("?EBUT");
  d.click("?STARTBUP");
  expectBox("Data Backup...", "&No");
  // The copy has all 300 records, so the deleted pages were not copied as they lay. The live file
  // also reads 300 afterwards.
  EXPECT_EQ(readCopy<WSitesRecord>(WSitesDesc(), usb + "/SitesBup/wsites.tps").size(), 300u);
  EXPECT_EQ(readSites().size(), 300u);
}

// With no table, asking for E gives an empty folder and writes a default table in its place.
TEST_F(Backup, DriveTableMadeWhenMissing) {
  (void)pf::removeFile("Drives.ini");
  EXPECT_EQ(qb::driveFolder('E'), "");
  EXPECT_TRUE(pf::fileExists("Drives.ini"));
  std::string table = slurp("Drives.ini");
  for (const char* entry : {"[Drives]", "C=", "D=", "H="}) EXPECT_NE(table.find(entry), std::string::npos) << entry;
}

TEST_F(Backup, TheDriveTableKeepsTheUsersCommentsAndBlankLines) {
  const char* h = std::getenv("HOME");
  // With HOME unset, C is expected to lead to an empty value.
  const std::string home = h ? h : "";
  const std::string commented = "; Where each drive letter leads\n\n[Drives]\n; the stick\nE=" + usb +
                                "\n\n  ; left empty for now\nF=\n\n; end\n";
  const struct {
    const char* name;
    std::string table, after;
    std::string folder;  // where E: leads
  } cases[] = {
      {"a table of the user's", commented, commented, usb},
      {"comments without the table", "; Drive letters\n\n",
       "; Drive letters\n\n[Drives]\nC=" + home + "\nD=\nE=\nF=\nG=\nH=\n\n[Sectors]\nDrives=1\n", ""},
  };
  // A table of the user's is read and left byte for byte. A file with only comments keeps them,
  // and the default table is added after them with E empty.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream("Drives.ini", std::ios::trunc) << c.table;
    EXPECT_EQ(qb::driveFolder('E'), c.folder);
    EXPECT_EQ(slurp("Drives.ini"), c.after);
  }
}

}  // namespace
}  // namespace qbtest
