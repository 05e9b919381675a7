#include "platform/store/sql_cursor.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace pf::indexed {
namespace {

constexpr int kPageFirst = 32, kPageMax = 256, kQuickFirst = 256, kQuickMax = 2048;

}  // namespace

void SqlCursor::setStart() { restart(SeqState{}); }

void SqlCursor::setFromBuffer() {
  SeqState s;
  if (key_) {
    s.kind = SeqState::Bound;
    s.key = d_.keyFromBuffer(*key_);
    s.posKnown = false;
  }
  restart(std::move(s));
}

void SqlCursor::setAt(const Position& pos) {
  SeqState s;
  s.kind = SeqState::Bound;
  s.pos = pos.row;
  if (key_) {
    bool found = false;
    Err r = d_.lookupKey(*key_, pos.row, s.key, found);
    if (r != Err::None) {
      restart(SeqState{});
      pending_ = r;
      return;
    }
    if (!found && !decodeKey(pos.key, key_->key->name, key_->cols.size(), s.key)) s = SeqState{};
  }
  restart(std::move(s));
}

Err SqlCursor::reread() {
  d_.noticeOthers(false);
  if (gen_ == d_.generation() || state_.kind != SeqState::After || state_.last.empty()) return Err::None;
  // From its place again: it may have changed, moved, gone or left the filter.
  if (eachOnce_) seen_.erase(state_.pos);
  state_.kind = SeqState::Bound;
  page_.clear();
  idx_ = 0;
  return step(pageBack_ != reverse_);
}

std::shared_ptr<void> SqlCursor::save() const { return std::make_shared<SeqState>(state_); }

void SqlCursor::restore(const std::shared_ptr<void>& s) {
  if (s) restart(*static_cast<const SeqState*>(s.get()));
}

void SqlCursor::restart(SeqState s) {
  Position last = state_.last;
  state_ = std::move(s);
  if (state_.last.empty()) state_.last = last;
  page_.clear();
  idx_ = 0;
  pending_ = Err::None;
  size_ = 0;
  seen_.clear();
  moved_ = false;
  catchingUp_ = false;
  gen_ = d_.generation();
}

Err SqlCursor::step(bool prev) {
  if (pending_ != Err::None) {
    Err r = pending_;
    pending_ = Err::None;
    return r;
  }
  bool back = prev != reverse_;
  d_.noticeOthers(false);
  // A pass that rewrites each record as it reads it keeps its page.
  if (gen_ != d_.generation() && state_.kind == SeqState::After && d_.onlyRewrote(gen_, state_.pos, key_, state_.key))
    gen_ = d_.generation();
  for (;;) {
    if (idx_ >= page_.size() || pageBack_ != back || gen_ != d_.generation()) {
      // A write since the last page may have moved records ahead of the walk behind it.
      if (gen_ != d_.generation()) moved_ = true;
      int first = d_.quickScan() ? kQuickFirst : kPageFirst;
      int max = d_.quickScan() ? kQuickMax : kPageMax;
      first = std::max(first, hint_);
      max = std::max(max, hint_);
      size_ = (pageBack_ == back && size_ > 0 && gen_ == d_.generation()) ? std::min(size_ * 2, max) : first;
      std::vector<Row> rows;
      Err r = d_.query(key_, filter_, state_, back, size_, rows, catchingUp_ ? &seen_ : nullptr);
      page_.clear();
      idx_ = 0;
      pageBack_ = back;
      gen_ = d_.generation();
      if (r != Err::None) {
        size_ = 0;
        return r;
      }
      if (rows.empty()) {
        size_ = 0;
        // Records that writers moved behind the walk (or put there) come last. In
        // record order nothing moves.
        if (!eachOnce_ || !key_ || !moved_) return Err::RecordNotAvailable;
        moved_ = false;
        catchingUp_ = true;
        Position last = state_.last;
        state_ = SeqState{};
        state_.last = last;
        continue;
      }
      page_ = std::move(rows);
    }
    Row& row = page_[idx_++];
    state_.kind = SeqState::After;
    state_.pos = row.pos;
    state_.posKnown = true;
    state_.key = row.key;
    // Read before at its old place: a writer moved it on ahead of the walk.
    if (eachOnce_ && !seen_.insert(row.pos)) continue;
    std::memcpy(d_.buffer(), row.image.data(), row.image.size());
    d_.setCurrentRow(row.pos);
    state_.last = Position{row.pos, key_ ? encodeKey(key_->key->name, row.key) : std::string()};
    return Err::None;
  }
}

}  // namespace pf::indexed
