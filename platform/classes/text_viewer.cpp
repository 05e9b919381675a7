/*
 * Shows a text file in a list control a page at a time. TextViewerInit opens the file, takes over
 * the list's format and keys and fills the first page. TextViewerTakeEvent turns the list's
 * scroll, key and resize events into moves of top_, and each move ends in fill(), which reads the
 * visible lines through readLine and redraws the rows and the thumb. Lines are read in blocks of
 * kBlock, and index_ gains one block start at a time as reading goes further, so only lineCount
 * and moves to the bottom read the whole file. TextViewerKill undoes Init; the destructor calls it
 * while the viewer is still ready.
 */
#include "platform/classes/text_viewer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/classes/error_manager.h"
#include "platform/classes/line_file.h"
#include "platform/classes/text_printer.h"
#include "platform/classes/text_searcher.h"
#include "platform/core/errors.h"
#include "platform/core/strings.h"
#include "platform/ui/binding.h"
#include "platform/ui/controls.h"
#include "platform/ui/keys.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui.h"
#include "platform/ui/wait_cursor.h"
#include "platform/ui/window.h"

namespace pf {
namespace {

// fill() uses it to turn a row's character count into a column width.
constexpr int kCharWidth = 4;  // dialog units of an average character

// Registered on first use so that no program needs to ship it.
void registerGotoDialog() {
  if (!hasLayout("TextViewerGoto"))
    registerLayout("TextViewerGoto", R"(
window TextViewerGoto plain "Goto" size 168,46 center
  prompt ?LinePrompt "&Line No:" at 6,9 size 36,10
  entry ?LineNo at 44,8 size 56,11 picture "@s10"
  button ?Go "&Go" at 110,7 size 50,14 default
  button ?Cancel "&Cancel" at 110,25 size 50,14
end
)");
}

}  // namespace

std::string expandTabs(const std::string& s) {
  // A line with no tab comes back unchanged.
  if (s.find('\t') == std::string::npos) return s;
  std::string out;
  std::size_t col = 0;
  for (char c : s) {
    if (c == '\t') {
      // col counts characters, not bytes. After "ab" (col 2) a tab adds 6 spaces and reaches col
      // 8.
      std::size_t n = 8 - col % 8;
      out.append(n, ' ');
      col += n;
    } else {
      out += c;
      // UTF-8 continuation bytes (10xxxxxx) do not move the column.
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++col;
    }
  }
  return out;
}

std::int64_t parseLineNumber(const std::string& s) {
  std::string t = trim(s);
  // At most 18 digits keeps strtoll inside the 64-bit range. "0" parses to 0, which every caller
  // rejects as less than 1.
  if (t.empty() || t.size() > 18) return -1;
  for (char c : t)
    if (c < '0' || c > '9') return -1;
  return std::strtoll(t.c_str(), nullptr, 10);
}

TextViewer::TextViewer() = default;

TextViewer::~TextViewer() {
  if (ready_) TextViewerKill();
}

std::uint8_t TextViewer::TextViewerInit(LineFile& file, const std::string& fileName, Window& window, int listControl,
                                        ErrorManager& errors, std::uint8_t enableFlags) {
  file_ = &file;
  window_ = &window;
  errors_ = &errors;
  list_ = listControl;
  flags_ = enableFlags;
  file.setName(fileName);
  // Each failed open is reported through `errors`. Only a Benign or User answer tries again; any
  // other answer gives 0 and leaves the viewer not ready.
  for (;;) {
    if (file.file().open(OpenMode::ReadOnly | OpenMode::DenyNone) == Err::None) break;
    int level = errors.throwFile(Msg::FileLoadError, file.name());
    if (level != Level::Benign && level != Level::User) return 0;
  }
  index_.clear();
  block_.clear();
  blockFirst_ = 0;
  lines_ = 0;
  file.file().set();
  // No first record means an empty file: the index is complete with lines_ at 0. Otherwise the
  // first record's position is the start of block 0.
  indexComplete_ = file.file().next() != Err::None;
  if (!indexComplete_) index_.push_back(file.file().position().row);

  const Control* c = window.control(list_);
  if (c) {
    // Kept so that Kill can give the list back its own format and Immediate setting.
    oldFormat_ = window.propText(list_, Prop::Format);
    oldImmediate_ = c->immediate;
  }
  // The list's width less 6, at least 20; 200 when the control is not found.
  columnWidth_ = c ? std::max(c->w - 6, 20) : 200;
  window.setProp(list_, Prop::Format, std::to_string(columnWidth_) + "L(2)");
  window.setProp(list_, Prop::Immediate, 1);
  addedAlerts_.clear();
  // Only keys the list did not already alert are added and recorded, so Kill removes just these
  // and leaves the window's own alerts.
  for (int key : {Key::MouseRight, Key::Ctrl | Key::PgUp, Key::Ctrl | Key::PgDn}) {
    if (window.alerted(list_, key)) continue;
    window.alert(list_, key);
    addedAlerts_.push_back(key);
  }
  // A searcher or printer is made only when its flag is set; the Set methods can point elsewhere
  // later.
  if (flags_ & TextViewerFlag::Find) {
    ownSearcher_ = std::make_unique<TextSearcher>();
    searcher_ = ownSearcher_.get();
  }
  if (flags_ & TextViewerFlag::Print) {
    ownPrinter_ = std::make_unique<TextPrinter>();
    printer_ = ownPrinter_.get();
  }
  ready_ = true;
  top_ = 1;
  page_ = currentPage();
  fill();
  return 1;
}

void TextViewer::TextViewerKill() {
  if (!ready_) return;
  // Cleared first, so the methods that check ready_ do nothing from here on.
  ready_ = false;
  if (window_ && window_->control(list_)) {
    window_->clearRows(list_);
    window_->setProp(list_, Prop::Format, oldFormat_);
    window_->setProp(list_, Prop::Immediate, oldImmediate_ ? 1 : 0);
    window_->setProp(list_, Prop::VScrollPos, 0);
    for (int key : addedAlerts_) window_->unalert(list_, key);
  }
  addedAlerts_.clear();
  // Clearing the pointers also drops a searcher or printer handed in through the Set methods; only
  // the viewer's own ones are deleted.
  ownSearcher_.reset();
  ownPrinter_.reset();
  searcher_ = nullptr;
  printer_ = nullptr;
  index_.clear();
  block_.clear();
  blockFirst_ = 0;
  indexComplete_ = false;
  if (file_ && file_->file().isOpen()) (void)file_->file().close();  // a file only read always closes
}

void TextViewer::TextViewerSetSearcher(TextSearcher& searcher) { searcher_ = &searcher; }
void TextViewer::TextViewerSetPrinter(TextPrinter& printer) { printer_ = &printer; }

const std::string& TextViewer::fileName() const {
  // Gives an empty name before Init.
  static const std::string none;
  return file_ ? file_->name() : none;
}

int TextViewer::currentPage() const {
  int n = window_ ? window_->rowsVisible(list_) : 1;
  // At least 1, so paging always moves.
  return n < 1 ? 1 : n;
}

// Reads a block's lines into block_; reading the last block known also finds where the
// next one starts, or that the file ends in it.
bool TextViewer::loadBlock(std::size_t block) {
  std::int64_t first = static_cast<std::int64_t>(block) * kBlock + 1;
  // The block already in memory is not read again.
  if (blockFirst_ == first) return true;
  // The block's start is not yet known.
  if (block >= index_.size()) return false;
  File& f = file_->file();
  block_.clear();
  blockFirst_ = 0;
  f.setAt(Position{index_[block], {}});
  while (static_cast<std::int64_t>(block_.size()) < kBlock && f.next() == Err::None) block_.push_back(f.line());
  std::int64_t read = static_cast<std::int64_t>(block_.size());
  // A short block ends the file. Block 2 with 10 lines read gives lines_ = 128 + 10 = 138, and any
  // index entries past it are dropped.
  if (read < kBlock) {
    // The end, or a file that cannot be read further.
    indexComplete_ = true;
    lines_ = first - 1 + read;
    index_.resize(block + 1);
  } else if (block + 1 == index_.size() && !indexComplete_) {
    if (f.next() == Err::None) {
      index_.push_back(f.position().row);
    } else {
      indexComplete_ = true;
      lines_ = first - 1 + read;
    }
  }
  // blockFirst_ stays 0, so the next call reads from the file again.
  if (block_.empty()) return false;
  blockFirst_ = first;
  return true;
}

bool TextViewer::indexTo(std::int64_t n) {
  if (!ready_ || n < 1) return false;
  // Line n exists once its block is known to be followed by another, or the end is known.
  std::size_t block = static_cast<std::size_t>((n - 1) / kBlock);
  while (!indexComplete_ && index_.size() <= block + 1)
    if (!loadBlock(index_.size() - 1)) break;
  // Once the end is known, the answer is just whether n is within lines_.
  return indexComplete_ ? n <= lines_ : true;
}

std::int64_t TextViewer::lineCount() {
  if (!ready_) return 0;
  if (!indexComplete_) {
    WaitCursor wait;
    // A failed load ends the loop so that a file that cannot be read further does not keep it
    // spinning.
    while (!indexComplete_)
      if (!loadBlock(index_.size() - 1)) break;
  }
  return lines_;
}

bool TextViewer::readLine(std::int64_t n, std::string& text) {
  if (!indexTo(n)) return false;
  std::size_t block = static_cast<std::size_t>((n - 1) / kBlock);
  if (!loadBlock(block)) return false;
  std::size_t at = static_cast<std::size_t>((n - 1) % kBlock);
  // Guards a block that holds fewer lines than the position asks for.
  if (at >= block_.size()) return false;
  text = block_[at];
  return true;
}

std::size_t TextViewer::heldBytes() const {
  // Capacities are counted, so the figure is memory reserved, not just used.
  std::size_t n = index_.capacity() * sizeof(std::int64_t) + block_.capacity() * sizeof(std::string);
  for (const std::string& line : block_) n += line.capacity();
  return n;
}

std::int64_t TextViewer::maxTop() {
  std::int64_t count = lineCount();
  // With 138 lines and a page of 30 this gives 109, so the last page is full; a file shorter than
  // a page gives 1.
  return std::max<std::int64_t>(1, count - page_ + 1);
}

std::int64_t TextViewer::selectedLine() const {
  if (!ready_) return 0;
  int row = window_->choice(list_);
  if (row < 1 || row > window_->rowCount(list_)) return 0;
  return top_ + row - 1;
}

void TextViewer::fill() {
  if (!ready_) return;
  int selected = window_->choice(list_);
  std::vector<ListRow> rows;
  std::string text;
  int widest = columnWidth_;
  for (int i = 0; i < page_; ++i) {
    if (!readLine(top_ + i, text)) break;
    ListRow r;
    r.cells.push_back(ListCell{expandTabs(text)});
    // Characters times 4 plus 8: a 120-character line needs 488. The column only ever widens.
    widest = std::max(widest, static_cast<int>(utf8Length(r.cells[0].value)) * kCharWidth + 8);
    rows.push_back(std::move(r));
  }
  if (widest > columnWidth_) {
    // Long lines are shown whole: the column grows and the list scrolls sideways.
    columnWidth_ = widest;
    window_->setColumnWidth(list_, 1, columnWidth_);
  }
  int count = static_cast<int>(rows.size());
  window_->setRows(list_, std::move(rows));
  // The selection keeps its row number, clipped to the rows now shown.
  if (count > 0 && selected >= 1) window_->selectRow(list_, std::min(selected, count));
  setThumb();
}

void TextViewer::setThumb() {
  // The thumb is placed only once the end is known; before that it follows line 1.
  int pos = 0;
  if (indexComplete_) {
    std::int64_t top = maxTop();
    // With maxTop 109 and top_ 55, the thumb goes to 54 * 100 / 108 = 50.
    pos = top <= 1 ? 0 : static_cast<int>((top_ - 1) * 100 / (top - 1));
  }
  window_->setProp(list_, Prop::VScrollPos, std::clamp(pos, 0, 100));
}

void TextViewer::showLine(std::int64_t n, bool select) {
  if (!ready_ || n < 1) return;
  // A line already on the page leaves the page where it is; only the selection changes.
  if (n < top_ || n >= top_ + page_) {
    top_ = n;
    // Near the end the last page stays full.
    if (!indexTo(n + page_ - 1)) top_ = std::min(n, maxTop());
  }
  fill();
  // The row of line n within the page.
  if (select) window_->selectRow(list_, static_cast<int>(n - top_ + 1));
}

void TextViewer::showTop() {
  top_ = 1;
  fill();
  if (window_->rowCount(list_) > 0) window_->selectRow(list_, 1);
}

void TextViewer::showBottom() {
  // maxTop reads the whole file to find its end.
  top_ = maxTop();
  fill();
  int n = window_->rowCount(list_);
  if (n > 0) window_->selectRow(list_, n);
}

void TextViewer::pageUp() {
  top_ = std::max<std::int64_t>(1, top_ - page_);
  fill();
}

void TextViewer::pageDown() {
  // Tests the line just below the page.
  if (!indexTo(top_ + page_)) {
    // Already on the last page: the last line is selected.
    int n = window_->rowCount(list_);
    if (n > 0) window_->selectRow(list_, n);
    return;
  }
  top_ += page_;
  if (!indexTo(top_ + page_ - 1)) top_ = maxTop();
  fill();
}

void TextViewer::lineUp() {
  if (top_ > 1) {
    --top_;
    fill();
  }
}

void TextViewer::lineDown() {
  // Scrolls only when a line exists below the page.
  if (indexTo(top_ + page_)) {
    ++top_;
    fill();
  }
}

void TextViewer::showThumb(int position) {
  std::int64_t top = maxTop();
  // Thumb 50 with maxTop 109 gives 1 + 108 * 50 / 100 = 55.
  top_ = 1 + (top - 1) * std::clamp(position, 0, 100) / 100;
  fill();
}

void TextViewer::gotoDialog() {
  registerGotoDialog();
  Window w("TextViewerGoto");
  std::int64_t current = selectedLine();
  std::string line = current ? std::to_string(current) : std::string();
  w.bind(w.feq("?LineNo"), use(line));
  w.open();
  w.display();
  w.select(w.feq("?LineNo"));
  std::int64_t go = 0;
  while (w.accept()) {
    if (w.event() != EVENT::Accepted) continue;
    if (w.field() == w.feq("?Cancel")) {
      w.close();
    } else if (w.field() == w.feq("?Go")) {
      w.update();
      std::int64_t n = parseLineNumber(line);
      // An entry that is not a number, or 0, only beeps; the dialog stays open.
      if (n < 1) {
        beep();
        w.select(w.feq("?LineNo"));
        continue;
      }
      go = n;
      w.close();
    }
  }
  if (go) {
    // A number past the end goes to the last line. In an empty file go becomes 1, which indexTo
    // rejects, so nothing is shown.
    if (!indexTo(go)) go = std::max<std::int64_t>(1, lineCount());
    if (indexTo(go)) showLine(go, true);
  }
}

void TextViewer::popupMenu() {
  std::string menu = PopupMenu;
  // The '~' prefix is dropped from the items whose flag is set; 6 and 7 are the lengths of
  // "~&Find" and "~&Print".
  if (flags_ & TextViewerFlag::Find) menu.replace(menu.find("~&Find"), 6, "&Find");
  if (flags_ & TextViewerFlag::Print) menu.replace(menu.find("~&Print"), 7, "&Print");
  // The numbers follow the items' order in the menu string, as the Item enum does.
  switch (popup(menu)) {
    case FindItem:
      // The pointer is null when the Find flag was off and no searcher was set.
      if (searcher_) searcher_->Ask(*this);
      break;
    case PrintItem:
      if (printer_) printer_->Ask(*this);
      break;
    case TopItem: showTop(); break;
    case PageUpItem: pageUp(); break;
    case PageDownItem: pageDown(); break;
    case BottomItem: showBottom(); break;
    case GotoItem: gotoDialog(); break;
    default: break;
  }
}

Answer TextViewer::TextViewerTakeEvent(int event) {
  if (!ready_) return Answer::Continue;
  const Event& e = window_->currentEvent();
  if (e.control == 0) {
    // A resize changes the page size. top_ is pulled back only when the end is known, since maxTop
    // would otherwise read the whole file.
    if (event == EVENT::Sized || event == EVENT::Restored || event == EVENT::Maximized) {
      int page = currentPage();
      if (page != page_) {
        page_ = page;
        if (indexComplete_) top_ = std::min(top_, maxTop());
        fill();
      }
    }
    return Answer::Continue;
  }
  // Events of other controls are left to the window.
  if (e.control != list_) return Answer::Continue;
  switch (event) {
    case EVENT::ScrollUp: lineUp(); return Answer::Handled;
    case EVENT::ScrollDown: lineDown(); return Answer::Handled;
    case EVENT::PageUp: pageUp(); return Answer::Handled;
    case EVENT::PageDown: pageDown(); return Answer::Handled;
    case EVENT::ScrollTop: showTop(); return Answer::Handled;
    case EVENT::ScrollBottom: {
      // showBottom may read the whole file.
      WaitCursor wait;
      showBottom();
      return Answer::Handled;
    }
    case EVENT::ScrollDrag: {
      WaitCursor wait;
      // Reads the thumb position the list now holds.
      showThumb(window_->propInt(list_, Prop::VScrollPos));
      return Answer::Handled;
    }
    case EVENT::AlertKey: {
      int key = window_->keyCode();
      if (key == (Key::Ctrl | Key::PgUp)) {
        showTop();
        return Answer::Handled;
      }
      if (key == (Key::Ctrl | Key::PgDn)) {
        WaitCursor wait;
        showBottom();
        return Answer::Handled;
      }
      if (key == Key::MouseRight) {
        popupMenu();
        return Answer::Handled;
      }
      // Other alert keys are left to the window.
      return Answer::Continue;
    }
    default: return Answer::Continue;
  }
}

}  // namespace pf
