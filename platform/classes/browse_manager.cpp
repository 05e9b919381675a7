/*
 * Runs a paged list control over a View. Only one page of rows is held in rows_; each row keeps
 * its record position, the raw bytes of every bound field and its display cells, and the page is
 * refilled by reading forward or backward from a saved position. Sort orders carry their filter
 * parts and an optional locator field; BrowseSetSort applies one to the view and reloads the page.
 * TakeEvent routes the window's scroll, key and button events, and typed characters build a
 * locator text that positions the page. BrowseInit must run first, since every later call goes
 * through the window and list control it records.
 */
#include "platform/classes/browse_manager.h"

#include <algorithm>
#include <set>

#include "platform/classes/binding_bytes.h"
#include "platform/classes/file_accessor.h"
#include "platform/classes/file_relations.h"
#include "platform/core/pictures.h"
#include "platform/core/strings.h"
#include "platform/ui/keys.h"
#include "platform/ui/ui.h"

namespace pf {
namespace {

// Marks the new-selection events the browse posts itself, so they keep the locator.
constexpr std::int64_t OwnSelection = 0x5E1EC7;

// The test relies on the scroll events from ScrollUp to ScrollBottom being numbered consecutively.
bool isScroll(int code) {
  return (code >= EVENT::ScrollUp && code <= EVENT::ScrollBottom) || code == EVENT::ScrollDrag;
}

// The character a locator key types; 0 for keys that type none.
char locatorChar(int key) {
  // A key with Ctrl or Alt types nothing, so those shortcuts fall through to BrowseOnKey.
  if (key & (Key::Ctrl | Key::Alt)) return 0;
  int base = key & 0xFF;
  // Letters come out upper case with or without Shift, while digits count only unshifted:
  // Shift+'A' gives 'A' and Shift+'5' gives 0.
  if (base >= 'A' && base <= 'Z') return static_cast<char>(base);
  if (base >= '0' && base <= '9' && !(key & Key::Shift)) return static_cast<char>(base);
  if (base == Key::Space) return ' ';
  switch (base) {
    case 0xBE: return '.';
    case 0xBD: return (key & Key::Shift) ? '_' : '-';
    case 0xBF: return '/';
    case 0xBA: return (key & Key::Shift) ? ':' : ';';
    case 0xDE: return '\'';
    default: return 0;
  }
}

// Every key locatorChar answers for, plus backspace, is returned; SetAlerts registers them so they
// reach TakeEvent as alert keys.
std::vector<int> locatorKeys() {
  std::vector<int> keys;
  for (int c = 'A'; c <= 'Z'; ++c) {
    keys.push_back(c);
    keys.push_back(c | Key::Shift);
  }
  for (int c = '0'; c <= '9'; ++c) keys.push_back(c);
  for (int k : {Key::Space, 0xBE, 0xBD, 0xBD | Key::Shift, 0xBF, 0xBA, 0xBA | Key::Shift, 0xDE, Key::BS})
    keys.push_back(k);
  return keys;
}

}  // namespace

BrowseManager::~BrowseManager() { Kill(); }

void BrowseManager::BrowseInit(int listControl, View& view, FileRelations& relation, WindowController& window) {
  LISTCONTROL = listControl;
  VIEW = &view;
  PRIMARY = &relation;
  WINDOW = &window;
  // Clearing killed_ lets a browse set up again be killed again.
  killed_ = false;
  // The selected row reaches its variables before any handler sees the selection.
  win().registerHandler(
      EVENT::NewSelection,
      [this](Window&, const Event& e) {
        // A selection made by the user drops the typed locator text, while the browse's own posts
        // keep it so typing can go on.
        if (e.param != OwnSelection) locator_.clear();
        TakeSelectedRow();
        return 0;
      },
      this, LISTCONTROL);
  BrowseSetupList();
}

void BrowseManager::BrowseSetupList() {
  // The list asks for rows as the user scrolls past the page it holds.
  win().setProp(LISTCONTROL, Prop::Immediate, 1);
  // Icons registered before BrowseInit reach the list here.
  for (const auto& [n, icon] : icons_) win().setProp(LISTCONTROL, Prop::IconList, icon, n);
}

int BrowseManager::BrowseAddSortOrder(const KeyDesc* key) {
  SortOrder o;
  o.key = key;
  orders_.push_back(o);
  // The returned number is 1-based; later locator and filter calls made during setup go to this
  // order.
  setupOrder_ = static_cast<int>(orders_.size());
  return setupOrder_;
}

void BrowseManager::BrowseAddLocator(const Binding& field) {
  // The locator belongs to the most recently added order and is ignored when no order exists yet.
  if (!orders_.empty()) orders_[static_cast<std::size_t>(setupOrder_ - 1)].locator = field;
}

void BrowseManager::ViewSetFilter(const std::string& expression) { ViewSetFilterById("5 Standard", expression); }

void BrowseManager::ViewSetFilterById(const std::string& id, const std::string& expression) {
  // Before an order is chosen (current_ is 0), the filter goes to the order being set up.
  BrowseSetFilterPart(current_ ? current_ : setupOrder_, id, expression);
}

void BrowseManager::BrowseSetFilterPart(int n, const std::string& id, const std::string& expression) {
  if (n < 1 || n > orderCount()) return;
  auto& parts = orders_[static_cast<std::size_t>(n - 1)].parts;
  // A blank expression removes the part instead of storing an empty filter.
  if (isBlank(expression))
    parts.erase(id);
  else
    parts[id] = expression;
  // Only the current order's parts reach the live view; the others wait for applyOrder.
  if (n == current_ && VIEW) VIEW->setFilter(id, expression);
}

void BrowseManager::BrowseAddField(const std::string& name, const Binding& var, int cell) {
  fields_.push_back(BrowseField{name, var, cell});
}

void BrowseManager::BrowseSetIcon(int number, const std::string& icon) {
  icons_[number] = icon;
  if (WINDOW) win().setProp(LISTCONTROL, Prop::IconList, icon, number);
}

const BrowseField* BrowseManager::fieldOfColumn(int column) const {
  const Control* c = WINDOW ? WINDOW->win().control(LISTCONTROL) : nullptr;
  if (!c || column < 1 || column > static_cast<int>(c->format.columns.size())) return nullptr;
  // The column's format names a cell, and the field registered for that cell is returned;
  // out-of-range columns or unmatched cells give nullptr.
  int cell = c->format.columns[static_cast<std::size_t>(column - 1)].field;
  for (const auto& f : fields_)
    if (f.cell == cell) return &f;
  return nullptr;
}

bool BrowseManager::formatFits(const std::string& format) const {
  const Control* list = WINDOW ? WINDOW->win().control(LISTCONTROL) : nullptr;
  if (!list) return false;
  ListFormat f = ListFormat::parse(format);
  if (!f.valid) return false;
  std::multiset<int> shown, designed;
  for (const auto& c : f.columns) shown.insert(c.field);
  for (const auto& c : list->format.columns) designed.insert(c.field);
  // Columns may be reordered but not added, dropped or duplicated differently. Each picture must
  // also fit its field's type and size.
  if (shown != designed) return false;
  for (const auto& c : f.columns) {
    if (c.picture.empty()) continue;
    for (const auto& field : fields_)
      if (field.cell == c.field && !pictureFits(parsePicture(c.picture), field.var.type, field.var.size)) return false;
  }
  return true;
}

int BrowseManager::BrowseFetchNext() {
  Err r = VIEW->next();
  // 0 means a row was read, 5 means no further record, and 3 means any other failure.
  return r == Err::None ? 0 : r == Err::RecordNotAvailable ? 5 : 3;
}

int BrowseManager::BrowseFetchPrevious() {
  Err r = VIEW->previous();
  return r == Err::None ? 0 : r == Err::RecordNotAvailable ? 5 : 3;
}

void BrowseManager::BrowseFillRow(BrowseRow& row) {
  row.values.clear();
  int cells = 0;
  // The cells vector is sized by the largest cell number; fields with cell 0 are stored but not
  // shown.
  for (const auto& f : fields_) cells = std::max(cells, f.cell);
  row.display.cells.assign(static_cast<std::size_t>(cells), ListCell{});
  for (const auto& f : fields_) {
    // Values are stored in fields_ order, so TakeSelectedRow can copy them back by the same index.
    row.values.push_back(bindingBytes(f.var));
    if (f.cell > 0) row.display.cells[static_cast<std::size_t>(f.cell - 1)].value = f.var.get();
  }
}

void BrowseManager::reportReadError() {
  // Each fill resets readReported_, so a failing file is reported once per fill rather than once
  // per row.
  if (readReported_) return;
  readReported_ = true;
  throwReadError(PRIMARY, VIEW->file());
}

bool BrowseManager::readRow(bool forward, BrowseRow& row) {
  int r = forward ? BrowseFetchNext() : BrowseFetchPrevious();
  // An empty page is no answer to a file that cannot be read.
  if (r == 3) reportReadError();
  if (r != 0) return false;
  row = BrowseRow{};
  row.position = VIEW->position();
  BrowseFillRow(row);
  return true;
}

// A list that reports no visible rows still reads one.
int BrowseManager::pageSize() { return std::max(1, win().rowsVisible(LISTCONTROL)); }

void BrowseManager::applyOrder() {
  if (current_ < 1 || current_ > orderCount()) return;
  const SortOrder& o = orders_[static_cast<std::size_t>(current_ - 1)];
  VIEW->setOrder(o.key);
  // The filter is rebuilt from the order's parts alone, so parts of the previous order do not
  // linger.
  VIEW->clearFilter();
  for (const auto& [id, e] : o.parts) VIEW->setFilter(id, e);
  // A view that does not open answers every read with Err::NotOpen, and the reads report it.
  if (!VIEW->isOpen()) (void)VIEW->open();
  // applied_ lets BrowseSetSort skip repeat requests and lets TakeEvent react to resizes only
  // after a first fill.
  applied_ = true;
}

void BrowseManager::fillFromTop() {
  readReported_ = false;
  rows_.clear();
  VIEW->set();
  int n = pageSize();
  BrowseRow r;
  while (static_cast<int>(rows_.size()) < n && readRow(true, r)) rows_.push_back(r);
  atTop_ = true;
  // Getting fewer rows than a page means the end was reached while reading.
  atBottom_ = static_cast<int>(rows_.size()) < n;
  showRows(rows_.empty() ? 0 : 1);
}

void BrowseManager::fillFromBottom() {
  readReported_ = false;
  rows_.clear();
  VIEW->set();
  int n = pageSize();
  BrowseRow r;
  while (static_cast<int>(rows_.size()) < n && readRow(false, r)) rows_.push_back(r);
  // Rows read backward are reversed so that rows_ stays in ascending order; the last one is
  // selected.
  std::reverse(rows_.begin(), rows_.end());
  atBottom_ = true;
  atTop_ = static_cast<int>(rows_.size()) < n;
  showRows(static_cast<int>(rows_.size()));
}

void BrowseManager::fillAround(Position pos, int above) {
  readReported_ = false;
  if (pos.empty()) return fillFromTop();
  int n = pageSize();
  // above is how many rows should precede the target, clamped to 0..n-1.
  above = std::clamp(above, 0, n - 1);
  // Reads up to `count` records from `start` (which is skipped) in one direction.
  auto readFrom = [this](const Position& start, bool forward, int count, std::vector<BrowseRow>& out) {
    VIEW->setAt(start);
    BrowseRow r;
    int got = 0;
    while (got < count) {
      if (!readRow(forward, r)) return false;
      if (r.position.row == start.row) continue;
      out.push_back(r);
      ++got;
    }
    return true;
  };
  std::vector<BrowseRow> before, after;
  // With above 0 nothing is read backward, and moreBefore stays true until the probe below.
  bool moreBefore = above == 0 || readFrom(pos, false, above, before);
  // The record itself (when it passes) and what follows it.
  VIEW->setAt(pos);
  BrowseRow r;
  bool moreAfter = true;
  // Forward reads fill what the rows above leave: with n=10 and 3 rows before, up to 7 are read
  // from the target on.
  while (static_cast<int>(before.size() + after.size()) < n) {
    if (!readRow(true, r)) {
      moreAfter = false;
      break;
    }
    after.push_back(r);
  }
  // When forward reading ran out, backward reads fill the gap from the earliest row held (before
  // is in descending order). E.g. n=10, 3 before and 4 after read 3 more backward from
  // before.back().
  if (static_cast<int>(before.size() + after.size()) < n && moreBefore) {
    Position from = before.empty() ? pos : before.back().position;
    if (before.empty() && !after.empty()) from = after.front().position;
    moreBefore = readFrom(from, false, n - static_cast<int>(before.size() + after.size()), before);
  }
  // The probe only settles atTop_ when nothing was read above.
  if (above == 0 && before.empty()) {
    // Whether anything lies before the page.
    std::vector<BrowseRow> probe;
    Position first = after.empty() ? pos : after.front().position;
    moreBefore = readFrom(first, false, 1, probe);
  }
  // before was read in descending order and is reversed to come ahead of after.
  rows_.assign(before.rbegin(), before.rend());
  int select = 0;
  for (auto& a : after) rows_.push_back(std::move(a));
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].position.row == pos.row) select = static_cast<int>(i) + 1;
  // If the target is gone or fails the filter, the row just after those above it is selected, e.g.
  // with 3 rows above, row 4.
  if (!select && !rows_.empty()) select = std::min(static_cast<int>(before.size()) + 1, static_cast<int>(rows_.size()));
  atTop_ = !moreBefore;
  atBottom_ = !moreAfter;
  showRows(select);
}

