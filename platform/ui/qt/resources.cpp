/*
 * Finds icons, pixmaps and cursors by resource name in :/qb/icons, ignoring a leading '~', the
 * extension and case. The directory is listed into a static map on the first lookup. icon and
 * picture turn a miss into an empty object, and cursorFor tries a few built-in cursor names before
 * a picture.
 */
#include "platform/ui/qt/resources.h"

#include <QDir>
#include <QIcon>
#include <QPixmap>
#include <map>

#include "platform/core/strings.h"
#include "platform/ui/qt/convert.h"
#include "platform/ui/qt/qt_view.h"

namespace pf::qt {

QString resourcePath(const std::string& name) {
  std::string n = name;
  // "~qztick4.ico" becomes "qztick4" and is matched lowercased against file stems.
  if (!n.empty() && n[0] == '~') n.erase(0, 1);
  auto dot = n.rfind('.');
  if (dot != std::string::npos) n.erase(dot);
  static std::map<QString, QString> lowerToPath;
  // If the directory has no files, the map stays empty, so it is listed again on the next call.
  if (lowerToPath.empty()) {
    QDir dir(":/qb/icons");
    for (const QString& f : dir.entryList(QDir::Files)) {
      QString stem = f.left(f.lastIndexOf('.'));
      lowerToPath[stem.toLower()] = dir.filePath(f);
    }
  }
  auto it = lowerToPath.find(qs(n).toLower());
  return it == lowerToPath.end() ? QString() : it->second;
}

QCursor cursorFor(const std::string& name) {
  if (name.empty()) return QCursor(Qt::ArrowCursor);
  const std::string l = pf::lower(name);
  if (l == "sizens") return QCursor(Qt::SizeVerCursor);
  if (l == "sizewe") return QCursor(Qt::SizeHorCursor);
  if (l == "wait") return QCursor(Qt::WaitCursor);
  if (l == "hand") return QCursor(Qt::PointingHandCursor);
  if (l == "ibeam") return QCursor(Qt::IBeamCursor);
  if (l == "cross") return QCursor(Qt::CrossCursor);
  QPixmap p = picture(name);
  // A picture becomes a cursor whose hotspot is scaled with its width; a name with no picture
  // gives the arrow.
  if (!p.isNull()) return QCursor(p, p.width() * 9 / 32, 1);
  return QCursor(Qt::ArrowCursor);
}

QIcon icon(const std::string& name) {
  QString path = resourcePath(name);
  return path.isEmpty() ? QIcon() : QIcon(path);
}

QPixmap picture(const std::string& name) {
  QString path = resourcePath(name);
  return path.isEmpty() ? QPixmap() : QPixmap(path);
}

}  // namespace pf::qt
