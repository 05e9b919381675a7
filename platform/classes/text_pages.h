// Lines of a text file laid out as printed pages: the file's name and the page number at
// the top, then the lines in a fixed-pitch font, a line too long for the page going on in
// continuation rows. Pages are built when asked for.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/report/report.h"

namespace pf {

class TextPages {
 public:
  static constexpr int kColumns = 94;
  static constexpr int kRowsPerPage = 70;

  TextPages(std::string title, std::vector<std::string> lines);

  int pageCount() const { return static_cast<int>(starts_.size()); }
  ReportPage page(int index) const;   // 0-based
  // Named after the file, for the print job; this object must outlive it.
  PageSource source() const;

 private:
  std::string title_;
  std::vector<std::string> lines_;                        // tabs expanded
  std::vector<std::pair<std::size_t, std::size_t>> starts_;   // each page's line and row in it
};

}  // namespace pf
