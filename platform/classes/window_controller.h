// The object behind every window: set-up, event loop and tear-down, the handlers the
// procedures override, and the template behaviour every window carries (focus
// highlight, placement in AppIni, one-instance marker, procedure name in AppErrors,
// help object, the request/response protocol of forms).
//
// A procedure derives its controller, overrides what it needs (calling the base), and
// its body is:
//
//   void UpdateCategory() {
//     UpdateCategoryWindow w;                 // builds the window from its layout
//     pf::setGlobalResponse(w.Execute());
//   }
//
// with a Setup override shaped like:
//
//   pf::Answer Setup() override {
//     if (auto rc = SetupBegin(); rc != pf::Answer::Continue) return rc;  // name, request, ...
//     WindowAddButton(win().feq("?CANCEL"), pf::Response::Cancelled);
//     if (SetupFiles({&Relate_Category()}) != 0) return pf::Answer::LeaveLoop;  // closed by TearDownEnd
//     OpenWindow();
//     ...                                      // the window's own controls
//     SetupEnd();                              // resizer, placement, alert keys, help
//     return pf::Answer::Continue;
//   }
//   pf::Answer TearDown() override {
//     if (auto rc = WindowController::TearDown(); rc != pf::Answer::Continue) return rc;
//     ...                                      // the window's own steps
//     return TearDownEnd();                    // files, placement, marker, name, help
//   }
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/control_resizer.h"
#include "platform/classes/help_controller.h"
#include "platform/classes/toolbar_dispatcher.h"
#include "platform/classes/window_codes.h"
#include "platform/classes/window_component.h"
#include "platform/runtime/events.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/window.h"

namespace pf {

class ErrorManager;
class FileAccessor;
class FileRelations;
struct AccessorState;
class Window;

// The pale yellow of the entry that has the focus.
constexpr std::int32_t FocusHighlightColor = 0xCAFFFF;

class WindowController {
 public:
  // Builds the window of `procedure` from its layout (not shown yet).
  explicit WindowController(const std::string& procedure);
  virtual ~WindowController();
  WindowController(const WindowController&) = delete;
  WindowController& operator=(const WindowController&) = delete;

  Window& win() { return *window_; }
  const std::string& procedureName() const { return procedure_; }

  // --- fields, in the order of the class ------------------------------------------
  std::uint8_t AUTOREFRESH = 0;
  std::vector<std::pair<int, Response>> BUTTONS;  // (control, response)
  std::uint8_t CANCELACTION = 0;
  std::uint8_t CHANGEACTION = 0;
  std::uint8_t DEAD = 0;
  std::uint8_t DELETEACTION = 0;
  std::uint8_t BATCHPROCESSING = 0;
  ErrorManager* ERRORS = nullptr;
  std::uint8_t FILESOPENED = 0;
  std::int32_t FIRSTFIELD = 0;
  std::uint8_t FORCEDRESET = 0;
  std::int32_t HISTORYKEY = 0;
  std::uint8_t INITED = 0;
  std::uint8_t INSERTACTION = 0;
  std::int32_t OKCONTROL = 0;
  std::uint8_t OPENED = 0;
  Request ORIGINALREQUEST = Request::None;
  FileRelations* PRIMARY = nullptr;
  Request REQUEST = Request::None;
  std::uint8_t RESETONGAINFOCUS = 0;
  ControlResizer* RESIZE = nullptr;
  Response RESPONSE = Response::None;
  ToolbarDispatcher* TOOLBAR = nullptr;
  std::int32_t* VCRREQUEST = nullptr;

  // --- template locals ---------------------------------------------------------------
  std::int32_t LOC_FocusControl = 0;
  std::int32_t LOC_FocusColor = 0;
  std::int32_t LOC_InstanceThread = 0;
  std::unique_ptr<HelpController> Help;

  // --- what the template set-up uses (set in the constructor of the derived class) ----
  // The one-instance marker (GLO_...Thread) of the eight guarded windows; null: none.
  std::int32_t* InstanceMarker = nullptr;
  // 0: no resizer; else Resize::Anchor or Resize::Spread.
  int ResizeStrategy = Resize::Spread;
  std::uint8_t ResizeMinSize = 1;
  std::string HelpFile = "Linkvue.chm";  // empty: the window has no help object
  int HelpKey = 0;                       // 0: F12
  std::string WindowTopic;               // the window's help page
  std::vector<std::pair<int, std::string>> ControlTopics;
  ControlResizer Resizer;  // used unless the procedure attaches its own
  ToolbarDispatcher Toolbar;

