/*
 * Checks the calendar day numbering, the fixed-size record field types and the error status
 * against known values. Day numbers run from 1 on 29 December 1800 to 31 December 9999, with 0
 * meaning no date. dateToDay and dayToDate must be exact inverses over that whole range, and
 * dayOfWeek must step by one modulo 7. A Rec struct described by FieldDesc entries shows
 * setFieldValue and fieldValue converting Values into and out of raw record memory. The error test
 * switches between the process-wide status and a replacement one, and clears the status before it
 * ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/errors.h"
#include "platform/core/field.h"
#include "platform/core/record.h"
#include "platform/core/strings.h"
#include "platform/core/value.h"
#include "tests/support/temp_dir.h"

namespace {

// One shared fixture; the three aliases below only group the tests by area under the same setup.
class CoreTest : public ::testing::Test {
 protected:
  qbtest::TempDir dir_;
};

using DatesTest = CoreTest;
using FieldsTest = CoreTest;
using ErrorsTest = CoreTest;

// The anchors sit at the edges of the range and on the century rule: 1900 has no leap day, 2000
// has one.
TEST_F(DatesTest, KnownDays) {
  struct Case {
    int y, m, d;
    std::int32_t day;
    int dow;
  };
  // Each dow here equals day mod 7, e.g. 82527 = 7 * 11789 + 4. Since day 4 is a Thursday, 0 is
  // Sunday.
  const Case cases[] = {
      {1800, 12, 29, 1, 1},                                  // the first day there is
      {1801, 1, 1, 4, 4},                                    // a Thursday
      {1900, 2, 28, 36221, 3},  {1900, 3, 1, 36222, 4},      // 1900 has no 29 February
      {2000, 2, 29, 72746, 2},                               // 2000 has one
      {2026, 12, 10, 82527, 4}, {9999, 12, 31, 2994626, 5},  // the last
  };
  for (const auto& c : cases) {
    // Labels any failure with the date being checked, since the loop runs the same expectations
    // for every case.
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    EXPECT_EQ(pf::dateToDay(c.y, c.m, c.d), c.day);
    int y, m, d;
    pf::dayToDate(c.day, y, m, d);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(d, c.d);
    EXPECT_EQ(pf::dayOfWeek(c.day), c.dow);
  }
}

// Walks roughly three million days. ASSERT stops at the first failure, so one bad day doesn't
// flood the output.
TEST_F(DatesTest, EveryDayRoundTripsAndFollowsTheDayBefore) {
  const std::int32_t last = pf::dateToDay(9999, 12, 31);
  int py, pm, pd;
  // Seeds the previous date with day 1, so the loop starts at day 2 and always has a predecessor
  // to compare against.
  pf::dayToDate(1, py, pm, pd);
  for (std::int32_t n = 2; n <= last; ++n) {
    int y, m, d;
    pf::dayToDate(n, y, m, d);
    ASSERT_EQ(pf::dateToDay(y, m, d), n);
    bool nextDay = (y == py && m == pm && d == pd + 1);
    bool nextMonth = (y == py && m == pm + 1 && d == 1);
    // A year may only roll over from 31 December, so a skipped or repeated last day of the year
    // fails here.
    bool nextYear = (y == py + 1 && m == 1 && d == 1 && pm == 12 && pd == 31);
    ASSERT_TRUE(nextDay || nextMonth || nextYear) << y << "-" << m << "-" << d;
    // The weekday must advance by one across every month and year boundary, not only within a
    // month.
    ASSERT_EQ(pf::dayOfWeek(n), (pf::dayOfWeek(n - 1) + 1) % 7);
    py = y, pm = m, pd = d;
  }
}

TEST_F(DatesTest, OutOfRangePartsNormaliseAndDatesOutsideTheRangeAreNone) {
  struct Case {
    int y, m, d;
    int ey, em, ed;
  };
  // Out-of-range parts carry over: month 13 becomes January of the next year and month 0 becomes
  // December before. Day 0 becomes the previous month's last day, so 2024-03-00 is 29 February.
  // Month -11 of 2024 is twelve months before January 2024. Day -30 of January counts back from 31
  // December to 1 December.
  const Case cases[] = {
      {2024, 13, 1, 2025, 1, 1}, {2024, 0, 1, 2023, 12, 1},  {2024, 3, 0, 2024, 2, 29},   {2023, 2, 29, 2023, 3, 1},
      {2024, 1, 32, 2024, 2, 1}, {2024, -11, 1, 2023, 1, 1}, {2024, 1, -30, 2023, 12, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pf::dateToDay(c.y, c.m, c.d), pf::dateToDay(c.ey, c.em, c.ed)) << c.y << "/" << c.m << "/" << c.d;
  // One day before day 1 and the first day past 9999 both give 0, not a negative or overflowing
  // day number.
  EXPECT_EQ(pf::dateToDay(1800, 12, 28), 0);
  EXPECT_EQ(pf::dateToDay(10000, 1, 1), 0);
  // The outputs are preset to 1, so an untouched output would fail; day 0 must set all three parts
  // to zero.
  int y = 1, m = 1, d = 1;
  pf::dayToDate(0, y, m, d);
  EXPECT_EQ(y + m + d, 0);
  // Negative days wrap upward, so -1 gives 6, consistent with day mod 7 for positive days.
  EXPECT_EQ(pf::dayOfWeek(-1), 6);
  EXPECT_EQ(pf::dayOfWeek(0), 0);
}

TEST_F(DatesTest, DateFieldBytesAndLimits) {
  pf::Date date = pf::dateToDay(2026, 12, 10);
  // The four bytes are day, month, then the year in two bytes low first: 0x07EA is 2026.
  EXPECT_EQ(std::vector<unsigned char>(date.b, date.b + 4), (std::vector<unsigned char>{10, 12, 0xEA, 0x07}));
  EXPECT_EQ(date.get(), 82527);

  date = 0;
  EXPECT_EQ(std::vector<unsigned char>(date.b, date.b + 4), (std::vector<unsigned char>{0, 0, 0, 0}));
  EXPECT_EQ(date.get(), 0);

  // A year past 9999 found in a file reads as the last day there is.
  const unsigned char stored[4] = {1, 1, 0x10, 0x27};  // 1 January 10000
  // Copies raw bytes straight into the field as if loaded from a file, bypassing the assignment
  // that would limit the year.
  std::memcpy(date.b, stored, 4);
  EXPECT_EQ(date.get(), pf::dateToDay(9999, 12, 31));

  // Nor is such a year ever written.
  date = 2147483647;
  EXPECT_EQ(date.get(), pf::dateToDay(9999, 12, 31));
}

// utf8Fit(s, n) returns the largest byte count up to n that ends on a character boundary.
TEST_F(FieldsTest, TextFieldsKeepToTheirBytesAndNeverCutACharacter) {
  EXPECT_EQ(pf::utf8Fit("abc", 5), 3u);
  EXPECT_EQ(pf::utf8Fit("abc", 2), 2u);
  EXPECT_EQ(pf::utf8Fit("a\xC3\xA9", 2), 1u);  // é is two bytes
  EXPECT_EQ(pf::utf8Fit("\xE2\x82\xAC"
                        "x",
                        2),
            0u);  // € is three
  EXPECT_EQ(pf::utf8Fit("\xF0\x9F\x98\x80", 4), 4u);

  // String<N> pads with blanks to exactly N bytes. clip drops trailing blanks, and == ignores
  // them, so "ab  " equals "ab   ".
  pf::String<5> s = "ab";
  EXPECT_EQ(s.str(), "ab   ");
  EXPECT_EQ(s.clip(), "ab");
  EXPECT_TRUE(s == "ab  ");
  // The text is 6 bytes, but only 5 fit. Since the two-byte character can't be split, byte 5
  // becomes a blank.
  s = "abcd\xC3\xA9";  // é would need bytes 5 and 6
  EXPECT_EQ(s.str(), "abcd ");
  s = "abcdefgh";
  EXPECT_EQ(s.str(), "abcde");
  s = "";
  EXPECT_TRUE(s.blank());

  // CString<N> keeps at most N-1 text bytes and always writes the zero after them.
  pf::CString<5> c = "abcdef";  // room for four and the zero byte
  EXPECT_EQ(c.str(), "abcd");
  EXPECT_EQ(c.b[4], '\0');
  c = "abc\xC3\xA9";
  EXPECT_EQ(c.str(), "abc");
  // An embedded zero byte ends the text, so only "ab" is kept.
  c = std::string("ab\0cd", 5);
  EXPECT_EQ(c.str(), "ab");
  // CString doesn't pad or trim, so three blanks stay three blanks, and blank() is still true.
  c = "   ";
  EXPECT_TRUE(c.blank());
  EXPECT_EQ(c.str(), "   ");

  // Long holds a four-byte two's complement value, low byte first: -2 is FE FF FF FF.
  pf::Long l = -2;
  EXPECT_EQ(std::vector<unsigned char>(l.b, l.b + 4), (std::vector<unsigned char>{0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(l.get(), -2);
}

// A record of every field type, read and written through its declaration.
struct Rec {
  // Every field type appears once, so one record exercises each conversion path through FieldDesc
  // offsets.
  pf::String<6> name;
  pf::CString<6> address;
  pf::Byte flag;
  pf::Long count;
  pf::Date day;
  pf::Time time;
  pf::Memo<8> notes;
};

// Each entry gives name, type, byte offset in Rec and size; sizes match the declarations, e.g.
// Memo<8> is 8.
std::vector<pf::FieldDesc> recFields() {
  return {{"R:NAME", pf::FieldType::String, offsetof(Rec, name), 6},
          {"R:ADDRESS", pf::FieldType::CString, offsetof(Rec, address), 6},
          {"R:FLAG", pf::FieldType::Byte, offsetof(Rec, flag), 1},
          {"R:COUNT", pf::FieldType::Long, offsetof(Rec, count), 4},
          {"R:DAY", pf::FieldType::Date, offsetof(Rec, day), 4},
          {"R:TIME", pf::FieldType::Time, offsetof(Rec, time), 4},
          {"R:NOTES", pf::FieldType::Memo, offsetof(Rec, notes), 8}};
}

TEST_F(FieldsTest, FieldValuesThroughTheDeclaration) {
  const auto f = recFields();
  // Zero-initialised, so any field not yet set reads as empty, zero or no date.
  Rec r{};
  struct Case {
    int field;
    pf::Value in;
    pf::Value out;
  };
  // The int picks the recFields entry. 257 stored in a Byte reads back as 257 mod 256 = 1.
  const Case cases[] = {
      {0, "Sam", "Sam"},
      {0, "abcde\xC3\xA9", "abcde"},  // cut before the character, blank padded
      {1, "example", "examp"},        // one byte kept for the zero
      {1, "abcd\xC3\xA9", "abcd"},
      {2, 1, 1},
      {2, 257, 1},  // a byte wraps
      {2, "7", 7},  // texts convert to numbers
      {3, -123456, -123456},
      {4, 82527, 82527},
      {4, 0, 0},
      {5, 360001, 360001},
      {6, "note one!", "note one"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(f[c.field].name + " <- " + c.in.text());
    pf::setFieldValue(f[c.field], &r, c.in);
    EXPECT_EQ(pf::fieldValue(f[c.field], &r), c.out);
  }
  // A shorter text after a longer one replaces it fully. String pads the rest with blanks, and
  // CString fills it with zeros.
  pf::setFieldValue(f[0], &r, "ab");
  EXPECT_EQ(r.name.str(), "ab    ");
  pf::setFieldValue(f[1], &r, "ab");
  EXPECT_EQ(std::string(r.address.b, 6), std::string("ab\0\0\0\0", 6));
  // The last date case stored 0, which reads back as no date.
  EXPECT_EQ(r.day.get(), 0);
}

// A code without its own text reads as "Error" plus the number, as 99 shows. Code 0 gives an empty
// text.
TEST_F(ErrorsTest, TextsAndStatusProvider) {
  const std::pair<int, const char*> texts[] = {
      {2, "File Not Found"},
      {3, "Path Not Found"},
      {4, "Too Many Open Files"},
      {5, "Access Denied"},
      {11, "Invalid Data File"},
      {32, "File Is Already Locked"},
      {33, "Record Not Available"},
      {37, "File Not Open"},
      {43, "Record Is Already Held"},
      {46, "Key File Must Be Rebuilt"},
      {47, "Invalid Data File Owner"},
      {48, "Unable To Log Transaction"},
      {89, "Record Changed By Another Station"},
      {90, "File System Error"},
      {99, "Error 99"},
      {0, ""},
  };
  for (const auto& [code, text] : texts) EXPECT_EQ(pf::errorText(static_cast<pf::Err>(code)), text) << code;

  // Records both the code and the file name in whichever status is current.
  pf::setError(pf::Err::NoFile, "wsites.tps");
  EXPECT_EQ(pf::errorcode(), pf::Err::NoFile);
  EXPECT_EQ(pf::error(), "File Not Found");
  EXPECT_EQ(pf::errorfile(), "wsites.tps");

  // Static so the capture-less lambda below can return a reference to it, and it stays valid while
  // installed.
  static pf::ErrorStatus other;
  pf::setErrorStatusProvider([]() -> pf::ErrorStatus& { return other; });
  // The replacement starts at None even though the process-wide status still holds NoFile.
  EXPECT_EQ(pf::errorcode(), pf::Err::None);  // each status stands alone
  pf::setError(pf::Err::AccessDenied, "Category.tps");
  EXPECT_EQ(other.code, pf::Err::AccessDenied);

  pf::setErrorStatusProvider(nullptr);  // back to the process-wide status
  EXPECT_EQ(pf::errorcode(), pf::Err::NoFile);
  // Resets both code and file name, leaving the process-wide status empty for later tests.
  pf::clearError();
  EXPECT_EQ(pf::errorcode(), pf::Err::None);
  EXPECT_EQ(pf::errorfile(), "");
}

}  // namespace
