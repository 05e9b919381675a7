// The text viewer's printing: the print-options dialog and the print of a range of lines.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pf {

class TextViewer;

// What a print of lines is handed to: the report layer installs the real one.
struct TextPrintJob {
  std::string title;                // the file's name
  std::vector<std::string> lines;
  std::int64_t firstLine = 1;
  bool preview = false;
};
using TextPrintSink = std::function<bool(const TextPrintJob&)>;
void setTextPrintSink(TextPrintSink sink);

// The print-options dialog and the print behind it; a window may hand the viewer its own.
class TextPrinter {
 public:
  virtual ~TextPrinter() = default;
  // All lines or a range, preview, printer set-up; then PrintLines.
  virtual void Ask(TextViewer& viewer);
  virtual bool PrintLines(TextViewer& viewer, std::int64_t first, std::int64_t last, bool preview);
};

}  // namespace pf
