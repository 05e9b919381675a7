// The progress estimate of a walk along a key.
#pragma once

#include <string>

#include "platform/ui/binding.h"

namespace pf {

// Turns the value of the walk's key field into a percentage between the first and last
// values of the view.
class ThumbStep {
 public:
  virtual ~ThumbStep() = default;
  virtual void SetLimits(const Binding& field, const std::string& low, const std::string& high) = 0;
  // 0 .. 100 for the field's present value.
  virtual int GetPercentile(const Binding& field, bool caseSensitive) = 0;
  virtual void Kill() {}
};

}  // namespace pf