void BrowseManager::BrowseShowPageAt(const Position& pos, bool asFirst) {
  int s = selectedRow();
  fillAround(pos, asFirst ? 0 : pageSize() - 1);
  // The highlight stays on the screen row it had before whenever the new page has that many rows.
  if (s >= 1 && s <= static_cast<int>(rows_.size()) && s != selectedRow()) showRows(s);
}

void BrowseManager::showRows(int select) {
  std::vector<ListRow> display;
  display.reserve(rows_.size());
  for (const auto& r : rows_) display.push_back(r.display);
  win().setRows(LISTCONTROL, std::move(display));
  // A select of 0 leaves the list's own selection alone.
  if (select) win().selectRow(LISTCONTROL, select);
  TakeSelectedRow();
  BrowseEnableButtons();
  updateThumb();
  win().display();
}

void BrowseManager::updateThumb() {
  int pos = 0;
  // An empty list or the top gives 0 and the bottom gives 100.
  if (rows_.empty() || atTop_) {
    pos = 0;
  } else if (atBottom_) {
    pos = 100;
  } else {
    // Between the ends: where the selected row's locator text lies in the alphabet.
    pos = 50;
    const SortOrder& o = orders_[static_cast<std::size_t>(current_ - 1)];
    int sel = selectedRow();
    if (o.locator.address && sel) {
      std::size_t i = 0;
      for (; i < fields_.size(); ++i)
        if (fields_[i].var.address == o.locator.address) break;
      if (i < fields_.size()) {
        std::string text = upper(rows_[static_cast<std::size_t>(sel - 1)].values[i]);
        char c = text.empty() ? ' ' : text[0];
        // Letters map from 10 to 95 and digits from 2 to 9 in integer arithmetic: 'M' gives
        // 10+12*85/25=50 and '5' gives 2+5*7/9=5. Any other first character keeps 50.
        if (c >= 'A' && c <= 'Z')
          pos = 10 + (c - 'A') * 85 / 25;
        else if (c >= '0' && c <= '9')
          pos = 2 + (c - '0') * 7 / 9;
      }
    }
  }
  win().setProp(LISTCONTROL, Prop::VScrollPos, pos);
}

