// A walk over a record view with progress: the engine of every report and whole-file pass.
// ReportController (report_controller.h) drives it from its progress window's timer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/classes/window_codes.h"
#include "platform/store/view.h"
#include "platform/ui/binding.h"

namespace pf {

class FileRelations;
class ThumbStep;
class Window;

class ProcessManager {
 public:
  ProcessManager() = default;
  virtual ~ProcessManager();
  ProcessManager(const ProcessManager&) = delete;
  ProcessManager& operator=(const ProcessManager&) = delete;

  // --- fields -----------------------------------------------------------------------
  std::int32_t RECORDSPROCESSED = 0;
  std::int32_t RECORDSTOPROCESS = 0;
  std::uint8_t* PERCENTILE = nullptr;  // the progress bar's use variable
  int PTEXT = 0;                       // the percentage text control
  ThumbStep* STEPMGR = nullptr;
  Binding VALUEFIELD;
  std::uint8_t CASESENSITIVEVALUE = 0;
  FileRelations* RELATION = nullptr;
  Window* WINDOW = nullptr;  // the progress window (ReportInit sets it)
  // 1: the walk writes records; ReportController frames each time slice's writes in one
  // transaction.
  std::uint8_t FRAMEWRITES = 0;
  // 1 once the walk has stopped at a record it could not read (and said so).
  std::uint8_t READFAILED = 0;

  // Progress by the value field through the step manager.
  void ProcessInit(File& file, FileRelations& relation, int pctText, std::uint8_t& progress, ThumbStep& step,
                   const Binding& valueField);
  // Progress by records reached against `count` (0: the file's count when the walk starts).
  void ProcessInitCount(File& file, FileRelations& relation, int pctText, std::int32_t count, std::uint8_t& progress);
  // The walk's order (nullptr: record order) and filter.
  void ViewAddSortOrder(const KeyDesc* key);
  void ViewSetFilter(const std::string& expression);
  View& view() { return *view_; }
  bool hasView() const { return view_ != nullptr; }

  // --- operations, in the order of the class -----------------------------------------
  // Shuts the walk down: ends a write frame and closes the view.
  virtual void ProcessKill();
  // Restarts the walk at the start of the view and prepares the measure. Non-zero when
  // the view cannot be opened.
  virtual int ProcessReset();
  // 0 the next record is in the buffer; 5 (Level::Notify) the end; 3 a read error.
  virtual int ProcessNextRecord();
  // At the start of a time slice: the record read at the end of the last one, read again
  // when the file may have changed meanwhile (or the next, when it is gone). As
  // ProcessNextRecord, counting nothing.
  int ProcessResume();
  // The per-record step: Continue goes on; LeaveLoop stops the walk.
  [[nodiscard]] virtual Answer ProcessRecord() { return Answer::Continue; }
  virtual void ProcessShowProgress();

  // The transaction frame of a writing walk: open, and committed at the end of each
  // time slice, or at a turn within it when another writer waits for the file or the
  // frame has been held for a second. A per-record step that must show a message ends
  // the frame first.
  void ProcessBeginFrame();
  void ProcessEndFrame();
  bool ProcessInFrame() const;

 private:
  void measure();
  int readFailed();
  std::unique_ptr<View> view_;
  File* file_ = nullptr;
  const KeyDesc* order_ = nullptr;
  std::string filter_;
  bool byCount_ = false;
  std::int32_t countGiven_ = 0;
  int lastPercent_ = 0;
};

}  // namespace pf
