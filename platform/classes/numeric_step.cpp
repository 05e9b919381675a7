/*
 * Converts text limits to numbers and reports where a field's value lies between them as a whole
 * percentage from 0 to 100.
 */
#include "platform/classes/numeric_step.h"

#include <algorithm>

#include "platform/core/value.h"

namespace pf {

void NumericStep::SetLimits(const Binding&, const std::string& low, const std::string& high) {
  low_ = static_cast<double>(toNumber(low));
  high_ = static_cast<double>(toNumber(high));
}

int NumericStep::GetPercentile(const Binding& field, bool) {
  double v = static_cast<double>(field.getNumber());
  double span = descending_ ? low_ - high_ : high_ - low_;
  if (span <= 0) return 0;
  // Example: low 10, high 60, value 35 gives span 50 and (35 - 10) / 50 * 100 = 50.
  double p = (descending_ ? low_ - v : v - low_) / span * 100;
  return std::clamp(static_cast<int>(p), 0, 100);
}

}  // namespace pf
