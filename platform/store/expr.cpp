/*
 * Parses filter and report expressions into a tree, evaluates that tree against a record buffer
 * and the thread's bound names, and registers the qb_* SQLite functions through which queries use
 * the same helpers. compile numbers every literal and bound-name node as a parameter. freeze reads
 * each bound name once into its node, so evaluate and param see those values until thaw, after
 * which names are read live again. Text-to-number conversion, blank-padded comparison and
 * zero-safe division are shared by the evaluator and the SQL functions.
 */
#include "platform/store/expr.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <sqlite3.h>

#include "platform/core/field.h"
#include "platform/core/strings.h"
#include "platform/store/bind.h"
#include "platform/store/expr_node.h"
#include "platform/store/expr_parser.h"
#include "platform/store/sql_functions.h"
#include "platform/store/sql_writer.h"

namespace pf {

// ---------------------------------------------------------------- values

namespace {

// Whole numbers below 1e18 in magnitude print without a decimal point, keeping the long long cast
// in range: 42.0 gives "42". Fractions, infinities and NaN use 15 significant digits, so 0.1 gives
// "0.1".
std::string formatNumber(double n) {
  char buf[64];
  if (std::isfinite(n) && n == std::floor(n) && std::fabs(n) < 1e18)
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(n));
  else
    std::snprintf(buf, sizeof buf, "%.15g", n);
  return buf;
}

// Whatever left() returns is cut or padded with blanks to the original length, so a 5-byte field
// stays 5 bytes.
std::string leftJustify(std::string_view s) {
  std::string r = left(s);
  r.resize(s.size(), ' ');
  return r;
}

std::string leftJustify(std::string_view s, double n) {
  // The negated test also catches NaN. Any width below 1 gives empty text, and widths are capped
  // at one million bytes.
  if (!(n >= 1)) return {};
  return padRight(left(s), static_cast<std::size_t>(std::min(n, 1e6)));
}

// Positions and lengths are clamped to ±1e9 before the int cast, so huge or infinite arguments
// cannot overflow it.
std::string subText(std::string_view s, double start, double len) {
  return sub(s, static_cast<int>(std::clamp(start, -1e9, 1e9)), static_cast<int>(std::clamp(len, -1e9, 1e9)));
}

double instringOf(std::string_view needle, std::string_view s, double step, double start) {
  return instring(needle, s, static_cast<int>(std::clamp(step, -1e9, 1e9)),
                  static_cast<int>(std::clamp(start, -1e9, 1e9)));
}

// A zero divisor yields 0 rather than infinity or NaN, both here and in SQL through qb_div and
// qb_mod: 7/0 gives 0, and 7 % 0 gives 0.
double divide(double a, double b) { return b == 0 ? 0 : a / b; }
double modulo(double a, double b) { return b == 0 ? 0 : std::fmod(a, b); }

}  // namespace

// Reads a leading number after leading blanks: an optional sign, then digits and an optional
// fraction. Anything after it is ignored, and text with no digits gives 0. For example, "
// -12.5kg" gives -12.5, "1e3" gives 1, and "abc" or "." gives 0.
double parseNumber(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  std::size_t from = i;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return 0;
  std::string_view num = s.substr(from, i - from);
  // std::from_chars does not accept a leading '+', so it is dropped here.
  if (!num.empty() && num[0] == '+') num.remove_prefix(1);
  double v = 0;
  // If from_chars fails, for example on a value out of range, v keeps its initial 0.
  std::from_chars(num.data(), num.data() + num.size(), v);
  return v;
}

// Text is false only when blank; a number is false only when zero.
bool ExprValue::truth() const { return isText ? !isBlank(text) : number != 0; }
double ExprValue::toNumber() const { return isText ? parseNumber(text) : number; }
std::string ExprValue::toText() const { return isText ? text : formatNumber(number); }

// Compares bytes as memcmp does, but when one text is longer, its extra tail decides only through
// its first non-blank byte. So trailing blanks are ignored: "AB" equals "AB  " and "AB" < "ABC".
// Also "AB" > "AB\t", since a tab sorts below a blank.
int compareText(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c;
  std::string_view rest = a.size() > n ? a.substr(n) : b.substr(n);
  int sign = a.size() > n ? 1 : -1;
  for (unsigned char ch : rest)
    if (ch != ' ') return ch < ' ' ? -sign : sign;
  return 0;
}

