/*
 * Serves help pages to the browser from the help file in `file`, mapping page names to
 * "help:/<page>" addresses and back.
 */
#include "platform/os/help_page_view.h"

#include <QString>
#include <QTextDocument>

#include "platform/classes/help_book.h"
#include "platform/ui/qt/convert.h"

namespace pf {

QVariant HelpPageView::loadResource(int type, const QUrl& name) {
  // Only HTML requests under "help" come from the help file; images and other schemes use the
  // default loader.
  if (type == QTextDocument::HtmlResource && name.scheme() == "help") return qt::qs(helpPageHtml(file, pageOf(name)));
  return QTextBrowser::loadResource(type, name);
}

// urlOf and pageOf are inverses: "intro" becomes "help:/intro" and back.
QUrl HelpPageView::urlOf(const std::string& page) {
  QUrl url;
  url.setScheme("help");
  url.setPath("/" + qt::qs(page));
  return url;
}

std::string HelpPageView::pageOf(const QUrl& url) {
  QString path = url.path();
  if (path.startsWith('/')) path.remove(0, 1);
  return path.toStdString();
}

}  // namespace pf
