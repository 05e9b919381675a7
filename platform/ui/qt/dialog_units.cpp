/*
 * Measures a font's line height and the dialog unit sizes derived from it.
 */
#include "platform/ui/qt/dialog_units.h"

#include <QFontMetricsF>
#include <cmath>

namespace pf::qt {

int lineHeight(const QFont& f) {
  QFontMetricsF fm(f);
  // The 0.01 slack lets float noise round down, so an ascent of 12.004 gives 12 while 12.3 gives
  // 13.
  return static_cast<int>(std::ceil(fm.ascent() - 0.01) + std::ceil(fm.descent() - 0.01));
}

Units unitsOf(const QFont& f) {
  static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  Units u;
  double mean = QFontMetricsF(f).horizontalAdvance(letters) / letters.size();
  u.x = std::max(1.0, mean / 4.0);
  u.y = std::max(1.0, lineHeight(f) / 8.0);
  return u;
}

}  // namespace pf::qt
