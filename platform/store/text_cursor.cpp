/*
 * Walks a TextDriver's records by byte offset, keeping a TextState of where the walk stands.
 * `forward` and `backward` choose the offset, and `readAt` reads the record there and moves the
 * state to After it. A position's row is the offset plus one.
 */
#include "platform/store/text_cursor.h"

#include "platform/store/text_driver.h"

namespace pf {

void TextCursor::setAt(const Position& pos) {
  TextState s;
  if (pos.row > 0) {
    s.kind = TextState::Bound;
    // Row 1 is offset 0; a row of 0 or less leaves the cursor at the start.
    s.at = static_cast<off_t>(pos.row - 1);
  }
  state_ = keepLast(s);
}

void TextCursor::restore(const std::shared_ptr<void>& s) {
  if (s) state_ = *static_cast<const TextState*>(s.get());
}

TextState TextCursor::keepLast(TextState s) const {
  s.last = state_.last;
  return s;
}

Err TextCursor::readAt(off_t at) {
  off_t next;
  Err r = d_.readRecord(at, next);
  if (r != Err::None) return r;
  state_.kind = TextState::After;
  state_.at = at;
  state_.next = next;
  state_.last = Position{at + 1, {}};
  return Err::None;
}

Err TextCursor::forward() {
  if (!d_.isOpen()) return Err::NotOpen;
  off_t at = state_.kind == TextState::Start ? 0 : state_.kind == TextState::Bound ? state_.at : state_.next;
  return readAt(at);
}

Err TextCursor::backward() {
  if (!d_.isOpen()) return Err::NotOpen;
  off_t start;
  if (state_.kind == TextState::Bound) return readAt(state_.at);
  // From the start, a backward step searches from the file's end, so the first record it reads is
  // the last one.
  off_t from = state_.kind == TextState::Start ? d_.size() : state_.at;
  Err r = d_.findPrevious(from, start);
  if (r != Err::None) return r;
  return readAt(start);
}

}  // namespace pf
