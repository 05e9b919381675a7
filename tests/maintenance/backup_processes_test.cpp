// The data backup of the shipped program on a large file, killed at each moment of its
// work or meeting another process that writes meanwhile.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "data/dictionary.h"
#include "platform/store/cipher.h"
#include "platform/store/file.h"
#include "tests/support/child_process.h"
#include "tests/support/file_modes.h"
#include "tests/support/record_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace qbtest {
namespace {

int run(const std::vector<std::string>& argv) {
  ChildProcess p(argv);
  p.closeInput();
  return p.wait();
}

void generate(int websites) { ASSERT_EQ(run({QUILLBOX_GEN, std::to_string(websites)}), 0); }

template <class Record>
int countIn(const pf::FileDesc& desc, const std::string& path) {
  pf::FileDesc copy = desc;
  copy.diskName = path;
  Record r;
  pf::File f(copy, &r);
  if (f.open(pf::OpenMode::ReadOnly | pf::OpenMode::DenyNone) != pf::Err::None) return -1;
  int n = static_cast<int>(f.records());
  (void)f.close();
  return n;
}

// SQLite's own check of a copy, opened with the key of the file it was made from.
std::string integrityOf(const std::string& path, const pf::FileDesc& desc) {
  sqlite3* db = nullptr;
  std::string result;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      pf::keyConnection(db, pf::currentKey(desc)) == SQLITE_OK) {
    char* err = nullptr;
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* p, int, char** v, char**) {
          *static_cast<std::string*>(p) += v[0] ? v[0] : "";
          return 0;
        },
        &result, &err);
    if (err) result = err;
    sqlite3_free(err);
  }
  sqlite3_close(db);
  return result;
}

// The categories tell one round's set from another's.
void addCategory(const std::string& name) {
  addRecords<CategoryRecord>(CategoryDesc(), std::vector<std::string>{name},
                             [](CategoryRecord& r, const std::string& n) { r.CATEGORY = n; });
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

bool hasData(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

ino_t inodeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// How far a backup has come, as the destination shows it from outside: `staging` is the
// folder the copies are made in, `set` the backup folder, `oldSet` what the backup folder
// was before. A step once reached stays reached, however late a look comes.
enum class Step { None, FolderMade, WebsitesBegun, WebsitesCopied, LastFileBegun, SetsSwapped, Complete };

Step stepOf(const std::string& staging, const std::string& set, ino_t oldSet) {
  // The set first: once it has changed places the old one may lie where the copies were.
  if (inodeOf(set) != oldSet) return exists(staging) ? Step::SetsSwapped : Step::Complete;
  if (exists(staging + "/Category.tps")) return Step::LastFileBegun;
  if (exists(staging + "/Defaults.tps")) return Step::WebsitesCopied;
  if (hasData(staging + "/wsites.tps")) return Step::WebsitesBegun;
  return exists(staging) ? Step::FolderMade : Step::None;
}

// The kills: each comes at a random moment soon after the backup has reached its step.
struct Moment {
  const char* what;
  Step step;
};
const Moment Moments[] = {
    {"the folder for the copies made", Step::FolderMade}, {"the websites half copied", Step::WebsitesBegun},
    {"the websites copied", Step::WebsitesCopied},        {"the last file begun", Step::LastFileBegun},
    {"the two sets changed places", Step::SetsSwapped},   {"the backup complete", Step::Complete},
};
constexpr int kMostMicrosAfter = 3000;

class BackupProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    usb = dir.path() + "/usb";
    set = usb + "/SitesBup/";
    ::mkdir(usb.c_str(), 0777);
    std::ofstream("Drives.ini") << "[Drives]\nE=" << usb << "\n";
  }
  // The program with its backup window open, drive E: chosen.
  std::unique_ptr<ChildProcess> readyToBackUp() {
    auto p = std::make_unique<ChildProcess>(std::vector<std::string>{QUILLBOX_DRIVE, "--quiet"});
    for (const char* line : {"close", "choose ?FILECREATEADATABACKUP", "click ?EBUT"}) p->send(line);
    EXPECT_TRUE(p->waitFor("> click ?EBUT"));
    return p;
  }
  void backUpWhole() {
    auto p = readyToBackUp();
    for (const char* line : {"click ?STARTBUP", "answer &No", "quit"}) p->send(line);
    p->closeInput();
    EXPECT_EQ(p->wait(), 0);
  }
  std::pair<int, int> setCounts() {
    return {countIn<WSitesRecord>(WSitesDesc(), set + "wsites.tps"),
            countIn<CategoryRecord>(CategoryDesc(), set + "Category.tps")};
  }

  TempDir dir;
  std::string usb, set;
};