// String fields keep their full size, blanks included. CString and Memo stop at the first NUL
// within the size. Byte is read unsigned, and the other numeric types go through their wrappers'
// get().
ExprValue readValue(FieldType type, const void* address, std::size_t size) {
  const auto* p = static_cast<const char*>(address);
  switch (type) {
    case FieldType::String: return ExprValue::ofText(std::string(p, size));
    case FieldType::CString:
    case FieldType::Memo: return ExprValue::ofText(std::string(p, strnlen(p, size)));
    case FieldType::Byte: return ExprValue::ofNumber(static_cast<unsigned char>(p[0]));
    case FieldType::Long: return ExprValue::ofNumber(reinterpret_cast<const Long*>(p)->get());
    case FieldType::Time: return ExprValue::ofNumber(reinterpret_cast<const Time*>(p)->get());
    case FieldType::Date: return ExprValue::ofNumber(reinterpret_cast<const Date*>(p)->get());
  }
  // Reached only for a type value outside the listed cases; it returns a default-constructed
  // value.
  return {};
}

namespace {

// Walks the tree parent first. Each Literal or Bound node gets its index in params as n->param, so
// parameters are numbered in tree order. Bound nodes are also listed in bound for freeze.
void collect(ExprNode* n, std::vector<ExprNode*>& params, std::vector<ExprNode*>& bound) {
  if (n->op == Op::Literal || n->op == Op::Bound) {
    n->param = static_cast<int>(params.size());
    params.push_back(n);
    if (n->op == Op::Bound) bound.push_back(n);
  }
  for (auto& k : n->kids) collect(k.get(), params, bound);
}

// Converts a value to the node's declared type. For example, the number 3 for a text name becomes
// "3", and the text " 7x" for a numeric name becomes 7.
ExprValue asType(ExprValue v, bool text) {
  if (text && !v.isText) return ExprValue::ofText(v.toText());
  if (!text && v.isText) return ExprValue::ofNumber(v.toNumber());
  return v;
}

// ---------------------------------------------------------------- evaluation

ExprValue eval(const ExprNode& n, const char* buf, bool frozen);

std::string evalText(const ExprNode& n, const char* buf, bool frozen) { return eval(n, buf, frozen).toText(); }
double evalNum(const ExprNode& n, const char* buf, bool frozen) { return eval(n, buf, frozen).toNumber(); }

ExprValue eval(const ExprNode& n, const char* buf, bool frozen) {
  auto arg = [&](std::size_t i) -> const ExprNode& { return *n.kids[i]; };
  auto num = [](double d) { return ExprValue::ofNumber(d); };
  auto txt = [](std::string s) { return ExprValue::ofText(std::move(s)); };
  switch (n.op) {
    case Op::Literal: return n.literal;
    case Op::Field: return readValue(n.field->type, buf + n.field->offset, n.field->size);
    case Op::Bound: {
      // While frozen, the value that freeze stored in the node replaces a live read of the name.
      if (frozen) return n.literal;
      const BoundValue* b = findBound(n.name);
      // An unbound name does not fail; it gives a default value converted to the node's type.
      if (!b) return asType(ExprValue{}, n.isText);
      return asType(readValue(b->type, b->address, b->size), n.isText);
    }
    case Op::Neg: return num(-evalNum(arg(0), buf, frozen));
    case Op::Not: return num(eval(arg(0), buf, frozen).truth() ? 0 : 1);
    case Op::Add: return num(evalNum(arg(0), buf, frozen) + evalNum(arg(1), buf, frozen));
    case Op::Sub: return num(evalNum(arg(0), buf, frozen) - evalNum(arg(1), buf, frozen));
    case Op::Mul: return num(evalNum(arg(0), buf, frozen) * evalNum(arg(1), buf, frozen));
    case Op::Div: return num(divide(evalNum(arg(0), buf, frozen), evalNum(arg(1), buf, frozen)));
    case Op::Mod: return num(modulo(evalNum(arg(0), buf, frozen), evalNum(arg(1), buf, frozen)));
    case Op::Cat: return txt(evalText(arg(0), buf, frozen) + evalText(arg(1), buf, frozen));
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Gt:
    case Op::Le:
    case Op::Ge: {
      ExprValue a = eval(arg(0), buf, frozen), b = eval(arg(1), buf, frozen);
      int c;
      // Only two text sides compare as text, with blank padding; otherwise both sides become
      // numbers. So "10" against 9 is greater, while "10" against "9" compares as text and is
      // less.
      if (a.isText && b.isText) {
        c = compareText(a.text, b.text);
      } else {
        double x = a.toNumber(), y = b.toNumber();
        c = x < y ? -1 : x > y ? 1 : 0;
      }
      bool r = n.op == Op::Eq   ? c == 0
               : n.op == Op::Ne ? c != 0
               : n.op == Op::Lt ? c < 0
               : n.op == Op::Gt ? c > 0
               : n.op == Op::Le ? c <= 0
                                : c >= 0;
      return num(r ? 1 : 0);
    }
    // Both && and || short-circuit, so the right side is not evaluated once the left side decides.
    case Op::And: return num(eval(arg(0), buf, frozen).truth() && eval(arg(1), buf, frozen).truth() ? 1 : 0);
    case Op::Or: return num(eval(arg(0), buf, frozen).truth() || eval(arg(1), buf, frozen).truth() ? 1 : 0);
    case Op::Xor: return num(eval(arg(0), buf, frozen).truth() != eval(arg(1), buf, frozen).truth() ? 1 : 0);
    case Op::Clip: return txt(clip(evalText(arg(0), buf, frozen)));
    case Op::Left:
      // With one argument the text keeps its own width; a second argument gives the width.
      if (n.kids.size() == 1) return txt(leftJustify(evalText(arg(0), buf, frozen)));
      return txt(leftJustify(evalText(arg(0), buf, frozen), evalNum(arg(1), buf, frozen)));
    case Op::Upper: return txt(upper(evalText(arg(0), buf, frozen)));
    case Op::Lower: return txt(lower(evalText(arg(0), buf, frozen)));
    case Op::SubStr:
      // With no length argument, 1e9 is passed as the length.
      return txt(subText(evalText(arg(0), buf, frozen), evalNum(arg(1), buf, frozen),
                         n.kids.size() > 2 ? evalNum(arg(2), buf, frozen) : 1e9));
    case Op::Instring:
      // Both the step and the start default to 1 when not given.
      return num(instringOf(evalText(arg(0), buf, frozen), evalText(arg(1), buf, frozen),
                            n.kids.size() > 2 ? evalNum(arg(2), buf, frozen) : 1,
                            n.kids.size() > 3 ? evalNum(arg(3), buf, frozen) : 1));
    // The length counts bytes of the text form, so a number counts its formatted digits: 42 gives
    // 2.
    case Op::Len: return num(static_cast<double>(evalText(arg(0), buf, frozen).size()));
  }
  return {};
}

}  // namespace

