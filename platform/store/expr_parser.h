#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/core/record.h"
#include "platform/store/expr_node.h"

namespace pf {

// Parses the text of a filter expression into its tree: names resolved against a file's
// fields and the bound names, each node's static type and depth set.
class ExprParser {
 public:
  ExprParser(const std::string& text, const FileDesc* file) : s_(text), file_(file) {}

  std::unique_ptr<ExprNode> parseAll();
  const std::string& error() const { return error_; }

 private:
  struct Token {
    enum Kind { End, Number, String, Name, Sym } kind = End;
    std::string text;  // symbol, name (as written), string contents
    double number = 0;
    std::size_t at = 0;
  };

  std::unique_ptr<ExprNode> fail(const std::string& msg);
  std::unique_ptr<ExprNode> tooDeep();

  // One level more of the parser's own recursion for as long as it lives.
  struct Level {
    ExprParser& p;
    explicit Level(ExprParser& parser) : p(parser) { ++p.depth_; }
    ~Level() { --p.depth_; }
    bool tooDeep() const { return p.depth_ > MaxExpressionDepth; }
  };

  // A node made from its operands is one level deeper than the deepest of them.
  std::unique_ptr<ExprNode> deepened(std::unique_ptr<ExprNode> n);
  void advance();

  bool isSym(const char* t) const { return tok_.kind == Token::Sym && tok_.text == t; }
  bool isWord(const char* w) const;
  std::unique_ptr<ExprNode> make(Op op, bool text, std::unique_ptr<ExprNode> a, std::unique_ptr<ExprNode> b = nullptr);

  std::unique_ptr<ExprNode> parseOr();
  std::unique_ptr<ExprNode> parseAnd();
  std::unique_ptr<ExprNode> parseNot();
  std::unique_ptr<ExprNode> parseCompare();
  std::unique_ptr<ExprNode> parseCat();
  std::unique_ptr<ExprNode> parseAdd();
  std::unique_ptr<ExprNode> parseMul();
  std::unique_ptr<ExprNode> parseUnary();
  static std::unique_ptr<ExprNode> literal(ExprValue v);
  std::unique_ptr<ExprNode> parsePrimary();
  std::unique_ptr<ExprNode> parseCall(const std::string& name, std::size_t at);
  std::unique_ptr<ExprNode> resolveName(const std::string& name, std::size_t at);

  const std::string& s_;
  const FileDesc* file_;
  std::size_t i_ = 0;
  Token tok_;
  bool bad_ = false;
  int depth_ = 0;
  std::string error_;
};

}  // namespace pf
