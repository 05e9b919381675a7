// Opening indexed files: the error of each kind of trouble, key rebuilds, and sharing
// between instances and processes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "platform/core/errors.h"
#include "platform/store/cipher.h"
#include "tests/platform/store/store_fixture.h"
#include "tests/support/file_modes.h"
#include "tests/support/lock_holder.h"
#include "tests/support/temp_dir.h"

using namespace storetest;
using pf::Err;
namespace Mode = pf::OpenMode;

namespace {

// Rows are added "b" then "a", so any key on the name must return them in the reverse of the order
// they were added. Each row's notes repeat its name, so a test can tell which record it read.
const std::vector<Row> kRows = {{"b", "", 0, 0, "b"}, {"a", "", 0, 0, "a"}};

// Each case gets a fresh temporary directory and its own setup. The case then checks four things:
// the error that open returns, the error kept globally, the disk name reported with that error,
// and that the file stayed closed.
TEST(OpenTest, EachTroubleHasItsError) {
  struct Case {
    const char* what;
    std::function<void(const qbtest::TempDir&)> setup;
    pf::FileDesc desc;
    pf::Err expect;
  } cases[] = {
      {"missing file", [](auto&) {}, desc(), Err::NoFile},
      {"missing folder", [](auto&) {}, desc("nowhere/test.tps"), Err::PathNotFound},
      {"not a database", [](auto& d) { spit(d.file("test.tps"), std::string(5000, 'q')); }, desc(), Err::InvalidFile},
      {"empty file", [](auto& d) { spit(d.file("test.tps"), ""); }, desc(), Err::InvalidFile},
      {"another program's database",
       [](auto& d) { rawSql(d.file("test.tps"), "CREATE TABLE t(x); INSERT INTO t VALUES(1);"); }, desc(),
       Err::InvalidFile},
      {"wrong password", [](auto&) { make(desc("test.tps", "right"), kRows); }, desc("test.tps", "wrong"),
       Err::BadOwner},
      {"password on a plain file", [](auto&) { make(desc(), kRows); }, desc("test.tps", "secret"), Err::BadOwner},
      {"encrypted file opened as plain", [](auto&) { make(desc("test.tps", "right"), kRows); }, desc(),
       Err::InvalidFile},
      {"declaration differs", [](auto&) { make(desc(), kRows); },
       [] {
         // Only NAME's size changes, from 20 to 30. That is enough to make the declaration
         // disagree with the file made under the standard one.
         auto d = desc();
         d.fields[0].size = 30;
         return d;
       }(),
       Err::BadRecord},
      {"key index dropped",
       [](auto& d) {
         // The file is first made whole. One index is then removed straight through SQLite, so
         // only the keys are damaged and the records are intact.
         make(desc(), kRows);
         rawSql(d.file("test.tps"), "DROP INDEX key1_NameKey");
       },
       desc(), Err::KeyFileRebuild},
      {"key declared since",
       [](auto&) {
         // Made without the last key, TST:NameDownKey. Opening with the full declaration then
         // finds a key it has no index for.
         auto d = desc();
         d.keys.pop_back();
         make(d, kRows);
       },
       desc(), Err::KeyFileRebuild},
  };
  // The setups write through dir.file(...) while the declarations use the bare "test.tps", and the
  // cases depend on both naming the same file.
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    qbtest::TempDir dir;
    c.setup(dir);
    Rec r;
    pf::File f(c.desc, &r);
    EXPECT_EQ(f.open(), c.expect);
    EXPECT_EQ(pf::errorcode(), c.expect);
    // For "missing folder" this is "nowhere/test.tps": the name exactly as declared.
    EXPECT_EQ(pf::errorfile(), c.desc.diskName);
    EXPECT_FALSE(f.isOpen());
  }
}

