#pragma once

#include <string>
#include <vector>

#include "platform/store/expr_node.h"

namespace pf {

// Writes an expression's tree as an SQL condition (Expression::toSql).
struct SqlWriter {
  const std::vector<std::string>& columns;
  const std::string& prefix;
  const std::vector<std::string>* folds;
  std::vector<std::string>* used;

  const std::string& column(const std::string& c) const;
  // The folded copy of the field under UPPER(field), when there is one.
  const std::string* foldOf(const ExprNode& n) const;

  // `padFree`: the caller ignores trailing blanks, so a STRING column (stored without
  // them) may stand for the padded field.
  std::string sql(const ExprNode& n, bool padFree) const;
  std::string clipped(const ExprNode& n) const;
  // A field as the record holds it once read: a value of another kind than the field's, or
  // one too large for it, is taken the way a read takes it (the driver's qb_read). STRING
  // and CSTRING fields come without trailing blanks. A value as the program writes it
  // needs no call, which a filter tested in every record of a count would pay for.
  std::string field(const ExprNode& n) const;
  std::string num(const ExprNode& n) const { return n.isText ? "qb_num(" + sql(n, true) + ")" : sql(n, true); }
  std::string text(const ExprNode& n, bool padFree) const;
  std::string truth(const ExprNode& n) const;
};

}  // namespace pf
