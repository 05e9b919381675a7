#include "platform/classes/text_step.h"

#include <algorithm>

#include "platform/core/strings.h"

namespace pf {

// Every byte counts, in the order the key compares them: skipping punctuation made the
// estimate run backwards ("B-z" before "Bravo" in the key, after it in the estimate).
double TextStep::position(const std::string& s) const {
  double pos = 0, scale = 1;
  int taken = 0;
  for (unsigned char ch : s) {
    scale /= 257;
    pos += (ch + 1) * scale;
    if (++taken == 8) break;
  }
  return pos;
}

void TextStep::SetLimits(const Binding&, const std::string& low, const std::string& high) {
  low_ = low;
  high_ = high;
  known_[0] = known_[1] = false;
}

int TextStep::GetPercentile(const Binding& field, bool caseSensitive) {
  auto keyed = [&](const std::string& v) { return position(caseSensitive ? clip(v) : caseFold(v)); };
  const int c = caseSensitive ? 1 : 0;
  if (!known_[c]) {
    lowAt_[c] = keyed(low_);
    highAt_[c] = keyed(high_);
    known_[c] = true;
  }
  const double low = lowAt_[c], high = highAt_[c];
  if (high <= low) return 0;
  double p = (keyed(field.get()) - low) / (high - low) * 100;
  return std::clamp(static_cast<int>(p), 0, 100);
}

}  // namespace pf
