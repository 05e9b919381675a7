// What the indexed driver hands its cursors: the records of a page read ahead, and the
// place a sequence reads on from (store internals only).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/store/file.h"
#include "platform/store/key_codec.h"

namespace pf::indexed {

struct Row {
  std::int64_t pos = 0;
  std::vector<char> image;
  std::vector<KeyVal> key;
};

struct SeqState {
  enum Kind { Start, Bound, After } kind = Start;
  std::vector<KeyVal> key;
  std::int64_t pos = 0;
  bool posKnown = true;
  Position last;
};

}  // namespace pf::indexed
