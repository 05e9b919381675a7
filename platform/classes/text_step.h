#pragma once

#include <string>

#include "platform/classes/thumb_step.h"
#include "platform/ui/binding.h"

namespace pf {

// Text keys: the value's position between the limits, each value read as a fraction over
// its first eight bytes in the order the key compares them.
class TextStep : public ThumbStep {
 public:
  // The passes ask for letters and digits (controls 5) and a distribution built as the
  // walk goes (mode 3); weighing every byte serves both, so neither changes the estimate.
  void StepTextInit(int /*controls*/ = 5, int /*mode*/ = 3) {}
  void SetLimits(const Binding& field, const std::string& low, const std::string& high) override;
  int GetPercentile(const Binding& field, bool caseSensitive) override;

 private:
  double position(const std::string& s) const;
  std::string low_, high_;
  // The limits' positions, by letter case counted (1) or not (0): worked out once.
  bool known_[2] = {false, false};
  double lowAt_[2] = {0, 0}, highAt_[2] = {0, 0};
};

}  // namespace pf
