/*
 * Turns filter text into an ExprNode tree by recursive descent. advance() keeps one token of
 * lookahead in tok_, and each parseX method handles one precedence tier: OR/XOR, then AND, NOT,
 * one comparison, '&' concatenation, + and -, then * / %, then unary signs and primaries. Every
 * built node goes through deepened(), which refuses a tree deeper than MaxExpressionDepth, while
 * Level guards count the parser's own recursion before brackets, calls, NOT and signs descend. The
 * first failure is kept in error_, and every caller passes nullptr upward. Names resolve to the
 * file's fields first and then to bound names.
 */
#include "platform/store/expr_parser.h"

#include <algorithm>

#include "platform/core/strings.h"
#include "platform/store/bind.h"

namespace pf {
namespace {

bool textType(FieldType t) { return t == FieldType::String || t == FieldType::CString || t == FieldType::Memo; }

struct FunctionInfo {
  const char* name;
  Op op;
  int minArgs, maxArgs;
  bool text;
};

// The argument counts are checked only after the whole call is parsed. `text` is the call's static
// result type, so INSTRING and LEN are numbers.
const FunctionInfo kFunctions[] = {
    {"CLIP", Op::Clip, 1, 1, true},   {"LEFT", Op::Left, 1, 2, true},  {"UPPER", Op::Upper, 1, 1, true},
    {"LOWER", Op::Lower, 1, 1, true}, {"SUB", Op::SubStr, 2, 3, true}, {"INSTRING", Op::Instring, 2, 4, false},
    {"LEN", Op::Len, 1, 1, false},
};

}  // namespace

// Reads the first token, then requires the whole input to be one OR-level expression. "A=1 )"
// stops at ')' and fails there.
std::unique_ptr<ExprNode> ExprParser::parseAll() {
  advance();
  auto n = parseOr();
  if (!n) return nullptr;
  if (tok_.kind != Token::End) return fail("unexpected '" + tok_.text + "'");
  return n;
}

// Only the first message is kept. The position is 1-based: a token at offset 4 is reported at
// position 5.
std::unique_ptr<ExprNode> ExprParser::fail(const std::string& msg) {
  if (error_.empty()) error_ = msg + " at position " + std::to_string(tok_.at + 1);
  return nullptr;
}

std::unique_ptr<ExprNode> ExprParser::tooDeep() {
  return fail("expression nested more than " + std::to_string(MaxExpressionDepth) + " levels deep");
}

// The kids were already checked when they were built, so testing this node alone is enough. A leaf
// keeps depth 1, and a node over two leaves gets depth 2.
std::unique_ptr<ExprNode> ExprParser::deepened(std::unique_ptr<ExprNode> n) {
  for (const auto& k : n->kids) n->depth = std::max(n->depth, k->depth + 1);
  if (n->depth > MaxExpressionDepth) return tooDeep();
  return n;
}

// tok_.at keeps the token's start offset for error messages.
void ExprParser::advance() {
  while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) ++i_;
  tok_ = Token{};
  tok_.at = i_;
  if (i_ >= s_.size()) return;
  char c = s_[i_];
  // A doubled quote inside text stands for one quote: 'it''s' reads as it's. Text without a
  // closing quote becomes a "'" symbol with bad_ set, which parsePrimary reports as unterminated.
  if (c == '\'') {
    std::string v;
    ++i_;
    for (;;) {
      if (i_ >= s_.size()) {
        tok_.kind = Token::Sym;
        tok_.text = "'";
        bad_ = true;
        return;
      }
      if (s_[i_] == '\'') {
        if (i_ + 1 < s_.size() && s_[i_ + 1] == '\'') {
          v += '\'';
          i_ += 2;
          continue;
        }
        ++i_;
        break;
      }
      v += s_[i_++];
    }
    tok_.kind = Token::String;
    tok_.text = std::move(v);
    return;
  }
  // A leading '.' starts a number only when a digit follows. Every later digit and dot is taken,
  // and parseNumber reads the value.
  if ((c >= '0' && c <= '9') || (c == '.' && i_ + 1 < s_.size() && s_[i_ + 1] >= '0' && s_[i_ + 1] <= '9')) {
    std::size_t from = i_;
    while (i_ < s_.size() && ((s_[i_] >= '0' && s_[i_] <= '9') || s_[i_] == '.')) ++i_;
    tok_.kind = Token::Number;
    tok_.text = s_.substr(from, i_ - from);
    tok_.number = parseNumber(tok_.text);
    return;
  }
  // ':' is allowed after the first character, so "WEB:Category" is one name token.
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
    std::size_t from = i_;
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_' || s_[i_] == ':')) ++i_;
    tok_.kind = Token::Name;
    tok_.text = s_.substr(from, i_ - from);
    return;
  }
  // The two-character symbols are tried before single characters, so "<=" never splits into '<'
  // and '='. Near the end of the text, compare sees a shorter piece and does not match.
  static const char* kTwo[] = {"<>", "<=", ">=", "=<", "=>", "~=", "~<", "~>", "&="};
  for (const char* t : kTwo)
    if (s_.compare(i_, 2, t) == 0) {
      tok_.kind = Token::Sym;
      tok_.text = t;
      i_ += 2;
      return;
    }
  tok_.kind = Token::Sym;
  tok_.text = std::string(1, c);
  ++i_;
}

