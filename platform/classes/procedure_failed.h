#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace pf {

// What ended a window procedure by an exception: the innermost procedure it left, and
// the exception's own text.
class ProcedureFailed : public std::runtime_error {
 public:
  ProcedureFailed(std::string procedure, const std::string& cause)
      : std::runtime_error(procedure + ": " + cause), procedure(std::move(procedure)), cause(cause) {}
  std::string procedure;
  std::string cause;
};

}  // namespace pf
