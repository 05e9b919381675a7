// Dialog units of a window, from its font as the layouts were measured: x a quarter of the
// mean advance of the letters A-Z and a-z, y an eighth of the font's line height.
#pragma once

#include <QFont>
#include <QRect>
#include <algorithm>

#include "platform/ui/controls.h"

namespace pf::qt {

struct Units {
  double x = 1.5, y = 1.625;  // pixels per unit
  int px(int du) const { return static_cast<int>(du * x + 0.5); }
  int py(int du) const { return static_cast<int>(du * y + 0.5); }
  int dx(int px) const { return static_cast<int>(px / x + 0.5); }
  int dy(int py) const { return static_cast<int>(py / y + 0.5); }
  // Edges are converted, not sizes, so that controls designed edge to edge stay so.
  QRect rect(const Control& c) const {
    return QRect(px(c.x), py(c.y), std::max(1, px(c.x + c.w) - px(c.x)), std::max(1, py(c.y + c.h) - py(c.y)));
  }
};

Units unitsOf(const QFont& f);

// The pixel rows a line of the font covers, its descenders included: the ascent and the
// descent each rounded up, as the layouts' fonts were measured. QFontMetrics::height()
// rounds them to the nearest pixel and so loses the lowest row of a "g".
int lineHeight(const QFont& f);

}  // namespace pf::qt
