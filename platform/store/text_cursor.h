#pragma once

#include <sys/types.h>

#include <memory>

#include "platform/store/cursor.h"
#include "platform/store/file.h"

namespace pf {

class TextDriver;

// Where a text cursor is: at the start, bound to a record's start, or after a record read.
struct TextState {
  enum Kind { Start, Bound, After } kind = Start;
  off_t at = 0;    // Bound: the record's start; After: the last record's start
  off_t next = 0;  // After: where the record after it starts
  Position last;
};

// A sequence over a text file, in file order or reversed.
class TextCursor final : public Cursor {
 public:
  TextCursor(TextDriver& d, bool reverse) : d_(d), reverse_(reverse) {}
  void setStart() override { state_ = keepLast(TextState{}); }
  void setFromBuffer() override { setStart(); }
  void setAt(const Position& pos) override;
  Err next() override { return reverse_ ? backward() : forward(); }
  Err previous() override { return reverse_ ? forward() : backward(); }
  Position position() const override { return state_.last; }
  std::shared_ptr<void> save() const override { return std::make_shared<TextState>(state_); }
  void restore(const std::shared_ptr<void>& s) override;

 private:
  TextState keepLast(TextState s) const;
  Err readAt(off_t at);
  Err forward();
  Err backward();

  TextDriver& d_;
  bool reverse_;
  TextState state_;
};

}  // namespace pf
