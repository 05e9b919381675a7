#include "platform/classes/text_pages.h"

#include <algorithm>

#include "platform/classes/text_viewer.h"
#include "platform/ui/binding.h"

namespace pf {
namespace {

// A4 portrait in millimetres. Liberation Mono ("Courier New") advances 0.6 em, so at 9 points
// kColumns characters take 179 mm of the 180 between the margins.
constexpr double kLeft = 15, kWidth = 180, kRowsTop = 19, kRowHeight = 3.8;
const ReportFont kFont{"Courier New", 9, false, false, 0};

bool startsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// The byte offset just past kColumns characters from `from`, or the line's end.
std::size_t rowEnd(const std::string& line, std::size_t from) {
  int chars = 0;
  std::size_t i = from;
  for (; i < line.size(); ++i)
    if (startsCharacter(line[i]) && chars++ == TextPages::kColumns) break;
  return i;
}

}  // namespace

TextPages::TextPages(const std::string& title, const std::vector<std::string>& lines) : report_(title) {
  report_.detailLeft = kLeft;
  report_.detailTop = kRowsTop;
  report_.detailWidth = kWidth;
  // Half a row to spare, so that rounding never pushes the last row onto the next page.
  report_.detailHeight = (kRowsPerPage + 0.5) * kRowHeight;
  auto& header = report_.header(kLeft, 10, kWidth, 7, kFont);
  report_.text(header, "?TITLE", title, 0, 0, 150, 5).bold();
  report_.pageNumber(header, "?PAGE", "pPage <<#p", 130, 0, 50, 5, Align::Right);
  report_.line(header, "?RULE", 0, 6.5, kWidth, 0);
  auto& detail = report_.detail("?ROW", kWidth, kRowHeight, kFont);
  // Room for kColumns characters of four bytes each.
  report_.field(detail, "?LINE", use(row_, "s400"), 0, 0, kWidth, kRowHeight);
  report_.open();
  for (const std::string& line : lines) {
    const std::string text = expandTabs(line);
    std::size_t at = 0;
    do {
      std::size_t end = rowEnd(text, at);
      row_ = text.substr(at, end - at);
      // The report keeps its fields' texts ended by zero bytes.
      std::replace(row_.begin(), row_.end(), '\0', ' ');
      (void)report_.print("?ROW");
      at = end;
    } while (at < text.size());
  }
  report_.endPages();
}

}  // namespace pf
