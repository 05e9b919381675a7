// Where Window > Tile, Cascade and Arrange Icons put the frame's MDI children: plain
// geometry in the pixels of the MDI area, so that the rules can be read (and checked) apart
// from the widgets.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

namespace pf::qt {

// A child's outer sizes (its frame and title bar included).
struct ChildSizes {
  QSize min, max, designed;
};

// Every child a place in `area`, none over another, each within its min and max: in rows,
// few children to a row, a row's width shared among those that can grow. The area keeps its
// size; only when even the smallest sizes cannot fit do rows run past its bottom.
std::vector<QRect> tileChildren(const std::vector<ChildSizes>& children, const QRect& area);

// Back to front, each child at its designed size (within its min and max), one `step`
// further down and right than the one behind it, starting again at the top left when the
// next one would leave the area.
std::vector<QRect> cascadeChildren(const std::vector<ChildSizes>& children, const QRect& area, int step);

// Minimised children in rows along the bottom of `area`, left to right, a new row above the
// last when one is full.
std::vector<QPoint> lineUpIcons(const std::vector<QSize>& icons, const QRect& area);

// The top of the rows that lineUpIcons fills (area.bottom() + 1 when there are no icons).
int iconRowsTop(const std::vector<QSize>& icons, const QRect& area);

}  // namespace pf::qt