// Another tool may have changed the table behind the file's own record of its layout.
TEST(OpenTest, TheTableMustHoldExactlyTheDeclaredColumns) {
  // The records' table made again with other columns (this SQLite cannot drop or rename one).
  auto remade = [](std::initializer_list<std::string> columns) {
    // Builds SQL that renames the records' table, creates a new one with _pos plus the given
    // columns, and drops the old one, so no rows are carried over. Each column is NOT NULL with a
    // default chosen by its last four characters. For example, "NOTES TEXT" becomes ", NOTES TEXT
    // NOT NULL DEFAULT ''" and "FLAG INTEGER" becomes ", FLAG INTEGER NOT NULL DEFAULT 0".
    std::string sql = "ALTER TABLE rec RENAME TO old; CREATE TABLE rec(_pos INTEGER PRIMARY KEY AUTOINCREMENT";
    for (const std::string& c : columns)
      sql += ", " + c + " NOT NULL DEFAULT " + (c.substr(c.size() - 4) == "TEXT" ? "''" : "0");
    return sql + "); DROP TABLE old;";
  };
  struct Case {
    const char* what;
    std::string sql;
    pf::Err expect;
  } cases[] = {
      {"matching", "", Err::None},
      // Its keys went with the old table.
      {"as declared, made again",
       remade({"NAME TEXT", "CODE TEXT", "FLAG INTEGER", "COUNT INTEGER", "DAY INTEGER", "NOTES TEXT", "_k_NAME TEXT",
               "_k_CODE TEXT", "_kd_COUNT INTEGER"}),
       Err::KeyFileRebuild},
      {"a declared column missing",
       remade({"NAME TEXT", "CODE TEXT", "COUNT INTEGER", "DAY INTEGER", "NOTES TEXT", "_k_NAME TEXT", "_k_CODE TEXT",
               "_kd_COUNT INTEGER"}),
       Err::BadRecord},
      {"a column not declared", "ALTER TABLE rec ADD COLUMN EXTRA TEXT NOT NULL DEFAULT ''", Err::BadRecord},
      {"a column under another name",
       remade({"NAME TEXT", "CODE TEXT", "FLAG INTEGER", "TOTAL INTEGER", "DAY INTEGER", "NOTES TEXT", "_k_NAME TEXT",
               "_k_CODE TEXT", "_kd_COUNT INTEGER"}),
       Err::BadRecord},
      {"a column of another kind",
       remade({"NAME TEXT", "CODE TEXT", "FLAG TEXT", "COUNT INTEGER", "DAY INTEGER", "NOTES TEXT", "_k_NAME TEXT",
               "_k_CODE TEXT", "_kd_COUNT INTEGER"}),
       Err::BadRecord},
      {"a key copy left by a key no longer declared", "ALTER TABLE rec ADD COLUMN _k_OLD TEXT NOT NULL DEFAULT ''",
       Err::None},
  };
  // Each case runs in a lambda that is called at once, so an ASSERT failure ends only that case
  // and not the whole test.
  for (const auto& c : cases)
    [&] {
      SCOPED_TRACE(c.what);
      qbtest::TempDir dir;
      make(desc(), kRows);
      // For "matching" the SQL is empty, and SQLite runs it as a no-op that returns SQLITE_OK.
      ASSERT_EQ(rawSql(dir.file("test.tps"), c.sql), SQLITE_OK);
      pf::FileDesc d = desc();
      Rec r;
      pf::File f(d, &r);
      EXPECT_EQ(f.open(), c.expect);
      EXPECT_EQ(pf::errorcode(), c.expect);
      // On failure, a BadRecord also sets the error text. Every failure leaves the file closed, so
      // there is nothing to read.
      if (c.expect != Err::None) {
        if (c.expect == Err::BadRecord) {
          EXPECT_EQ(pf::error(), "Invalid Record Declaration");
        }
        EXPECT_FALSE(f.isOpen());
        return;
      }
      // This is reached only by the cases that open. Reading by name gives "a" first, and FLAG
      // reads back as 0, so the declared columns are still found. This holds even beside the
      // leftover _k_OLD column.
      f.set(*d.key("TST:NameKey"));
      ASSERT_EQ(f.next(), pf::Err::None);
      EXPECT_EQ(r.NAME.clip(), "a");
      EXPECT_EQ(r.FLAG, 0);
    }();
}

