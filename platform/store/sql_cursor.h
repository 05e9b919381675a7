// One sequence over an indexed file: pages read ahead by keyset paging in the key's
// order, and a walk's catch-up of the records writers moved behind it (store internals
// only).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/store/cursor.h"
#include "platform/store/indexed_driver.h"
#include "platform/store/indexed_rows.h"
#include "platform/store/row_set.h"

namespace pf::indexed {

class SqlCursor final : public Cursor {
 public:
  SqlCursor(IndexedDriver& d, const IndexedDriver::KeyInfo* key, bool reverse, const SqlFilter* filter, bool eachOnce)
      : d_(d), key_(key), reverse_(reverse), filter_(filter), eachOnce_(eachOnce) {}

  void setStart() override;
  void setFromBuffer() override;
  void setAt(const Position& pos) override;
  Err next() override { return step(false); }
  Err previous() override { return step(true); }
  Position position() const override { return state_.last; }
  Err reread() override;
  void setPageHint(int rows) override { hint_ = rows; }
  std::shared_ptr<void> save() const override;
  void restore(const std::shared_ptr<void>& s) override;

 private:
  void restart(SeqState s);
  Err step(bool prev);

  IndexedDriver& d_;
  const IndexedDriver::KeyInfo* key_;
  bool reverse_;
  const SqlFilter* filter_;
  SeqState state_;
  std::vector<Row> page_;
  std::size_t idx_ = 0;
  bool pageBack_ = false;
  std::uint64_t gen_ = 0;
  int size_ = 0;
  int hint_ = 0;
  Err pending_ = Err::None;
  bool eachOnce_ = false;
  RowSet seen_;         // of a walk: the records read
  bool moved_ = false;  // written since the walk or its catch-up began
  bool catchingUp_ = false;
};

}  // namespace pf::indexed
