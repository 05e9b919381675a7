// Lines of a text file laid out as a printed report: the file's name and the page number at
// the top, then the lines in a fixed-pitch font, a line too long for the page going on in
// continuation rows.
#pragma once

#include <string>
#include <vector>

#include "platform/report/report.h"

namespace pf {

class TextPages {
 public:
  static constexpr int kColumns = 94;
  static constexpr int kRowsPerPage = 70;

  TextPages(const std::string& title, const std::vector<std::string>& lines);
  TextPages(const TextPages&) = delete;
  TextPages& operator=(const TextPages&) = delete;

  // Named after the file, for the print job; this object must outlive it.
  PageSource source() const { return report_.pages(); }

 private:
  Report report_;
  std::string row_;  // the detail's field
};

}  // namespace pf