// ---------------------------------------------------------------- Expression

Expression::~Expression() = default;

// If parsing fails, returns null and puts the parser's message in error when one is given.
// Otherwise the tree is kept with its text, and its parameters are numbered.
std::unique_ptr<Expression> Expression::compile(const std::string& text, const FileDesc* file, std::string* error) {
  ExprParser p(text, file);
  auto root = p.parseAll();
  if (!root) {
    if (error) *error = p.error();
    return nullptr;
  }
  std::unique_ptr<Expression> e(new Expression);
  e->text_ = text;
  e->root_ = std::move(root);
  collect(e->root_.get(), e->params_, e->bound_);
  return e;
}

// The first unknown name stops the loop and leaves the expression unfrozen. Nodes already read
// keep the values just written into them.
bool Expression::freeze(std::string* error) {
  for (ExprNode* n : bound_) {
    const BoundValue* b = findBound(n->name);
    if (!b) {
      if (error) *error = "unknown name " + n->name;
      frozen_ = false;
      return false;
    }
    n->literal = asType(readValue(b->type, b->address, b->size), n->isText);
  }
  frozen_ = true;
  return true;
}

void Expression::thaw() { frozen_ = false; }

// Field nodes read the record at their offsets from fileBuffer.
ExprValue Expression::evaluate(const void* fileBuffer) const {
  return eval(*root_, static_cast<const char*>(fileBuffer), frozen_);
}

std::string Expression::toSql(const std::vector<std::string>& columns, const std::string& prefix,
                              const std::vector<std::string>* folds, std::vector<std::string>* used) const {
  SqlWriter w{columns, prefix, folds, used};
  return w.truth(*root_);
}

int Expression::paramCount() const { return static_cast<int>(params_.size()); }

// Parameter i is numbered in collect's order, and i must lie in [0, paramCount()). A Bound node
// that is not frozen is read live; any other node returns its literal, which for a frozen Bound
// node is the value freeze stored.
ExprValue Expression::param(int i) const {
  const ExprNode* n = params_[static_cast<std::size_t>(i)];
  if (n->op == Op::Bound && !frozen_) {
    const BoundValue* b = findBound(n->name);
    if (!b) return asType(ExprValue{}, n->isText);
    return asType(readValue(b->type, b->address, b->size), n->isText);
  }
  return n->literal;
}

// ---------------------------------------------------------------- SQL functions

namespace {

// An SQL NULL reads as empty text. The byte count is taken after the text conversion, so any NULs
// within the text are kept.
std::string_view argText(sqlite3_value* v) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  if (!p) return {};
  return std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v)));
}

double argNum(sqlite3_value* v) { return sqlite3_value_double(v); }

