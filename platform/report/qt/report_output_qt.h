// Reports drawn with Qt: printers and PDF files through QPainter, and the preview's pages
// in a scroll area over its page area. Needs a QGuiApplication; the view of the preview's
// window is the Qt view's.
#pragma once

namespace pf::qt {

// From here on reports draw with Qt (setReportOutput); uninstall puts nothing back.
void installReportOutput();
void uninstallReportOutput();

}  // namespace pf::qt
