/*
 * Describes a line file to the storage layer: one string field over the TEXTLINE buffer, read
 * through the ASCII driver, with create switched off.
 */
#include "platform/classes/line_file.h"

namespace pf {

LineFile::LineFile() {
  desc_.label = "ASCIIFile";
  desc_.prefix = "A1";
  desc_.driver = Driver::Ascii;
  desc_.create = false;
  desc_.recordSize = desc_.bufferSize = sizeof(TEXTLINE);
  desc_.fields = {FieldDesc{"A1:TEXTLINE", FieldType::String, 0, sizeof(TEXTLINE)}};
  file_ = std::make_unique<File>(desc_, TEXTLINE.b);
}

LineFile::~LineFile() {
  if (file_ && file_->isOpen()) (void)file_->close();  // a file only read always closes
}

// Example: a 300-byte name keeps its first 259 bytes; shorter names are kept whole.
void LineFile::setName(const std::string& name) { desc_.diskName = name.substr(0, NameSize - 1); }

}  // namespace pf
