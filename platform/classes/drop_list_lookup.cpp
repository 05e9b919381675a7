/*
 * Fills a list control with rows read through a View and copies the chosen row's record fields
 * into their target variables. DropListInit comes first, then DropAddDisplayField and
 * DropAddUpdateField. TakeEvent loads the rows when the window opens. loadRows reads every valid
 * record into LISTQUEUE with its position and display cells, then picks the current row.
 * DropApplySelection re-reads the chosen record by its position and fills the targets. ALLOWRESET
 * is raised by a selection and consumed once by ResetRequired. Subclasses change the behavior
 * through the virtual Drop methods.
 */
#include "platform/classes/drop_list_lookup.h"

#include <algorithm>
#include <string>

#include "platform/classes/binding_bytes.h"
#include "platform/ui/ui.h"
#include "platform/ui/wait_cursor.h"

namespace pf {

DropListLookup::~DropListLookup() = default;

// Clears both pair lists, so display and update fields must be added after this call.
void DropListLookup::DropListInit(int listControl, View& view, FileRelations& relation, WindowController& window) {
  LISTCONTROL = LISTFIELD = listControl;
  VIEW = &view;
  RELATION = &relation;
  WINDOW = &window;
  win().setProp(listControl, Prop::Immediate, 0);
  const Control* c = win().control(listControl);
  // A control with no column format gets one left-aligned column, 16 narrower than the control and
  // at least 1 wide. For example, a width of 100 gives "84L".
  if (c && c->format.columns.empty())
    win().setProp(listControl, Prop::Format, std::to_string(std::max(1, c->w - 16)) + "L");
  ALLOWRESET = 0;
  INITSYNCPAIR = 1;
  DEFAULTFILL = 1;
  DISPLAYFIELDS.clear();
  UPDATEFIELDS.clear();
}

void DropListLookup::DropAddDisplayField(const Binding& field, int cell) {
  // A cell of 0 takes the next position. For example, the third pair added with cell 0 goes to
  // cell 3.
  DISPLAYFIELDS.push_back(DropPair{field, {}, cell ? cell : static_cast<int>(DISPLAYFIELDS.size()) + 1});
}

void DropListLookup::DropAddUpdateField(const Binding& field, const Binding& target) {
  UPDATEFIELDS.push_back(DropPair{field, target, 0});
}

void DropListLookup::DropKill() {
  DISPLAYFIELDS.clear();
  UPDATEFIELDS.clear();
  if (VIEW && VIEW->isOpen()) (void)VIEW->close();  // an open view always closes
}

void DropListLookup::Reset(std::uint8_t force) {
  // Before the window opens, nothing is loaded; TakeEvent does the first load.
  if (WINDOWCOMPOPEN) DropLoadList(force);
}

std::uint8_t DropListLookup::ResetRequired() {
  // A read-once flag: the first call returns it and clears it.
  std::uint8_t r = ALLOWRESET;
  ALLOWRESET = 0;
  return r;
}

Answer DropListLookup::TakeEvent() {
  // Events are handled before the open-window load, so a subclass sees the OpenWindow event before
  // any rows exist.
  DropTakeEvent();
  const Event& e = win().currentEvent();
  if (e.code == EVENT::OpenWindow && e.control == 0) {
    DropLoadList(1);
    WINDOWCOMPOPEN = 1;
  }
  return Answer::Continue;
}

Answer DropListLookup::DropTakeEvent() {
  const Event& e = win().currentEvent();
  // Control 0 is the window itself; its events, and those of other controls, are ignored here.
  if (e.control == 0 || (e.control != LISTCONTROL && e.control != LISTFIELD)) return Answer::Continue;
  if (e.code == EVENT::Accepted)
    DropTakeAccepted();
  else if (e.code == EVENT::NewSelection)
    DropTakeNewSelection(e.control);
  return Answer::Continue;
}

bool DropListLookup::DropAddRow(DropRow& row) {
  LISTQUEUE.push_back(row);
  lastAdded_ = static_cast<int>(LISTQUEUE.size());
  return true;
}

bool DropListLookup::DropRowIsCurrent() {
  // INITSYNCPAIR is a 1-based index into UPDATEFIELDS. A row is current when its record field
  // equals the target's present value, so an existing target value picks the initial row.
  if (INITSYNCPAIR == 0 || INITSYNCPAIR > UPDATEFIELDS.size()) return false;
  const DropPair& p = UPDATEFIELDS[INITSYNCPAIR - 1u];
  return p.field.get() == p.target.get();
}

// Stores the view's position so that readRowRecord can fetch the record again later.
void DropListLookup::DropListTakeUpdate(DropRow& row) {
  row.position = VIEW->position();
  row.values.clear();
  int cells = 0;
  for (const auto& p : DISPLAYFIELDS) cells = std::max(cells, p.cell);
  // There are as many cells as the highest cell number, and cells with no pair stay empty. For
  // example, cells 1 and 3 give three cells, with cell 2 blank.
  row.display.cells.assign(static_cast<std::size_t>(cells), ListCell{});
  for (const auto& p : DISPLAYFIELDS) {
    row.values.push_back(p.field.get());
    row.display.cells[static_cast<std::size_t>(p.cell - 1)].value = p.field.get();
  }
}

int DropListLookup::loadRows(std::uint8_t force) {
  // Unless forced, a list that is already loaded only returns the current choice.
  if (!force && LOADED) return CHOICE;
  LOADED = 1;
  WaitCursor wait;
  LISTQUEUE.clear();
  VIEW->setOrder(order_);
  VIEW->clearFilter();
  if (!filter_.empty()) VIEW->setFilter("5 Standard", filter_);
  // Closing any open view before opening it makes each load start from the view's first record.
  if (VIEW->isOpen()) (void)VIEW->close();  // an open view always closes
  int selected = 0;
  if (VIEW->open() == Err::None) {
    VIEW->set();
    while (VIEW->next() == Err::None) {
      if (!ValidateRecord()) continue;
      DropRow row;
      DropListTakeUpdate(row);
      if (!DropAddRow(row)) continue;
      if (!selected) {
        if (DropRowIsCurrent()) selected = lastAdded_;
      } else if (lastAdded_ <= selected) {
        ++selected;
      }
    }
    (void)VIEW->close();
  }
  // Nothing read during the load stays in the buffer unless a row is taken below.
  clearRecord(VIEW->file());
  // With DEFAULTFILL, the first row is chosen when no row is current.
  if (!selected && DEFAULTFILL && !LISTQUEUE.empty()) selected = 1;
  CHOICE = selected;
  showRows();
  if (selected) DropApplySelection(LISTFIELD);
  return selected;
}

int DropListLookup::DropLoadList(std::uint8_t force) { return loadRows(force); }

void DropListLookup::showRows() {
  std::vector<ListRow> display;
  for (const auto& r : LISTQUEUE) display.push_back(r.display);
  win().setRows(LISTFIELD, std::move(display));
  if (CHOICE) win().selectRow(LISTFIELD, CHOICE);
}

bool DropListLookup::readRowRecord(int row) {
  // Rows outside 1 to size, including 0, are refused without touching the file.
  if (row < 1 || row > static_cast<int>(LISTQUEUE.size())) return false;
  return VIEW->file().get(LISTQUEUE[static_cast<std::size_t>(row - 1)].position) == Err::None;
}

void DropListLookup::clearTargets() {
  for (const auto& p : UPDATEFIELDS) clearBinding(p.target);
}

void DropListLookup::takeTargets() {
  for (const auto& p : UPDATEFIELDS) p.target.set(p.field.get());
}

void DropListLookup::DropApplySelection(int control) {
  if (control != LISTFIELD) return;
  // Only a NewSelection from this list replaces CHOICE with the control's highlighted row; other
  // callers apply the existing CHOICE.
  if (win().currentEvent().code == EVENT::NewSelection && win().currentEvent().control == LISTFIELD)
    CHOICE = win().choice(LISTFIELD);
  if (CHOICE) {
    if (readRowRecord(CHOICE))
      takeTargets();
    else
      clearTargets();
    // Set whenever a row is chosen, even when its record could not be read.
    ALLOWRESET = 1;
  } else {
    clearTargets();
  }
  WINDOW->Refresh(0);
}

}  // namespace pf
