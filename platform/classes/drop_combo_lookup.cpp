/*
 * Provides a combo version of the record drop list: its rows stay sorted by their first display
 * value, and the typed entry text is matched against those rows. DropComboInit must run before any
 * event, because it calls DropListInit, which sets the window and the controls. As keys arrive,
 * DropTakeEvent passes each one to completeEntry, which fills in the rest of a matching row's text
 * and selects that row. On accept, DropTakeAccepted looks the text up with lookupText; when no row
 * matches, DropComboAsk may run an insert procedure, and the list is then reloaded. USEFIELD,
 * LISTQUEUE, CHOICE, ECON and LASTENTRY are shared by all these paths.
 */
#include "platform/classes/drop_combo_lookup.h"

#include <string>

#include "platform/classes/binding_bytes.h"
#include "platform/classes/file_accessor.h"
#include "platform/classes/file_relations.h"
#include "platform/core/strings.h"
#include "platform/ui/keys.h"

namespace pf {

void DropComboLookup::DropComboInit(const Binding& useField, int comboControl, View& view, FileRelations& relation,
                                    WindowController& window, std::uint8_t autoAdd, std::uint8_t syncView,
                                    std::uint8_t caseSensitive) {
  // The base init has to come first: it sets WINDOW, which win() dereferences on the next lines,
  // and it clears the display and update pairs.
  DropListInit(comboControl, view, relation, window);
  USEFIELD = useField;
  win().bind(comboControl, useField);
  // The entry, the button and the list are all this one control, so events for any of them arrive
  // with the same control number.
  ENTRYFIELD = BUTTONFIELD = comboControl;
  AUTOADDFLAG = autoAdd;
  CONFIRMAUTOADDFLAG = 1;
  SYNCRONIZEVIEWFLAG = syncView;
  ENTRYCOMPLETION = 1;
  // With this off, DropAddRow keeps rows whose first values are equal.
  REMOVEDUPLICATESFLAG = 0;
  // Lists of text compare without regard to letter case.
  CASESENSITIVEFLAG = caseSensitive == 1 ? 1 : 0;
}

// USEFIELD is released first, and then the base clears the pairs and closes the view.
void DropComboLookup::DropKill() {
  USEFIELD = Binding{};
  DropListLookup::DropKill();
}

bool DropComboLookup::sameText(const std::string& a, const std::string& b) const {
  return CASESENSITIVEFLAG ? clip(a) == clip(b) : foldEqual(a, b);
}

// Inserts in sorted order rather than appending. The new row goes before the first row whose first
// value sorts after it, so equal values keep their load order. Example: with "Apple" and "Cherry"
// queued, adding "Banana" stops at "Cherry", and lastAdded_ becomes 2.
bool DropComboLookup::DropAddRow(DropRow& row) {
  // A row without values sorts as an empty text, so it goes first.
  std::string first = row.values.empty() ? std::string() : row.values[0];
  // A false return makes loadRows skip the record.
  if (REMOVEDUPLICATESFLAG)
    for (const auto& r : LISTQUEUE)
      if (!r.values.empty() && sameText(r.values[0], first)) return false;
  // In the order of the first column.
  auto before = [&](const DropRow& r) {
    const std::string& v = r.values.empty() ? std::string() : r.values[0];
    return CASESENSITIVEFLAG ? clip(first) < clip(v) : foldCompare(first, v) < 0;
  };
  auto it = std::find_if(LISTQUEUE.begin(), LISTQUEUE.end(), before);
  // The position is 1-based and stored before the insert; loadRows uses it to shift the selected
  // row when a row lands at or before it.
  lastAdded_ = static_cast<int>(it - LISTQUEUE.begin()) + 1;
  LISTQUEUE.insert(it, row);
  return true;
}

// DropListInit sets INITSYNCPAIR to 1, so by default the update pair decides which row is current.
// Only when INITSYNCPAIR is 0 does the first display field's match with USEFIELD decide.
bool DropComboLookup::DropRowIsCurrent() {
  if (INITSYNCPAIR != 0) return DropListLookup::DropRowIsCurrent();
  if (DISPLAYFIELDS.empty()) return false;
  return DISPLAYFIELDS[0].field.get() == USEFIELD.get();
}

int DropComboLookup::DropLoadList(std::uint8_t force) {
  // When a row is selected, its first value becomes the entry text. With no selection and
  // DEFAULTFILL off, the entry and the display fields are cleared. With DEFAULTFILL on, no
  // selection means the list is empty, and the fields are left as they are.
  int selected = loadRows(force);
  if (selected) {
    const auto& values = LISTQUEUE[static_cast<std::size_t>(selected - 1)].values;
    USEFIELD.set(values.empty() ? std::string() : values[0]);
  } else if (!DEFAULTFILL) {
    clearBinding(USEFIELD);
    for (const auto& p : DISPLAYFIELDS) clearBinding(p.field);
  }
  // Redraws the control so that it shows the new USEFIELD text.
  win().display(LISTCONTROL);
  return selected;
}

// Runs two passes. The first looks for an exact match anywhere in the list. The second relies on
// the sorted order: it takes the first row not below the text and accepts it only when it begins
// with the text. Example, folding case with rows "Apple", "Apricot" and "Banana": "ap" gives 1,
// "b" gives 3, and "az" stops at "banana", which does not begin with "az", so it gives 0. An empty
// text would match row 1, which is why the callers test isBlank first.
int DropComboLookup::lookupText(const std::string& text) const {
  for (std::size_t i = 0; i < LISTQUEUE.size(); ++i)
    if (!LISTQUEUE[i].values.empty() && sameText(LISTQUEUE[i].values[0], text)) return static_cast<int>(i) + 1;
  std::string want = CASESENSITIVEFLAG ? clip(text) : caseFold(text);
  for (std::size_t i = 0; i < LISTQUEUE.size(); ++i) {
    if (LISTQUEUE[i].values.empty()) continue;
    std::string v = CASESENSITIVEFLAG ? clip(LISTQUEUE[i].values[0]) : caseFold(LISTQUEUE[i].values[0]);
    if (v < want) continue;
    return v.compare(0, want.size(), want) == 0 ? static_cast<int>(i) + 1 : 0;
  }
  return 0;
}

// Nothing happens while the window accepts all of its fields.
void DropComboLookup::DropTakeAccepted() {
  if (win().inAcceptAll()) return;
  std::string text = USEFIELD.get();
  // Marks and highlights the row and reads its record again. If the record is read, USEFIELD takes
  // the stored text in place of what was typed, and ALLOWRESET asks for one reset. If the record
  // is gone, the targets are cleared.
  auto choose = [this](int row) {
    CHOICE = row;
    win().selectRow(LISTFIELD, row);
    if (readRowRecord(row)) {
      if (!DISPLAYFIELDS.empty()) USEFIELD.set(DISPLAYFIELDS[0].field.get());
      takeTargets();
      ALLOWRESET = 1;
    } else {
      clearTargets();
    }
  };
  // A blank entry chooses nothing and empties the targets.
  if (isBlank(text)) {
    CHOICE = 0;
    clearTargets();
    win().display(LISTCONTROL);
    return;
  }
  if (int row = lookupText(text)) {
    choose(row);
    win().display(LISTCONTROL);
    return;
  }
  // No row matches and no record was added. The targets are cleared and copied back into the
  // update fields, the entry is emptied, and the focus returns to the combo.
  if (DropComboAsk() != 0) {
    CHOICE = 0;
    clearTargets();
    for (const auto& p : UPDATEFIELDS) p.field.set(p.target.get());
    clearBinding(USEFIELD);
    win().display(LISTCONTROL);
    win().select(LISTCONTROL);
    return;
  }
  // A record was added. The list is reloaded, and the text is looked up again so that the new row
  // is chosen.
  takeTargets();
  DropLoadList(1);
  if (int row = lookupText(text)) choose(row);
  win().display(LISTCONTROL);
}

// Answers 5 when there is no insert procedure, or when the procedure does not complete.
std::uint8_t DropComboLookup::DropComboAsk() {
  if (!ASKPROCEDURE) return 5;
  // The use field may lie in the record about to be primed.
  std::string typed = USEFIELD.get();
  if (RELATION && RELATION->ME)
    RELATION->ME->FilePrimeRecord();
  else
    clearRecord(VIEW->file());
  if (!DISPLAYFIELDS.empty()) DISPLAYFIELDS[0].field.set(typed);
  // The insert procedure finds the typed text already in the first display field.
  return WINDOW->ExecuteUpdate(ASKPROCEDURE, Request::Insert) == Response::Completed ? 0 : 5;
}

// Key code 0, any key with Ctrl or Alt, and the Left and Right arrows do not edit the entry. Only
// the low byte of the key is compared with the arrows.
bool DropComboLookup::DropComboKeyValid(int key) {
  if (key == 0) return false;
  if (key & (Key::Ctrl | Key::Alt)) return false;
  int base = key & 0xFF;
  return base != Key::Left && base != Key::Right;
}

// Differs from the base in three ways: USEFIELD takes the row's first display value; ALLOWRESET is
// set only when the record is read; and the window is not refreshed.
void DropComboLookup::DropApplySelection(int control) {
  if (control != LISTFIELD) return;
  if (win().currentEvent().code == EVENT::NewSelection && win().currentEvent().control == LISTFIELD)
    CHOICE = win().choice(LISTFIELD);
  if (CHOICE && readRowRecord(CHOICE)) {
    if (!DISPLAYFIELDS.empty()) USEFIELD.set(DISPLAYFIELDS[0].field.get());
    takeTargets();
    ALLOWRESET = 1;
  } else {
    clearTargets();
  }
}

Answer DropComboLookup::DropTakeEvent() {
  const Event& e = win().currentEvent();
  // DropListInit turned Immediate off; here it is turned on when the window opens.
  if (e.code == EVENT::OpenWindow && e.control == 0) {
    // The entry reports every keystroke, so that it can be completed as it is typed.
    if (ENTRYCOMPLETION) win().setProp(ENTRYFIELD, Prop::Immediate, 1);
    return Answer::Continue;
  }
  // After a pick from the list, completion is armed again and LASTENTRY starts empty. The whole
  // entry is selected, so the next key replaces it.
  if (e.control == LISTCONTROL && e.code == EVENT::Selected) {
    ECON = ENTRYCOMPLETION;
    LASTENTRY.clear();
    // The focus may have moved on before the event came.
    if (win().focus() == ENTRYFIELD) selectEntry(0, static_cast<int>(utf8Length(win().text(ENTRYFIELD))));
    return Answer::Continue;
  }
  // A NewSelection whose parameter is 0 falls through to the base, which applies the chosen row.
  if (e.control == LISTCONTROL && e.code == EVENT::NewSelection && ENTRYCOMPLETION && e.param) {
    completeEntry(static_cast<int>(e.param));
    return Answer::Continue;
  }
  // The base handles Accepted and the other NewSelection events for this control.
  return DropListLookup::DropTakeEvent();
}

void DropComboLookup::selectEntry(int from, int to) {
  win().setProp(ENTRYFIELD, Prop::SelStart, from);
  win().setProp(ENTRYFIELD, Prop::SelEnd, to);
}

void DropComboLookup::completeEntry(int key) {
  Window& w = win();
  // A key that does not edit the entry takes the list's current row and turns completion off.
  if (!DropComboKeyValid(key)) {
    DropApplySelection(LISTFIELD);
    ECON = 0;
    return;
  }
  std::string entry = w.text(ENTRYFIELD);
  int selStart = static_cast<int>(w.propInt(ENTRYFIELD, Prop::SelStart));
  int selEnd = static_cast<int>(w.propInt(ENTRYFIELD, Prop::SelEnd));
  // While completion is off, a key in a non-empty entry with no selected span only turns it back
  // on. Completion resumes with the key after that one.
  if (!ECON && !entry.empty() && selStart == selEnd) {
    ECON = 1;
    return;
  }
  ECON = 1;
  // Backspace erases the selected completion, so the text is taken from LASTENTRY with one
  // character dropped. Example: LASTENTRY "Ap" with "Apple" shown gives "A". Any other key uses
  // the entry up to the caret.
  std::string typed = (key & 0xFF) == Key::BS ? utf8Left(LASTENTRY, utf8Length(LASTENTRY) - (LASTENTRY.empty() ? 0 : 1))
                                              : utf8Left(entry, static_cast<std::size_t>(w.control(ENTRYFIELD)->caret));
  // The same text as last time means there is nothing to complete again.
  if (typed == LASTENTRY) return;
  if (isBlank(typed)) {
    LASTENTRY = typed;
    return;
  }
  // Example: typing "Apr" matches "Apricot". The entry becomes "Apricot", characters 3 to 7 are
  // selected, and row 2 is chosen.
  if (int row = lookupText(typed)) {
    const auto& values = LISTQUEUE[static_cast<std::size_t>(row - 1)].values;
    std::string full = values.empty() ? typed : clip(values[0]);
    USEFIELD.set(full);
    w.setText(ENTRYFIELD, full);
    // Still the user's: leaving the entry accepts it.
    w.setProp(ENTRYFIELD, Prop::Touched, 1);
    // What completes the typed part is selected, so the next key types over it.
    selectEntry(static_cast<int>(utf8Length(typed)), static_cast<int>(utf8Length(full)));
    CHOICE = row;
    w.selectRow(LISTFIELD, row);
    if (readRowRecord(row)) {
      takeTargets();
      // With SYNCRONIZEVIEWFLAG set, the row is also applied as a list selection.
      if (SYNCRONIZEVIEWFLAG) DropApplySelection(LISTFIELD);
    }
  } else {
    // Because ECON is 0, the next plain key only rearms completion, as handled above.
    ECON = 0;  // the typed text stays as it is
  }
  LASTENTRY = typed;
}

}  // namespace pf
