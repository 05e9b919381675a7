/*
 * Owns one SQLite handle. open closes any earlier handle first, and close drops the handle
 * whatever it reports. The query helpers prepare a statement, step it once and finalize it, and
 * they report failure as -1 or as empty text.
 */
#include "platform/store/sql_connection.h"

#include <sqlite3.h>

#include <utility>

namespace pf {

SqlConnection::SqlConnection(SqlConnection&& o) noexcept : db_(std::exchange(o.db_, nullptr)) {}

SqlConnection& SqlConnection::operator=(SqlConnection&& o) noexcept {
  if (this != &o) {
    // The old handle is closed before the moved one is taken, so it is not leaked.
    close();
    db_ = std::exchange(o.db_, nullptr);
  }
  return *this;
}

int SqlConnection::open(const std::string& path, int flags) {
  close();
  return sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
}

int SqlConnection::close() {
  if (!db_) return SQLITE_OK;
  int rc = sqlite3_close(db_);
  // A statement still open keeps it until the statement is finalized.
  if (rc != SQLITE_OK) sqlite3_close_v2(db_);
  db_ = nullptr;
  return rc;
}

int SqlConnection::exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

std::int64_t SqlConnection::number(const std::string& sql, int* rc) {
  sqlite3_stmt* st = nullptr;
  int r = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
  std::int64_t v = -1;
  if (r == SQLITE_OK) {
    r = sqlite3_step(st);
    // A query that returns no row leaves -1, and rc gets its step code, SQLITE_DONE.
    if (r == SQLITE_ROW) v = sqlite3_column_int64(st, 0), r = SQLITE_OK;
  }
  sqlite3_finalize(st);
  if (rc) *rc = r;
  return v;
}

std::string SqlConnection::text(const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  std::string v;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st, 0);
    if (t) v = reinterpret_cast<const char*>(t);
  }
  sqlite3_finalize(st);
  return v;
}

std::string SqlConnection::message() const { return db_ ? sqlite3_errmsg(db_) : "out of memory"; }

}  // namespace pf
