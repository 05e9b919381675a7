// The tree a filter expression is parsed into, shared by its parser, its evaluation and
// its SQL.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/record.h"
#include "platform/store/expr.h"

namespace pf {

enum class Op {
  Literal,
  Field,
  Bound,
  Neg,
  Not,
  Add,
  Sub,
  Mul,
  Div,
  Mod,
  Cat,
  Eq,
  Ne,
  Lt,
  Gt,
  Le,
  Ge,
  And,
  Or,
  Xor,
  Clip,
  Left,
  Upper,
  Lower,
  SubStr,
  Instring,
  Len,
};

struct ExprNode {
  Op op = Op::Literal;
  bool isText = false;               // static type of the result
  ExprValue literal;                 // Literal; a frozen Bound value
  const FieldDesc* field = nullptr;  // Field
  int fieldIndex = -1;
  std::string name;  // Bound
  int param = -1;    // SQL parameter number (Literal, Bound)
  int depth = 1;     // levels from here to the deepest leaf
  std::vector<std::unique_ptr<ExprNode>> kids;
};

}  // namespace pf