// Keywords are Name tokens matched without letter case.
bool ExprParser::isWord(const char* w) const { return tok_.kind == Token::Name && upper(tok_.text) == w; }

std::unique_ptr<ExprNode> ExprParser::make(Op op, bool text, std::unique_ptr<ExprNode> a, std::unique_ptr<ExprNode> b) {
  auto n = std::make_unique<ExprNode>();
  n->op = op;
  n->isText = text;
  n->kids.push_back(std::move(a));
  if (b) n->kids.push_back(std::move(b));
  return deepened(std::move(n));
}

// OR and XOR share one tier and group from the left: "a OR b XOR c" is Xor(Or(a,b),c).
std::unique_ptr<ExprNode> ExprParser::parseOr() {
  auto a = parseAnd();
  while (a && (isWord("OR") || isWord("XOR"))) {
    Op op = isWord("OR") ? Op::Or : Op::Xor;
    advance();
    auto b = parseAnd();
    if (!b) return nullptr;
    a = make(op, false, std::move(a), std::move(b));
  }
  return a;
}

std::unique_ptr<ExprNode> ExprParser::parseAnd() {
  auto a = parseNot();
  while (a && isWord("AND")) {
    advance();
    auto b = parseNot();
    if (!b) return nullptr;
    a = make(Op::And, false, std::move(a), std::move(b));
  }
  return a;
}

// The Level guard counts before the recursion, because make's depth check runs only after a long
// "NOT NOT ..." chain has already recursed.
std::unique_ptr<ExprNode> ExprParser::parseNot() {
  if (isWord("NOT") || isSym("~")) {
    Level level(*this);
    if (level.tooDeep()) return tooDeep();
    advance();
    auto a = parseNot();
    if (!a) return nullptr;
    return make(Op::Not, false, std::move(a));
  }
  return parseCompare();
}

// Only one comparison is taken, so "a=b=c" leaves the second '=' and parseAll fails. "~<" maps to
// Ge and "~>" maps to Le, as "not less" and "not greater". "&=" is one token, so "a&=b" is a
// comparison and not a concatenation.
std::unique_ptr<ExprNode> ExprParser::parseCompare() {
  auto a = parseCat();
  if (!a) return nullptr;
  struct {
    const char* sym;
    Op op;
  } static const kRel[] = {{"=", Op::Eq},  {"&=", Op::Eq}, {"<>", Op::Ne}, {"~=", Op::Ne},
                           {"<", Op::Lt},  {">", Op::Gt},  {"<=", Op::Le}, {"=<", Op::Le},
                           {">=", Op::Ge}, {"=>", Op::Ge}, {"~<", Op::Ge}, {"~>", Op::Le}};
  for (const auto& r : kRel)
    if (isSym(r.sym)) {
      advance();
      auto b = parseCat();
      if (!b) return nullptr;
      return make(r.op, false, std::move(a), std::move(b));
    }
  return a;
}

std::unique_ptr<ExprNode> ExprParser::parseCat() {
  auto a = parseAdd();
  while (a && isSym("&")) {
    advance();
    auto b = parseAdd();
    if (!b) return nullptr;
    a = make(Op::Cat, true, std::move(a), std::move(b));
  }
  return a;
}

std::unique_ptr<ExprNode> ExprParser::parseAdd() {
  auto a = parseMul();
  while (a && (isSym("+") || isSym("-"))) {
    Op op = isSym("+") ? Op::Add : Op::Sub;
    advance();
    auto b = parseMul();
    if (!b) return nullptr;
    a = make(op, false, std::move(a), std::move(b));
  }
  return a;
}

std::unique_ptr<ExprNode> ExprParser::parseMul() {
  auto a = parseUnary();
  while (a && (isSym("*") || isSym("/") || isSym("%"))) {
    Op op = isSym("*") ? Op::Mul : isSym("/") ? Op::Div : Op::Mod;
    advance();
    auto b = parseUnary();
    if (!b) return nullptr;
    a = make(op, false, std::move(a), std::move(b));
  }
  return a;
}

