/*
 * Wraps the platform's process and report controller for the report procedures. Setup opens
 * WSites, picks a numeric or a text step manager, and hands the process its key, filter and
 * left-out filter before tying it to the report. When a left-out filter is set, ProcessReset first
 * walks the records it passes, in no order. ProcessNextRecord then switches to the key once that
 * walk returns Notify, so one pass covers both sets.
 */
#include "reports/report_pass.h"

#include "platform/classes/error_manager.h"
#include "platform/runtime/runtime.h"

namespace qb {

namespace {
const char* const LeftOutPart = "9 Left out by the key";
}

int ReportProcess::ProcessReset() {
  // The measure runs over the key, before the walk turns to the records it leaves out.
  int rc = pf::ProcessManager::ProcessReset();
  // Only after a successful reset, and only when a left-out filter was given; otherwise the walk
  // goes by key alone.
  leftOutFirst_ = rc == 0 && !leftOutByKey.empty();
  if (leftOutFirst_) {
    // The key is saved so walkKey can restore it, and clearing the order walks the left-out
    // records in record order.
    key_ = view().order();
    view().setOrder(nullptr);
    view().setFilter(LeftOutPart, leftOutByKey);
    view().set();
  }
  return rc;
}

void ReportProcess::walkKey() {
  leftOutFirst_ = false;
  view().setOrder(key_);
  view().setFilter(LeftOutPart, "");
  view().set();
}

int ReportProcess::ProcessNextRecord() {
  int rc = pf::ProcessManager::ProcessNextRecord();
  // Notify from the first walk is treated as its end. The view switches to the key and the next
  // record is read at once, so the caller never sees the break.
  if (leftOutFirst_ && rc == pf::Level::Notify) {
    walkKey();
    rc = pf::ProcessManager::ProcessNextRecord();
  }
  return rc;
}

pf::Answer ReportPass::Setup() {
  if (auto rc = ReportSetupBegin(); rc != pf::Answer::Continue) return rc;
  if (beforeWalk) beforeWalk();
  if (ReportOpen(Relate_WSites()) != 0) return pf::Answer::LeaveLoop;
  const int pct = win().feq("?PROGRESS:PCTTEXT");
  if (numericValue) {
    numericStep_.StepLongInit(stepControls);
    process.ProcessInit(WSites(), Relate_WSites(), pct, Progress, numericStep_, valueField);
  } else {
    textStep_.StepTextInit(stepControls, 3);
    process.ProcessInit(WSites(), Relate_WSites(), pct, Progress, textStep_, valueField);
    process.CASESENSITIVEVALUE = 0;
  }
  process.ViewAddSortOrder(key);
  if (!filter.empty()) process.ViewSetFilter(filter);
  process.leftOutByKey = leftOutByKey;
  ReportSetupReport(process, report, preview);
  return pf::Answer::Continue;
}

std::uint8_t ReportPass::StartReport() {
  std::uint8_t rc = ReportController::StartReport();
  if (rc == 0) ReportDateStamp();
  return rc;
}

pf::Answer ReportPass::TearDown() {
  if (auto rc = ReportKill(); rc != pf::Answer::Continue) return rc;
  // Read before TearDownEnd runs, so afterClose depends on the state the pass had before closing.
  bool opened = FILESOPENED != 0;
  pf::Answer rc = TearDownEnd();
  if (opened && afterClose) afterClose();
  return rc;
}

void addReportFooter(pf::Report& r, const std::string& note) {
  auto& f = r.footer(0, 258, 206, 16, {"Arial", 8});
  r.text(f, "?REPORTDATEPROMPT", "Printed:", 8, 1, 9, 5);
  r.text(f, "?REPORTDATESTAMP", "<-- Date Stamp -->", 19, 1, 23, 5);
  if (!note.empty()) r.text(f, "?STRING16:2", note, 44, 1, 134, 5, pf::Align::Center);
  r.line(f, "?LINE2:2", 8, 0, 185, 0);
  r.pageNumber(f, "?PAGECOUNT", "pPage <<#p", 180, 1, 17, 5);
}

}  // namespace qb
