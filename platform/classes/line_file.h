// A text file read line by line, as the text viewer reads it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/core/field.h"
#include "platform/core/record.h"
#include "platform/store/file.h"

namespace pf {

// A text file read line by line: record `A1:TEXTLINE` STRING(255). A longer line goes on in
// the next records (the line driver cuts it after a blank where it can), so the viewer
// shows it wrapped into rows of at most 255 bytes and nothing reads a whole long line.
class LineFile {
 public:
  static constexpr std::size_t NameSize = 260;  // the file-name variable, with its end
  LineFile();
  ~LineFile();
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;

  String<255> TEXTLINE;
  // Relative names are in the current working directory; cut to NameSize - 1 bytes.
  void setName(const std::string& name);
  const std::string& name() const { return desc_.diskName; }
  File& file() { return *file_; }

 private:
  FileDesc desc_;
  std::unique_ptr<File> file_;
};

}  // namespace pf
