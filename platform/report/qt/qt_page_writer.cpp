/*
 * Wraps a PDF writer or a printer as a PageWriter: begin opens the painter and a renderer at the
 * device's pixels per millimetre, and must succeed before draw, which starts a new device page
 * before each page but the first; finish or abort ends painting.
 */
#include "platform/report/qt/qt_page_writer.h"

#include <QPdfWriter>
#include <QPrinter>

namespace pf::qt {

QtPageWriter::QtPageWriter(std::unique_ptr<QPdfWriter> pdf) : pdf_(std::move(pdf)), device_(pdf_.get()) {}

QtPageWriter::QtPageWriter(std::unique_ptr<QPrinter> printer) : printer_(std::move(printer)), device_(printer_.get()) {}

// The painter ends before its device goes.
QtPageWriter::~QtPageWriter() {
  renderer_.reset();
  if (painter_.isActive()) painter_.end();
}

bool QtPageWriter::begin() {
  if (!painter_.begin(device_)) return false;
  const int dpi = pdf_ ? pdf_->resolution() : printer_->resolution();
  // Dots per inch over 25.4 mm: 600 dpi gives about 23.6 pixels per millimetre.
  renderer_ = std::make_unique<PageRenderer>(device_, dpi / 25.4);
  return true;
}

void QtPageWriter::draw(const ReportPage& page) {
  if (!first_) device_->newPage();
  first_ = false;
  renderer_->render(painter_, page);
}

void QtPageWriter::finish() { painter_.end(); }

void QtPageWriter::abort() {
  if (printer_) printer_->abort();
  painter_.end();
}

}  // namespace pf::qt
