// What File and View need from a file driver (indexed, comma-delimited, ascii).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/store/cursor.h"
#include "platform/store/file.h"

namespace pf {

class FileDriver {
 public:
  FileDriver(const FileDesc& desc, void* buffer) : desc_(desc), buffer_(static_cast<char*>(buffer)) {}
  virtual ~FileDriver() = default;
  FileDriver(const FileDriver&) = delete;
  FileDriver& operator=(const FileDriver&) = delete;

  const FileDesc& desc() const { return desc_; }
  char* buffer() const { return buffer_; }
  const std::string& detail() const { return detail_; }  // of the last error
  Err lastError() const { return lastError_; }

  std::string path() const { return resolveName(desc_.diskName); }
  virtual Err open(int mode) = 0;
  virtual Err create() = 0;
  virtual Err close() = 0;
  virtual bool isOpen() const = 0;
  bool readOnly() const { return readOnly_; }
  int openMode() const { return mode_; }
  virtual Err send(const std::string& option) {
    (void)option;
    return Err::None;
  }
  virtual Err replaceOnClose() { return fail(Err::AccessDenied, "this file is not replaced whole"); }

  // nullptr when the driver cannot read in that order.
  virtual std::unique_ptr<Cursor> cursor(const CursorSpec& spec) = 0;
  virtual Err get(const KeyDesc& key) = 0;
  virtual Err get(const Position& pos) = 0;
  virtual Position current() const = 0;
  virtual void setCurrent(const Position& pos) = 0;
  virtual Err add() = 0;
  virtual Err put() = 0;
  virtual Err remove() = 0;
  virtual std::int64_t records() = 0;
  // Records of a sequence passing its SQL filter; -2 when the driver cannot count it.
  virtual std::int64_t count(const CursorSpec& spec) {
    (void)spec;
    return -2;
  }
  virtual Err build() { return Err::None; }
  virtual Err logout() { return Err::NoTransaction; }
  virtual Err commit() { return Err::NoTransaction; }
  virtual Err rollback() { return Err::NoTransaction; }
  virtual bool inTransaction() const { return false; }
  virtual std::string line() const { return {}; }
  // The SQL names of the fields' columns; empty when filters cannot run as SQL.
  virtual std::vector<std::string> sqlColumns() const { return {}; }
  // For a change over several files (joint_change.h): the records' SQL table (empty: not
  // an SQL store), and the column holding a text field's copy without letter case (""
  // when it has none).
  virtual std::string sqlTable() const { return {}; }
  virtual std::string sqlFoldColumn(int field) const {
    (void)field;
    return {};
  }
  // The indexes that hold a field, as {quoted name, the CREATE INDEX statement}: a change
  // of the field in most records is cheaper with them made again afterwards.
  virtual std::vector<std::pair<std::string, std::string>> sqlIndexesOf(int field) const {
    (void)field;
    return {};
  }

  // The file's own sequence (SET/NEXT/PREVIOUS on the file itself).
  std::unique_ptr<Cursor> sequence;
  const KeyDesc* sequenceKey = nullptr;

 protected:
  Err fail(Err code, std::string detail = {}) {
    lastError_ = code;
    detail_ = std::move(detail);
    return code;
  }
  const FileDesc& desc_;
  char* buffer_;
  std::string detail_;
  Err lastError_ = Err::None;
  bool readOnly_ = false;
  int mode_ = 0;
};

std::unique_ptr<FileDriver> makeIndexedDriver(const FileDesc& desc, void* buffer);
std::unique_ptr<FileDriver> makeBasicDriver(const FileDesc& desc, void* buffer);
std::unique_ptr<FileDriver> makeAsciiDriver(const FileDesc& desc, void* buffer);

// Maps an errno value of a file operation to the platform's error number.
Err errnoToError(int e);

// Makes `path` a new, empty file that only its owner may read or write, whatever the
// umask, where the file system keeps modes (SQLite gives a database's journal the
// database's mode). 0 or an errno value.
int createPrivateFile(const std::string& path);

}  // namespace pf
