#pragma once

#include <string>

#include "platform/classes/thumb_step.h"
#include "platform/ui/binding.h"

namespace pf {

// Numeric keys; controls 0x10 marks a descending key.
class NumericStep : public ThumbStep {
 public:
  void StepLongInit(int controls = 0) { descending_ = (controls & 0x10) != 0; }
  void SetLimits(const Binding& field, const std::string& low, const std::string& high) override;
  int GetPercentile(const Binding& field, bool caseSensitive) override;

 private:
  bool descending_ = false;
  double low_ = 0, high_ = 0;
};

}  // namespace pf
