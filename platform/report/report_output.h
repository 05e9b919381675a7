// Where report pages are drawn: onto a printer, into a PDF file and into the preview's page
// area. The program installs the Qt one at start; without one (the headless driver) nothing is
// drawn: a print job is only recorded and the preview is its window without pages.
#pragma once

#include <memory>
#include <string>

#include "platform/report/page_writer.h"
#include "platform/report/report.h"

namespace pf {

class Window;

class ReportOutput {
 public:
  virtual ~ReportOutput() = default;
  // A new document of the source's size and name into the PDF file at `path`; nullptr when
  // it could not start.
  [[nodiscard]] virtual std::unique_ptr<PageWriter> startPdf(const PageSource& pages, const std::string& path) = 0;
  // A new document on `printer`, with the printer set-up's settings and `copies`; nullptr
  // when the printer would not start it.
  [[nodiscard]] virtual std::unique_ptr<PageWriter> startPrinter(const PageSource& pages, const std::string& printer,
                                                                 int copies) = 0;
  // Pages from `first` (1-based), `across` by `down` at `zoom` per cent, into the control
  // `area` of the preview window `w`. False while the view has not made that control yet.
  [[nodiscard]] virtual bool showPages(Window& w, int area, const PageSource& pages, int first, int across, int down,
                                       int zoom) = 0;
};

void setReportOutput(ReportOutput* output);
ReportOutput* reportOutput();

}  // namespace pf
