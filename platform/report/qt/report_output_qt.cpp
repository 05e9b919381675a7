/*
 * Implements the Qt report output. startPdf and startPrinter each build a new Qt paint device,
 * sized and named from the page source, wrap it in a QtPageWriter, and return it only if its
 * begin() succeeded. showPages draws a spread of pages into an image and shows it in a scroll area
 * laid over the preview window's page area. One function-local QtReportOutput is installed or
 * removed through setReportOutput.
 */
#include "platform/report/qt/report_output_qt.h"

#include <QImage>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPixmap>
#include <QPrinter>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>
#include <memory>

#include "platform/report/qt/qt_page_writer.h"
#include "platform/report/qt/render.h"
#include "platform/report/report_output.h"
#include "platform/ui/qt/qt_view.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"

namespace pf::qt {

namespace {

// Returns null when begin() fails, so a caller never gets a writer whose device did not start;
// otherwise the QtPageWriter is returned as its PageWriter base.
std::unique_ptr<PageWriter> begun(std::unique_ptr<QtPageWriter> writer) {
  if (!writer->begin()) return nullptr;
  return writer;
}

class QtReportOutput : public ReportOutput {
 public:
  std::unique_ptr<PageWriter> startPdf(const PageSource& source, const std::string& path) override {
    auto writer = std::make_unique<QPdfWriter>(QString::fromStdString(path));
    // Sets 300 dpi and a page size in the source's millimetres, with zero margins so that page
    // coordinates start at the paper's corner.
    writer->setResolution(300);
    writer->setPageSize(QPageSize(QSizeF(source.width, source.height), QPageSize::Millimeter));
    writer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    writer->setTitle(QString::fromStdString(source.name));
    return begun(std::make_unique<QtPageWriter>(std::move(writer)));
  }

  std::unique_ptr<PageWriter> startPrinter(const PageSource& source, const std::string& name, int copies) override {
    // A printer object whose start failed cannot be set up again, so every job has one of
    // its own with the set-up's settings.
    const QPrinter& setUp = printer();
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setPrinterName(QString::fromStdString(name));
    p->setPageLayout(setUp.pageLayout());
    p->setColorMode(setUp.colorMode());
    p->setDuplex(setUp.duplex());
    p->setCollateCopies(setUp.collateCopies());
    p->setPageOrder(setUp.pageOrder());
    p->setCopyCount(copies);
    p->setDocName(QString::fromStdString(source.name));
    // With full page set, the painter's origin is the paper's corner rather than the printable
    // area, which matches the zero-margin PDF.
    p->setFullPage(true);
    return begun(std::make_unique<QtPageWriter>(std::move(p)));
  }

  bool showPages(Window& w, int areaFeq, const PageSource& doc, int first, int across, int down, int zoom) override {
    QWidget* area = controlWidget(w.id(), areaFeq);
    // Without the control, the answer is the negation of viewObserver(): false when it returns
    // something, true when it returns null.
    if (!area) return !viewObserver();
    // The pages take the whole client area below the buttons, whatever the window's size.
    QWidget* client = area->parentWidget() ? area->parentWidget() : area;
    // The scroll area and its label are made once per client widget, and later calls find them
    // again by object name, so repeated previews reuse them.
    auto* scroll = client->findChild<QScrollArea*>("qb_preview_scroll");
    if (!scroll) {
      scroll = new QScrollArea(client);
      scroll->setObjectName("qb_preview_scroll");
      scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
      scroll->setBackgroundRole(QPalette::Dark);
      auto* label = new QLabel;
      label->setObjectName("qb_preview_pages");
      scroll->setWidget(label);
      scroll->show();
    }
    // With a parent, the scroll area spans the client's full width from the area's top to the
    // bottom, and is at least 1 px high. For example, an area at y 40 in a 600-high client gives a
    // height of 560.
    if (client == area)
      scroll->setGeometry(area->rect());
    else
      scroll->setGeometry(0, area->y(), client->width(), std::max(1, client->height() - area->y()));
    scroll->raise();
    auto* label = scroll->findChild<QLabel*>("qb_preview_pages");
    // first is 1-based here and 0-based in renderSpread. The label's device pixel ratio keeps the
    // image sharp on dense screens, and the label takes the image's device-independent size, which
    // sets the scroll range.
    QImage img = renderSpread(doc, first - 1, across, down, zoom, label->devicePixelRatioF());
    label->setPixmap(QPixmap::fromImage(img));
    label->resize(img.deviceIndependentSize().toSize());
    return true;
  }
};

// One instance for the program's life, made on first use.
QtReportOutput& output() {
  static QtReportOutput o;
  return o;
}

}  // namespace

// Uninstalling sets null rather than restoring any earlier output.
void installReportOutput() { setReportOutput(&output()); }
void uninstallReportOutput() { setReportOutput(nullptr); }

}  // namespace pf::qt
