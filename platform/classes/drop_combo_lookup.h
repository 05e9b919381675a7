// Combos filled from a record view: typing completes the entry from the rows, and a text
// no row matches may add a record.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classes/drop_list_lookup.h"

namespace pf {

class DropComboLookup : public DropListLookup {
 public:
  void DropComboInit(const Binding& useField, int comboControl, View& view, FileRelations& relation,
                     WindowController& window, std::uint8_t autoAdd, std::uint8_t syncView, std::uint8_t caseSensitive);

  int ASKPROCEDURE = 0;
  Binding USEFIELD;
  int BUTTONFIELD = 0, ENTRYFIELD = 0;
  std::uint8_t ENTRYCOMPLETION = 1;
  std::uint8_t REMOVEDUPLICATESFLAG = 0;
  std::uint8_t AUTOADDFLAG = 0;
  std::uint8_t CONFIRMAUTOADDFLAG = 1;
  std::uint8_t CASESENSITIVEFLAG = 0;
  std::uint8_t SYNCRONIZEVIEWFLAG = 0;
  std::string PROMPTCAPTION, PROMPTTEXT;
  std::uint8_t ECON = 0;
  std::string LASTENTRY;

  void DropKill() override;
  bool DropAddRow(DropRow& row) override;
  bool DropRowIsCurrent() override;
  int DropLoadList(std::uint8_t force) override;
  void DropTakeAccepted() override;
  Answer DropTakeEvent() override;
  void DropApplySelection(int control) override;
  // A typed text that matches no row: 0 when a record was added, else 5.
  virtual std::uint8_t DropComboAsk();
  // Whether `key` edits the entry.
  virtual bool DropComboKeyValid(int key);

  // The row (1-based) a text stands for: equal, or the next in order when it begins
  // with the text; 0 for none.
  int lookupText(const std::string& text) const;
  // Completion for one keystroke (a view that reports keystrokes posts NewSelection for
  // the combo with the key in the event's parameter).
  void completeEntry(int key);

 private:
  bool sameText(const std::string& a, const std::string& b) const;
  // Selects characters [from, to) of the entry, the cursor at `to`.
  void selectEntry(int from, int to);
};

}  // namespace pf