// Unary plus becomes Add(a, 0) so that its result is a number even for text. Minus becomes Neg.
std::unique_ptr<ExprNode> ExprParser::parseUnary() {
  if (isSym("-") || isSym("+")) {
    Level level(*this);
    if (level.tooDeep()) return tooDeep();
    bool neg = isSym("-");
    advance();
    auto a = parseUnary();
    if (!a) return nullptr;
    if (!neg) return make(Op::Add, false, std::move(a), literal(ExprValue::ofNumber(0)));
    return make(Op::Neg, false, std::move(a));
  }
  return parsePrimary();
}

std::unique_ptr<ExprNode> ExprParser::literal(ExprValue v) {
  auto n = std::make_unique<ExprNode>();
  n->op = Op::Literal;
  n->isText = v.isText;
  n->literal = std::move(v);
  return n;
}

// bad_ is checked first, so an unclosed quote is reported as such wherever a primary is expected.
std::unique_ptr<ExprNode> ExprParser::parsePrimary() {
  if (bad_) return fail("unterminated text");
  switch (tok_.kind) {
    case Token::End: return fail("expression ends too soon");
    case Token::Number: {
      auto n = literal(ExprValue::ofNumber(tok_.number));
      advance();
      return n;
    }
    case Token::String: {
      auto n = literal(ExprValue::ofText(tok_.text));
      advance();
      return n;
    }
    case Token::Sym:
      // The bracketed node is returned as it is, so brackets add no tree depth. Only the Level
      // guard counts them.
      if (isSym("(")) {
        Level level(*this);
        if (level.tooDeep()) return tooDeep();
        advance();
        auto n = parseOr();
        if (!n) return nullptr;
        if (!isSym(")")) return fail("')' expected");
        advance();
        return n;
      }
      return fail("unexpected '" + tok_.text + "'");
    case Token::Name: break;
  }
  // The name and its offset are kept before advancing, so that errors point at the name rather
  // than at the token after it.
  std::string name = tok_.text;
  std::size_t at = tok_.at;
  advance();
  if (isSym("(")) return parseCall(name, at);
  return resolveName(name, at);
}

// Each argument is a full OR expression, and the Level guard stays in force across all of them.
// "LEN()" parses with no arguments and then fails on minArgs.
std::unique_ptr<ExprNode> ExprParser::parseCall(const std::string& name, std::size_t at) {
  const FunctionInfo* fn = nullptr;
  std::string up = upper(name);
  for (const auto& f : kFunctions)
    if (up == f.name) fn = &f;
  if (!fn) {
    // The error position is moved back to the function name.
    tok_.at = at;
    return fail("unknown function " + name);
  }
  Level level(*this);
  if (level.tooDeep()) return tooDeep();
  advance();  // '('
  auto n = std::make_unique<ExprNode>();
  n->op = fn->op;
  n->isText = fn->text;
  if (!isSym(")")) {
    for (;;) {
      auto a = parseOr();
      if (!a) return nullptr;
      n->kids.push_back(std::move(a));
      if (isSym(",")) {
        advance();
        continue;
      }
      break;
    }
  }
  if (!isSym(")")) return fail("')' expected");
  advance();
  // For example, SUB(a,1) has count 2, which lies within SUB's range of 2 to 3.
  int count = static_cast<int>(n->kids.size());
  if (count < fn->minArgs || count > fn->maxArgs) {
    tok_.at = at;
    return fail("wrong number of arguments to " + up);
  }
  return deepened(std::move(n));
}

// Fields are tried before bound names, so a field hides a bound name that is spelt the same. A
// Bound node holds only the name. Its value is taken at freeze(), while its type is fixed now from
// the binding.
std::unique_ptr<ExprNode> ExprParser::resolveName(const std::string& name, std::size_t at) {
  auto n = std::make_unique<ExprNode>();
  if (file_) {
    int i = file_->fieldIndex(name);
    if (i >= 0) {
      n->op = Op::Field;
      n->field = &file_->fields[static_cast<std::size_t>(i)];
      n->fieldIndex = i;
      n->isText = textType(n->field->type);
      return n;
    }
  }
  const BoundValue* b = findBound(name);
  if (!b) {
    tok_.at = at;
    return fail("unknown name " + name);
  }
  n->op = Op::Bound;
  n->name = name;
  n->isText = textType(b->type);
  return n;
}

}  // namespace pf
