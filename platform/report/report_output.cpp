/*
 * Holds the one installed ReportOutput in a function-local static pointer, which is null until
 * set.
 */
#include "platform/report/report_output.h"

namespace pf {

namespace {
ReportOutput*& installed() {
  static ReportOutput* output = nullptr;
  return output;
}
}  // namespace

void setReportOutput(ReportOutput* output) { installed() = output; }
ReportOutput* reportOutput() { return installed(); }

}  // namespace pf
