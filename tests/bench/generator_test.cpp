// The website generator: what it writes through the access objects, and the framing of
// its writes.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "bench/generator.h"
#include "data/access.h"
#include "platform/classes/error_manager.h"
#include "platform/runtime/testing.h"
#include "tests/support/temp_dir.h"

namespace {

using qb::bench::Website;

// SetUp and TearDown both reset the runtime so no state from one test reaches the next; TearDown
// first frees this thread's access objects, which the generator's writes may have made.
class GeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override { pf::testing::resetRuntime(); }
  void TearDown() override {
    FreeThreadAccess();
    pf::testing::resetRuntime();
  }
  qbtest::TempDir dir;
};

// Counts the rows for each category name by a full scan of the category file. If the file cannot
// be opened the map comes back empty, so a lookup with operator[] then reads zero for every name.
std::map<std::string, int> categoryRows() {
  CategoryRecord rec;
  pf::File f(CategoryDesc(), &rec);
  std::map<std::string, int> rows;
  if (f.open() != pf::Err::None) return rows;
  f.set();
  while (f.next() == pf::Err::None) ++rows[rec.CATEGORY.clip()];
  return rows;
}

TEST_F(GeneratorTest, WritesPlausibleWebsitesAndTheirCategoriesOnce) {
  // Four hundred websites from seed 3; the second argument is the seed, as the next test shows by
  // varying only it.
  auto sites = qb::bench::makeWebsites(400, 3);
  std::string error;
  ASSERT_EQ(qb::bench::writeWebsites(sites, &error), pf::Err::None) << error;

  WSitesRecord rec;
  pf::File f(WSitesDesc(), &rec);
  ASSERT_EQ(f.open(), pf::Err::None);
  EXPECT_EQ(f.records(), 400);
  std::set<std::string> used;
  int favourites = 0, visited = 0, notes = 0, logons = 0;
  f.set();
  while (f.next() == pf::Err::None) {
    SCOPED_TRACE(rec.DESCRIPTION.clip());
    EXPECT_FALSE(rec.DESCRIPTION.blank());
    std::string address = rec.WEBADDRESS.str();
    EXPECT_TRUE(address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0 ||
                address.rfind("ftp://", 0) == 0)
        << address;
    // Every character of the address is checked, so a single upper-case letter anywhere fails the
    // test.
    for (char c : address) EXPECT_FALSE(c >= 'A' && c <= 'Z') << address;
    EXPECT_NE(rec.CATEGORY.clip(), AllCategories);
    EXPECT_GT(rec.DATEADDED.get(), 0);
    EXPECT_GE(rec.DATEUPDATED.get(), rec.DATEADDED.get());
    // A site has a last-visit date exactly when it has visits: both are zero or both are nonzero.
    EXPECT_EQ(rec.LASTVISIT.get() != 0, rec.VISITS.get() != 0);
    if (rec.VISITS.get()) {
      EXPECT_GE(rec.LASTVISIT.get(), rec.DATEADDED.get());
    }
    EXPECT_GE(rec.TEXTCOLOR, 1);
    EXPECT_LE(rec.TEXTCOLOR, 8);
    used.insert(rec.CATEGORY.clip());
    favourites += rec.FAVOURITEYN;
    visited += rec.VISITS.get() != 0;
    notes += !rec.SiteNotes.str().empty();
    logons += !rec.LOGONID.blank();
  }
  // Spread over the kinds of values a collection has, not all alike.
  EXPECT_GT(used.size(), 15u);
  // Each count must lie strictly between 0 and 400, so a field that the generator always sets, or
  // never sets, fails here.
  for (int n : {favourites, visited, notes, logons}) {
    EXPECT_GT(n, 0);
    EXPECT_LT(n, 400);
  }
  (void)f.close();

  // A second run adds its websites; categories already there are not added again.
  ASSERT_EQ(qb::bench::writeWebsites(qb::bench::makeWebsites(50, 4), &error), pf::Err::None) << error;
  ASSERT_EQ(f.open(), pf::Err::None);
  EXPECT_EQ(f.records(), 450);
  auto rows = categoryRows();
  EXPECT_EQ(rows[AllCategories], 1);
  EXPECT_EQ(rows[DefaultCategory], 1);
  for (const auto& c : used) EXPECT_EQ(rows[c], 1) << c;
  for (const auto& [name, n] : rows) EXPECT_EQ(n, 1) << name;
}

TEST_F(GeneratorTest, TheSameSeedGivesTheSameWebsites) {
  // a and b share seed 9 and c uses seed 10.
  auto a = qb::bench::makeWebsites(50, 9), b = qb::bench::makeWebsites(50, 9), c = qb::bench::makeWebsites(50, 10);
  auto key = [](const std::vector<Website>& v) {
    std::string s;
    // Joining description, address and password for each site in turn makes the key depend on the
    // order of the sites as well as on their contents.
    for (const auto& w : v) s += w.description + "|" + w.address + "|" + w.password + "\n";
    return s;
  };
  EXPECT_EQ(key(a), key(b));
  EXPECT_NE(key(a), key(c));
}

TEST_F(GeneratorTest, AFailedStepEndsItsFrameWithoutItsWrites) {
  CategoryRecord rec;
  pf::File f(CategoryDesc(), &rec);
  ASSERT_EQ(f.create(), pf::Err::None);
  ASSERT_EQ(f.open(), pf::Err::None);
  int n = 0;
  qb::bench::FrameStats stats;
  // A time slice no batch fills: every write so far is in the one frame that fails.
  using qb::bench::FrameStep;
  // The step is called repeatedly. Calls 0, 1 and 2 each add a row and return Written; call 3 sets
  // AccessDenied and returns Failed. With a time slice of 1 << 30 no frame is ended early, so all
  // three adds fall in the single frame that fails.
  pf::Err code = qb::bench::runFramed(
      f,
      [&] {
        if (n == 3) {
          pf::setError(pf::Err::AccessDenied, f.name());
          return FrameStep::Failed;
        }
        rec.CATEGORY = "c" + std::to_string(n++);
        return f.add() == pf::Err::None ? FrameStep::Written : FrameStep::Failed;
      },
      &stats, 1 << 30);
  // The error set just before the step returned Failed is the code that runFramed returns, and the
  // three adds are undone, leaving no rows and no open transaction.
  EXPECT_EQ(code, pf::Err::AccessDenied);
  EXPECT_FALSE(f.inTransaction());
  EXPECT_EQ(stats.frames, 1);
  EXPECT_EQ(f.records(), 0);

  n = 0;
  // With the default time slice, five Written steps and then Done leave all five rows in the file.
  // The same stats object is reused from the first call.
  code = qb::bench::runFramed(
      f,
      [&] {
        if (n == 5) return FrameStep::Done;
        rec.CATEGORY = "d" + std::to_string(n++);
        return f.add() == pf::Err::None ? FrameStep::Written : FrameStep::Failed;
      },
      &stats);
  EXPECT_EQ(code, pf::Err::None);
  EXPECT_FALSE(f.inTransaction());
  EXPECT_EQ(f.records(), 5);
}

}  // namespace
