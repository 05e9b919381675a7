/*
 * Shows values under display pictures and reads shown text back into values. parsePicture turns
 * picture text into a Picture. format hands the value to the formatter for that kind, and
 * tryDeformat hands the text to the matching reader, which gives nullopt for text the picture
 * could not have shown. Dates travel as day numbers through dateToDay and dayToDate, and times as
 * hundredths of a second since midnight plus one.
 */
#include "platform/core/pictures.h"

#include <cctype>
#include <cstdint>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/field.h"
#include "platform/core/strings.h"

namespace pf {
namespace {

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the digits at s[i], advancing i; a longer number reads as `most`.
int readInt(std::string_view s, std::size_t& i, int most = 100000000) {
  int v = 0;
  while (i < s.size() && isDigit(s[i])) {
    // Once v passes most it stops growing, so a long run of digits cannot overflow; with most =
    // 99, "12345" reaches 123, stops, and returns 99, with i still past all five digits.
    if (v <= most) v = v * 10 + (s[i] - '0');
    ++i;
  }
  return v > most ? most : v;
}

int readWidth(std::string_view s, std::size_t& i) { return readInt(s, i, MaxPictureWidth); }

bool hasB(std::string_view rest) {
  for (char c : rest)
    if (lowerAscii(c) == 'b') return true;
  return false;
}

std::string magnitude(std::int64_t v) {
  // Negating in unsigned arithmetic also gives the magnitude of INT64_MIN, which has no positive
  // int64 form.
  std::uint64_t u = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  return std::to_string(u);
}

std::string formatNumber(std::int64_t v, const Picture& p) {
  if (p.blankWhenZero && v == 0) return {};
  std::string digits = magnitude(v);
  std::string sign = v < 0 ? "-" : "";
  auto width = static_cast<std::size_t>(p.width);
  std::string r;
  // The sign counts toward the width: v = -42 with n05 gives "-0042".
  if (p.zeroFill && digits.size() + sign.size() < width)
    r = sign + std::string(width - digits.size() - sign.size(), '0') + digits;
  else
    r = sign + digits;
  if (width == 0) return r;
  // A number wider than the picture shows as width '#' signs: 12345 under n3 gives "###".
  if (r.size() > width) return std::string(width, '#');
  return std::string(width - r.size(), ' ') + r;
}

std::string twoDigits(int v, bool zero) {
  std::string s = std::to_string(v);
  return (zero && s.size() < 2) ? "0" + s : s;
}

std::string formatDate(std::int64_t day, const Picture& p) {
  // Zero, negative and out-of-range day numbers show as empty text.
  if (day <= 0 || day > INT32_MAX) return {};
  int y, m, d;
  dayToDate(static_cast<std::int32_t>(day), y, m, d);
  // Style 4 shows the month name; every other style shows day/month/year.
  if (p.style == 4) return monthName(m) + " " + twoDigits(d, p.zeroFill) + ", " + std::to_string(y);
  return twoDigits(d, p.zeroFill) + "/" + twoDigits(m, p.zeroFill) + "/" + std::to_string(y);
}

std::string formatTime(std::int64_t t, const Picture& p) {
  if (t <= 0) return {};
  // Example: t = 3,150,001 leaves 3,150,000 hundredths, that is hour 8 and minute 45, shown as
  // "8:45AM". The remainder folds values past one day back into it.
  std::int64_t hundredths = (t - 1) % (24LL * 360000);
  int h = static_cast<int>(hundredths / 360000);
  int m = static_cast<int>(hundredths / 6000 % 60);
  // Hours 0 and 12 both show as 12.
  int h12 = h % 12 == 0 ? 12 : h % 12;
  return twoDigits(h12, p.zeroFill) + ":" + twoDigits(m, true) + (h < 12 ? "AM" : "PM");
}

std::string formatPattern(std::int64_t v, const Picture& p) {
  if (p.blankWhenZero && v == 0) return {};
  std::string digits = magnitude(v);
  std::string out;                   // built right to left
  std::size_t next = digits.size();  // digits[next - 1] is the next to place
  std::size_t firstPos = std::string::npos;
  // The first pass only finds the leftmost digit place.
  for (std::size_t i = p.pattern.size(); i-- > 0;) {
    char c = p.pattern[i];
    if (c == '#' || c == '<') firstPos = i;
  }
  // Walks right to left, placing digits from least significant: "Page <<#" with 7 puts 7 under
  // '#', nothing under either '<', then "Page ", giving "Page 7".
  for (std::size_t i = p.pattern.size(); i-- > 0;) {
    char c = p.pattern[i];
    if (c != '#' && c != '<') {
      out.push_back(c);
      continue;
    }
    if (i == firstPos) {
      // The leftmost place takes every digit still left, so a wide number is never cut.
      if (next == 0 && c == '#') out.push_back('0');
      while (next > 0) out.push_back(digits[--next]);
      // The minus sign goes just left of the leftmost digit place.
      if (v < 0) out.push_back('-');
    } else if (next > 0) {
      out.push_back(digits[--next]);
    } else if (c == '#') {
      out.push_back('0');
    }
  }
  return std::string(out.rbegin(), out.rend());
}

// Splits a text into runs of digits and runs of letters; anything else separates.
struct Token {
  bool number;
  std::string text;
};
// "10 Dec, 2026" gives the tokens 10, Dec and 2026; the comma and blanks only separate them.
std::vector<Token> tokens(std::string_view s) {
  std::vector<Token> r;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (isDigit(s[i])) {
      std::size_t j = i;
      while (j < s.size() && isDigit(s[j])) ++j;
      r.push_back({true, std::string(s.substr(i, j - i))});
      i = j;
    } else if (std::isalpha(c)) {
      std::size_t j = i;
      while (j < s.size() && std::isalpha(static_cast<unsigned char>(s[j]))) ++j;
      r.push_back({false, std::string(s.substr(i, j - i))});
      i = j;
    } else {
      ++i;
    }
  }
  return r;
}

int monthFromName(const std::string& word) {
  // At least three letters, matched without case as the start of a month name, so "Dec" and
  // "decem" both give 12.
  if (word.size() < 3) return 0;
  std::string w = lower(word);
  for (int m = 1; m <= 12; ++m) {
    std::string name = lower(kMonths[m - 1]);
    if (name.compare(0, w.size(), w) == 0) return m;
  }
  return 0;
}

std::optional<Value> readDate(std::string_view text) {
  std::vector<Token> t = tokens(text);
  int d = 0, m = 0, y = 0;
  std::vector<int> numbers;
  for (const Token& k : t) {
    if (k.number) {
      // More than five digits fails here, before stoi could overflow.
      if (k.text.size() > 5) return std::nullopt;
      numbers.push_back(std::stoi(k.text));
    } else if (m == 0 && (m = monthFromName(k.text)) != 0) {
      // A month word may follow at most one number, as in "10 Dec 2026".
      if (!numbers.empty() && numbers.size() != 1) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (m != 0) {
    if (numbers.size() != 2) return std::nullopt;
    d = numbers[0];
    y = numbers[1];
  } else {
    if (numbers.size() != 3) return std::nullopt;
    d = numbers[0];
    m = numbers[1];
    y = numbers[2];
  }
  // Two-digit years: 0 to 49 read as 2000 to 2049, 50 to 99 as 1950 to 1999.
  if (y < 100) y += y < 50 ? 2000 : 1900;
  if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
  std::int32_t day = dateToDay(y, m, d);
  int ry, rm, rd;
  // Converting back shows whether the day number is the date that was asked for.
  dayToDate(day, ry, rm, rd);
  if (day == 0 || ry != y || rm != m || rd != d) return std::nullopt;  // 31/02 and the like
  return Value(day);
}

std::optional<Value> readTime(std::string_view text) {
  std::string s = upper(trim(text));
  std::size_t i = 0;
  if (i >= s.size() || !isDigit(s[i])) return std::nullopt;
  int h = readInt(s, i), m = 0, sec = 0;
  if (i < s.size() && s[i] == ':') {
    ++i;
    if (i >= s.size() || !isDigit(s[i])) return std::nullopt;
    m = readInt(s, i);
    if (i < s.size() && s[i] == ':') {
      ++i;
      if (i >= s.size() || !isDigit(s[i])) return std::nullopt;
      sec = readInt(s, i);
    }
  }
  while (i < s.size() && s[i] == ' ') ++i;
  std::string_view rest = std::string_view(s).substr(i);
  if (rest == "AM" || rest == "PM") {
    if (h < 1 || h > 12) return std::nullopt;
    // 12AM becomes hour 0, 12PM stays 12, and 1PM becomes 13.
    h = h % 12 + (rest == "PM" ? 12 : 0);
  } else if (!rest.empty()) {
    return std::nullopt;
  }
  if (h > 23 || m > 59 || sec > 59) return std::nullopt;
  // "9:05AM" gives (32,400 + 300) * 100 + 1 = 3,270,001.
  return Value(static_cast<std::int64_t>(h * 3600 + m * 60 + sec) * 100 + 1);
}

std::optional<Value> readNumber(std::string_view text) {
  std::string s = trim(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  std::uint64_t v = 0;
  bool any = false;
  for (; i < s.size(); ++i) {
    // Grouping commas and blanks are skipped anywhere: "1,234" reads as 1234.
    if (s[i] == ',' || s[i] == ' ') continue;
    if (!isDigit(s[i])) return std::nullopt;
    any = true;
    v = v * 10 + static_cast<std::uint64_t>(s[i] - '0');
    if (v > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  }
  if (!any) return std::nullopt;
  auto n = static_cast<std::int64_t>(v);
  return Value(negative ? -n : n);
}

std::optional<Value> readPattern(std::string_view text, const Picture& p) {
  // Take away the pattern's own characters from the front, then read what is left.
  std::string_view s = text;
  // The prefix is the pattern text before its first digit place.
  std::size_t lit = p.pattern.find_first_of("#<");
  std::string_view prefix = std::string_view(p.pattern).substr(0, lit == std::string::npos ? p.pattern.size() : lit);
  std::string_view ltrim = s.substr(std::min(s.find_first_not_of(' '), s.size()));
  // The prefix is taken off only when the text, without its leading blanks, starts with all of it:
  // "Page 7" under "Page <<#" leaves "7".
  if (!prefix.empty() && ltrim.substr(0, prefix.size()) == prefix) s = ltrim.substr(prefix.size());
  std::string digits;
  bool negative = false;
  // Blanks and other characters of the pattern are skipped; a minus counts only before the first
  // digit.
  for (char c : s) {
    if (isDigit(c))
      digits.push_back(c);
    else if (c == '-' && digits.empty())
      negative = true;
    else if (c != ' ' && p.pattern.find(c) == std::string::npos)
      return std::nullopt;
  }
  // At most 18 digits, so stoll cannot overflow.
  if (digits.size() > 18) return std::nullopt;
  std::int64_t n = digits.empty() ? 0 : std::stoll(digits);
  return Value(negative ? -n : n);
}

}  // namespace

std::string monthName(int month) { return month >= 1 && month <= 12 ? kMonths[month - 1] : ""; }

Picture parsePicture(std::string_view s) {
  Picture p;
  if (!s.empty() && s[0] == '@') s.remove_prefix(1);
  if (s.empty()) return p;
  char kind = lowerAscii(s[0]);
  std::size_t i = 1;
  auto zeroFlag = [&] {
    // A '0' is the zero-fill flag only when a digit follows, so "n0" is width 0 while "n010" is
    // zero fill with width 10.
    if (i + 1 < s.size() && s[i] == '0' && isDigit(s[i + 1])) {
      ++i;
      return true;
    }
    return false;
  };
  switch (kind) {
    case 's':
      p.kind = Picture::Kind::String;
      p.width = readWidth(s, i);
      break;
    case 'n':
      p.kind = Picture::Kind::Number;
      if (i < s.size() && s[i] == '-') ++i;
      p.zeroFill = zeroFlag();
      p.width = readWidth(s, i);
      // A 'b' anywhere after the width sets blank-when-zero.
      p.blankWhenZero = hasB(s.substr(i));
      break;
    case 'd':
    case 't':
      p.kind = kind == 'd' ? Picture::Kind::Date : Picture::Kind::Time;
      p.zeroFill = zeroFlag();
      // The style number is kept as written; the formatters choose what each style shows.
      p.style = readInt(s, i);
      p.blankWhenZero = hasB(s.substr(i));
      break;
    case 'p': {
      std::size_t end = s.size();
      // A trailing "pB" marks blank-when-zero; end then stops at the closing p.
      if (end >= 3 && lowerAscii(s[end - 1]) == 'b' && lowerAscii(s[end - 2]) == 'p') {
        p.blankWhenZero = true;
        --end;
      }
      if (end >= 2 && lowerAscii(s[end - 1]) == 'p') {
        p.kind = Picture::Kind::Pattern;
        // Drops the opening and closing p: "p<#p" gives the pattern "<#". Without a closing p the
        // kind stays None.
        p.pattern = std::string(s.substr(1, end - 2));
      }
      break;
    }
    default: break;
  }
  return p;
}

int fieldTextWidth(FieldType type, std::size_t size) {
  switch (type) {
    case FieldType::String:
    case FieldType::Memo: return static_cast<int>(size);
    // A CSTRING gives one byte less than its size, for its terminator.
    case FieldType::CString: return size > 0 ? static_cast<int>(size - 1) : 0;
    case FieldType::Byte: return 3;  // 255
    // Long, Date and Time fields.
    default: return 14;              // -2,147,483,648
  }
}

bool pictureFits(const Picture& picture, FieldType type, std::size_t size) {
  return picture.width <= fieldTextWidth(type, size);
}

std::string format(const Value& value, const Picture& p) {
  switch (p.kind) {
    case Picture::Kind::None: return value.text();
    case Picture::Kind::String:
      return p.width > 0 ? padRight(value.text(), static_cast<std::size_t>(p.width)) : value.text();
    case Picture::Kind::Number: return formatNumber(value.number(), p);
    case Picture::Kind::Date: return formatDate(value.number(), p);
    case Picture::Kind::Time: return formatTime(value.number(), p);
    case Picture::Kind::Pattern: return formatPattern(value.number(), p);
  }
  return value.text();
}

std::string format(const Value& value, std::string_view picture) { return format(value, parsePicture(picture)); }

std::optional<Value> tryDeformat(std::string_view text, const Picture& p) {
  if (p.kind == Picture::Kind::None) return Value(text);
  if (p.kind == Picture::Kind::String) {
    // A String picture without a width keeps the whole text.
    if (p.width <= 0) return Value(text);
    return Value(text.substr(0, utf8Fit(text, static_cast<std::size_t>(p.width))));
  }
  // For every other kind, blank text reads as 0 before any reader sees it.
  if (isBlank(text)) return Value(0);
  switch (p.kind) {
    case Picture::Kind::Number: return readNumber(text);
    case Picture::Kind::Date: return readDate(text);
    case Picture::Kind::Time: return readTime(text);
    case Picture::Kind::Pattern: return readPattern(text, p);
    default: return std::nullopt;
  }
}

std::optional<Value> tryDeformat(std::string_view text, std::string_view picture) {
  return tryDeformat(text, parsePicture(picture));
}

Value deformat(std::string_view text, std::string_view picture) {
  Picture p = parsePicture(picture);
  if (auto v = tryDeformat(text, p)) return *v;
  // Unreadable text gives empty text for None and String pictures, and 0 for the others.
  return p.kind == Picture::Kind::None || p.kind == Picture::Kind::String ? Value(std::string()) : Value(0);
}

std::string formatField(const FieldDesc& field, const void* buffer, std::string_view picture) {
  return format(fieldValue(field, buffer), picture);
}

}  // namespace pf