TEST(OpenTest, RebuildingKeysRepairsTheFile) {
  // The second damage also overwrites the NAME key copy with 'ZZZ' in every row. Build must
  // therefore recompute the copies, not just recreate the missing index, or the name order checked
  // below would not come out as "a" then "b".
  for (const char* damage : {"DROP INDEX key1_NameKey", "DROP INDEX key4_NameDownKey; UPDATE rec SET _k_NAME='ZZZ'"})
    [&] {
      SCOPED_TRACE(damage);
      qbtest::TempDir dir;
      make(desc(), kRows);
      ASSERT_EQ(rawSql(dir.file("test.tps"), damage), SQLITE_OK);
      Rec r;
      pf::FileDesc d = desc();
      pf::File f(d, &r);
      // Open asks for a rebuild instead of opening. After build, the same object opens normally.
      ASSERT_EQ(f.open(), Err::KeyFileRebuild);
      ASSERT_EQ(f.build(), pf::Err::None);
      ASSERT_EQ(f.open(), pf::Err::None);
      f.set(*d.key("TST:NameKey"));
      ASSERT_EQ(f.next(), pf::Err::None);
      EXPECT_EQ(r.NOTES.str(), "a");
      ASSERT_EQ(f.next(), pf::Err::None);
      EXPECT_EQ(r.NOTES.str(), "b");
    }();
  // A key added to the declaration is built over the records already there.
  qbtest::TempDir dir;
  // The file is made without the last key and then opened with it. Z-to-A order must return "b"
  // first, which shows the new key covers the rows already there.
  pf::FileDesc old = desc();
  old.keys.pop_back();
  make(old, kRows);
  Rec r;
  pf::FileDesc d = desc();
  pf::File f(d, &r);
  ASSERT_EQ(f.open(), Err::KeyFileRebuild);
  ASSERT_EQ(f.build(), pf::Err::None);
  ASSERT_EQ(f.open(), pf::Err::None);
  f.set(*d.key("TST:NameDownKey"));
  ASSERT_EQ(f.next(), pf::Err::None);
  EXPECT_EQ(r.NOTES.str(), "b");
}

TEST(OpenTest, SharingBetweenInstances) {
  qbtest::TempDir dir;
  make(desc(), kRows);
  pf::FileDesc d = desc();
  Rec r1, r2, r3;
  pf::File holder(d, &r1), other(d, &r2), third(d, &r3);
  // normal is ReadWrite|DenyNone, the default opener; reader only reads and denies nothing.
  const int normal = Mode::ReadWrite | Mode::DenyNone;
  const int reader = Mode::ReadOnly | Mode::DenyNone;

  // Normal openers share freely.
  ASSERT_EQ(holder.open(normal), pf::Err::None);
  ASSERT_EQ(other.open(normal), pf::Err::None);
  // Nobody may deny writing while someone writes.
  EXPECT_EQ(third.open(Mode::ReadOnly | Mode::DenyWrite), Err::AccessDenied);
  (void)holder.close();
  (void)other.close();

  // The holder opens with held and another instance then asks with asked. A request is refused if
  // it denies an access the holder already has, or wants an access the holder denies. For example,
  // a holder with ReadOnly|DenyRead refuses a plain reader, and a plain reader holder refuses
  // ReadWrite|DenyRead.
  struct Case {
    int held, asked;
    Err expect;
  } cases[] = {
      {Mode::ReadOnly | Mode::DenyWrite, normal, Err::AccessDenied},
      {Mode::ReadOnly | Mode::DenyWrite, reader, Err::None},
      {Mode::ReadOnly | Mode::DenyWrite, Mode::ReadOnly | Mode::DenyWrite, Err::None},
      {Mode::ReadWrite | Mode::DenyWrite, normal, Err::AccessDenied},
      {Mode::ReadWrite | Mode::DenyAll, reader, Err::AccessDenied},
      {Mode::ReadOnly | Mode::DenyRead, reader, Err::AccessDenied},
      {reader, Mode::ReadWrite | Mode::DenyRead, Err::AccessDenied},
      {normal, normal, Err::None},
  };
  for (const auto& c : cases)
    [&] {
      // The modes are flag words, so they are shown in hex.
      SCOPED_TRACE(::testing::Message() << std::hex << c.held << " then " << c.asked);
      ASSERT_EQ(holder.open(c.held), pf::Err::None);
      EXPECT_EQ(other.open(c.asked), c.expect);
      // A granted open must also be able to read, not only to succeed.
      if (c.expect == Err::None) {
        other.set();
        EXPECT_EQ(other.next(), pf::Err::None);
      }
      (void)other.close();
      (void)holder.close();
      // Once the holder has gone, a normal open works again.
      ASSERT_EQ(other.open(normal), pf::Err::None);
      (void)other.close();
    }();
}

