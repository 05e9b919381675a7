/*
 * Turns a compiled expression tree into the text of an SQL condition. `sql` switches on each
 * node's operator and recurses, while `num`, `text` and `truth` turn a child into a number, a text
 * or a 0/1 value through the driver's qb_ functions. `field` reads a column directly when its
 * stored value already fits the field, and through qb_read otherwise. Literal and bound values
 * become named parameters built from `prefix`, and the caller binds them by those names. `column`
 * lists each column the condition names in `used`, and `foldOf` lets an equality against
 * UPPER(field) use the field's folded column.
 */
#include "platform/store/sql_writer.h"

#include <algorithm>

namespace pf {

const std::string& SqlWriter::column(const std::string& c) const {
  // Each name is added only the first time it is named, so `used` holds no duplicates; the name
  // comes back unchanged so the caller can write it into the SQL.
  if (used && std::find(used->begin(), used->end(), c) == used->end()) used->push_back(c);
  return c;
}

const std::string* SqlWriter::foldOf(const ExprNode& n) const {
  // Only UPPER applied directly to a single field qualifies; any other shape, or no fold list,
  // gives nullptr and the caller falls back to a plain comparison.
  if (!folds || n.op != Op::Upper || n.kids.size() != 1 || n.kids[0]->op != Op::Field) return nullptr;
  auto i = static_cast<std::size_t>(n.kids[0]->fieldIndex);
  // An empty name in `folds` means the field has no folded copy.
  if (i >= folds->size() || (*folds)[i].empty()) return nullptr;
  return &(*folds)[i];
}

std::string SqlWriter::sql(const ExprNode& n, bool padFree) const {
  auto k = [&](std::size_t i, bool pf) { return sql(*n.kids[i], pf); };
  switch (n.op) {
    case Op::Literal:
    // Literal and bound values both become parameters: prefix "f0_" and param 2 give ":f0_2", the
    // name under which View::restart binds that value.
    case Op::Bound: return ":" + prefix + std::to_string(n.param);
    case Op::Field: {
      const std::string col = field(n);
      // A STRING column is stored without trailing blanks, so unless the caller ignores them,
      // qb_pad widens the value back to the field's size.
      if (n.field->type == FieldType::String && !padFree)
        return "qb_pad(" + col + "," + std::to_string(n.field->size) + ")";
      return col;
    }
    // Each arithmetic operand is first made a number with `num`; division and modulo go through
    // qb_div and qb_mod rather than SQL's own operators.
    case Op::Neg: return "(-" + num(*n.kids[0]) + ")";
    case Op::Not: return "(NOT " + truth(*n.kids[0]) + ")";
    case Op::Add: return "(" + num(*n.kids[0]) + "+" + num(*n.kids[1]) + ")";
    case Op::Sub: return "(" + num(*n.kids[0]) + "-" + num(*n.kids[1]) + ")";
    case Op::Mul: return "(" + num(*n.kids[0]) + "*" + num(*n.kids[1]) + ")";
    case Op::Div: return "qb_div(" + num(*n.kids[0]) + "," + num(*n.kids[1]) + ")";
    case Op::Mod: return "qb_mod(" + num(*n.kids[0]) + "," + num(*n.kids[1]) + ")";
    case Op::Cat: return "qb_cat(" + text(*n.kids[0], false) + "," + text(*n.kids[1], false) + ")";
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Gt:
    case Op::Le:
    case Op::Ge: {
      const char* rel = n.op == Op::Eq   ? "="
                        : n.op == Op::Ne ? "<>"
                        : n.op == Op::Lt ? "<"
                        : n.op == Op::Gt ? ">"
                        : n.op == Op::Le ? "<="
                                         : ">=";
      // The comparison is textual only when both sides are text; any other mix compares both sides
      // as numbers.
      if (n.kids[0]->isText && n.kids[1]->isText) {
        // Equality of texts padded with blanks is equality without trailing blanks,
        // which SQLite compares fast; STRING and CSTRING columns are stored so.
        if (n.op == Op::Eq || n.op == Op::Ne) {
          // Both sides upper-cased without trailing blanks: the folded copy, as a key
          // compares (upper-casing never makes or removes a blank).
          const ExprNode& a = *n.kids[0];
          const ExprNode& b = *n.kids[1];
          // With UPPER(text) on the right and a field that has a folded column on the left, the
          // folded column is compared directly with qb_fold of the inner text, read without
          // padding.
          if (b.op == Op::Upper && b.kids.size() == 1 && b.kids[0]->isText) {
            if (const std::string* f = foldOf(a))
              return "(" + column(*f) + rel + "qb_fold(" + sql(*b.kids[0], true) + "))";
          }
          // The same test with the sides swapped keeps the operands in their original order.
          if (a.op == Op::Upper && a.kids.size() == 1 && a.kids[0]->isText) {
            if (const std::string* f = foldOf(b))
              return "(qb_fold(" + sql(*a.kids[0], true) + ")" + rel + column(*f) + ")";
          }
          // Any other text equality drops trailing blanks from both sides before comparing.
          return "(" + clipped(a) + rel + clipped(b) + ")";
        }
        // Ordering comparisons go through qb_cmp, and its result is compared with 0 by the same
        // operator: for Lt this gives "(qb_cmp(a,b)<0)".
        return "(qb_cmp(" + k(0, true) + "," + k(1, true) + ")" + rel + "0)";
      }
      return "(" + num(*n.kids[0]) + rel + num(*n.kids[1]) + ")";
    }
    case Op::And: return "(" + truth(*n.kids[0]) + " AND " + truth(*n.kids[1]) + ")";
    case Op::Or: return "(" + truth(*n.kids[0]) + " OR " + truth(*n.kids[1]) + ")";
    // Both sides are 0 or 1, so XOR is their inequality.
    case Op::Xor: return "(" + truth(*n.kids[0]) + "<>" + truth(*n.kids[1]) + ")";
    // Clipping removes trailing blanks anyway, so the operand may be read without them.
    case Op::Clip: return "qb_clip(" + text(*n.kids[0], true) + ")";
    case Op::Left:
      if (n.kids.size() == 1) return "qb_left(" + text(*n.kids[0], padFree) + ")";
      // The one-argument form passes the caller's padFree on; with a count, the text is read
      // without padding.
      return "qb_left(" + text(*n.kids[0], true) + "," + num(*n.kids[1]) + ")";
    case Op::Upper: return "qb_upper(" + text(*n.kids[0], padFree) + ")";
    case Op::Lower: return "qb_lower(" + text(*n.kids[0], padFree) + ")";
    case Op::SubStr:
      return "qb_sub(" + text(*n.kids[0], false) + "," + num(*n.kids[1]) +
             (n.kids.size() > 2 ? "," + num(*n.kids[2]) : std::string()) + ")";
    case Op::Instring: {
      std::string s = "qb_instring(" + text(*n.kids[0], false) + "," + text(*n.kids[1], false);
      for (std::size_t i = 2; i < n.kids.size(); ++i) s += "," + num(*n.kids[i]);
      return s + ")";
    }
    case Op::Len: return "qb_len(" + text(*n.kids[0], false) + ")";
  }
  // An operator not handled above falls out of the switch and becomes the constant 0.
  return "0";
}

std::string SqlWriter::clipped(const ExprNode& n) const {
  // `field` already gives STRING and CSTRING values without trailing blanks, so they need no
  // rtrim; any other node has its trailing spaces trimmed.
  if (n.op == Op::Field && (n.field->type == FieldType::String || n.field->type == FieldType::CString)) return field(n);
  return "rtrim(" + sql(n, true) + ",' ')";
}

std::string SqlWriter::field(const ExprNode& n) const {
  // fieldIndex picks the column name, and naming it records it in `used`.
  const std::string& col = column(columns[static_cast<std::size_t>(n.fieldIndex)]);
  const std::string read = "qb_read(" + col + "," + std::to_string(n.fieldIndex) + ")";
  const FieldDesc& f = *n.field;
  std::string written;
  switch (f.type) {
    // The raw column stands for the field only while its value is one the program could have
    // written: a Byte column holding the integer 300 fails BETWEEN 0 AND 255 and is read through
    // qb_read.
    case FieldType::Byte: written = "typeof(" + col + ")='integer' AND " + col + " BETWEEN 0 AND 255"; break;
    case FieldType::Long:
      written = "typeof(" + col + ")='integer' AND " + col + " BETWEEN -2147483648 AND 2147483647";
      break;
    case FieldType::String:
    case FieldType::CString:
    case FieldType::Memo: {
      const std::string bytes = "CAST(" + col + " AS BLOB)";
      // A CSTRING's last byte holds its terminator, so size 21 leaves room for 20 bytes; size 0
      // stays 0 instead of wrapping below zero.
      const std::size_t room = f.type == FieldType::CString && f.size ? f.size - 1 : f.size;
      written = "typeof(" + col + ")='text' AND length(" + bytes + ")<=" + std::to_string(room);
      // A STRING or CSTRING value ending in a blank, or a CSTRING or MEMO value holding a NUL
      // byte, also goes through qb_read.
      if (f.type != FieldType::Memo) written += " AND substr(" + col + ",-1)<>' '";
      if (f.type != FieldType::String) written += " AND instr(" + bytes + ",X'00')=0";
      break;
    }
    // Field types other than Byte, Long and the text types always go through qb_read.
    default: return read;
  }
  return "(CASE WHEN " + written + " THEN " + col + " ELSE " + read + " END)";
}

std::string SqlWriter::text(const ExprNode& n, bool padFree) const {
  // A number needed as text is read without padding and converted with qb_str.
  return n.isText ? sql(n, padFree) : "qb_str(" + sql(n, true) + ")";
}

std::string SqlWriter::truth(const ExprNode& n) const {
  // A text used as a condition is judged by qb_true.
  if (n.isText) return "qb_true(" + sql(n, true) + ")";
  // A comparison or a logical operation is already 0 or 1, and left bare an index can
  // answer it.
  switch (n.op) {
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Gt:
    case Op::Le:
    case Op::Ge:
    case Op::And:
    case Op::Or:
    case Op::Not:
    case Op::Xor: return sql(n, true);
    // Any other numeric value is true when it is not zero.
    default: return "(" + sql(n, true) + "<>0)";
  }
}

}  // namespace pf
