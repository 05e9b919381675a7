// The comma-delimited (BASIC) and line (ASCII) driver: one record per line of a text
// file (a line longer than a line record takes several), read in file order; a record's
// position is its byte offset plus one.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/record.h"
#include "platform/store/cursor.h"
#include "platform/store/file.h"
#include "platform/store/file_driver.h"

namespace pf {

class TextDriver : public FileDriver {
 public:
  TextDriver(const FileDesc& desc, void* buffer, bool csv) : FileDriver(desc, buffer), csv_(csv) {}
  ~TextDriver() override { closeFd(); }

  Err open(int mode) override;
  Err create() override;
  Err replaceOnClose() override;
  Err close() override;
  bool isOpen() const override { return fd_ >= 0; }

  std::unique_ptr<Cursor> cursor(const CursorSpec& spec) override;
  Err get(const KeyDesc&) override { return fail(Err::RecordNotAvailable, "this file has no keys"); }
  Err get(const Position& pos) override;
  Position current() const override { return Position{current_, {}}; }
  void setCurrent(const Position& pos) override { current_ = pos.row; }

  Err add() override;
  Err put() override { return fail(Err::AccessDenied, "records of a text file cannot be changed"); }
  Err remove() override { return fail(Err::AccessDenied, "records of a text file cannot be deleted"); }

  std::int64_t records() override;
  std::string line() const override { return line_; }

  // The record (without its line end) that starts at `at`, and where the next one starts.
  Err readRaw(off_t at, std::string& rec, off_t& next);

  // A line record holds at most the record's size: a longer line goes on in the next
  // records, each cut after a blank in its second half where it has one and never inside a
  // character. So no read holds more than a record, however long the line.
  Err readPiece(off_t at, std::string& rec, off_t& next);

  // The start of the record before the one that starts at `at` (at 0: none).
  Err findPrevious(off_t at, off_t& start);

  // The start of the line that holds the byte before `at`, its line end not counted.
  Err findLineStart(off_t at, off_t& start);

  off_t size() const;
  Err readRecord(off_t at, off_t& next);

 private:
  void closeFd();

  // The new file is written beside the old one and locked while it is.
  Err openReplacement(int mode);

  // Puts the new file in place, whole; after a failed write the old file stays.
  Err closeReplacement();

  // The whole line fills the record: blank padded, never cut inside a character.
  void fillLine(const std::string& rec);

  void setField(const FieldDesc& f, const std::string& v);
  void parseCsv(const std::string& rec);
  std::string formatRecord() const;

  bool csv_;
  bool replacing_ = false;  // the next open for writing starts a new file
  std::string staged_;      // the new file while it is written
  std::string target_;
  Err writeFailed_ = Err::None;
  int fd_ = -1;
  std::int64_t current_ = 0;
  std::string line_;
};

}  // namespace pf