int BrowseManager::selectedRow() const {
  if (rows_.empty() || !WINDOW) return 0;
  int s = WINDOW->win().choice(LISTCONTROL);
  // A list choice of 0 or past the end is clamped into 1..rows, so any nonempty page always has a
  // selected row.
  return std::clamp(s, 1, static_cast<int>(rows_.size()));
}

void BrowseManager::clearVariables() {
  for (const auto& f : fields_) clearBinding(f.var);
}

void BrowseManager::TakeSelectedRow() {
  int s = selectedRow();
  // With no rows the variables are cleared, so the previously shown record does not linger.
  if (!s) {
    clearVariables();
  } else {
    const BrowseRow& r = rows_[static_cast<std::size_t>(s - 1)];
    for (std::size_t i = 0; i < fields_.size() && i < r.values.size(); ++i)
      setBindingBytes(fields_[i].var, r.values[i]);
  }
  showFields();
}

// The window's controls that show a paired variable (the websites' notes pane) follow
// the selected row; the list itself and other controls are left as they are.
void BrowseManager::showFields() {
  if (!WINDOW) return;
  Window& w = win();
  if (!w.isOpen()) return;
  for (const Control& c : w.controls()) {
    if (c.feq == LISTCONTROL || !c.binding.bound()) continue;
    for (const auto& f : fields_)
      if (f.var.address == c.binding.address) {
        w.display(c.feq);
        break;
      }
  }
}

