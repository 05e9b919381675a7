// One SQLite connection, closed with the object. Every result is an SQLite code.
#pragma once

#include <cstdint>
#include <string>

struct sqlite3;

namespace pf {

class SqlConnection {
 public:
  SqlConnection() = default;
  ~SqlConnection() { close(); }
  SqlConnection(const SqlConnection&) = delete;
  SqlConnection& operator=(const SqlConnection&) = delete;
  SqlConnection(SqlConnection&& o) noexcept;
  SqlConnection& operator=(SqlConnection&& o) noexcept;

  // `flags` as sqlite3_open_v2 takes them. A connection that failed to open still tells
  // why (message()) until it is closed.
  int open(const std::string& path, int flags);
  // What closing reports; the connection is gone either way.
  int close();

  bool isOpen() const { return db_ != nullptr; }
  sqlite3* get() const { return db_; }

  int exec(const std::string& sql);
  // The first column of the first row, as a number; -1 when the statement fails.
  std::int64_t number(const std::string& sql, int* rc = nullptr);
  // The first column of the first row, as text; empty when the statement fails.
  std::string text(const std::string& sql);
  // The connection's last error.
  std::string message() const;

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace pf
