// Drop lists filled from a record view: the chosen row's record fills the update fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classes/window_controller.h"
#include "platform/store/view.h"
#include "platform/ui/binding.h"
#include "platform/ui/controls.h"

namespace pf {

class FileRelations;

struct DropPair {
  Binding field;   // the record field
  Binding target;  // a row cell (display pairs: unused) or the variable that receives it
  int cell = 0;    // display pairs: the row cell
};

struct DropRow {
  std::vector<std::string> values;  // display pairs' texts
  Position position;
  ListRow display;
};

class DropListLookup : public WindowComponent {
 public:
  ~DropListLookup() override;

  void DropListInit(int listControl, View& view, FileRelations& relation, WindowController& window);
  void DropAddDisplayField(const Binding& field, int cell = 0);
  void DropAddUpdateField(const Binding& field, const Binding& target);
  void ViewAddSortOrder(const KeyDesc* key) { order_ = key; }
  void ViewSetFilter(const std::string& expression) { filter_ = expression; }

  std::vector<DropPair> DISPLAYFIELDS;
  std::vector<DropPair> UPDATEFIELDS;
  WindowController* WINDOW = nullptr;
  std::uint8_t DEFAULTFILL = 1;
  std::uint8_t INITSYNCPAIR = 1;
  std::uint8_t ALLOWRESET = 0;
  int LISTCONTROL = 0, LISTFIELD = 0;
  std::vector<DropRow> LISTQUEUE;
  std::uint8_t LOADED = 0;
  std::uint8_t WINDOWCOMPOPEN = 0;
  View* VIEW = nullptr;
  FileRelations* RELATION = nullptr;
  int CHOICE = 0;  // the chosen row (the control may show a row while none is chosen)

  virtual void DropKill();
  // Every record the view reads is offered; false leaves it out.
  virtual bool ValidateRecord() { return true; }
  void Kill() override { DropKill(); }
  void Reset(std::uint8_t force) override;
  std::uint8_t ResetRequired() override;
  Answer TakeEvent() override;
  virtual bool DropAddRow(DropRow& row);
  virtual bool DropRowIsCurrent();
  // Loads the rows; answers the selected row (0: none).
  virtual int DropLoadList(std::uint8_t force);
  virtual void DropListTakeUpdate(DropRow& row);
  virtual void DropTakeAccepted() {}
  virtual Answer DropTakeEvent();
  virtual void DropTakeNewSelection(int control) { DropApplySelection(control); }
  virtual void DropApplySelection(int control);

 protected:
  Window& win() { return WINDOW->win(); }
  // The list's own load (the combo's DropLoadList adds its entry rules around it).
  int loadRows(std::uint8_t force);
  // Reads a row's record again; false when it is gone.
  bool readRowRecord(int row);
  void clearTargets();
  void takeTargets();
  void showRows();
  int lastAdded_ = 0;  // where DropAddRow put the last row

 private:
  const KeyDesc* order_ = nullptr;
  std::string filter_;
};

}  // namespace pf
