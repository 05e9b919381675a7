// The words and texts of one line of a window layout (the format is described at the top of
// layout.cpp), read one at a time.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/layout.h"

namespace pf {

// Reads the attributes that follow a line's kind (and name); every complaint is a LayoutError
// on that line.
class LayoutLineParser {
 public:
  struct Token {
    std::string text;
    bool quoted = false;
  };

  // A blank or comment line has no tokens.
  static std::vector<Token> tokenize(const std::string& line, int lineNo);
  static long number(const std::string& s, int lineNo);
  // "A,B,...": each a number.
  static std::vector<int> numbers(const std::string& s, int lineNo);

  LayoutLineParser(const std::vector<Token>& t, int line) : t_(t), line_(line) {}
  bool more() const { return i_ < t_.size(); }
  const Token& peek() const { return t_[i_]; }
  const Token& next() {
    if (!more()) throw LayoutError(line_, "value missing at the end of the line");
    return t_[i_++];
  }
  std::string quoted(const std::string& what) {
    const Token& t = next();
    if (!t.quoted) throw LayoutError(line_, what + " needs a text in double quotes");
    return t.text;
  }
  std::string word(const std::string& what) {
    const Token& t = next();
    if (t.quoted) throw LayoutError(line_, what + " needs a word, not a text");
    return t.text;
  }
  std::pair<int, int> pair(const std::string& what) {
    auto v = numbers(word(what), line_);
    if (v.size() != 2) throw LayoutError(line_, what + " needs two numbers: A,B");
    return {v[0], v[1]};
  }
  int line() const { return line_; }

 private:
  const std::vector<Token>& t_;
  std::size_t i_ = 0;
  int line_;
};

}  // namespace pf
