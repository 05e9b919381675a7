#include "platform/ui/qt/mdi_arrangement.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>

namespace pf::qt {

namespace {

using Rows = std::vector<std::vector<std::size_t>>;

// `total` shared out: each starts at its min, the rest goes evenly to those below their max.
std::vector<int> share(const std::vector<int>& mins, const std::vector<int>& maxs, int total) {
  std::vector<int> s = mins;
  int left = total - std::accumulate(mins.begin(), mins.end(), 0);
  while (left > 0) {
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < s.size(); ++i)
      if (s[i] < maxs[i]) open.push_back(i);
    if (open.empty()) break;
    const int n = static_cast<int>(open.size());
    int given = 0;
    for (int k = 0; k < n; ++k) {
      std::size_t i = open[static_cast<std::size_t>(k)];
      int g = std::min(left / n + (k < left % n ? 1 : 0), maxs[i] - s[i]);
      s[i] += g;
      given += g;
    }
    left -= given;
  }
  return s;
}

// Children into rows of at most `perRow`, a new row when the next one's smallest width
// would not fit beside the others; each row in the children's own order.
Rows packRows(const std::vector<ChildSizes>& c, const std::vector<std::size_t>& order, std::size_t perRow, int width) {
  Rows rows;
  int used = 0;
  for (std::size_t i : order) {
    if (rows.empty() || rows.back().size() >= perRow || used + c[i].min.width() > width) {
      rows.emplace_back();
      used = 0;
    }
    rows.back().push_back(i);
    used += c[i].min.width();
  }
  for (auto& r : rows) std::sort(r.begin(), r.end());
  return rows;
}

int rowMin(const std::vector<ChildSizes>& c, const std::vector<std::size_t>& row) {
  int h = 0;
  for (std::size_t i : row) h = std::max(h, c[i].min.height());
  return h;
}

int rowMax(const std::vector<ChildSizes>& c, const std::vector<std::size_t>& row) {
  int h = 0;
  for (std::size_t i : row) h = std::max(h, c[i].max.height());
  return h;
}

int leastHeight(const std::vector<ChildSizes>& c, const Rows& rows) {
  int h = 0;
  for (const auto& r : rows) h += rowMin(c, r);
  return h;
}

// The rows a tile uses: the tallest children packed first (so that they share a row), as
// many to a row as reads well (all of two or three, a square grid of more) when the area
// holds them, else the fewest rows that fit. Answers false when none fits.
bool chooseRows(const std::vector<ChildSizes>& c, const QSize& area, Rows& chosen) {
  std::vector<std::size_t> order(c.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return c[a].min.height() > c[b].min.height(); });
  const std::size_t n = c.size();
  const std::size_t preferred = n <= 3 ? n : static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(n))));
  std::vector<std::size_t> tries;
  for (std::size_t k = preferred; k >= 1; --k) tries.push_back(k);
  for (std::size_t k = preferred + 1; k <= n; ++k) tries.push_back(k);
  bool found = false;
  int best = 0;
  for (std::size_t perRow : tries) {
    Rows rows = packRows(c, order, perRow, area.width());
    int h = leastHeight(c, rows);
    if (h <= area.height()) {
      chosen = std::move(rows);
      return true;
    }
    if (!found || h < best) {
      found = true;
      best = h;
      chosen = std::move(rows);
    }
  }
  return false;
}

std::vector<QRect> placeRows(const std::vector<ChildSizes>& c, const Rows& rows, const QRect& area) {
  std::vector<int> mins, maxs;
  for (const auto& r : rows) {
    mins.push_back(rowMin(c, r));
    maxs.push_back(rowMax(c, r));
  }
  std::vector<int> heights = share(mins, maxs, area.height());
  std::vector<QRect> out(c.size());
  int y = area.top();
  for (std::size_t k = 0; k < rows.size(); ++k) {
    std::vector<int> wmin, wmax;
    for (std::size_t i : rows[k]) {
      wmin.push_back(c[i].min.width());
      wmax.push_back(c[i].max.width());
    }
    std::vector<int> widths = share(wmin, wmax, area.width());
    int x = area.left();
    for (std::size_t j = 0; j < rows[k].size(); ++j) {
      const ChildSizes& s = c[rows[k][j]];
      out[rows[k][j]] = QRect(x, y, widths[j], std::clamp(heights[k], s.min.height(), s.max.height()));
      x += widths[j];
    }
    y += heights[k];
  }
  return out;
}

QSize swapped(const QSize& s) { return {s.height(), s.width()}; }
QRect swapped(const QRect& r) { return {r.y(), r.x(), r.height(), r.width()}; }

}  // namespace

std::vector<QRect> tileChildren(const std::vector<ChildSizes>& children, const QRect& area) {
  if (children.empty()) return {};
  Rows rows;
  if (chooseRows(children, area.size(), rows)) return placeRows(children, rows, area);
  // Rows do not fit: columns may (a tall child beside a column of short ones).
  std::vector<ChildSizes> turned;
  for (const ChildSizes& s : children) turned.push_back({swapped(s.min), swapped(s.max), swapped(s.designed)});
  Rows columns;
  if (chooseRows(turned, swapped(area.size()), columns)) {
    std::vector<QRect> out = placeRows(turned, columns, swapped(area));
    for (QRect& r : out) r = swapped(r);
    return out;
  }
  return placeRows(children, rows, area);
}

std::vector<QRect> cascadeChildren(const std::vector<ChildSizes>& children, const QRect& area, int step) {
  std::vector<QRect> out;
  int k = 0;
  for (const ChildSizes& c : children) {
    QSize size = c.designed.expandedTo(c.min).boundedTo(c.max);
    QPoint at = area.topLeft() + QPoint(k * step, k * step);
    if (k > 0 && (at.x() + size.width() > area.right() + 1 || at.y() + size.height() > area.bottom() + 1)) {
      k = 0;
      at = area.topLeft();
    }
    out.emplace_back(at, size);
    ++k;
  }
  return out;
}

std::vector<QPoint> lineUpIcons(const std::vector<QSize>& icons, const QRect& area) {
  std::vector<QPoint> out;
  int x = area.left(), bottom = area.bottom() + 1, rowHeight = 0;
  for (const QSize& s : icons) {
    if (x > area.left() && x + s.width() > area.right() + 1) {
      bottom -= rowHeight;
      x = area.left();
      rowHeight = 0;
    }
    out.emplace_back(x, bottom - s.height());
    x += s.width();
    rowHeight = std::max(rowHeight, s.height());
  }
  return out;
}

int iconRowsTop(const std::vector<QSize>& icons, const QRect& area) {
  int top = area.bottom() + 1;
  for (const QPoint& p : lineUpIcons(icons, area)) top = std::min(top, p.y());
  return top;
}

}  // namespace pf::qt
