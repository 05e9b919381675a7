// One document being drawn page after page, onto a printer or into a PDF file.
#pragma once

#include "platform/report/report.h"

namespace pf {

class PageWriter {
 public:
  virtual ~PageWriter() = default;
  // The next page, on a page of its own.
  virtual void draw(const ReportPage& page) = 0;
  // Ends the document: finish sends what was drawn, abort drops it.
  virtual void finish() = 0;
  virtual void abort() = 0;
};

}  // namespace pf