void BrowseManager::BrowsePostNewSelection() { win().post(EVENT::NewSelection, LISTCONTROL, OwnSelection); }

int BrowseManager::BrowseReload() {
  int s = selectedRow();
  // The page is rebuilt around the selected record, keeping it on the same screen row.
  Position pos = s ? rows_[static_cast<std::size_t>(s - 1)].position : Position{};
  fillAround(pos, s ? s - 1 : 0);
  BrowsePostNewSelection();
  return 0;
}

void BrowseManager::BrowseResetView() {
  // This positions by the record the file buffer last held, not by the list's selection.
  Position pos = VIEW->file().position();
  int s = selectedRow();
  fillAround(pos, s ? s - 1 : 0);
}

void BrowseManager::BrowseSetSort(int order, std::uint8_t force) {
  // An out-of-range order falls back to order 1.
  if (order < 1 || order > orderCount()) order = 1;
  // A repeat of the current order is skipped unless forced or no order was applied yet.
  if (order == current_ && !force && applied_) return;
  current_ = order;
  locator_.clear();
  applyOrder();
  BrowseReload();
}

void BrowseManager::BrowseChooseSortOrder(std::uint8_t force) { BrowseSetSort(current_ ? current_ : 1, force); }

void BrowseManager::BrowseEnableButtons() {
  bool has = BrowseHasRecords();
  for (int c : {CHANGECONTROL, DELETECONTROL, VIEWCONTROL, SELECTCONTROL})
    if (c) WINDOW->SetControlEnabled(c, has ? 0 : 1);
  if (INSERTCONTROL) WINDOW->SetControlEnabled(INSERTCONTROL, 0);
}