  // --- virtual operations, in the order of the class ---------------------------------
  virtual Answer RunEventLoop();
  [[nodiscard]] virtual Answer Setup();
  [[nodiscard]] virtual Answer TearDown();
  virtual void AfterOpen();
  virtual void OpenWindow(Window* owner = nullptr);
  virtual void PrimeHook() {}
  [[nodiscard]] virtual Answer PrepareFiles();
  virtual void Refresh(std::uint8_t force = 0);
  virtual void RecallFieldValue(int control);
  virtual Response Execute();
  virtual Response ExecuteUpdate(int number, Request request);
  virtual void SetAlertKeys();
  virtual void CloseWithResponse(Response response);
  [[nodiscard]] virtual Answer OnAccepted();
  [[nodiscard]] virtual Answer OnCompleted();
  [[nodiscard]] virtual Answer OnCloseRequest();
  [[nodiscard]] virtual Answer OnEvent();
  [[nodiscard]] virtual Answer OnFieldEvent() { return Answer::Continue; }
  [[nodiscard]] virtual Answer OnNewSelection();
  [[nodiscard]] virtual Answer WindowTakeNotify(int code, int thread, std::int64_t parameter);
  [[nodiscard]] virtual Answer OnRejected();
  [[nodiscard]] virtual Answer OnSelected();
  [[nodiscard]] virtual Answer OnWindowEvent();
  virtual void UpdateComponents();
  virtual void SetControlEnabled(int control, std::uint8_t disable);
  [[nodiscard]] virtual Answer CompleteInsert();
  [[nodiscard]] virtual Answer CompleteChange();
  [[nodiscard]] virtual Answer CompleteDelete();
  [[nodiscard]] virtual Answer CompleteSaveChange();
  [[nodiscard]] virtual Answer CompleteSaveInsert();
  // The procedure's own control strategies, given after the defaults (the browses).
  virtual void SetupResizer(ControlResizer& /*resizer*/) {}

  // --- direct operations ---------------------------------------------------------------
  void WindowSetToolbar(ToolbarDispatcher& toolbar);
  void WindowAddButton(int control, Response response);
  void WindowSetResizer(ControlResizer& resizer);
  void WindowAddComponent(WindowComponent& component);
  void WindowAddSaveFile(FileAccessor& file);
  void WindowInitHistory(int historyKey);
  void WindowAddHistoryField(int control);

  // --- the template, factored once ----------------------------------------------------
  // The first part of the set-up: the procedure's name to AppErrors, REQUEST from GLO:Request,
  // the base Setup, ERRORS and VCRREQUEST, the one-instance rule, GLO:Request and
  // GLO:Response cleared, the toolbar attached. Other than Continue: stop the set-up with it.
  [[nodiscard]] Answer SetupBegin();
  // Opens the procedure's files through their relation objects; the tear-down closes
  // them. FILESOPENED is 1 once they all opened, 0 when one failed. The first is the primary file of a form unless
  // PRIMARY is already set. Answers the first failed open's level (0 when all opened).
  [[nodiscard]] int SetupFiles(std::initializer_list<FileRelations*> files, bool primaryFirst = false);
  // Closes those files now, the last opened first (TearDownEnd does it otherwise).
  void TearDownFiles();
  // The last part of the set-up: the resizer, the placement from AppIni, one ResizeApply,
  // SetAlertKeys, the help object with its topics.
  void SetupEnd();
  // The end of the tear-down: files closed, placement saved, marker cleared, the
  // procedure's name withdrawn, the help object killed. Answers Continue.
  Answer TearDownEnd();

  // The focus highlight, for OnSelected and after a resize (the frame leaves its
  // toolbar controls out).
  void HighlightSelected(int control);
  void HighlightAfterResize();
  // Placement in AppIni under the procedure's name.
  void RestorePlacement();
  void SavePlacement();
  // Whether the primary record now differs from the record as it was read.
  bool RecordChanged();
  // Takes the primary record as the record as read (after a fetch or a save).
  void SnapshotRecord();
  // The primary record as it was read (what SnapshotRecord took).
  const std::vector<unsigned char>& RecordAsRead() const { return snapshot_; }
  // Another writer's record, found on file when the form's was to be written: the
  // fields the user left as they were read take its values, the user's changes stay,
  // it becomes the record as read, and the window shows the result.
  void TakeRecordOnFile(const std::vector<unsigned char>& onFile);
  // Starts the completion as the OK button does.
  void StartCompletion();
  // The completion of a record the procedure has written itself: the history keys get
  // its fields and the window closes as completed.
  void CompleteWritten();

 protected:
  std::vector<WindowComponent*>& components() { return components_; }

 private:
  std::string procedure_;
  std::unique_ptr<Window> window_;
  std::vector<WindowComponent*> components_;
  std::vector<FileRelations*> files_;
  std::vector<std::pair<FileAccessor*, std::shared_ptr<AccessorState>>> saveFiles_;
  std::vector<int> historyFields_;
  std::vector<unsigned char> snapshot_;
  bool closingWithResponse_ = false;
};

}  // namespace pf
