// The access objects: the open policy, creation, validation, priming, reading and
// writing through them, and their life on each program thread.
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "platform/classes/error_manager.h"
#include "tests/data/data_fixture.h"
#include "tests/support/lock_holder.h"

namespace {

using qbtest::DataTest;

// Reads the whole file as raw bytes; a missing file gives an empty string.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole file at path with the given bytes.
void writeBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Category names in key order, read through the thread's accessor.
std::string categories() {
  Category().set(CAT_CatKey());
  std::string names;
  while (Access_Category().FileNext() == pf::Level::Benign) names += CAT->CATEGORY.clip() + ";";
  return names;
}

// Builds Category.tps straight through pf::File, without the accessors, and adds the names in the
// given order. An ASSERT failure inside this void helper returns only from the helper.
void makeCategoryFile(std::initializer_list<const char*> names) {
  CategoryRecord rec;
  pf::File f(CategoryDesc(), &rec);
  ASSERT_EQ(f.create(), pf::Err::None);
  ASSERT_EQ(f.open(), pf::Err::None);
  for (const char* n : names) {
    rec.CATEGORY = n;
    ASSERT_EQ(f.add(), pf::Err::None);
  }
  (void)f.close();
}

// Another opener of Category.tps that denies others write access while it lives, or
// another program that holds it locked.
struct Holder {
  CategoryRecord rec;
  std::unique_ptr<pf::File> file;
  std::unique_ptr<qbtest::LockHolder> program;
  // Opens the category file read-only while denying write access to every other opener, until
  // release() is called.
  void hold() {
    file = std::make_unique<pf::File>(CategoryDesc(), &rec);
    ASSERT_EQ(file->open(pf::OpenMode::ReadOnly | pf::OpenMode::DenyWrite), pf::Err::None);
  }
  void lock() {
    // Stands for another program holding Category.tps locked.
    program = std::make_unique<qbtest::LockHolder>("Category.tps");
    ASSERT_TRUE(program->holding());
  }
  // Destroys both holders; the tests expect write access to come back afterwards.
  void release() {
    file.reset();
    program.reset();
  }
};

// ---------------------------------------------------------------------------------
// Open policy

enum class Outcome { ReadWrite, ReadOnly, Ended };

struct Situation {
  const char* name;
  // Runs inside the test's folder before the thread opens the relation, and sets up the file for
  // this situation.
  void (*prepare)(Holder&);
  std::vector<std::string> captions;  // what the user is shown, in order
  Outcome outcome;
  const char* lastText = nullptr;  // the last message's text, when it matters
};

// Declared ahead because kSituations refers to it; the definition is at the end of the file.
void damageKeys(Holder&);

// In each row the open either goes on read-write, falls back to read-only, or ends the program. A
// missing file raises no message and is created holding the two reserved rows. A denied write
// falls back to read-only, so the later insert is refused. A damaged index shows a single Invalid
// Key message and then works normally.
const Situation kSituations[] = {
    {"missing file", [](Holder&) {}, {}, Outcome::ReadWrite},
    {"write denied by another opener",
     [](Holder& h) {
       makeCategoryFile({"All Categories", "Default"});
       h.hold();
     },
     {"Access Denied", "Record Insert Error"},
     Outcome::ReadOnly},
    {"damaged key index", damageKeys, {"Invalid Key"}, Outcome::ReadWrite},
    // Neither reading nor writing while the program holds it: the read-only try fails too.
    {"locked by another program",
     [](Holder& h) {
       makeCategoryFile({"All Categories", "Default"});
       h.lock();
     },
     {"Access Denied", "File Access Error"},
     Outcome::Ended,
     "File Category.tps could not be opened.  Error: Access Denied."},
    {"not a database",
     [](Holder&) { writeBytes("Category.tps", std::string(5000, 'x')); },
     {"File Access Error"},
     Outcome::Ended},
    {"a column the record does not declare",
     [](Holder&) {
       makeCategoryFile({"All Categories", "Default"});
       // Adds a column named COLOUR to the table rec directly through SQLite, so the file no
       // longer matches the record's declaration.
       sqlite3* db = nullptr;
       ASSERT_EQ(sqlite3_open_v2("Category.tps", &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
       EXPECT_EQ(sqlite3_exec(db, "ALTER TABLE rec ADD COLUMN COLOUR TEXT", nullptr, nullptr, nullptr), SQLITE_OK);
       sqlite3_close(db);
     },
     {"File Access Error"},
     Outcome::Ended,
     "File Category.tps could not be opened.  Error: Invalid Record Declaration."},
    {"missing and cannot be created",
     [](Holder&) {
       // A working folder that was removed: nothing can be made in it.
       ASSERT_EQ(mkdir("gone", 0700), 0);
       ASSERT_EQ(chdir("gone"), 0);
       ASSERT_EQ(rmdir("../gone"), 0);
     },
     {"File Creation Error"},
     Outcome::Ended},
};

TEST_F(DataTest, OpenPolicyHandlesEachSituation) {
  // Each situation runs in its own lambda, so a failed ASSERT ends only that situation and the
  // loop goes on to the next one.
  for (const Situation& s : kSituations)
    [&] {
      SCOPED_TRACE(s.name);
      ASSERT_EQ(chdir(dir.path().c_str()), 0);
      pf::testing::resetRuntime();
      msgs.clear();
      unlink("Category.tps");
      Holder holder;
      s.prepare(holder);
      bool openReturned = false;
      int openLevel = -1, readLevel = -1, insertLevel = -1;
      std::string names;
      // When the open ends the program, the thread body does not continue past RelationOpen, so
      // openReturned stays false.
      runThread([&] {
        openLevel = Relate_Category().RelationOpen();
        openReturned = true;
        names = categories();
        CAT->CATEGORY = "Default";
        readLevel = Access_Category().FileFetch(CAT_CatKey());
        CAT->CATEGORY = "Added";
        insertLevel = Access_Category().FileInsert();
        Relate_Category().RelationClose();
      });
      EXPECT_EQ(captions(), s.captions);
      // An ended program must show a last message that contains the ending prompt. When lastText
      // is given, that message must start with it.
      if (s.outcome == Outcome::Ended) {
        EXPECT_FALSE(openReturned);
        EXPECT_TRUE(pf::programEnded());
        ASSERT_FALSE(msgs.messages().empty());
        EXPECT_NE(msgs.messages().back().text.find("  Press OK to end this application"), std::string::npos);
        if (s.lastText) {
          EXPECT_EQ(msgs.messages().back().text.find(s.lastText), 0u);
        }
        return;
      }
      // Every open that returns reads the two reserved rows and fetches Default. The insert then
      // returns 0 on a read-write open and Notify on a read-only one.
      EXPECT_EQ(openLevel, 0);
      EXPECT_EQ(names, "All Categories;Default;");
      EXPECT_EQ(readLevel, 0);
      EXPECT_EQ(insertLevel, s.outcome == Outcome::ReadWrite ? 0 : pf::Level::Notify);
    }();
}

// The fallback message names the file. After the holder lets go, a fresh open gets write access
// again and shows no message.
TEST_F(DataTest, ReadOnlyFallbackNamesTheFileAndLastsForThatOpenOnly) {
  makeCategoryFile({"All Categories", "Default"});
  Holder holder;
  holder.hold();
  MakeThreadAccess();
  ASSERT_EQ(Relate_Category().RelationOpen(), 0);
  ASSERT_EQ(msgs.messages().size(), 1u);
  EXPECT_EQ(msgs.messages()[0].text, "Could not get write access to Category.tps so trying read-only.");
  CAT->CATEGORY = "Blocked";
  EXPECT_EQ(Access_Category().FileInsertQuiet(), pf::Level::Notify);
  Relate_Category().RelationClose();

  holder.release();
  msgs.clear();
  ASSERT_EQ(Relate_Category().RelationOpen(), 0);
  CAT->CATEGORY = "Allowed";
  EXPECT_EQ(Access_Category().FileInsert(), 0);
  EXPECT_TRUE(msgs.messages().empty());
  // "Blocked" was never written and "Allowed" sorts between the reserved rows.
  EXPECT_EQ(categories(), "All Categories;Allowed;Default;");
  Relate_Category().RelationClose();
}

TEST_F(DataTest, WaitingForAnotherProgramsLockLetsTheOtherThreadsRun) {
  makeCategoryFile({"All Categories", "Default"});
  Holder holder;
  holder.lock();
  // The other program lets go once the user has been told of the read-only open.
  pf::MessageHandler recorded = pf::messageHandler();
  // Wraps the recorded handler. When the Access Denied message is shown the lock is released, and
  // the request is then passed on so that captions() still records it.
  pf::setMessageHandler([&holder, recorded](const pf::MessageRequest& r) {
    if (r.caption == "Access Denied") holder.release();
    return recorded(r);
  });
  bool opened = false;
  int openLevel = -1, insertLevel = -1, turnsWhileWaiting = 0;
  std::string names;
  // These hooks give each started thread its own access objects and free them when the thread
  // ends.
  pf::setThreadStartHook(MakeThreadAccess);
  pf::setThreadExitHook(FreeThreadAccess);
  pf::start(
      [&] {
        openLevel = Relate_Category().RelationOpen();
        opened = true;
        names = categories();
        CAT->CATEGORY = "Added";
        insertLevel = Access_Category().FileInsert();
        Relate_Category().RelationClose();
      },
      50000);
  pf::start(
      [&] {
        // Counts this thread's turns until the other thread's open returns. More than ten turns
        // shows that the wait for the lock did not stop other threads from running.
        while (!opened) {
          ++turnsWhileWaiting;
          pf::yieldFor(10);
        }
      },
      50000);
  pf::runUntilIdle();
  EXPECT_FALSE(pf::programEnded());
  // The lock went at the Access Denied message, yet that open still fell back to read-only, so the
  // insert in the same open is refused.
  EXPECT_EQ(captions(), (std::vector<std::string>{"Access Denied", "Record Insert Error"}));
  EXPECT_EQ(openLevel, 0);
  EXPECT_EQ(names, "All Categories;Default;");
  EXPECT_EQ(insertLevel, pf::Level::Notify);
  EXPECT_GT(turnsWhileWaiting, 10);

  // Once the program has gone the file is as it was, and writable again.
  msgs.clear();
  runThread([&] {
    ASSERT_EQ(Relate_Category().RelationOpen(), 0);
    CAT->CATEGORY = "Added";
    EXPECT_EQ(Access_Category().FileInsert(), 0);
    names = categories();
    Relate_Category().RelationClose();
  });
  EXPECT_TRUE(msgs.messages().empty());
  // "Added" sorts before "All Categories" because 'd' comes before 'l'.
  EXPECT_EQ(names, "Added;All Categories;Default;");
}

TEST_F(DataTest, CreatedCategoryFileHoldsTheReservedRowsAndLeavesTheBufferAlone) {
  MakeThreadAccess();
  CAT->CATEGORY = "Typed";
  ASSERT_EQ(Relate_Category().RelationOpen(), 0);
  // Creating the file and adding the reserved rows leaves the thread's record buffer as the caller
  // set it.
  EXPECT_EQ(CAT->CATEGORY.clip(), "Typed");
  EXPECT_EQ(categories(), "All Categories;Default;");
  Relate_Category().RelationClose();

  // A file that exists, even an empty one, is left as it is.
  makeCategoryFile({});
  ASSERT_EQ(Relate_Category().RelationOpen(), 0);
  EXPECT_EQ(categories(), "");
  Relate_Category().RelationClose();
}

TEST_F(DataTest, WebsitesAndPasswordFilesHoldNoPlainText) {
  MakeThreadAccess();
  ASSERT_EQ(Relate_WSites().RelationOpen(), 0);
  Access_WSites().FilePrimeRecord();
  WEB->DESCRIPTION = "ZebraDescription";
  WEB->PASSWORD = "ZebraPassword";
  WEB->SiteNotes = "ZebraNotes";
  ASSERT_EQ(Access_WSites().FileInsert(), 0);
  Relate_WSites().RelationClose();
  ASSERT_EQ(Relate_Access().RelationOpen(), 0);
  ACC->PWORD = "ZebraProgramPassword";
  ASSERT_EQ(Access_Access().FileInsert(), 0);
  Relate_Access().RelationClose();
  ASSERT_EQ(Relate_Category().RelationOpen(), 0);
  Relate_Category().RelationClose();

  // Each marker begins with "Zebra", so one search of the raw bytes covers all of them.
  const std::string web = fileBytes("wsites.tps"), acc = fileBytes("Access.tps");
  ASSERT_FALSE(web.empty());
  ASSERT_FALSE(acc.empty());
  EXPECT_EQ(web.find("Zebra"), std::string::npos);
  EXPECT_EQ(acc.find("Zebra"), std::string::npos);
  // The plain category file shows its rows: the search itself works.
  EXPECT_NE(fileBytes("Category.tps").find("All Categories"), std::string::npos);

  // And the records come back through the owner password.
  ASSERT_EQ(Relate_Access().RelationOpen(), 0);
  Access().set();
  ASSERT_EQ(Access_Access().FileNext(), 0);
  EXPECT_EQ(ACC->PWORD.clip(), "ZebraProgramPassword");
  Relate_Access().RelationClose();
}

// ---------------------------------------------------------------------------------
// Field checks and priming

TEST_F(DataTest, PreferencesRecordNumberMustLieInZeroToOne) {
  // Field 1 is checked against the range 0 .. 1: values 0 and 1 pass, while 2 and 255 give Notify.
  MakeThreadAccess();
  struct Case {
    int value;
    int level;
  };
  for (Case c : {Case{0, 0}, Case{1, 0}, Case{2, pf::Level::Notify}, Case{255, pf::Level::Notify}})
    [&] {
      SCOPED_TRACE(c.value);
      msgs.clear();
      PREF->RECORDNUMBER = static_cast<pf::Byte>(c.value);
      // The quiet check returns the same level as the reporting check but posts no message. The
      // reporting check posts one Range Error only when the value is out of range.
      EXPECT_EQ(Access_Defaults().FileValidateFieldQuiet(1), c.level);
      EXPECT_TRUE(msgs.messages().empty());
      EXPECT_EQ(Access_Defaults().FileValidateFieldReport(1), c.level);
      if (c.level == 0) {
        EXPECT_TRUE(msgs.messages().empty());
      } else {
        ASSERT_EQ(msgs.messages().size(), 1u);
        EXPECT_EQ(msgs.messages()[0].caption, "Range Error");
        EXPECT_EQ(msgs.messages()[0].text, "The value of PREF:RecordNumber must be in range 0 .. 1.");
      }
    }();
  // Other fields take any value.
  PREF->RECORDNUMBER = 9;
  // Field 2 passes even though RECORDNUMBER is out of range: the check looks only at the field it
  // is given.
  EXPECT_EQ(Access_Defaults().FileValidateFieldReport(2), 0);
}

TEST_F(DataTest, PrimingANewWebsiteZeroesTheTagBytesOverAnOldRecord) {
  MakeThreadAccess();
  // Every byte of the buffer is set to 1, so any field that priming leaves alone still reads 1
  // afterwards.
  std::memset(static_cast<void*>(&*WEB), 1, sizeof(WSitesRecord));
  Access_WSites().FilePrimeRecord(true);  // keep the rest
  EXPECT_EQ(WEB->FAVOURITEYN + WEB->QZVT_YN + WEB->HIGHLIGHT + WEB->HIGHLIGHT2 + WEB->HIGHLIGHT3, 0);
  EXPECT_EQ(WEB->TEXTCOLOR, 1);
  EXPECT_EQ(WEB->DESCRIPTION.b[0], 1);

  std::memset(static_cast<void*>(&*WEB), 1, sizeof(WSitesRecord));
  // A full prime clears every field, TEXTCOLOR included, whereas the partial prime above sets
  // TEXTCOLOR to 1.
  Access_WSites().FilePrimeRecord();
  EXPECT_TRUE(WEB->DESCRIPTION.blank());
  EXPECT_TRUE(WEB->WEBADDRESS.blank());
  EXPECT_TRUE(WEB->SiteNotes.blank());
  EXPECT_EQ(WEB->FAVOURITEYN + WEB->HIGHLIGHT3 + WEB->TEXTCOLOR, 0);
  EXPECT_EQ(WEB->VISITS.get(), 0);
  EXPECT_EQ(WEB->DATEADDED.get(), 0);
}

// ---------------------------------------------------------------------------------
// Reading, writing, deleting

TEST_F(DataTest, NextTellsTheEndOfTheFileFromAReadError) {
  MakeThreadAccess();
  ASSERT_EQ(Relate_WSites().RelationOpen(), 0);
  WSites().set(WEB_KeyDescription());
  // On an empty file, Next and Previous both give Notify and post no message, which is how the end
  // of the file reads.
  EXPECT_EQ(Access_WSites().FileNext(), pf::Level::Notify);
  EXPECT_EQ(Access_WSites().FilePrevious(), pf::Level::Notify);
  EXPECT_TRUE(msgs.messages().empty());

  // A sequence over a file that went away underneath is a read error, not the end.
  Relate_WSites().RelationClose();
  ASSERT_EQ(Relate_WSites().RelationOpen(), 0);
  (void)WSites().close();  // behind the accessor's back
  // The accessor still counts the file as open, so the read fails as Fatal. The quiet call posts
  // nothing, and the plain call posts a single Record Retrieval Error.
  EXPECT_EQ(Access_WSites().FileNextQuiet(), pf::Level::Fatal);
  EXPECT_TRUE(msgs.messages().empty());
  EXPECT_EQ(Access_WSites().FileNext(), pf::Level::Fatal);
  EXPECT_EQ(captions(), std::vector<std::string>{"Record Retrieval Error"});
}

TEST_F(DataTest, UsingAFileThatWasNotOpenedIsAProgramError) {
  MakeThreadAccess();
  // Without a RelationOpen, both reading and inserting return Program and show File Usage Error.
  // Neither call creates the file.
  EXPECT_EQ(Access_WSites().FileNext(), pf::Level::Program);
  EXPECT_EQ(Access_WSites().FileInsert(), pf::Level::Program);
  EXPECT_EQ(captions(), (std::vector<std::string>{"File Usage Error", "File Usage Error"}));
  EXPECT_FALSE(pf::fileExists("wsites.tps"));
}

TEST_F(DataTest, DeleteAsksFirstAndShowsTheWaitCursor) {
  std::vector<bool> cursor;
  pf::setWaitCursorHook([&](bool on) { cursor.push_back(on); });
  // Its destructor clears the wait-cursor hook when the test returns, including a return through a
  // failed ASSERT.
  struct Unhook {
    ~Unhook() { pf::setWaitCursorHook(nullptr); }
  } unhook;
  MakeThreadAccess();
  ASSERT_EQ(Relate_Category().RelationOpen(), 0);
  // The buffer's key is still blank, so the quiet fetch finds no row.
  ASSERT_EQ(Access_Category().FileFetchQuiet(CAT_CatKey()), pf::Level::Notify);  // blank: no such row
  CAT->CATEGORY = "Default";
  ASSERT_EQ(Access_Category().FileFetch(CAT_CatKey()), 0);

  msgs.answer(2);  // No
  // Answering No cancels the delete, leaves the rows as they were and never shows the wait cursor.
  EXPECT_EQ(Relate_Category().RelationDelete(), pf::Level::Cancel);
  EXPECT_EQ(captions(), std::vector<std::string>{"Confirm Delete"});
  EXPECT_TRUE(cursor.empty());
  EXPECT_EQ(categories(), "All Categories;Default;");

  CAT->CATEGORY = "Default";
  ASSERT_EQ(Access_Category().FileFetch(CAT_CatKey()), 0);
  msgs.answer(1);  // Yes
  EXPECT_EQ(Relate_Category().RelationDelete(), 0);
  // Answering Yes turns the wait cursor on and then off once around the delete.
  EXPECT_EQ(cursor, (std::vector<bool>{true, false}));
  EXPECT_EQ(categories(), "All Categories;");
  Relate_Category().RelationClose();
}

TEST_F(DataTest, UpdateThroughTheRelationWritesAndReportsAFailure) {
  MakeThreadAccess();
  ASSERT_EQ(Relate_Category().RelationOpen(), 0);
  CAT->CATEGORY = "Default";
  ASSERT_EQ(Access_Category().FileFetch(CAT_CatKey()), 0);
  CAT->CATEGORY = "Fallback";
  // Changing the key field and updating replaces Default with Fallback, and no transaction is left
  // open afterwards.
  EXPECT_EQ(Relate_Category().RelationUpdate(), 0);
  EXPECT_EQ(categories(), "All Categories;Fallback;");
  EXPECT_FALSE(Category().inTransaction());

  (void)Category().close();  // behind the accessor's back: the write cannot be made
  // Once the file is closed under the accessor, the update returns Notify and shows the "Record
  // was not updated" caption.
  EXPECT_EQ(Relate_Category().RelationUpdate(), pf::Level::Notify);
  EXPECT_EQ(captions(), std::vector<std::string>{"Record was not updated"});
  Relate_Category().RelationClose();
}

TEST_F(DataTest, SavedStateBringsBackPositionAndBuffer) {
  MakeThreadAccess();
  ASSERT_EQ(Relate_Category().RelationOpen(), 0);
  Category().set(CAT_CatKey());
  ASSERT_EQ(Access_Category().FileNext(), 0);  // All Categories
  pf::AccessorState saved = Access_Category().FileSaveState();
  ASSERT_EQ(Access_Category().FileNext(), 0);  // Default
  CAT->CATEGORY = "Scribbled";
  // Restoring brings back both the buffer and the position, so the next read gives the row after
  // the saved one rather than the row after Default.
  Access_Category().FileRestoreState(saved);
  EXPECT_EQ(CAT->CATEGORY.clip(), "All Categories");
  ASSERT_EQ(Access_Category().FileNext(), 0);
  EXPECT_EQ(CAT->CATEGORY.clip(), "Default");
  Relate_Category().RelationClose();
}

// ---------------------------------------------------------------------------------
// Relations and lazy opening

TEST_F(DataTest, RelatedFilesAreCountedOpenAndOpenedAtTheirFirstRealUse) {
  MakeThreadAccess();
  // Opening WSites marks WSites used and counts Category as opened once, but Category's file is
  // neither opened nor created yet.
  ASSERT_EQ(Relate_WSites().RelationOpen(), 0);
  EXPECT_TRUE(Access_WSites().USED);
  EXPECT_EQ(Access_Category().OPENED, 1);
  EXPECT_FALSE(Access_Category().USED);
  EXPECT_FALSE(pf::fileExists("Category.tps"));

  // The first real use opens Category and creates it with its reserved rows. The buffer's key is
  // blank, so the fetch itself gives Notify.
  EXPECT_EQ(Access_Category().FileFetchOrClear(CAT_CatKey()), pf::Level::Notify);
  EXPECT_TRUE(Access_Category().USED);
  EXPECT_EQ(categories(), "All Categories;Default;");

  // Opening Category leads back to WSites: each file once per call.
  ASSERT_EQ(Relate_Category().RelationOpen(), 0);
  EXPECT_EQ(Access_Category().OPENED, 2);
  EXPECT_EQ(Access_WSites().OPENED, 2);
  EXPECT_EQ(Relate_WSites().RELATIONS.size(), 1u);
  EXPECT_EQ(Relate_Category().RELATIONS.size(), 1u);

  Relate_Category().RelationClose();
  Relate_WSites().RelationClose();
  EXPECT_EQ(Access_WSites().OPENED + Access_Category().OPENED, 0);
  EXPECT_FALSE(Access_WSites().USED || Access_Category().USED);
  EXPECT_FALSE(WSites().isOpen() || Category().isOpen());
  EXPECT_TRUE(msgs.messages().empty());
}

// ---------------------------------------------------------------------------------
// Threads

TEST_F(DataTest, EachThreadHasItsOwnBufferAndSeesAnotherThreadsWriteOnlyAfterReadingAgain) {
  int step = 0, a = 0, b = 0;
  pf::Position pos;
  std::string seenFirst, seenBeforeReading, seenAfterReading, ownAfter;
  const void* bufferA = nullptr;
  const void* bufferB = nullptr;
  // Sets the shared step and wakes the other thread, which waits for that step in waitUntil.
  auto advance = [&](int to, int other) {
    step = to;
    pf::wake(other);
  };
  pf::setThreadStartHook(MakeThreadAccess);
  pf::setThreadExitHook(FreeThreadAccess);
  a = pf::start(
      [&] {
        bufferA = &*WEB;
        Relate_WSites().RelationOpen();
        Access_WSites().FilePrimeRecord();
        WEB->DESCRIPTION = "One";
        Access_WSites().FileInsert();
        // The position of the inserted row is kept so that thread B can read that exact row.
        pos = WSites().position();
        advance(1, b);
        pf::waitUntil([&] { return step == 2; });
        WEB->DESCRIPTION = "Two";
        Access_WSites().FileUpdate();
        advance(3, b);
        pf::waitUntil([&] { return step == 4; });
        ownAfter = WEB->DESCRIPTION.clip();
        Relate_WSites().RelationClose();
      },
      50000);
  b = pf::start(
      [&] {
        bufferB = &*WEB;
        pf::waitUntil([&] { return step == 1; });
        Relate_WSites().RelationOpen();
        (void)WSites().get(pos);
        seenFirst = WEB->DESCRIPTION.clip();
        advance(2, a);
        pf::waitUntil([&] { return step == 3; });
        // B's buffer still holds "One" after A's update; only reading the row again at pos shows
        // "Two". B's write of "Scratch" is not seen by A, whose own buffer still holds "Two".
        seenBeforeReading = WEB->DESCRIPTION.clip();
        (void)WSites().get(pos);
        seenAfterReading = WEB->DESCRIPTION.clip();
        WEB->DESCRIPTION = "Scratch";  // B's buffer only
        advance(4, a);
        Relate_WSites().RelationClose();
      },
      50000);
  pf::runUntilIdle();
  EXPECT_NE(bufferA, bufferB);
  EXPECT_EQ(seenFirst, "One");
  EXPECT_EQ(seenBeforeReading, "One");
  EXPECT_EQ(seenAfterReading, "Two");
  EXPECT_EQ(ownAfter, "Two");
  EXPECT_TRUE(msgs.messages().empty());
}

TEST_F(DataTest, EndingAThreadDestroysExactlyItsOwnFivePairs) {
  // Baseline counts taken before either thread starts.
  const int accessors = pf::FileAccessor::instances();
  const int relations = pf::FileRelations::instances();
  bool go = false;
  std::string readByB;
  pf::setThreadStartHook(MakeThreadAccess);
  pf::setThreadExitHook(FreeThreadAccess);
  int b = pf::start(
      [&] {
        pf::waitUntil([&] { return go; });
        Relate_Category().RelationOpen();
        readByB = categories();
        Relate_Category().RelationClose();
      },
      25000);
  pf::start(
      [&] {
        Relate_Category().RelationOpen();
        CAT->CATEGORY = "Written by A";
        Access_Category().FileInsert();
        Relate_Category().RelationClose();
      },
      25000);
  pf::runUntilIdle();
  // Thread A has ended and freed its objects while B still waits for go, so the five accessors and
  // five relations above the baseline belong to B alone.
  EXPECT_EQ(pf::FileAccessor::instances(), accessors + 5);
  EXPECT_EQ(pf::FileRelations::instances(), relations + 5);
  go = true;
  pf::wake(b);
  pf::runUntilIdle();
  // B reads the row that A wrote. Once B ends, both counts are back at the baseline.
  EXPECT_EQ(readByB, "All Categories;Default;Written by A;");
  EXPECT_EQ(pf::FileAccessor::instances(), accessors);
  EXPECT_EQ(pf::FileRelations::instances(), relations);
}

TEST_F(DataTest, KillingTheAccessObjectsClearsEveryReference) {
  MakeThreadAccess();
  ASSERT_EQ(Relate_WSites().RelationOpen(), 0);
  // Freeing closes the open file, makes the accessor functions throw logic_error and sets the
  // thread's object pointers to null.
  FreeThreadAccess();
  EXPECT_FALSE(HasThreadAccess());
  EXPECT_FALSE(WSites().isOpen());
  EXPECT_THROW(Access_WSites(), std::logic_error);
  EXPECT_THROW(Relate_Category(), std::logic_error);
  const ThreadAccess& t = ThreadAccessObjects();
  EXPECT_EQ(t.ownWSites, nullptr);
  EXPECT_EQ(t.ownRelateSitesCSV, nullptr);
  EXPECT_EQ(t.access, nullptr);
}

// Drops the key indexes of a good category file, as a crash might leave it.
void damageKeys(Holder&) {
  makeCategoryFile({"All Categories", "Default"});
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2("Category.tps", &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  std::vector<std::string> indexes;
  // Only indexes with a non-null sql are listed, which skips the ones SQLite makes on its own,
  // since those cannot be dropped.
  sqlite3_exec(
      db, "SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL",
      [](void* out, int, char** values, char**) {
        static_cast<std::vector<std::string>*>(out)->push_back(values[0]);
        return 0;
      },
      &indexes, nullptr);
  // Checks that there was at least one index to drop; otherwise the situation would not damage
  // anything.
  ASSERT_FALSE(indexes.empty());
  for (const auto& name : indexes)
    EXPECT_EQ(sqlite3_exec(db, ("DROP INDEX \"" + name + "\"").c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

}  // namespace
