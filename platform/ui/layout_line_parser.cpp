/*
 * Splits one line of a window layout into tokens and turns words into numbers for
 * LayoutLineParser. Its accessors build on these helpers: pair() passes a word through numbers(),
 * which calls number() on each comma-separated part. Every complaint is a LayoutError carrying the
 * line number it was given.
 */
#include "platform/ui/layout_line_parser.h"

#include <cstdlib>

namespace pf {

std::vector<LayoutLineParser::Token> LayoutLineParser::tokenize(const std::string& line, int lineNo) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // A '#' starts a comment only before the first token; later in the line it is an ordinary
    // character of a word.
    if (c == '#' && out.empty()) break;
    if (c == '"') {
      Token t;
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '\\' && i < line.size()) {
          char e = line[i++];
          t.text += e == 'n' ? '\n' : e;
          continue;
        }
        if (d == '"') {
          closed = true;
          break;
        }
        t.text += d;
      }
      // A text must close on its own line.
      if (!closed) throw LayoutError(lineNo, "unclosed text");
      out.push_back(std::move(t));
      continue;
    }
    Token t;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"')
      t.text += line[i++];
    // "3, 2" reads as "3,2"
    while (!t.text.empty() && t.text.back() == ',' && i < line.size()) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      // This repeats while the joined word still ends in a comma, so "1, 2, 3" becomes "1,2,3". A
      // comma at the very end of the line stays in the word.
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"')
        t.text += line[i++];
    }
    out.push_back(std::move(t));
  }
  return out;
}

long LayoutLineParser::number(const std::string& s, int lineNo) {
  if (s.empty()) throw LayoutError(lineNo, "number expected");
  char* end = nullptr;
  // Decimal, or hex after 0x; a leading zero is not octal ("010" is ten).
  const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  long v = std::strtol(s.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
  // Any character strtol leaves unread rejects the whole word. "12px" fails, and so does "0x",
  // because it is too short to count as hex and is read as decimal.
  if (*end != 0) throw LayoutError(lineNo, "not a number: " + s);
  return v;
}

std::vector<int> LayoutLineParser::numbers(const std::string& s, int lineNo) {
  std::vector<int> out;
  std::size_t start = 0;
  // The test is <= rather than < so that a trailing comma yields one more, empty part. That part,
  // like an empty string, throws "number expected", so "3," and "3,,4" are both rejected.
  while (start <= s.size()) {
    std::size_t comma = s.find(',', start);
    std::string part = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    out.push_back(static_cast<int>(number(part, lineNo)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

}  // namespace pf
