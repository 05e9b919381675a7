/*
 * Runs an ordered, filtered walk over a File's records through a driver cursor. The filter is a
 * set of named parts; `prepare` compiles each one, and when the driver gives SQL columns the part
 * joins the SQL condition handed to the cursor; otherwise it is tested on the record buffer after
 * each read. The setters only mark dirty_, and the next open, set, setAt, restart or count
 * recompiles. `restart` binds the parameter values before each walk, and `step` keeps reading
 * until a record passes every evaluated part.
 */
#include "platform/store/view.h"

#include <cstring>

#include "platform/store/file_driver.h"

namespace pf {

View::View(File& file) : file_(file), sqlFilter_(std::make_unique<SqlFilter>()) {}
View::~View() = default;

void View::setOrder(const KeyDesc* key) {
  order_ = key;
  dirty_ = true;
}

void View::setReverse(bool reverse) {
  reverse_ = reverse;
  dirty_ = true;
}

void View::setFilter(const std::string& id, const std::string& expression) {
  // A blank expression removes the part instead of storing it.
  bool blank = expression.find_first_not_of(" \t") == std::string::npos;
  if (blank)
    parts_.erase(id);
  else
    parts_[id] = expression;
  dirty_ = true;
}

void View::clearFilter() {
  parts_.clear();
  dirty_ = true;
}

std::string View::filter() const {
  std::string r;
  // Each part is parenthesized and joined with AND: parts "a>1" and "b" give "(a>1) AND (b)".
  for (const auto& [id, e] : parts_) r += (r.empty() ? "(" : " AND (") + e + ")";
  return r;
}

void View::setEvaluateOnly(bool on) {
  evaluateOnly_ = on;
  dirty_ = true;
}

void View::setEachOnce(bool on) {
  eachOnce_ = on;
  dirty_ = true;
}

bool View::filterRunsAsSql() {
  // A filter that fails to compile gives false.
  if (dirty_ && prepare() != Err::None) return false;
  return evalParts_.empty();
}

Err View::finish(Err code) {
  if (code == Err::None)
    clearError();
  else
    setError(code, file_.name(), detail_);
  return code;
}

// Compiles the parts and makes the cursor for the current order.
Err View::prepare() {
  detail_.clear();
  FileDriver* d = file_.driver();
  sqlParts_.clear();
  evalParts_.clear();
  sqlFilter_->where.clear();
  sqlFilter_->params.clear();
  sqlFilter_->columns.clear();
  cursor_.reset();
  // In evaluate-only mode there are no columns, so every part is tested on the buffer and none is
  // sent as SQL.
  std::vector<std::string> columns = evaluateOnly_ ? std::vector<std::string>{} : d->sqlColumns();
  std::vector<std::string> folds;
  // The fold list is index-aligned with the columns, as foldOf expects.
  for (std::size_t i = 0; i < columns.size(); ++i) folds.push_back(d->sqlFoldColumn(static_cast<int>(i)));
  for (const auto& [id, text] : parts_) {
    std::string error;
    auto e = Expression::compile(text, &file_.desc(), &error);
    if (!e) {
      detail_ = "filter part " + id + ": " + error;
      return Err::BadFilter;
    }
    if (!columns.empty()) {
      // Each SQL part gets its own parameter prefix from its index (f0_, f1_, ...), the same names
      // restart binds.
      std::string prefix = "f" + std::to_string(sqlParts_.size()) + "_";
      std::string sql = e->toSql(columns, prefix, &folds, &sqlFilter_->columns);
      sqlFilter_->where += (sqlFilter_->where.empty() ? "" : " AND ") + sql;
      sqlParts_.push_back(std::move(e));
    } else {
      evalParts_.push_back(std::move(e));
    }
  }
  // The filter object is shared with the cursor, so restart can refill its parameters in place.
  cursor_ = d->cursor(CursorSpec{order_, reverse_, sqlFilter_.get(), eachOnce_});
  if (!cursor_) {
    detail_ = "the file cannot be read in this order";
    return Err::BadRecord;
  }
  // Evaluated parts skip records after they are read, so the cursor is asked for larger pages.
  if (!evalParts_.empty()) cursor_->setPageHint(256);
  dirty_ = false;
  return Err::None;
}

// Reads the bound names the filter uses; the SQL parameters take their values.
Err View::restart() {
  pending_ = Err::None;
  // The set methods return nothing, so a failure is kept in pending_ and reported by the next step
  // or refresh.
  if (!open_) return pending_ = Err::NotOpen;
  if (dirty_) {
    Err r = prepare();
    if (r != Err::None) return pending_ = r;
  }
  sqlFilter_->params.clear();
  for (std::size_t j = 0; j < sqlParts_.size(); ++j) {
    std::string error;
    if (!sqlParts_[j]->freeze(&error)) {
      detail_ = error;
      return pending_ = Err::BadFilter;
    }
    // The names ":f<j>_<i>" match what prepare wrote into the SQL for part j.
    std::string prefix = ":f" + std::to_string(j) + "_";
    for (int i = 0; i < sqlParts_[j]->paramCount(); ++i)
      sqlFilter_->params.emplace_back(prefix + std::to_string(i), sqlParts_[j]->param(i));
  }
  for (auto& e : evalParts_) {
    std::string error;
    if (!e->freeze(&error)) {
      detail_ = error;
      return pending_ = Err::BadFilter;
    }
  }
  return Err::None;
}

Err View::open() {
  detail_.clear();
  if (!file_.isOpen()) return finish(Err::NotOpen);
  open_ = true;
  dirty_ = true;
  Err r = prepare();
  if (r != Err::None) {
    // A failed prepare leaves the view closed.
    open_ = false;
    return finish(r);
  }
  set();
  return finish(Err::None);
}

Err View::close() {
  if (!open_) return finish(Err::NotOpen);
  open_ = false;
  cursor_.reset();
  dirty_ = true;
  return finish(Err::None);
}

void View::set() {
  // The first read after a set passes true to readRebuildingKeys.
  readSinceSet_ = false;
  if (restart() == Err::None) cursor_->setStart();
}

void View::setFromBuffer() {
  readSinceSet_ = false;
  if (restart() == Err::None) cursor_->setFromBuffer();
}

void View::setAt(const Position& pos) {
  readSinceSet_ = false;
  if (restart() == Err::None) cursor_->setAt(pos);
}

Err View::step(bool prev) {
  if (pending_ != Err::None) return finish(pending_);
  if (!open_ || !cursor_) return finish(Err::NotOpen);
  if (!file_.isOpen()) return finish(Err::NotOpen);
  FileDriver* d = file_.driver();
  // Records passed over by the filter must not stay in the buffer at the end.
  std::vector<char> saved;
  // The buffer is saved only when evaluated parts can leave rejected records in it.
  if (!evalParts_.empty()) saved.assign(d->buffer(), d->buffer() + file_.desc().bufferSize);
  for (;;) {
    // A record that fails any evaluated part is skipped, and reading goes on in the same
    // direction.
    Err r = readRebuildingKeys(file_, !readSinceSet_, [&] { return prev ? cursor_->previous() : cursor_->next(); });
    if (r != Err::None) {
      // On failure, including the end of the walk, the buffer gets back what it held before the
      // step.
      if (!saved.empty()) std::memcpy(d->buffer(), saved.data(), saved.size());
      detail_ = d->detail();
      return finish(r);
    }
    bool pass = true;
    for (const auto& e : evalParts_)
      if (!e->test(d->buffer())) {
        pass = false;
        break;
      }
    if (pass) {
      readSinceSet_ = true;
      return finish(Err::None);
    }
  }
}

Err View::refresh() {
  if (pending_ != Err::None) return finish(pending_);
  if (!open_ || !cursor_ || !file_.isOpen()) return finish(Err::NotOpen);
  FileDriver* d = file_.driver();
  Err r = readRebuildingKeys(file_, false, [&] { return cursor_->reread(); });
  if (r != Err::None) {
    detail_ = d->detail();
    return finish(r);
  }
  for (const auto& e : evalParts_)
    if (!e->test(d->buffer())) return step(false);
  return finish(Err::None);
}

Err View::next() { return step(false); }
Err View::previous() { return step(true); }

Position View::position() const { return cursor_ ? cursor_->position() : Position{}; }

std::int64_t View::count() {
  if (!open_) return finish(Err::NotOpen), -1;
  if (restart() != Err::None) return finish(pending_), -1;
  FileDriver* d = file_.driver();
  if (evalParts_.empty()) {
    std::int64_t n = d->count(CursorSpec{order_, reverse_, sqlFilter_.get()});
    if (n >= 0) return finish(Err::None), n;
    // With only SQL parts, the driver counts directly; -1 is a failure, and any other negative
    // result falls through to the scan.
    if (n == -1) {
      detail_ = d->detail();
      return finish(d->lastError() != Err::None ? d->lastError() : Err::FileSystemError), -1;
    }
  }
  // A filtered scan on a cursor of its own; the buffer is left as it was.
  auto scan = d->cursor(CursorSpec{order_, false, sqlFilter_.get()});
  // The scan always runs forward, since direction does not change the count.
  if (!scan) return finish(Err::BadRecord), -1;
  scan->setPageHint(1024);
  std::vector<char> saved(d->buffer(), d->buffer() + file_.desc().bufferSize);
  Position current = d->current();
  scan->setStart();
  std::int64_t n = 0;
  Err r;
  bool fromStart = true;
  while ((r = readRebuildingKeys(file_, fromStart, [&] { return scan->next(); })) == Err::None) {
    fromStart = false;
    bool pass = true;
    for (const auto& e : evalParts_)
      if (!e->test(d->buffer())) {
        pass = false;
        break;
      }
    if (pass) ++n;
  }
  // Buffer and current position are restored, so counting leaves the record in place.
  std::memcpy(d->buffer(), saved.data(), saved.size());
  d->setCurrent(current);
  // RecordNotAvailable is the normal end of the scan.
  if (r != Err::RecordNotAvailable) {
    detail_ = d->detail();
    return finish(r), -1;
  }
  return finish(Err::None), n;
}

Err View::put() {
  if (!open_) return finish(Err::NotOpen);
  Position p = position();
  if (p.empty()) return finish(Err::RecordNotAvailable);
  // The record written is the one at the view's position, made the driver's current first.
  file_.driver()->setCurrent(p);
  return file_.put();
}

}  // namespace pf