TEST_F(BackupProcesses, AKillAtAnyMomentLeavesTheOldSetOrTheNew) {
  generate(3000);
  backUpWhole();
  std::pair<int, int> last = setCounts();
  ASSERT_EQ(last.first, 3000);
  generate(30000);
  const std::string staging = usb + "/SitesBup.qbcopy", folder = usb + "/SitesBup";

  std::mt19937 random(std::random_device{}());
  int leftToMend = 0, round = 0;
  for (const Moment& m : Moments) {
    const int after = std::uniform_int_distribution<int>(0, kMostMicrosAfter)(random);
    SCOPED_TRACE(std::string(m.what) + ", then " + std::to_string(after) + " us");
    addCategory("Round " + std::to_string(round++));
    std::pair<int, int> source = {countIn<WSitesRecord>(WSitesDesc(), "wsites.tps"),
                                  countIn<CategoryRecord>(CategoryDesc(), "Category.tps")};
    const ino_t oldSet = inodeOf(folder);
    auto p = readyToBackUp();
    p->send("click ?STARTBUP");
    ASSERT_TRUE(p->waitFor("> click ?STARTBUP")) << p->output();
    const bool came = waitUntil([&] { return stepOf(staging, folder, oldSet) >= m.step; });
    std::this_thread::sleep_for(std::chrono::microseconds(after));
    p->kill9();
    EXPECT_TRUE(came) << "the backup never got there";
    if (exists(staging)) ++leftToMend;

    std::pair<int, int> now = setCounts();
    EXPECT_TRUE(now == last || now == source)
        << "set of " << now.first << " websites and " << now.second << " categories; before " << last.first << "/"
        << last.second << ", source " << source.first << "/" << source.second;
    EXPECT_EQ(integrityOf(set + "wsites.tps", WSitesDesc()), "ok");
    EXPECT_EQ(integrityOf(set + "Category.tps", CategoryDesc()), "ok");
    last = now;
  }
  EXPECT_GT(leftToMend, 0) << "no kill came while the copies were written";

  // The next backup tidies whatever the kills left: the backup folder and its copies only.
  backUpWhole();
  EXPECT_EQ(setCounts().first, countIn<WSitesRecord>(WSitesDesc(), "wsites.tps"));
  std::map<std::string, int> entries;
  entriesBelow(usb, entries);
  std::set<std::string> left;
  for (const auto& e : entries) left.insert(e.first);
  EXPECT_EQ(left, (std::set<std::string>{"SitesBup", "SitesBup/wsites.tps", "SitesBup/Defaults.tps",
                                         "SitesBup/Access.tps", "SitesBup/Category.tps"}));
}

// Another program adding websites all along, kLot at a time in one transaction each,
// however long a lot takes. (quillbox-gen commits whenever a time slice is spent, so on
// a busy machine its lots are cut into several transactions.) Ends only by SIGKILL.
constexpr int kLot = 1000;

[[noreturn]] void addLotsAllAlong() {
  ::setpgid(0, 0);
  WSitesRecord r;
  pf::File f(WSitesDesc(), &r);
  for (int lot = 0;; ++lot) {
    if (f.open() == pf::Err::None) {
      bool whole = f.logout() == pf::Err::None;
      for (int i = 0; whole && i < kLot; ++i) {
        r = WSitesRecord{};
        r.DESCRIPTION = "Lot " + std::to_string(lot) + " site " + std::to_string(i);
        r.WEBADDRESS = "https://lot" + std::to_string(lot) + ".example/" + std::to_string(i);
        r.CATEGORY = "News";
        whole = f.add() == pf::Err::None;
      }
      // A lot that meets the backup's lock goes back whole and is tried again.
      if (!whole || f.commit() != pf::Err::None) (void)f.rollback();
      (void)f.close();
    }
    // Its pace between lots, not a wait for anything: the backup's lock waits get a turn.
    ::usleep(20 * 1000);
  }
}

TEST_F(BackupProcesses, AnotherProgramWritingMeanwhileGetsNoHalfWrittenCopy) {
  generate(30000);
  pid_t writer = fork();
  if (writer == 0) addLotsAllAlong();
  ::setpgid(writer, writer);
  // Stopped however the test ends.
  struct Stop {
    pid_t group;
    ~Stop() {
      ::kill(-group, SIGKILL);
      ::waitpid(group, nullptr, 0);
    }
  } stop{writer};
  // The backups start once the writer is at work, however slow the machine.
  ASSERT_TRUE(waitUntil([] { return countIn<WSitesRecord>(WSitesDesc(), "wsites.tps") > 30000; }))
      << "the writer never committed a lot";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    backUpWhole();
    int n = setCounts().first;
    EXPECT_GT(n, 30000);
    EXPECT_EQ(n % kLot, 0) << n << " websites: a transaction cut in two";
    EXPECT_EQ(integrityOf(set + "wsites.tps", WSitesDesc()), "ok");
  }
}

}  // namespace
}  // namespace qbtest
