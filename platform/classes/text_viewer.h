// A read-only view of a text file in a list control: one line of the file per row. The
// viewer keeps only the lines in view, follows the list's scrolling, and offers a popup
// menu (Find, Print, Move, Goto) on the right mouse button.
//
//   pf::LineFile file;                 // the window's line file (ascii driver)
//   pf::TextViewer viewer;
//   ready = viewer.TextViewerInit(file, "ViewLic.txt", win(), win().feq("?ASCIIBOX"),
//                                 pf::AppErrors, pf::TextViewerFlag::Find);
//   ... OnFieldEvent: if (ready && viewer.TextViewerTakeEvent(win().event()) == pf::Answer::Handled)
//                       return pf::Answer::Handled;
//   ... at CloseWindow: viewer.TextViewerKill();
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/window_codes.h"

namespace pf {

class ErrorManager;
class LineFile;
class TextPrinter;
class TextSearcher;
class Window;

namespace TextViewerFlag {
constexpr std::uint8_t Find = 1;
constexpr std::uint8_t Print = 2;
}  // namespace TextViewerFlag

// A line number as typed in the viewer's dialogs: digits only, else -1.
std::int64_t parseLineNumber(const std::string& s);
// Tabs to the next multiple of eight, so columns line up on screen and on paper.
std::string expandTabs(const std::string& s);

class TextViewer {
 public:
  static constexpr const char* PopupMenu = "~&Find|~&Print|-|&Move{&Top|Page &Up|Page &Down|Bottom}|-|&Goto";
  // Popup item numbers.
  enum Item { FindItem = 1, PrintItem, TopItem, PageUpItem, PageDownItem, BottomItem, GotoItem };

  TextViewer();
  ~TextViewer();
  TextViewer(const TextViewer&) = delete;
  TextViewer& operator=(const TextViewer&) = delete;

  // Opens the file (read-only, others may read and write it) and shows it from line 1 in
  // the list. 1 ready; 0 when the file cannot be opened (error 21 reported through
  // `errors`; tried again only when the answer is level 0 or 1).
  std::uint8_t TextViewerInit(LineFile& file, const std::string& fileName, Window& window, int listControl,
                              ErrorManager& errors, std::uint8_t enableFlags);
  // Handled when the event was the viewer's, Continue otherwise.
  Answer TextViewerTakeEvent(int event);
  // Gives the list back as it was, releases what the viewer made, closes the file.
  void TextViewerKill();
  void TextViewerSetSearcher(TextSearcher& searcher);
  void TextViewerSetPrinter(TextPrinter& printer);

  // --- for searchers, printers and tests ------------------------------------------------
  bool ready() const { return ready_; }
  // Reads the whole file once (wait cursor) to know where it ends.
  std::int64_t lineCount();
  // Line n (1-based, a record of the line file) as it is in the file; false past the end.
  bool readLine(std::int64_t n, std::string& text);
  // The bytes the viewer holds of the file: its index and the lines read last.
  std::size_t heldBytes() const;
  std::int64_t topLine() const { return top_; }
  int pageSize() const { return page_; }
  // The line of the selected row, 0 when no row is selected.
  std::int64_t selectedLine() const;
  // Brings a line into view (and selects its row).
  void showLine(std::int64_t n, bool select = true);
  void showTop();
  void showBottom();
  void pageUp();
  void pageDown();
  void lineUp();
  void lineDown();
  void showThumb(int position);  // 0..100
  // Runs the popup menu as if the right mouse button had been pressed on the list.
  void popupMenu();
  void gotoDialog();
  Window& window() { return *window_; }
  int list() const { return list_; }
  const std::string& fileName() const;

 private:
  bool indexTo(std::int64_t n);  // knows line n's place; false when the file is shorter
  bool loadBlock(std::size_t block);
  std::int64_t maxTop();
  void fill();
  void setThumb();
  int currentPage() const;

  LineFile* file_ = nullptr;
  Window* window_ = nullptr;
  ErrorManager* errors_ = nullptr;
  int list_ = 0;
  std::uint8_t flags_ = 0;
  bool ready_ = false;
  // Lines are read in blocks of kBlock; the index keeps where each block starts (a file
  // position), so it stays small however many lines the file has.
  static constexpr std::int64_t kBlock = 64;
  std::vector<std::int64_t> index_;
  bool indexComplete_ = false;
  std::int64_t lines_ = 0;       // the number of lines, once the index is complete
  std::int64_t blockFirst_ = 0;  // the first line in block_ (0: none read)
  std::vector<std::string> block_;
  std::int64_t top_ = 1;
  int page_ = 1;
  int columnWidth_ = 0;
  // The list as it was before the viewer took it.
  std::string oldFormat_;
  bool oldImmediate_ = false;
  std::vector<int> addedAlerts_;
  std::unique_ptr<TextSearcher> ownSearcher_;
  std::unique_ptr<TextPrinter> ownPrinter_;
  TextSearcher* searcher_ = nullptr;
  TextPrinter* printer_ = nullptr;
};

}  // namespace pf
