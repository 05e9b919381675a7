// A document drawn with QPainter into a PDF writer or onto a printer.
#pragma once

#include <QPainter>

#include <memory>

#include "platform/report/page_writer.h"
#include "platform/report/qt/render.h"

class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;

namespace pf::qt {

class QtPageWriter : public PageWriter {
 public:
  // The device comes set up for the document.
  explicit QtPageWriter(std::unique_ptr<QPdfWriter> pdf);
  explicit QtPageWriter(std::unique_ptr<QPrinter> printer);
  ~QtPageWriter() override;
  QtPageWriter(const QtPageWriter&) = delete;
  QtPageWriter& operator=(const QtPageWriter&) = delete;

  // Begins painting; false when the device refuses.
  [[nodiscard]] bool begin();

  void draw(const ReportPage& page) override;
  void finish() override;
  void abort() override;

 private:
  std::unique_ptr<QPdfWriter> pdf_;
  std::unique_ptr<QPrinter> printer_;
  QPagedPaintDevice* device_;
  QPainter painter_;
  std::unique_ptr<PageRenderer> renderer_;
  bool first_ = true;
};

}  // namespace pf::qt
