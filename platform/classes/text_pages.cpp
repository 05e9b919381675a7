#include "platform/classes/text_pages.h"

#include <algorithm>

#include "platform/classes/text_viewer.h"

namespace pf {
namespace {

// A4 portrait in millimetres. Liberation Mono ("Courier New") advances 0.6 em, so at 9 points
// kColumns characters take 179 mm of the 180 between the margins.
constexpr double kLeft = 15, kWidth = 180;
constexpr double kHeaderTop = 10, kHeaderHeight = 5, kRuleAt = 16.5;
constexpr double kRowsTop = 19, kRowHeight = 3.8;
const ReportFont kFont{"Courier New", 9, false, false, 0};

bool startsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// The characters of `line` from `from` (a byte offset) to the end of the row: the byte offset
// just past kColumns characters, or the line's end.
std::size_t rowEnd(const std::string& line, std::size_t from) {
  int chars = 0;
  std::size_t i = from;
  for (; i < line.size(); ++i)
    if (startsCharacter(line[i]) && chars++ == TextPages::kColumns) break;
  return i;
}

std::size_t rowsOf(const std::string& line) {
  std::size_t rows = 0;
  for (std::size_t at = 0; at < line.size(); at = rowEnd(line, at)) ++rows;
  return std::max<std::size_t>(rows, 1);
}

}  // namespace

TextPages::TextPages(std::string title, std::vector<std::string> lines)
    : title_(std::move(title)), lines_(std::move(lines)) {
  std::size_t used = kRowsPerPage;   // rows on the page being filled
  for (std::size_t n = 0; n < lines_.size(); ++n) {
    lines_[n] = expandTabs(lines_[n]);
    std::size_t rows = rowsOf(lines_[n]);
    for (std::size_t row = 0; row < rows; ++row, ++used)
      if (used == static_cast<std::size_t>(kRowsPerPage)) {
        starts_.emplace_back(n, row);
        used = 0;
      }
  }
}

ReportPage TextPages::page(int index) const {
  ReportPage page;
  if (index < 0 || index >= pageCount()) return page;
  auto text = [&](const std::string& control, const std::string& s, double y, double h, Align align,
                  bool bold) {
    PageItem item;
    item.x = kLeft;
    item.y = y;
    item.w = kWidth;
    item.h = h;
    item.text = s;
    item.font = kFont;
    item.font.bold = bold;
    item.align = align;
    item.control = control;
    page.items.push_back(std::move(item));
  };
  text("?TITLE", title_, kHeaderTop, kHeaderHeight, Align::Left, true);
  text("?PAGE", "Page " + std::to_string(index + 1), kHeaderTop, kHeaderHeight, Align::Right, false);
  PageItem rule;
  rule.kind = PageItem::Kind::Line;
  rule.x = kLeft;
  rule.y = kRuleAt;
  rule.w = kWidth;
  rule.control = "?RULE";
  page.items.push_back(rule);

  auto [n, row] = starts_[static_cast<std::size_t>(index)];
  std::size_t at = 0;
  for (std::size_t skip = 0; skip < row; ++skip) at = rowEnd(lines_[n], at);
  for (int r = 0; r < kRowsPerPage && n < lines_.size(); ++r) {
    const std::string& line = lines_[n];
    std::size_t end = rowEnd(line, at);
    text("?LINE", line.substr(at, end - at), kRowsTop + r * kRowHeight, kRowHeight, Align::Left, false);
    at = end;
    if (at >= line.size()) {
      ++n;
      at = 0;
    }
  }
  return page;
}

PageSource TextPages::source() const {
  PageSource s;
  s.name = title_;
  s.count = [this] { return pageCount(); };
  s.page = [this](int index) { return page(index); };
  return s;
}

}  // namespace pf
