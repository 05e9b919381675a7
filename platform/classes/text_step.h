#pragma once

#include <string>

#include "platform/classes/thumb_step.h"
#include "platform/ui/binding.h"

namespace pf {

// Text keys: the value's position between the limits, read as a number in base 37 over
// letters and digits (controls 5, mode 3 of the original step manager).
class TextStep : public ThumbStep {
 public:
  void StepTextInit(int controls = 5, int mode = 3) { controls_ = controls, mode_ = mode; }
  void SetLimits(const Binding& field, const std::string& low, const std::string& high) override;
  int GetPercentile(const Binding& field, bool caseSensitive) override;

 private:
  double position(const std::string& s) const;
  int controls_ = 5, mode_ = 3;
  std::string low_, high_;
  // The limits' positions, by letter case counted (1) or not (0): worked out once.
  bool known_[2] = {false, false};
  double lowAt_[2] = {0, 0}, highAt_[2] = {0, 0};
};

}  // namespace pf