bool BrowseManager::BrowseUpdateViewRecord() {
  int s = selectedRow();
  if (!s) return false;
  // The selected row's record is read back into the file buffer by its stored position; false when
  // nothing is selected or the read fails.
  return VIEW->file().get(rows_[static_cast<std::size_t>(s - 1)].position) == Err::None;
}

Response BrowseManager::BrowseAsk(Request request) {
  if (!WINDOW) return Response::Cancelled;
  int s = selectedRow();
  Position neighbour;
  if (request == Request::Insert) {
    // An insert starts from a primed record rather than the selected one.
    if (PRIMARY && PRIMARY->ME) PRIMARY->ME->FilePrimeRecord();
  } else {
    if (!BrowseUpdateViewRecord()) {
      // Gone meanwhile (another window deleted it): show what is there now.
      beep();
      BrowseReload();
      return Response::Cancelled;
    }
    if (request == Request::Delete) {
      // The row below is preferred and the one above is the fallback; the only row on a page has
      // no neighbour.
      std::size_t i = static_cast<std::size_t>(s - 1);
      if (i + 1 < rows_.size())
        neighbour = rows_[i + 1].position;
      else if (i > 0)
        neighbour = rows_[i - 1].position;
    }
  }
  Response response = WINDOW->ExecuteUpdate(ASKPROCEDURE, request);
  if (request == Request::Delete && response == Response::Completed) {
    // The list is placed on the row that took the deleted one's place.
    // A neighbour gone meanwhile leaves the buffer as it was, and the list is placed by that.
    if (!neighbour.empty())
      (void)VIEW->file().get(neighbour);
    else
      clearRecord(VIEW->file());
  }
  BrowseLimitView(request, response);
  return response;
}

