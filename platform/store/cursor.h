// How a driver's records are read in sequence: the order and filter asked for, and the
// cursor that keeps the place.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/store/expr.h"
#include "platform/store/file.h"

namespace pf {

// A condition a cursor adds to its reads, as SQL over the driver's columns. Parameter
// values are read at every query.
struct SqlFilter {
  std::string where;                                      // empty: none
  std::vector<std::pair<std::string, ExprValue>> params;  // ":a0" -> value
  std::vector<std::string> columns;                       // every column it reads
};

struct CursorSpec {
  const KeyDesc* key = nullptr;  // nullptr: record order
  bool reverse = false;
  const SqlFilter* filter = nullptr;  // kept by the caller
  // A walk: from its start it reads each record once, however writers move records in
  // its order meanwhile (one moved behind it comes after the end of the order).
  bool eachOnce = false;
};

// One sequence over a driver's records: its order, its place, and the records it has
// read ahead. Reads go into the driver's record buffer and make that record current.
class Cursor {
 public:
  virtual ~Cursor() = default;
  virtual void setStart() = 0;
  virtual void setFromBuffer() = 0;  // at the buffer's key value (not below it)
  virtual void setAt(const Position& pos) = 0;
  virtual Err next() = 0;  // None, Err::RecordNotAvailable at the end, or a read error
  virtual Err previous() = 0;
  virtual Position position() const = 0;  // of the record last read
  // Reads the record last read again when the file may have changed since it was read;
  // when it is gone, reads the next one. As next().
  virtual Err reread() { return Err::None; }
  virtual void setPageHint(int rows) { (void)rows; }
  virtual std::shared_ptr<void> save() const = 0;
  virtual void restore(const std::shared_ptr<void>& state) = 0;
};

}  // namespace pf
