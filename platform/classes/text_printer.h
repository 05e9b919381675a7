// The text viewer's printing: the print-options dialog and the print of a range of lines.
#pragma once

#include <cstdint>

namespace pf {

class TextViewer;

// The print-options dialog and the print behind it; a window may hand the viewer its own.
class TextPrinter {
 public:
  virtual ~TextPrinter() = default;
  // All lines or a range, preview, printer set-up; then PrintLines.
  virtual void Ask(TextViewer& viewer);
  // Lays the lines out as pages named after the file and prints them, or first shows them in
  // the print preview, whose Print prints them. True when they were printed.
  virtual bool PrintLines(TextViewer& viewer, std::int64_t first, std::int64_t last, bool preview);
};

}  // namespace pf