void BrowseManager::BrowseLimitView(Request request, Response response) {
  if (response == Response::Completed) {
    int s = selectedRow();
    Position pos = VIEW->file().position();
    // Deleting the only row on the page refills from the top.
    if (request == Request::Delete && rows_.size() <= 1) pos = Position{};
    // The file's current position is the record just saved, or, after a delete, the neighbour read
    // in BrowseAsk.
    fillAround(pos, s ? s - 1 : 0);
    BrowsePostNewSelection();
    // resetRequired_ is read and cleared by ResetRequired.
    resetRequired_ = true;
    WINDOW->FORCEDRESET = 1;
  } else {
    // On a cancel, the bound variables are reloaded from the selected row's stored bytes.
    TakeSelectedRow();
  }
}

void BrowseManager::locate(const std::string& text) {
  const SortOrder& o = orders_[static_cast<std::size_t>(current_ - 1)];
  if (!o.locator.address || !o.key) return;
  File& f = VIEW->file();
  // The key's fields are cleared first, so the view is positioned from the typed text alone in the
  // locator field.
  for (const auto& c : o.key->components) clearBinding(fieldBinding(f.desc(), f.buffer(), c.field));
  o.locator.set(text);
  VIEW->setFromBuffer();
  rows_.clear();
  int n = pageSize();
  BrowseRow r;
  while (static_cast<int>(rows_.size()) < n && readRow(true, r)) rows_.push_back(r);
  // When nothing is found from the text on, the last page is shown and the typed text is kept.
  if (rows_.empty()) {
    std::string keep = locator_;
    fillFromBottom();
    locator_ = keep;
  } else {
    atBottom_ = static_cast<int>(rows_.size()) < n;
    // Rows found by locating are not known to start the result, so atTop_ is false.
    atTop_ = false;
    if (static_cast<int>(rows_.size()) < n) {
      // Near the end: what lies before the row found fills the rest of the page.
      fillAround(rows_.front().position, n - static_cast<int>(rows_.size()));
    } else {
      showRows(1);
    }
  }
  BrowsePostNewSelection();
}

