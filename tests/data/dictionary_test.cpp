// The declarations of the data dictionary, checked through real files: what the keys
// hold and in which order, and that every field and the memo survive a round trip.
#include <fstream>
#include <sstream>

#include "platform/core/dates.h"
#include "platform/store/bind.h"
#include "tests/data/data_fixture.h"

namespace {

using qbtest::DataTest;

// One row of input per website record; the id goes into SPARESTRG1 because the keys order records
// by other fields, and the id is what readInOrder prints to show that order.
struct Site {
  const char* id;  // kept in SPARESTRG1 to name the record
  const char* description;
  const char* address;
  const char* category;
  int visits;
};

// Inserted in the order r1 to r4, which differs from every expected key order below, so any order
// read back comes from the key. r2 and r3 differ only in the case of their description.
const Site kSites[] = {
    {"r1", "beta", "http://b", "Cat2", 5},
    {"r2", "Alpha", "http://a", "Cat1", 0},
    {"r3", "ALPHA", "", "", 9},
    {"r4", "", "http://z", "", 1},
};

// Sets the key as the file's order, then reads with FileNext until it stops returning Benign,
// adding each clipped id and a space. Description key example: "r2 r3 r1 ". Returns an empty
// string when the key holds no record.
std::string readInOrder(const pf::KeyDesc& key) {
  WSites().set(key);
  std::string ids;
  while (Access_WSites().FileNext() == pf::Level::Benign) ids += WEB->SPARESTRG1.clip() + " ";
  return ids;
}

TEST_F(DataTest, KeysLeaveOutBlankRecordsIgnoreCaseAndKeepDuplicates) {
  MakeThreadAccess();
  ASSERT_EQ(Relate_WSites().RelationOpen(), 0);
  for (const Site& s : kSites) {
    Access_WSites().FilePrimeRecord();
    WEB->SPARESTRG1 = s.id;
    WEB->DESCRIPTION = s.description;
    WEB->WEBADDRESS = s.address;
    WEB->CATEGORY = s.category;
    WEB->VISITS = s.visits;
    // The id is the failure message, so a failed insert names its site.
    ASSERT_EQ(Access_WSites().FileInsert(), 0) << s.id;
  }
  struct Case {
    const pf::KeyDesc& key;
    const char* ids;
  };
  // Each expected string ends in a space, the way readInOrder builds it.
  const Case cases[] = {
      {WEB_KeyDescription(), "r2 r3 r1 "},  // blank description left out; Alpha = ALPHA
      {WEB_KeyWebsite(), "r2 r1 r4 "},      // empty address left out
      {WEB_CategoryKey(), "r3 r2 r1 "},     // blank category and description left out
      {WEB_VisitsKey(), "r3 r1 r4 "},       // most visited first; never visited left out
  };
  // A failure names the key whose order differed.
  for (const Case& c : cases) EXPECT_EQ(readInOrder(c.key), c.ids) << c.key.name;
  // No inserts or reads may have raised a message.
  EXPECT_TRUE(msgs.messages().empty());
  Relate_WSites().RelationClose();
}

// One record with values at the edges of their fields: a 254-character address, rating 255, a
// negative spare date, a leap day and a non-ASCII description. It is written and read back through
// a plain set() order.
TEST_F(DataTest, EveryWebsiteFieldAndTheNotesSurviveARoundTrip) {
  MakeThreadAccess();
  ASSERT_EQ(Relate_WSites().RelationOpen(), 0);
  const std::string notes = std::string(1990, 'n') + "end";  // cut to 2000 bytes
  Access_WSites().FilePrimeRecord();
  WEB->DESCRIPTION = "Déjà vu";
  WEB->WEBADDRESS = std::string(254, 'w');
  WEB->CATEGORY = "News";
  WEB->LOGONID = "me";
  WEB->PASSWORD = "Pa ss";
  WEB->TEXTCOLOR = 8;
  WEB->DATEADDED = pf::dateToDay(2024, 2, 29);
  WEB->LASTVISIT = pf::dateToDay(1801, 1, 1);
  WEB->VISITS = 123456;
  WEB->RATING = 255;
  WEB->SPARESTRG3 = "spare3";
  WEB->SPAREBYTE3 = 7;
  WEB->SPAREDATE3 = -5;
  WEB->SiteNotes = notes;
  ASSERT_EQ(Access_WSites().FileInsert(), 0);

  Access_WSites().FilePrimeRecord();
  // With no key given, set() reads in file order, and the only record is the first one read.
  WSites().set();
  ASSERT_EQ(Access_WSites().FileNext(), 0);
  EXPECT_EQ(WEB->DESCRIPTION.clip(), "Déjà vu");
  // Compared with str() rather than clip(), so all 254 characters have to come back.
  EXPECT_EQ(WEB->WEBADDRESS.str(), std::string(254, 'w'));
  EXPECT_EQ(WEB->CATEGORY.clip(), "News");
  EXPECT_EQ(WEB->LOGONID.clip(), "me");
  EXPECT_EQ(WEB->PASSWORD.clip(), "Pa ss");
  EXPECT_EQ(WEB->TEXTCOLOR, 8);
  EXPECT_EQ(WEB->DATEADDED.get(), pf::dateToDay(2024, 2, 29));
  EXPECT_EQ(WEB->LASTVISIT.get(), 4);
  EXPECT_EQ(WEB->VISITS.get(), 123456);
  EXPECT_EQ(WEB->RATING, 255);
  EXPECT_EQ(WEB->SPARESTRG3.clip(), "spare3");
  EXPECT_EQ(WEB->SPAREBYTE3, 7);
  EXPECT_EQ(WEB->SPAREDATE3.get(), -5);
  EXPECT_EQ(WEB->SiteNotes.str(), notes.substr(0, 2000));
  Relate_WSites().RelationClose();
}

// The two names differ in case from each other and from the fields, yet both are expected to be
// found. Each binding has to point into the calling thread's WEB buffer.
TEST_F(DataTest, ExpressionsSeeTheFieldsAndTheNotesOfTheThreadsBuffer) {
  MakeThreadAccess();
  ASSERT_EQ(Relate_WSites().RelationOpen(), 0);
  const pf::BoundValue* notes = pf::findBound("web:sitenotes");
  const pf::BoundValue* favourite = pf::findBound("WEB:FavouriteYN");
  ASSERT_NE(notes, nullptr);
  ASSERT_NE(favourite, nullptr);
  EXPECT_EQ(notes->address, &WEB->SiteNotes);
  EXPECT_EQ(notes->size, 2000u);
  EXPECT_EQ(favourite->address, &WEB->FAVOURITEYN);
  Relate_WSites().RelationClose();
}

TEST_F(DataTest, ExportLinesAreQuotedWithInnerQuotesDoubled) {
  MakeThreadAccess();
  ASSERT_EQ(Relate_SitesCSV().RelationOpen(), 0);  // created when missing
  CSV->URL = "http://a\"b";
  EXPECT_EQ(SitesCSV().add(), pf::Err::None);
  CSV->URL = "http://c";
  EXPECT_EQ(SitesCSV().add(), pf::Err::None);
  // The relation is closed before the file is read, so the two lines compared are the ones the
  // close leaves on disk.
  Relate_SitesCSV().RelationClose();
  // Read in binary so that the CR of each line ending reaches the comparison unchanged.
  std::ifstream in(dir.file("SitesCSV.csv"), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "\"http://a\"\"b\"\r\n\"http://c\"\r\n");
}

}  // namespace
