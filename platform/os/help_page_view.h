#pragma once

#include <QTextBrowser>
#include <QUrl>
#include <QVariant>

#include <string>

namespace pf {

// The page pane: reads its pages from the help file. Pages live at "help:/<page>", so
// links between them resolve as relative addresses.
class HelpPageView : public QTextBrowser {
 public:
  std::string file;

  QVariant loadResource(int type, const QUrl& name) override;

  static QUrl urlOf(const std::string& page);
  static std::string pageOf(const QUrl& url);
};

}  // namespace pf