void BrowseManager::BrowseScrollEvent(int event, int thumb) {
  int n = pageSize();
  int s = selectedRow();
  auto readFrom = [this](const Position& start, bool forward, int count) {
    std::vector<BrowseRow> out;
    VIEW->setAt(start);
    BrowseRow r;
    // Unlike fillAround's reader, this one stops quietly at the end and returns what it read.
    while (static_cast<int>(out.size()) < count && readRow(forward, r)) {
      if (r.position.row == start.row) continue;
      out.push_back(r);
    }
    return out;
  };
  switch (event) {
    case EVENT::ScrollDown:
    case EVENT::PageDown: {
      if (rows_.empty()) return;
      // ScrollDown reads one row past the last and PageDown a full page.
      auto more = readFrom(rows_.back().position, true, event == EVENT::ScrollDown ? 1 : n);
      if (more.empty()) {
        atBottom_ = true;
        showRows(static_cast<int>(rows_.size()));
        break;
      }
      atBottom_ = static_cast<int>(more.size()) < (event == EVENT::ScrollDown ? 1 : n);
      atTop_ = false;
      for (auto& m : more) rows_.push_back(std::move(m));
      // Rows scrolled off the top are dropped to keep one page: with n=10, a PageDown that reads
      // 10 holds 20 rows and drops the first 10.
      int drop = std::max(0, static_cast<int>(rows_.size()) - n);
      rows_.erase(rows_.begin(), rows_.begin() + drop);
      showRows(event == EVENT::ScrollDown ? static_cast<int>(rows_.size()) : std::max(1, s));
      break;
    }
    case EVENT::ScrollUp:
    case EVENT::PageUp: {
      if (rows_.empty()) return;
      auto more = readFrom(rows_.front().position, false, event == EVENT::ScrollUp ? 1 : n);
      if (more.empty()) {
        atTop_ = true;
        showRows(1);
        break;
      }
      atTop_ = static_cast<int>(more.size()) < (event == EVENT::ScrollUp ? 1 : n);
      atBottom_ = false;
      // The rows read backward are reversed and put ahead of the page, and the resize cuts the
      // excess from the bottom.
      std::vector<BrowseRow> joined(more.rbegin(), more.rend());
      for (auto& r : rows_) joined.push_back(std::move(r));
      joined.resize(std::min<std::size_t>(joined.size(), static_cast<std::size_t>(n)));
      rows_ = std::move(joined);
      showRows(event == EVENT::ScrollUp ? 1 : std::max(1, std::min(s, static_cast<int>(rows_.size()))));
      break;
    }
    case EVENT::ScrollTop: fillFromTop(); break;
    case EVENT::ScrollBottom: fillFromBottom(); break;
    case EVENT::ScrollDrag: {
      if (thumb <= 0) {
        fillFromTop();
      } else if (thumb >= 100) {
        fillFromBottom();
      } else {
        // The thumb seeks by the order's text: 0-9 at the top, then A to Z.
        static const std::string steps = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        // The thumb picks one of 36 steps: thumb 50 gives 50*36/100=18, which is 'I', and 99 gives
        // 35, which is 'Z'.
        std::size_t i = std::min(steps.size() - 1, static_cast<std::size_t>(thumb) * steps.size() / 100);
        locate(std::string(1, steps[i]));
        // The thumb stays where it was dragged instead of at locate's estimate, and locate has
        // already posted the selection.
        win().setProp(LISTCONTROL, Prop::VScrollPos, thumb);
        return;
      }
      break;
    }
    default: return;
  }
  BrowsePostNewSelection();
}

Answer BrowseManager::BrowseOnKey(int key) {
  // A key acts only when its button is set, visible and enabled.
  auto usable = [this](int c) { return c && win().propInt(c, Prop::Visible) && win().propInt(c, Prop::Enabled); };
  switch (key) {
    case Key::Insert:
      if (usable(INSERTCONTROL)) BrowseAsk(Request::Insert);
      return Answer::Handled;
    case Key::Delete:
      if (usable(DELETECONTROL)) BrowseAsk(Request::Delete);
      return Answer::Handled;
    case Key::CtrlEnter:
    case Key::MouseLeft2:
      if (usable(CHANGECONTROL)) BrowseAsk(Request::Change);
      return Answer::Handled;
    default: return Answer::Continue;
  }
}

