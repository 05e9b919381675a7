/*
 * Drives one procedure's window from set-up through its event loop to tear-down. Execute runs
 * Setup, then RunEventLoop, which hands each event to OnEvent. OnEvent routes the event to
 * window-level handlers, then buttons and fields, then every registered component, and stops at
 * the first answer other than Continue. Forms complete through OnCompleted, which writes the
 * primary record through PRIMARY according to REQUEST and closes with a Response. A byte snapshot
 * of that record is how close requests and saves tell whether the user edited it. The template
 * part (SetupBegin, SetupFiles, SetupEnd, TearDownEnd) adds the instance marker, the files,
 * placement, help and per-procedure history values kept in one process-wide store.
 */
#include "platform/classes/window_controller.h"

#include <cstring>

#include "platform/classes/error_manager.h"
#include "platform/classes/file_accessor.h"
#include "platform/classes/file_relations.h"
#include "platform/classes/procedure_failed.h"
#include "platform/classes/window_placement.h"
#include "platform/ui/controls.h"
#include "platform/ui/keys.h"
#include "platform/ui/wait_cursor.h"

namespace pf {
namespace {

// The previous values the history key puts back, per procedure and control.
std::map<std::string, std::map<int, std::string>>& historyStore() {
  // Created on first use and shared by the whole process: values stored when one window of a
  // procedure completes are recalled by later windows of the same procedure.
  static std::map<std::string, std::map<int, std::string>> h;
  return h;
}

}  // namespace

WindowController::WindowController(const std::string& procedure)
    : procedure_(procedure), window_(std::make_unique<Window>(procedure)) {}

WindowController::~WindowController() {
  // A program ended inside the window unwinds past the tear-down: the marker still goes.
  if (LOC_InstanceThread && InstanceMarker && *InstanceMarker == LOC_InstanceThread) *InstanceMarker = 0;
  if (Help) Help->HelpKill();
  // The after-apply callback captures this, so it is cleared before Resizer is killed.
  Resizer.afterApply = nullptr;
  Resizer.Kill();
}

// Only LeaveLoop ends the loop; Handled from OnEvent ends just that event. The loop also ends when
// accept stops yielding events, and it always answers Continue.
Answer WindowController::RunEventLoop() {
  while (window_->accept()) {
    if (OnEvent() == Answer::LeaveLoop) break;
  }
  return Answer::Continue;
}

// ORIGINALREQUEST keeps the starting request, because REQUEST is what OnCompleted dispatches on.
// The defaults set here matter later: DELETEACTION 2 makes PrepareFiles delete at once, and
// CANCELACTION 3 carries both bits OnCloseRequest tests, so closing a changed form asks whether to
// save.
Answer WindowController::Setup() {
  ORIGINALREQUEST = REQUEST;
  components_.clear();
  BUTTONS.clear();
  INSERTACTION = 2;
  CHANGEACTION = 2;
  DELETEACTION = 2;
  CANCELACTION = 3;
  AUTOREFRESH = 1;
  return Answer::Continue;
}

// Runs once, because DEAD makes any later call answer Handled. Components are killed first, then
// each save file whose state PrepareFiles took gets it back; entries whose state is still null are
// skipped.
Answer WindowController::TearDown() {
  if (DEAD) return Answer::Handled;
  for (WindowComponent* c : components_) c->Kill();
  for (auto& [file, state] : saveFiles_)
    if (state) file->FileRestoreState(*state);
  saveFiles_.clear();
  if (TOOLBAR) TOOLBAR->Kill();
  if (RESIZE) {
    RESIZE->afterApply = nullptr;
    RESIZE->Kill();
  }
  DEAD = 1;
  return Answer::Continue;
}

// Sets INITED bit 1, so whichever of OpenWindow or GainFocus comes first runs this, and it runs
// only once.
void WindowController::AfterOpen() {
  Refresh(0);
  INITED |= 1;
}

void WindowController::OpenWindow(Window* /*owner*/) {
  window_->open();
  OPENED = 1;
}

// Each save file's state is saved first so TearDown can put it back. An insert with INSERTACTION
// runs PrimeHook and leaves the loop if the hook set RESPONSE to Cancelled. A delete with
// DELETEACTION 2 or 4 deletes at once, passing true only for 2, and always leaves the loop; with
// no PRIMARY the level is Program, so the answer is Cancelled.
Answer WindowController::PrepareFiles() {
  for (auto& [file, state] : saveFiles_) state = std::make_shared<AccessorState>(file->FileSaveState());
  Answer rc = Answer::Continue;
  switch (REQUEST) {
    case Request::Insert:
      if (INSERTACTION) {
        PrimeHook();
        if (RESPONSE == Response::Cancelled) rc = Answer::LeaveLoop;
      }
      break;
    case Request::Delete:
      if (DELETEACTION == 2 || DELETEACTION == 4) {
        int level = PRIMARY ? PRIMARY->RelationDelete(DELETEACTION == 2) : Level::Program;
        RESPONSE = level == Level::Benign ? Response::Completed : Response::Cancelled;
        rc = Answer::LeaveLoop;
      }
      break;
    default: break;
  }
  // The record as it stands now becomes the baseline that RecordChanged compares against.
  SnapshotRecord();
  return rc;
}

// Skipped while the window is closed or inside acceptAll. A pending FORCEDRESET is added once and
// cleared: after an armed LoseFocus, Refresh(0) passes 1 to every component's Reset.
void WindowController::Refresh(std::uint8_t force) {
  if (!window_->isOpen() || window_->inAcceptAll()) return;
  force = static_cast<std::uint8_t>(force + FORCEDRESET);
  FORCEDRESET = 0;
  for (WindowComponent* c : components_) c->Reset(force);
  window_->display();
}

// A control with no stored value for this procedure is left as it is.
void WindowController::RecallFieldValue(int control) {
  auto& values = historyStore()[procedure_];
  auto it = values.find(control);
  if (it == values.end()) return;
  window_->setText(control, it->second);
  window_->update(control);
  window_->display(control);
}

Response WindowController::Execute() {
  // A window that an exception ends still tears down (files, marker, the flags its
  // tear-down clears) before the exception ends the thread; it carries the innermost
  // procedure's name on.
  std::exception_ptr failure;
  try {
    // The event loop runs only when Setup answers Continue; a Setup that stops early still reaches
    // TearDown below.
    if (Setup() == Answer::Continue) RunEventLoop();
  } catch (const ProcedureFailed&) {
    failure = std::current_exception();
  } catch (const std::exception& e) {
    failure = std::make_exception_ptr(ProcedureFailed(procedure_, e.what()));
  }
  // A window already torn down answers Handled; there is nothing more to do either way.
  (void)TearDown();
  if (failure) std::rethrow_exception(failure);
  return orCancelled(RESPONSE);
}

// Answers Cancelled whatever the arguments.
Response WindowController::ExecuteUpdate(int /*number*/, Request /*request*/) { return Response::Cancelled; }

// When a history key is set, it is alerted on every history field, so it reaches OnEvent as
// AlertKey.
void WindowController::SetAlertKeys() {
  for (WindowComponent* c : components_) c->SetAlerts();
  if (HISTORYKEY)
    for (int f : historyFields_) window_->alert(f, HISTORYKEY);
}

// closingWithResponse_ lets OnCloseRequest pass the posted CloseWindow without its unsaved-change
// check.
void WindowController::CloseWithResponse(Response response) {
  RESPONSE = response;
  closingWithResponse_ = true;
  window_->post(EVENT::CloseWindow);
}

// The toolbar takes its own controls first and answers Continue, so components still see the
// event. Otherwise the first BUTTONS entry for the control closes the window with its response,
// and OKCONTROL starts completion.
Answer WindowController::OnAccepted() {
  int control = window_->field();
  if (TOOLBAR && TOOLBAR->TakeEvent(control)) return Answer::Continue;
  for (const auto& [c, response] : BUTTONS) {
    if (c == control) {
      CloseWithResponse(response);
      return Answer::Handled;
    }
  }
  if (OKCONTROL && control == OKCONTROL) StartCompletion();
  return Answer::Continue;
}

// Chooses by ORIGINALREQUEST, not REQUEST: insert and change forms go through acceptAll, and every
// other request posts Completed directly.
void WindowController::StartCompletion() {
  if (ORIGINALREQUEST == Request::Insert || ORIGINALREQUEST == Request::Change)
    window_->acceptAll();
  else
    window_->post(EVENT::Completed);
}

// None, Select, View and any other request complete with nothing written.
Answer WindowController::OnCompleted() {
  switch (REQUEST) {
    case Request::Insert: return CompleteInsert();
    case Request::Change: return CompleteChange();
    case Request::Delete: return CompleteDelete();
    case Request::Save: return CompleteSaveChange();
    default: return Answer::Continue;
  }
}

// Only an insert or change form with a primary file whose record differs from the snapshot is
// questioned; anything else closes. With CANCELACTION 0 it closes without asking. Bit 1 completes
// the form; with bit 2 as well it asks first, and Benign saves, User closes unsaved, and any other
// answer stays. Without bit 1, the user confirms the cancel.
Answer WindowController::OnCloseRequest() {
  if (closingWithResponse_) return Answer::Continue;
  bool form = PRIMARY && (ORIGINALREQUEST == Request::Insert || ORIGINALREQUEST == Request::Change);
  if (!form) return Answer::Continue;
  window_->update();
  if (!RecordChanged()) return Answer::Continue;
  auto stay = [this] {
    window_->cycle();
    if (FIRSTFIELD) window_->select(FIRSTFIELD);
    return Answer::Handled;
  };
  ErrorManager& errors = ERRORS ? *ERRORS : AppErrors;
  if (CANCELACTION == 0) return Answer::Continue;
  if (CANCELACTION & 1) {
    if (CANCELACTION & 2) {
      int answer = errors.throwError(Msg::SaveRecord);
      if (answer == Level::User) return Answer::Continue;  // No: close without writing
      if (answer != Level::Benign) return stay();          // Cancel
    }
    window_->cycle();
    StartCompletion();
    return Answer::Handled;
  }
  if (errors.throwError(Msg::ConfirmCancel) == Level::Benign) return Answer::Continue;
  return stay();
}

// Each event goes first to the window-level handlers (control 0), then to the handler for its
// code, then to OnFieldEvent for control events, then to each component in registration order. The
// first answer other than Continue returns at once.
Answer WindowController::OnEvent() {
  const Event& e = window_->currentEvent();
  Answer rc = Answer::Continue;
  if (e.control == 0 && isWindowEvent(e.code)) {
    rc = OnWindowEvent();
    if (rc != Answer::Continue) return rc;
  }
  switch (e.code) {
    // A resize is not laid out here; DoResize is posted instead.
    case EVENT::Sized: window_->post(EVENT::DoResize); break;
    case EVENT::Accepted: rc = OnAccepted(); break;
    case EVENT::Rejected: rc = OnRejected(); break;
    case EVENT::Selected: rc = OnSelected(); break;
    case EVENT::NewSelection: rc = OnNewSelection(); break;
    case EVENT::AlertKey:
      // Only the history key is acted on here; other alert keys go on to OnFieldEvent and the
      // components.
      if (HISTORYKEY && window_->keyCode() == HISTORYKEY) RecallFieldValue(window_->focus());
      break;
    default: break;
  }
  if (rc != Answer::Continue) return rc;
  if (e.control != 0) {
    rc = OnFieldEvent();
    if (rc != Answer::Continue) return rc;
  }
  for (WindowComponent* c : components_) {
    rc = c->TakeEvent();
    if (rc != Answer::Continue) return rc;
  }
  // All components are asked, and one Refresh(0) covers however many of them ask for it.
  if (AUTOREFRESH) {
    bool reset = false;
    for (WindowComponent* c : components_)
      if (c->ResetRequired()) reset = true;
    if (reset) Refresh(0);
  }
  return Answer::Continue;
}

Answer WindowController::OnNewSelection() {
  const Control* c = window_->control(window_->field());
  if (c && c->kind == Kind::Sheet) Refresh(0);
  return Answer::Continue;
}

// Ignores every notification.
Answer WindowController::WindowTakeNotify(int, int, std::int64_t) { return Answer::Continue; }

Answer WindowController::OnRejected() {
  int control = window_->field();
  window_->display(control);
  window_->select(control);
  return Answer::Continue;
}

Answer WindowController::OnSelected() {
  HighlightSelected(window_->field());
  return Answer::Continue;
}

// LOC_FocusControl and LOC_FocusColor remember the highlighted control and its own colour. The
// previous control gets its colour back unless it is a list or combo kind. A hidden, disabled,
// invisible or not-enabled target clears the record. Entries, DropCombo, DropList, and List or
// Combo with Drop set are recorded, but only an entry is painted FocusHighlightColor.
void WindowController::HighlightSelected(int control) {
  if (TOOLBAR && TOOLBAR->IsToolbarControl(control)) return;
  Window& w = *window_;
  if (LOC_FocusControl &&
      !kindIs(w.control(LOC_FocusControl), {Kind::List, Kind::Combo, Kind::DropCombo, Kind::DropList}))
    if (w.control(LOC_FocusControl)) w.setColor(LOC_FocusControl, LOC_FocusColor);
  const Control* c = w.control(control);
  if (!c) return;
  if (w.propInt(control, Prop::Hide) || w.propInt(control, Prop::Disable) || !w.propInt(control, Prop::Visible) ||
      !w.propInt(control, Prop::Enabled)) {
    LOC_FocusControl = 0;
    return;
  }
  if (!kindIs(c, {Kind::Entry, Kind::Combo, Kind::List, Kind::DropCombo, Kind::DropList})) return;
  if (kindIs(c, {Kind::List, Kind::Combo}) && w.propInt(control, Prop::Drop) == 0) return;
  LOC_FocusControl = control;
  LOC_FocusColor = w.color(control);
  if (c->kind == Kind::Entry) w.setColor(control, FocusHighlightColor);
}

// Runs after the resizer applies. It restores the saved colour except on list and combo kinds,
// then re-reads that restored colour and paints an entry again. A control that is gone, hidden or
// disabled clears the record.
void WindowController::HighlightAfterResize() {
  if (!LOC_FocusControl) return;
  if (TOOLBAR && TOOLBAR->IsToolbarControl(LOC_FocusControl)) return;
  Window& w = *window_;
  const Control* c = w.control(LOC_FocusControl);
  if (!c) {
    LOC_FocusControl = 0;
    return;
  }
  if (!kindIs(c, {Kind::List, Kind::Combo, Kind::DropCombo, Kind::DropList}))
    w.setColor(LOC_FocusControl, LOC_FocusColor);
  if (w.propInt(LOC_FocusControl, Prop::Hide) || w.propInt(LOC_FocusControl, Prop::Disable) ||
      !w.propInt(LOC_FocusControl, Prop::Visible) || !w.propInt(LOC_FocusControl, Prop::Enabled)) {
    LOC_FocusControl = 0;
    return;
  }
  bool dropPart = kindIs(c, {Kind::List, Kind::Combo}) && w.propInt(LOC_FocusControl, Prop::Drop) != 0;
  if (c->kind == Kind::Entry || dropPart || kindIs(c, {Kind::DropCombo, Kind::DropList})) {
    LOC_FocusColor = w.color(LOC_FocusControl);
    if (c->kind == Kind::Entry) w.setColor(LOC_FocusControl, FocusHighlightColor);
  }
}

// OpenWindow and GainFocus each run AfterOpen if it has not run yet. The first Sized only sets
// INITED bit 2; later ones refresh. LoseFocus arms FORCEDRESET when RESETONGAINFOCUS is set, so
// the refresh on the next GainFocus is forced.
Answer WindowController::OnWindowEvent() {
  const Event& e = window_->currentEvent();
  Answer rc = Answer::Continue;
  switch (e.code) {
    case EVENT::OpenWindow:
      if (!(INITED & 1)) AfterOpen();
      if (FIRSTFIELD) window_->select(FIRSTFIELD);
      break;
    case EVENT::Notify: rc = WindowTakeNotify(static_cast<int>(e.param), e.fromThread, e.param); break;
    case EVENT::LoseFocus:
      if (RESETONGAINFOCUS) FORCEDRESET = 1;
      break;
    case EVENT::GainFocus:
      if (INITED & 1)
        Refresh(0);
      else
        AfterOpen();
      // A one-instance window asked for again comes back to the front.
      if (InstanceMarker && OPENED && window_->isOpen()) {
        if (window_->propInt(0, Prop::Iconize) == 1) window_->setProp(0, Prop::Iconize, 0);
        if (window_->propInt(0, Prop::Active) != 1) window_->setProp(0, Prop::Active, 1);
      }
      break;
    case EVENT::Sized:
      if (INITED & 2)
        Refresh(0);
      else
        INITED |= 2;
      break;
    case EVENT::Completed: rc = OnCompleted(); break;
    case EVENT::CloseWindow:
    case EVENT::CloseDown: rc = OnCloseRequest(); break;
    default: break;
  }
  return rc;
}

void WindowController::UpdateComponents() {
  for (WindowComponent* c : components_) c->Update();
}

void WindowController::SetControlEnabled(int control, std::uint8_t disable) {
  if (disable)
    window_->disable(control);
  else
    window_->enable(control);
}

// With no PRIMARY or ME the level is Program and the form stays. On Benign the history fields'
// texts are stored for recall and the window closes as Completed. Otherwise focus goes back to
// FIRSTFIELD, and Handled ends the event.
Answer WindowController::CompleteInsert() {
  int level = PRIMARY && PRIMARY->ME ? PRIMARY->ME->FileInsert() : Level::Program;
  if (level == Level::Benign) {
    for (int f : historyFields_) historyStore()[procedure_][f] = window_->text(f);
    CloseWithResponse(Response::Completed);
    return Answer::Continue;
  }
  if (FIRSTFIELD) window_->select(FIRSTFIELD);
  return Answer::Handled;
}

// An unchanged record closes as Completed without writing. A changed one goes to
// RelationUpdateIfUnchanged with the snapshot, under a wait cursor that lasts only for that call.
// If it fails and fills onFile, TakeRecordOnFile merges that record and the form stays open.
Answer WindowController::CompleteChange() {
  if (RecordChanged()) {
    int level;
    std::vector<unsigned char> onFile;
    {
      WaitCursor wait;
      level = PRIMARY ? PRIMARY->RelationUpdateIfUnchanged(snapshot_, onFile) : Level::Program;
    }
    if (level != Level::Benign) {
      if (!onFile.empty()) TakeRecordOnFile(onFile);
      if (FIRSTFIELD) window_->select(FIRSTFIELD);
      return Answer::Handled;
    }
    for (int f : historyFields_) historyStore()[procedure_][f] = window_->text(f);
  }
  CloseWithResponse(Response::Completed);
  return Answer::Continue;
}

// The written record becomes the baseline before the window closes.
void WindowController::CompleteWritten() {
  for (int f : historyFields_) historyStore()[procedure_][f] = window_->text(f);
  SnapshotRecord();
  CloseWithResponse(Response::Completed);
}

// Passes false, where the immediate delete in PrepareFiles passes true for DELETEACTION 2. A
// failure keeps the window open by answering Handled.
Answer WindowController::CompleteDelete() {
  int level;
  {
    WaitCursor wait;
    level = PRIMARY ? PRIMARY->RelationDelete(false) : Level::Program;
  }
  if (level == Level::Benign) {
    CloseWithResponse(Response::Completed);
    return Answer::Continue;
  }
  return Answer::Handled;
}

// Saves without closing. On Benign the snapshot is retaken, so the form counts as unchanged again;
// a failure still answers Continue.
Answer WindowController::CompleteSaveChange() {
  int level = PRIMARY ? PRIMARY->RelationUpdate() : Level::Program;
  if (level == Level::Benign) SnapshotRecord();
  return Answer::Continue;
}

// Same as CompleteSaveChange, but inserts through the primary's accessor.
Answer WindowController::CompleteSaveInsert() {
  int level = PRIMARY && PRIMARY->ME ? PRIMARY->ME->FileInsert() : Level::Program;
  if (level == Level::Benign) SnapshotRecord();
  return Answer::Continue;
}

// TakeEvent refuses every control until Init has given the dispatcher this window.
void WindowController::WindowSetToolbar(ToolbarDispatcher& toolbar) {
  TOOLBAR = &toolbar;
  toolbar.Init(*window_);
}

void WindowController::WindowAddButton(int control, Response response) { BUTTONS.emplace_back(control, response); }

// The callback captures this; the destructor and TearDown clear it before killing the resizer.
void WindowController::WindowSetResizer(ControlResizer& resizer) {
  RESIZE = &resizer;
  resizer.afterApply = [this] { HighlightAfterResize(); };
}

void WindowController::WindowAddComponent(WindowComponent& component) { components_.push_back(&component); }

// The state stays null until PrepareFiles saves it.
void WindowController::WindowAddSaveFile(FileAccessor& file) { saveFiles_.emplace_back(&file, nullptr); }

void WindowController::WindowInitHistory(int historyKey) { HISTORYKEY = historyKey; }

void WindowController::WindowAddHistoryField(int control) { historyFields_.push_back(control); }

// --- the template ------------------------------------------------------------------

Answer WindowController::SetupBegin() {
  // The request is read before the base Setup runs, so ORIGINALREQUEST holds the value from
  // GLO:Request.
  AppErrors.setProcedureName(procedure_);
  REQUEST = globalRequest();
  if (Answer rc = WindowController::Setup(); rc != Answer::Continue) return rc;
  VCRREQUEST = &GLO_VCRRequest();
  ERRORS = &AppErrors;
  // Select requests are exempt from the one-instance rule. If another thread holds the marker,
  // GainFocus is posted with that thread and this window leaves. Otherwise this thread claims the
  // marker, and LOC_InstanceThread records the claim so only the owner clears it.
  if (InstanceMarker && REQUEST != Request::Select) {
    if (*InstanceMarker != 0) {
      pf::post(EVENT::GainFocus, 0, *InstanceMarker);
      return Answer::LeaveLoop;
    }
    *InstanceMarker = thread();
    LOC_InstanceThread = thread();
  }
  // Both globals are cleared once read; the caller gets the response from Execute instead.
  setGlobalRequest(Request::None);
  setGlobalResponse(Response::None);
  WindowSetToolbar(Toolbar);
  return Answer::Continue;
}

// Every non-null file is recorded even when its open fails, so TearDownFiles closes it too.
// Example: if the second of three files fails with level L, the result is L, FILESOPENED is 0, and
// all three files are in files_.
int WindowController::SetupFiles(std::initializer_list<FileRelations*> files, bool primaryFirst) {
  int result = 0;
  for (FileRelations* f : files) {
    if (!f) continue;
    int level = f->RelationOpen();
    files_.push_back(f);
    if (level != Level::Benign && result == 0) result = level;
  }
  // The tear-down's own steps see FILESOPENED: none of them runs on files that did not open.
  FILESOPENED = result == 0 ? 1 : 0;
  if (primaryFirst && !PRIMARY && files.size() > 0) PRIMARY = *files.begin();
  return result;
}

void WindowController::SetupEnd() {
  // The procedure's own RESIZE is preferred over the built-in Resizer. Even with ResizeStrategy 0,
  // a RESIZE attached earlier still gets the single ResizeApply below.
  if (ResizeStrategy) {
    ControlResizer& r = RESIZE ? *RESIZE : Resizer;
    r.ResizeInit(ResizeStrategy, ResizeMinSize, 0, window_.get());
    r.ResizeSetParentDefaults();
    SetupResizer(r);
    WindowSetResizer(r);
  }
  RestorePlacement();
  if (RESIZE) RESIZE->ResizeApply();
  SetAlertKeys();
  if (HelpFile.empty()) return;  // a window without help
  Help = std::make_unique<HelpController>();
  Help->HelpInit(HelpFile, HelpKey ? HelpKey : Key::F12, window_.get());
  if (!WindowTopic.empty()) Help->HelpSetTopic(WindowTopic);
  for (const auto& [control, page] : ControlTopics) Help->HelpAddTopic(control, page);
}

// Closes files in the reverse order of opening. Clearing files_ makes a later call, such as the
// one in TearDownEnd, do nothing.
void WindowController::TearDownFiles() {
  for (auto it = files_.rbegin(); it != files_.rend(); ++it) (*it)->RelationClose();
  files_.clear();
  FILESOPENED = 0;
}

// Placement is saved only for a window that was opened, and the marker is cleared only by the
// thread that claimed it in SetupBegin.
Answer WindowController::TearDownEnd() {
  TearDownFiles();
  if (OPENED) SavePlacement();
  if (LOC_InstanceThread && InstanceMarker) {
    *InstanceMarker = 0;
    LOC_InstanceThread = 0;
  }
  AppErrors.setProcedureName("");
  if (Help) {
    Help->HelpKill();
    Help.reset();
  }
  return Answer::Continue;
}

// Nothing changes when AppIni has no placement for this procedure. A window maximized by its
// layout is first un-maximized when the saved placement was not maximized.
void WindowController::RestorePlacement() {
  Window& w = *window_;
  WindowPlacement p;
  p.resizable = w.attrs().resizable;
  if (!AppIni.restoreWindow(procedure_, p)) return;
  if (w.propInt(0, Prop::Maximize) && !p.maximized) w.setProp(0, Prop::Maximize, 0);
  applyPlacement(w, p);
  w.setProp(0, Prop::Iconize, p.minimized ? 1 : 0);
}

void WindowController::SavePlacement() {
  AppIni.saveWindow(procedure_, placementOf(*window_, window_->attrs().resizable));
}

// With no primary buffer the record counts as unchanged. A size mismatch counts as changed without
// comparing bytes, for example an empty snapshot against a 120-byte buffer.
bool WindowController::RecordChanged() {
  if (!PRIMARY || !PRIMARY->ME || !PRIMARY->ME->BUFFER.address) return false;
  const auto& b = PRIMARY->ME->BUFFER;
  if (snapshot_.size() != b.size) return true;
  return std::memcmp(snapshot_.data(), b.address, b.size) != 0;
}

void WindowController::SnapshotRecord() {
  // With no buffer the snapshot is emptied.
  if (!PRIMARY || !PRIMARY->ME || !PRIMARY->ME->BUFFER.address) {
    snapshot_.clear();
    return;
  }
  const auto& b = PRIMARY->ME->BUFFER;
  const auto* p = static_cast<const unsigned char*>(b.address);
  snapshot_.assign(p, p + b.size);
}

// The record, the snapshot and onFile must all have the buffer's size, or nothing happens. Each
// field that sameFieldValue finds unchanged from the snapshot takes the on-file bytes, while
// fields the user edited keep theirs. onFile then becomes the baseline, and a forced Refresh shows
// the merged record.
void WindowController::TakeRecordOnFile(const std::vector<unsigned char>& onFile) {
  if (!PRIMARY || !PRIMARY->ME || !PRIMARY->ME->BUFFER.address || !PRIMARY->ME->BUFFER.layout) return;
  const auto& b = PRIMARY->ME->BUFFER;
  if (onFile.size() != b.size || snapshot_.size() != b.size) return;
  auto* record = static_cast<unsigned char*>(b.address);
  for (const FieldDesc& f : b.layout->fields)
    if (sameFieldValue(f, record, snapshot_.data())) std::memcpy(record + f.offset, onFile.data() + f.offset, f.size);
  snapshot_ = onFile;
  Refresh(1);
}

}  // namespace pf