void resultText(sqlite3_context* c, const std::string& s) {
  sqlite3_result_text(c, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// Reduces compareText's result to -1, 0 or 1 for SQL.
void fnCmp(sqlite3_context* c, int, sqlite3_value** v) {
  int r = compareText(argText(v[0]), argText(v[1]));
  sqlite3_result_int(c, r < 0 ? -1 : r > 0 ? 1 : 0);
}
void fnNum(sqlite3_context* c, int, sqlite3_value** v) { sqlite3_result_double(c, parseNumber(argText(v[0]))); }
void fnStr(sqlite3_context* c, int, sqlite3_value** v) { resultText(c, formatNumber(argNum(v[0]))); }
void fnTrue(sqlite3_context* c, int, sqlite3_value** v) { sqlite3_result_int(c, isBlank(argText(v[0])) ? 0 : 1); }
void fnClip(sqlite3_context* c, int, sqlite3_value** v) { resultText(c, clip(argText(v[0]))); }
void fnLeft(sqlite3_context* c, int n, sqlite3_value** v) {
  resultText(c, n == 1 ? leftJustify(argText(v[0])) : leftJustify(argText(v[0]), argNum(v[1])));
}
void fnUpper(sqlite3_context* c, int, sqlite3_value** v) { resultText(c, upper(argText(v[0]))); }
void fnLower(sqlite3_context* c, int, sqlite3_value** v) { resultText(c, lower(argText(v[0]))); }
void fnSub(sqlite3_context* c, int n, sqlite3_value** v) {
  resultText(c, subText(argText(v[0]), argNum(v[1]), n > 2 ? argNum(v[2]) : 1e9));
}
void fnInstring(sqlite3_context* c, int n, sqlite3_value** v) {
  sqlite3_result_double(c,
                        instringOf(argText(v[0]), argText(v[1]), n > 2 ? argNum(v[2]) : 1, n > 3 ? argNum(v[3]) : 1));
}
void fnLen(sqlite3_context* c, int, sqlite3_value** v) {
  sqlite3_result_int64(c, static_cast<sqlite3_int64>(argText(v[0]).size()));
}
// Pads with blanks up to the width; a negative width counts as 0, and longer text is left as it
// is.
void fnPad(sqlite3_context* c, int, sqlite3_value** v) {
  std::string s(argText(v[0]));
  auto n = static_cast<std::size_t>(std::max<sqlite3_int64>(0, sqlite3_value_int64(v[1])));
  if (s.size() < n) s.resize(n, ' ');
  resultText(c, s);
}
void fnDiv(sqlite3_context* c, int, sqlite3_value** v) { sqlite3_result_double(c, divide(argNum(v[0]), argNum(v[1]))); }
void fnMod(sqlite3_context* c, int, sqlite3_value** v) { sqlite3_result_double(c, modulo(argNum(v[0]), argNum(v[1]))); }
void fnCat(sqlite3_context* c, int, sqlite3_value** v) {
  std::string s(argText(v[0]));
  s += argText(v[1]);
  resultText(c, s);
}
void fnFold(sqlite3_context* c, int, sqlite3_value** v) { resultText(c, caseFold(argText(v[0]))); }

}  // namespace

// Each name is registered once for every argument count it takes, so qb_left, qb_sub and
// qb_instring have several entries that share one handler, which reads n. SQLITE_DETERMINISTIC
// lets SQLite fold constant calls and use the functions in index expressions. Registration stops
// at the first failure and returns its code.
int registerFilterFunctions(sqlite3* db) {
  struct Fn {
    const char* name;
    int args;
    void (*f)(sqlite3_context*, int, sqlite3_value**);
  };
  static const Fn kFns[] = {
      {"qb_cmp", 2, fnCmp},           {"qb_num", 1, fnNum},           {"qb_str", 1, fnStr},
      {"qb_true", 1, fnTrue},         {"qb_clip", 1, fnClip},         {"qb_left", 1, fnLeft},
      {"qb_left", 2, fnLeft},         {"qb_upper", 1, fnUpper},       {"qb_lower", 1, fnLower},
      {"qb_sub", 2, fnSub},           {"qb_sub", 3, fnSub},           {"qb_instring", 2, fnInstring},
      {"qb_instring", 3, fnInstring}, {"qb_instring", 4, fnInstring}, {"qb_len", 1, fnLen},
      {"qb_pad", 2, fnPad},           {"qb_div", 2, fnDiv},           {"qb_mod", 2, fnMod},
      {"qb_cat", 2, fnCat},           {"qb_fold", 1, fnFold},
  };
  for (const auto& f : kFns) {
    int rc = sqlite3_create_function_v2(db, f.name, f.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, f.f, nullptr,
                                        nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

}  // namespace pf