void BrowseManager::Kill() {
  if (killed_) return;
  killed_ = true;
  if (WINDOW) win().unregisterHandler(EVENT::NewSelection, this, LISTCONTROL);
  if (VIEW && VIEW->isOpen()) (void)VIEW->close();  // an open view always closes
  rows_.clear();
}

void BrowseManager::Reset(std::uint8_t force) {
  // Reset does nothing after Kill or before BrowseInit.
  if (killed_ || !VIEW) return;
  BrowseChooseSortOrder(force);
}

std::uint8_t BrowseManager::ResetRequired() {
  bool r = resetRequired_;
  resetRequired_ = false;
  // The flag is reported once and then cleared.
  return r ? 1 : 0;
}

void BrowseManager::SetAlerts() {
  if (!WINDOW) return;
  for (int k : {Key::Insert, Key::Delete, Key::CtrlEnter}) win().alert(LISTCONTROL, k);
  for (int k : locatorKeys()) win().alert(LISTCONTROL, k);
}

Answer BrowseManager::TakeEvent() {
  if (killed_ || !WINDOW) return Answer::Continue;
  Window& w = win();
  const Event& e = w.currentEvent();
  if (e.code == EVENT::Sized && e.control == 0 && applied_) {
    // A list that now shows more or fewer rows gets a full page again, from the same top.
    int n = pageSize(), have = static_cast<int>(rows_.size());
    // A page with more rows than the list now shows is refilled, as is one with fewer unless it
    // already holds everything from top to bottom.
    if (have > n || (have < n && !(atTop_ && atBottom_))) {
      int s = selectedRow();
      fillAround(s ? rows_[static_cast<std::size_t>(s - 1)].position : Position{}, s ? s - 1 : 0);
    }
    return Answer::Continue;
  }
  if (e.control == LISTCONTROL) {
    if (isScroll(e.code)) {
      locator_.clear();
      BrowseScrollEvent(e.code, static_cast<int>(e.param));
      return Answer::Continue;
    }
    if (e.code == EVENT::AlertKey) {
      int key = static_cast<int>(e.param);
      // Backspace shortens the locator, and emptying it returns to the top of the list.
      if (key == Key::BS) {
        if (!locator_.empty()) {
          locator_.pop_back();
          if (locator_.empty())
            fillFromTop(), BrowsePostNewSelection();
          else
            locate(locator_);
        }
        return Answer::Continue;
      }
      if (char c = locatorChar(key)) {
        // Before any order is chosen, order 1's locator decides. Characters on an order without a
        // locator fall through to BrowseOnKey.
        const SortOrder& o = orders_[static_cast<std::size_t>(std::max(current_, 1) - 1)];
        if (o.locator.address) {
          locator_ += c;
          locate(locator_);
          return Answer::Continue;
        }
      }
      return BrowseOnKey(key);
    }
    if (e.code == EVENT::Accepted) {
      // Enter or a double click on a row.
      if (SELECTCONTROL && w.propInt(SELECTCONTROL, Prop::Visible)) {
        w.post(EVENT::Accepted, SELECTCONTROL);
        return Answer::Continue;
      }
      return BrowseOnKey(Key::MouseLeft2);
    }
    return Answer::Continue;
  }
  if (e.code == EVENT::Accepted && e.control) {
    // Insert needs no rows; change, delete and view act only when the list has records.
    if (e.control == INSERTCONTROL)
      BrowseAsk(Request::Insert);
    else if (e.control == CHANGECONTROL && BrowseHasRecords())
      BrowseAsk(Request::Change);
    else if (e.control == DELETECONTROL && BrowseHasRecords())
      BrowseAsk(Request::Delete);
    else if (e.control == VIEWCONTROL && BrowseHasRecords())
      BrowseAsk(Request::View);
  }
  return Answer::Continue;
}

}  // namespace pf