// A forked child holds the file with ReadOnly|DenyWrite. Two pipes order the steps: the child
// reports 'y' or 'n' on ready once its open returns, then blocks on done, so its hold lasts
// through every check below.
TEST(OpenTest, AnotherProcessHoldingTheFileDeniesWriteAccess) {
  qbtest::TempDir dir;
  make(desc(), kRows);
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    pf::FileDesc d = desc();
    Rec r;
    pf::File f(d, &r);
    char c = f.open(Mode::ReadOnly | Mode::DenyWrite) == pf::Err::None ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    (void)!read(done[0], &c, 1);
    // _exit leaves without running the child's copy of gtest's exit handling.
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  pf::FileDesc d = desc();
  Rec r;
  pf::File f(d, &r);
  EXPECT_EQ(f.open(), Err::AccessDenied);
  // Sending Recover=1 does not get past another process's deny-write.
  EXPECT_EQ(f.send("Recover=1"), Err::None);
  EXPECT_EQ(f.open(), Err::AccessDenied);
  // A read-only open that denies nothing is still allowed, but adding a record is refused.
  ASSERT_EQ(f.open(Mode::ReadOnly | Mode::DenyNone), pf::Err::None);
  EXPECT_EQ(f.next(), pf::Err::None);
  EXPECT_EQ(f.add(), Err::AccessDenied);
  (void)f.close();
  (void)!write(done[1], "x", 1);
  int st = 0;
  // After the child has exited, its hold is gone and a normal open succeeds.
  waitpid(child, &st, 0);
  EXPECT_EQ(f.open(), pf::Err::None);
}

TEST(OpenTest, AnotherProgramsLockIsWaitedFor) {
  qbtest::TempDir dir;
  make(desc(), kRows);
  const std::string path = dir.file("test.tps");
  pf::FileDesc d = desc();
  Rec r;
  pf::File f(d, &r);
  {
    // Held throughout: refused as access denied, which leads to the read-only road.
    qbtest::LockHolder other(path);
    ASSERT_TRUE(other.holding());
    EXPECT_EQ(f.open(), Err::AccessDenied);
    EXPECT_FALSE(f.isOpen());
  }
  {
    // Let go while the open waits.
    qbtest::LockHolder other(path, "BEGIN EXCLUSIVE", 300);
    ASSERT_TRUE(other.holding());
    ASSERT_EQ(f.open(), pf::Err::None);
    f.set();
    EXPECT_EQ(f.next(), pf::Err::None);
    (void)f.close();
  }
  {
    // Another writer: reading goes on, and a write waits for it.
    qbtest::LockHolder other(path, "BEGIN IMMEDIATE", 300);
    ASSERT_TRUE(other.holding());
    ASSERT_EQ(f.open(), pf::Err::None);
    f.set();
    EXPECT_EQ(f.next(), pf::Err::None);
    fill(r, {"c", "", 0, 0, "c"});
    EXPECT_EQ(f.add(), pf::Err::None);
    (void)f.close();
  }
  {
    // This holder never lets go, so the write gives up with Locked and its own message.
    qbtest::LockHolder other(path, "BEGIN IMMEDIATE");
    ASSERT_TRUE(other.holding());
    ASSERT_EQ(f.open(), pf::Err::None);
    fill(r, {"d", "", 0, 0, "d"});
    EXPECT_EQ(f.add(), Err::Locked);
    EXPECT_EQ(pf::error(), "File Is Already Locked");
    (void)f.close();
  }
  ASSERT_EQ(f.open(), pf::Err::None);
  // The count is the two made rows plus "c"; "d" was never added.
  EXPECT_EQ(f.records(), 3);
  (void)f.close();
}

