// The text viewer's search: the Find dialog and the search behind it.
#pragma once

#include <cstdint>
#include <string>

namespace pf {

class TextViewer;

// The Find dialog and the search behind it; a window may hand the viewer its own.
class TextSearcher {
 public:
  virtual ~TextSearcher() = default;
  std::string what;  // at most 32 characters
  bool matchCase = false;
  bool up = false;

  // The Find dialog: each "&Next" searches from the viewer's selected line and shows the
  // line found; the dialog stays until "&Cancel".
  virtual void Ask(TextViewer& viewer);
  // The first line after (before, going up) `from` that holds `what`; with `from` 0 the
  // search starts at line 1 itself. 0 when none.
  virtual std::int64_t Next(TextViewer& viewer, std::int64_t from);
  bool Matches(const std::string& line) const;
};

}  // namespace pf
