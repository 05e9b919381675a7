/*
 * Reports a name that code asked for but that is not there: only in builds compiled with
 * QB_NAME_CHECKS does it print and abort.
 */
#include "platform/core/unknown_name.h"

#include <cstdio>
#include <cstdlib>

namespace pf {

bool nameChecks() {
#ifdef QB_NAME_CHECKS
  return true;
#else
  return false;
#endif
}

void unknownName(std::string_view what, std::string_view name, std::string_view where) {
  if (!nameChecks()) return;
  std::fprintf(stderr, "no %.*s %.*s in %.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(name.size()), name.data(), static_cast<int>(where.size()), where.data());
  // The message is flushed before abort(), which does not flush stdio streams.
  std::fflush(stderr);
  std::abort();
}

}  // namespace pf