// An encrypted file is keyed with its stretched key once the stretch has been seen to be
// SQLCipher's, and with its passphrase where it is not; a wrong key is refused either way.
TEST(OpenTest, EncryptedFilesOpenWithTheStretchedKeyOrElseTheirPassphrase) {
  struct Case {
    const char* name;
    int skew;
    bool stretched;
  };
  const Case cases[] = {{"the stretch is SQLCipher's", 0, true}, {"the stretch differs", 1, false}};
  for (const Case& c : cases)
    [&] {
      SCOPED_TRACE(c.name);
      qbtest::TempDir dir;
      // c.skew is passed straight to resetDerivedKeys and decides, per case, whether the stretch
      // proves to be SQLCipher's.
      pf::resetDerivedKeys(c.skew);
      pf::FileDesc d = desc("test.tps", "owner");
      make(d, kRows);
      // The file is opened twice, so the second open runs after whatever the first one learned
      // about the key. Without set(), next returns "b" first, the first row added.
      for (int i = 0; i < 2; ++i) {
        Rec r;
        pf::File f(d, &r);
        ASSERT_EQ(f.open(), pf::Err::None);
        EXPECT_EQ(f.records(), 2);
        ASSERT_EQ(f.next(), pf::Err::None);
        EXPECT_EQ(r.NAME.clip(), "b");
      }
      EXPECT_EQ(pf::derivedKeysProven(), c.stretched);
      Rec r;
      pf::FileDesc other = desc("test.tps", "another owner");
      pf::File f(other, &r);
      EXPECT_EQ(f.open(), Err::BadOwner);
      EXPECT_EQ(pf::derivedKeysProven(), c.stretched) << "a wrong key proves nothing";
    }();
  // Restores the default, so later tests do not inherit this test's skew or proof.
  pf::resetDerivedKeys();
}

TEST(OpenTest, CreateReplacesAnOldFileAndItsJournal) {
  qbtest::TempDir dir;
  make(desc(), kRows);
  // A journal left by a crash must not be played into the new file.
  spit(dir.file("test.tps-journal"), std::string(3000, 'j'));
  pf::FileDesc d = desc();
  Rec r;
  pf::File f(d, &r);
  // create leaves the file closed. The following open must show zero records and no first record.
  ASSERT_EQ(f.create(), pf::Err::None);
  EXPECT_FALSE(f.isOpen());
  ASSERT_EQ(f.open(), pf::Err::None);
  EXPECT_EQ(f.records(), 0);
  EXPECT_EQ(f.next(), Err::RecordNotAvailable);

  pf::FileDesc nowhere = desc("missing/test.tps");
  pf::File g(nowhere, &r);
  // create in a missing folder fails with PathNotFound.
  EXPECT_EQ(g.create(), Err::PathNotFound);
}

TEST(OpenTest, NewFilesAreTheirOwnersAloneWhateverTheUmask) {
  // Even mask 0277, which strips the owner's write bit, must still give 0600. 0 and 022 must not
  // widen it.
  for (mode_t mask : {mode_t(0), mode_t(022), mode_t(0277)})
    [&] {
      SCOPED_TRACE(mask);
      qbtest::TempDir dir;
      qbtest::ScopedUmask as(mask);
      // An empty key leaves the declaration without a cipher, so both plain and encrypted files
      // are checked.
      for (const char* key : {"", "secret"}) {
        pf::FileDesc d = desc("test.tps", key);
        Rec r;
        pf::File f(d, &r);
        ASSERT_EQ(f.create(), pf::Err::None);
        ASSERT_EQ(f.open(), pf::Err::None);
        fill(r, {"a", "", 0, 0, "a"});
        ASSERT_EQ(f.add(), pf::Err::None);  // the journal is made now
        EXPECT_EQ(qbtest::modeOf("test.tps"), 0600);
        EXPECT_EQ(qbtest::modeOf("test.tps-journal"), 0600);
        (void)f.close();
      }
    }();
}

}  // namespace
