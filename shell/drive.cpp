// quillbox-drive: runs Quillbox headless in the current folder and plays a script of user
// actions from standard input, printing after each step what the user would see.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/classes/report_controller.h"
#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/os/desktop_events.h"
#include "platform/os/desktop_shell.h"
#include "platform/os/recording_desktop_shell.h"
#include "platform/report/print.h"
#include "platform/store/lock_wait.h"
#include "platform/ui/keys.h"
#include "platform/ui/test_driver.h"
#include "shell/main_program.h"

namespace {

// Printed for --help or -h, after which main returns 0 without starting the program.
const char* Help =
    R"help(usage: quillbox-drive [--date YYYY-MM-DD] [--time HH:MM] [--slice N] [--quiet] [--lock-waits] < script

Runs Quillbox without a display in the current folder (its data files, Drives.ini,
Linkvue.ini) on a fake clock (default Thursday 10 December 2026, 9:00) and plays the
script on standard input, one action a line. It echoes each action ("> ACTION") and
prints what the user then sees (with --quiet only what "show", "text", "status" and
"clipboard" ask for):
  window NAME "CAPTION" thread N   the open windows, topmost first, marked active,
                                   minimised, maximised, or (no input) while a box or
                                   another window of its thread is in front
  focus CONTROL                    the focused control of the active window
  list LIST: R rows                the rows of its visible lists (the first 20), the
                                   hidden columns left out; a cell's own colours follow
                                   it as [text BBGGRR] or [back BBGGRR]
  box "CAPTION" (ICON):            an open message box, its text line by line and its
                                   buttons, the default one marked
  desktop opens ADDRESS            an address the program handed to the desktop (the
                                   driver's desktop takes every one and opens nothing)
An action the user could not do (a disabled item, no such control, a window that takes no
input) prints "user cannot: ..." and the script goes on. With --lock-waits the driver also
prints "  waits for another program's lock" whenever the program begins to wait for one,
so that another writer knows when to let go. "(program ended)" closes the
output when the program ended by itself (Exit, a password refused); at the end of the
script the driver ends it.

Passes (reports, the tagging reset, the category rename, the CSV export) walk the file on
their window's timer, so on the fake clock they stand still until the script lets time
pass: "slice" runs one time slice, "advance 1s" ten. --slice N cuts every pass into
slices of at most N records (without it a slice takes the whole file), so a script can
act between slices.

Controls are named as in the window's layout ("?OK", "?BROWSESITES") or by number.
Texts run to the end of the line; put them in double quotes to keep blanks at either end.

  choose ITEM              choose a menu item or press a toolbar button of the frame
  click CONTROL            press a button, check box, radio, tab or region
  focus CONTROL            click into a control
  type CONTROL TEXT        replace the control's text (not yet accepted)
  keys CONTROL TEXT        type TEXT into the control key by key, as a keyboard does
                           (a category combo completes it from its list)
  enter CONTROL TEXT       type, then Tab
  press KEY                a key to the focused control: Tab, Enter, Esc, F1, Ctrl+C ...
                           (Backspace, Delete, Left, Right, Home, End edit an entry)
  check CONTROL on|off     set a check box
  pick CONTROL CHOICE      a radio, list row, drop list row or tab, by number or text
  row LIST N [COLUMN]      click row N of a list (in COLUMN: 1 is the browse's tick)
  dblrow LIST N [COLUMN]   double-click row N of a list
  answer BUTTON            answer the open box by button number or text ("&Yes", "Yes")
  answerfile NAME          answer a file dialog (no NAME cancels)
  answerdate YYYY-MM-DD    answer the calendar (no date cancels)
  answerprinter ok|cancel  answer the printer set-up; or OK with a change:
    answerprinter printer NAME | file NAME | copies N
                           a printer of the desktop, Print to File into the PDF NAME, copies
  printers NAME,...|none   the printers the desktop offers, its default first (at the start
                           one printer, "Printer"); none: no printer is installed
  close                    the close box of the active window
  state maximize|iconize|restore   change the active window's state
  resize W H               resize the active window (dialog units)
  activate WINDOW          bring a window (procedure name or caption) to the front
  in WINDOW                later actions address WINDOW; "in" alone: the active window
  slice [N]                let N time slices of the running passes go by (default 1)
  advance N[s]             the clock forward N hundredths (or N seconds), firing timers
  wait                     run until every program thread waits
  serve MS                 answer other programs (a second start) for MS milliseconds
  text CONTROL             print a control's text, and the part of it that is selected
  printed                  print what the newest print job put on paper, line by line
                           (without a display a job is recorded, not drawn: into a PDF too)
  show                     print everything: windows, controls, rows, status bar, box
  status N                 print the frame's status zone N
  clipboard                print the clipboard
  # ...                    a comment
  quit                     end the program and the script

The script ends at the end of the input or when the program ends. The exit code is 0
unless an option is wrong.

Example, in a folder where quillbox-gen 100 has written websites:
  choose ?FILEEXPORTTOCSV
  slice 3
  text ?PROGRESS:PCTTEXT
)help";

// Drops one pair of quotes around the whole text, so "\"  x \"" keeps its blanks. A lone quote or
// quotes inside the text are left as they are.
std::string unquote(std::string s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

// Splits "verb arg1 rest of the line" into the verb, the first argument and the rest.
struct Line {
  std::string verb, arg, rest;
};

// Example: "type ?OK  hello world" gives verb "type", arg "?OK" and rest "hello world". Blanks
// before the rest are dropped, blanks at its end are kept, and missing words leave empty strings.
Line split(const std::string& text) {
  Line l;
  std::istringstream in(text);
  in >> l.verb >> l.arg;
  std::getline(in, l.rest);
  std::size_t start = l.rest.find_first_not_of(' ');
  l.rest = start == std::string::npos ? std::string() : l.rest.substr(start);
  return l;
}

// Returns 0 when the text does not hold three dash-separated numbers, otherwise the day number
// dateToDay gives. The numbers are not range-checked here.
std::int32_t parseDate(const std::string& s) {
  int y = 0, m = 0, d = 0;
  if (std::sscanf(s.c_str(), "%d-%d-%d", &y, &m, &d) != 3) return 0;
  return pf::dateToDay(y, m, d);
}

// Empty for None, so callers print it only for other icons.
const char* iconWord(pf::Icon icon) {
  switch (icon) {
    case pf::Icon::Information: return "information";
    case pf::Icon::Exclamation: return "exclamation";
    case pf::Icon::Question: return "question";
    case pf::Icon::Hand: return "hand";
    case pf::Icon::RedCross: return "red cross";
    case pf::Icon::Asterisk: return "asterisk";
    case pf::Icon::None: break;
  }
  return "";
}

// A cell's own colours as the platform's 0xBBGGRR values, when it has any.
std::string cellColours(const pf::Window& w, const pf::Control& list, int row, int column) {
  // column is 1-based: column 3 reads format.columns[2], whose field then picks the 1-based cell
  // of the row. A column or field out of range gives no text.
  if (column > static_cast<int>(list.format.columns.size())) return {};
  int field = list.format.columns[static_cast<std::size_t>(column - 1)].field;
  const pf::ListRow& r = w.row(list.feq, row);
  if (field < 1 || field > static_cast<int>(r.cells.size())) return {};
  const pf::ListCell& cell = r.cells[static_cast<std::size_t>(field - 1)];
  std::string out;
  auto add = [&out](const char* what, std::int32_t colour) {
    // -1 means the cell has no colour of its own for that part.
    if (colour == -1) return;
    char hex[16];
    // Only the low 24 bits are printed, as six hex digits, so 0xFF prints as 0000FF.
    std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(colour) & 0xFFFFFFu);
    out += std::string(" [") + what + " " + hex + "]";
  };
  add("text", cell.fg);
  add("back", cell.bg);
  add("selected text", cell.selFg);
  add("selected back", cell.selBg);
  return out;
}

// Takes every address the program hands to the desktop, so that no browser starts.
pf::RecordingDesktopShell desktop;
// How many entries of desktop.opened have been printed, so each address is reported once across
// all views.
std::size_t desktopShown = 0;

// The default view after an action: new desktop addresses, every window, then the focus and
// visible lists of the current window, then any open box or dialog.
void printView(pf::TestDriver& d) {
  for (; desktopShown < desktop.opened.size(); ++desktopShown)
    std::cout << "  desktop opens " << desktop.opened[desktopShown] << "\n";
  auto windows = d.windows();
  if (windows.empty()) std::cout << "  (no window open)\n";
  for (const auto& w : windows) {
    std::cout << "  window " << w.name << " \"" << w.caption << "\" thread " << w.thread;
    if (w.active) std::cout << " active";
    if (w.iconized) std::cout << " minimised";
    if (w.maximized) std::cout << " maximised";
    if (!w.takesInput) std::cout << " (no input)";
    std::cout << "\n";
  }
  if (!windows.empty()) {
    // An exception while reading the window is swallowed, so the windows line above and the box
    // below still print.
    try {
      std::string f = d.focused();
      if (!f.empty()) std::cout << "  focus " << f << "\n";
      pf::Window& w = d.window();
      for (const pf::Control& c : w.controls()) {
        // Only named, visible lists are shown; rows beyond the first 20 are counted but not
        // printed.
        if (c.kind != pf::Kind::List || c.name.empty() || !w.visible(c.feq)) continue;
        auto rows = d.rows(c.name);
        std::cout << "  list " << c.name << ": " << rows.size() << " rows";
        if (int sel = d.selected(c.name)) std::cout << ", row " << sel << " selected";
        std::cout << "\n";
        for (std::size_t i = 0; i < rows.size() && i < 20; ++i) {
          std::cout << "    " << i + 1 << ":";
          for (std::size_t col = 0; col < rows[i].size(); ++col) {
            // A column of width 0 is hidden.
            if (col < c.format.columns.size() && c.format.columns[col].width == 0) continue;
            // Row and column go on 1-based, as cellColours expects.
            std::cout << " | " << rows[i][col] << cellColours(w, c, static_cast<int>(i) + 1, static_cast<int>(col) + 1);
          }
          std::cout << "\n";
        }
      }
    } catch (const std::exception&) {}
  }
  if (pf::Dialog* b = d.box()) {
    if (b->kind == pf::DialogKind::Message || b->kind == pf::DialogKind::Halt) {
      std::cout << "  box \"" << b->message.caption << "\"";
      if (b->message.icon != pf::Icon::None) std::cout << " (" << iconWord(b->message.icon) << ")";
      std::cout << ":\n";
      for (const std::string& line : pf::messageLines(b->message.text)) std::cout << "    | " << line << "\n";
      std::cout << "    buttons:";
      for (std::size_t i = 0; i < b->buttons.size(); ++i) {
        std::cout << " [" << i + 1 << "] " << b->buttons[i];
        // defaultButton is 1-based, like the printed button numbers.
        if (static_cast<int>(i) + 1 == b->message.defaultButton) std::cout << " (default)";
      }
      std::cout << "\n";
    } else {
      // Indexed by the dialog kind's value, so this list must follow the enum's order.
      static const char* kinds[] = {"message",   "halt",      "printer set-up", "calendar",
                                    "save file", "open file", "pop-up menu"};
      std::cout << "  dialog " << kinds[static_cast<int>(b->kind)];
      if (b->kind == pf::DialogKind::Calendar) std::cout << " \"" << b->calendar.caption << "\"";
      if (b->kind == pf::DialogKind::SaveFile || b->kind == pf::DialogKind::OpenFile)
        std::cout << " \"" << b->file.title << "\" " << b->file.fileName << " (" << b->file.filter << ")";
      if (b->kind == pf::DialogKind::PrinterSetup) {
        const pf::PrinterChoice& c = b->printer;
        std::vector<std::string> offered = pf::desktopPrinters();
        std::cout << ": ";
        // What OK would print to: a chosen file first, else the chosen printer, else the desktop's
        // first printer, and Print to File when none is offered.
        if (!c.file.empty())
          std::cout << "Print to File (PDF) " << c.file;
        else if (!c.printer.empty() || !offered.empty())
          std::cout << "printer \"" << (c.printer.empty() ? offered.front() : c.printer) << "\"";
        else
          std::cout << "Print to File (PDF)";
        std::cout << ", " << c.copies << (c.copies == 1 ? " copy" : " copies");
        if (b->printing) std::cout << ", OK prints";
        std::cout << "\n    printers:";
        for (const std::string& p : offered) std::cout << " \"" << p << "\"";
        if (offered.empty()) std::cout << " none";
      }
      std::cout << "\n";
    }
  }
}

// The newest print job as the paper shows it: each page's texts line by line, top to
// bottom, the texts of a line left to right.
void printPrinted() {
  const auto& jobs = pf::printJobs();
  if (jobs.empty()) {
    std::cout << "  nothing printed\n";
    return;
  }
  // Only the newest job is shown; earlier ones stay in printJobs.
  const pf::PrintJob& job = jobs.back();
  std::cout << "  printed \"" << job.name << "\", " << job.printed.pages.size()
            << (job.printed.pages.size() == 1 ? " page" : " pages");
  // The desktop's default printer, once, goes without saying.
  if (!job.output.empty())
    std::cout << " into " << job.output;
  else if (auto offered = pf::desktopPrinters(); offered.empty() || job.printer != offered.front())
    std::cout << " on \"" << job.printer << "\"";
  if (job.copies != 1) std::cout << ", " << job.copies << " copies";
  std::cout << "\n";
  for (std::size_t p = 0; p < job.printed.pages.size(); ++p) {
    std::vector<const pf::PageItem*> texts;
    for (const pf::PageItem& item : job.printed.pages[p].items)
      if (item.kind == pf::PageItem::Kind::Text && !pf::trim(item.text).empty()) texts.push_back(&item);
    // Half a millimetre apart or less is one line.
    auto row = [](const pf::PageItem* i) { return static_cast<long>(std::lround(i->y * 2)); };
    // Sorted by half-millimetre row, then by x, so y 10.1 and 10.2 (rows 20 and 20) share a line.
    // The sort is stable, so texts at equal positions keep their drawing order.
    std::stable_sort(texts.begin(), texts.end(), [&](const pf::PageItem* a, const pf::PageItem* b) {
      return row(a) != row(b) ? row(a) < row(b) : a->x < b->x;
    });
    std::cout << "    page " << p + 1 << "\n";
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // A new row starts a new output line; texts on the same row are joined with " | ".
      bool first = i == 0 || row(texts[i]) != row(texts[i - 1]);
      std::cout << (first ? (i ? "\n      " : "      ") : " | ") << pf::trim(texts[i]->text);
    }
    if (!texts.empty()) std::cout << "\n";
  }
}

// Before the user looks, what an action set going has run to its end, also when the action
// failed half-way: every program thread until it waits (with the jobs it handed to worker
// threads), and the timers already due, without the clock moving. Otherwise what one
// action left undone would show in the output of the next.
void settle(pf::TestDriver& d) {
  // advance(0) runs threads and due timers without moving the clock, and is skipped once the
  // program has ended.
  if (!d.programEnded()) d.advance(0);
}

// Plays one line; false when the script should stop.
bool play(pf::TestDriver& d, const std::string& text, std::string& in, bool& printed) {
  // Dispatches one script line to the driver. in names the window later actions address, and
  // printed tells the caller that the line made its own output, so the default view is skipped.
  Line l = split(text);
  const std::string& v = l.verb;
  std::string rest = unquote(l.rest);
  printed = false;
  if (v == "choose")
    d.choose(l.arg, in);
  else if (v == "click")
    d.click(l.arg, in);
  else if (v == "focus")
    d.focus(l.arg, in);
  else if (v == "type")
    d.type(l.arg, rest, in);
  else if (v == "keys")
    d.typeKeys(l.arg, rest, in);
  else if (v == "enter")
    d.enter(l.arg, rest, in);
  else if (v == "press")
    d.press(l.arg, in);
  else if (v == "check")
    d.check(l.arg, l.rest == "on" || l.rest == "1", in);
  else if (v == "pick")
    d.pick(l.arg, rest, in);
  else if (v == "row" || v == "dblrow") {
    // Reads the row and then an optional column, which stays 0 when absent.
    int row = std::atoi(l.rest.c_str()), column = 0;
    std::istringstream r(l.rest);
    r >> row >> column;
    if (v == "row")
      d.clickRow(l.arg, row, column, in);
    else
      d.doubleClickRow(l.arg, row, column, in);
  } else if (v == "answer") {
    // arg and rest are joined again so a button text with blanks still matches. All digits means a
    // button number, so "2" answers the second button while "&Yes" is matched by text.
    std::string b = unquote((l.arg + (l.rest.empty() ? "" : " " + l.rest)));
    bool number = !b.empty() && b.find_first_not_of("0123456789") == std::string::npos;
    if (number)
      d.answer(std::atoi(b.c_str()));
    else
      d.answer(b);
  } else if (v == "answerfile")
    d.answerFile(unquote(l.arg + (l.rest.empty() ? "" : " " + l.rest)));
  else if (v == "answerdate")
    d.answerDate(l.arg.empty() ? 0 : parseDate(l.arg));
  else if (v == "answerprinter") {
    // Starts from the box's current choice so each variant changes one thing; with no box open an
    // empty choice is sent.
    pf::PrinterChoice c = d.box() ? d.box()->printer : pf::PrinterChoice{};
    std::string name = unquote(l.rest);
    if (l.arg == "printer") {
      c.printer = name;
      c.file.clear();
      d.answerPrinter(c);
    } else if (l.arg == "file") {
      if (name.empty()) throw std::runtime_error("answerprinter file: give the PDF file's name");
      c.file = name;
      d.answerPrinter(c);
    } else if (l.arg == "copies") {
      // The count is read from the unquoted rest: "answerprinter copies 3" gives 3.
      c.copies = std::atoi(l.rest.c_str());
      d.answerPrinter(c);
    } else if (l.arg == "ok" || l.arg == "cancel") {
      d.answerPrinter(l.arg == "ok");
    } else {
      throw std::runtime_error("answerprinter: ok, cancel, printer NAME, file NAME or copies N");
    }
  } else if (v == "printers") {
    std::vector<std::string> names;
    // "printers A, B" gives A and B: blanks around names are trimmed and empty names dropped.
    // "none" gives an empty list, meaning no printer.
    std::string all = unquote(l.arg + (l.rest.empty() ? "" : " " + l.rest));
    if (all != "none") {
      std::istringstream in(all);
      for (std::string n; std::getline(in, n, ',');)
        if (!pf::trim(n).empty()) names.push_back(pf::trim(n));
    }
    pf::setDesktopPrinters(names);
    printed = true;  // nothing on the screen changes
  } else if (v == "close")
    d.closeBox(in);
  else if (v == "state") {
    // Any word other than maximize, iconize or minimize restores the window.
    pf::Prop p = l.arg == "maximize"                         ? pf::Prop::Maximize
                 : l.arg == "iconize" || l.arg == "minimize" ? pf::Prop::Iconize
                                                             : pf::Prop::Visible;
    d.setWindowState(p, in);
  } else if (v == "resize")
    d.resizeWindow(std::atoi(l.arg.c_str()), std::atoi(l.rest.c_str()), in);
  else if (v == "activate")
    d.activate(unquote(l.arg + (l.rest.empty() ? "" : " " + l.rest)));
  else if (v == "in") {
    in = unquote(l.arg + (l.rest.empty() ? "" : " " + l.rest));
    printed = true;  // nothing the user would see has changed
    // Returns before the other actions; in stays set for every later line until the next "in".
    return true;
  } else if (v == "advance") {
    std::string n = l.arg;
    int factor = 1;
    // "advance 1s" moves the clock 100 hundredths, "advance 50" moves it 50.
    if (!n.empty() && n.back() == 's') {
      n.pop_back();
      factor = 100;
    }
    d.advance(std::atoi(n.c_str()) * factor);
  } else if (v == "slice") {
    int n = l.arg.empty() ? 1 : std::atoi(l.arg.c_str());
    // Each slice advances one pass timer period, and the loop stops early once the program ends.
    for (int i = 0; i < n && !d.programEnded(); ++i) d.advance(pf::PassTimerPeriod);
  } else if (v == "wait")
    d.idle();
  else if (v == "serve") {
    // Handles desktop events for the given milliseconds, then lets the program's threads run until
    // they wait.
    pf::processDesktopEvents(std::atoi(l.arg.c_str()));
    d.idle();
  } else if (v == "show") {
    std::cout << d.snapshot();
    printed = true;
  } else if (v == "text") {
    std::string t = d.text(l.arg, in);
    std::cout << "  " << l.arg << " \"" << t << "\"";
    pf::Window& w = d.window(in);
    int f = d.feq(l.arg, in);
    // The selection bounds are cut by characters with utf8Left: text "abcdef" with 1 to 3 takes
    // "abc" minus its first "a", printing "bc".
    auto from = w.propInt(f, pf::Prop::SelStart), to = w.propInt(f, pf::Prop::SelEnd);
    if (from < to)
      std::cout << " (\""
                << pf::utf8Left(t, static_cast<std::size_t>(to))
                       .substr(pf::utf8Left(t, static_cast<std::size_t>(from)).size())
                << "\" selected)";
    std::cout << "\n";
    printed = true;
  } else if (v == "printed") {
    printPrinted();
    printed = true;
  } else if (v == "status") {
    // A non-numeric zone becomes 0 through atoi.
    std::cout << "  status " << l.arg << ": " << d.status(std::atoi(l.arg.c_str())) << "\n";
    printed = true;
  } else if (v == "clipboard") {
    std::cout << "  clipboard: " << d.clipboard() << "\n";
    printed = true;
  } else if (v == "quit")
    return false;
  else
    throw std::runtime_error("unknown action \"" + v + "\" (see --help)");
  return true;
}

// Watches the program's store calls from an OS thread of its own: a wait for a lock lasts
// at least one of the store's moments, far longer than the watch's look.
class LockWaitTeller {
 public:
  // The thread starts here. stop_ is declared before watcher_, so it is already initialised when
  // watch first reads it.
  LockWaitTeller() : watcher_([this] { watch(); }) {}
  ~LockWaitTeller() {
    // Stops and joins, so the thread never outlives the object.
    stop_ = true;
    watcher_.join();
  }
  LockWaitTeller(const LockWaitTeller&) = delete;
  LockWaitTeller& operator=(const LockWaitTeller&) = delete;

 private:
  void watch() {
    bool waiting = false;
    while (!stop_) {
      const bool now = pf::lockWaiters() > 0;
      // Prints only on the change from no waiter to some, so one long wait prints once.
      if (now && !waiting) std::cout << "  waits for another program's lock\n" << std::flush;
      waiting = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::atomic<bool> stop_{false};
  std::thread watcher_;
};

}  // namespace

// Parses the options, builds the test driver on the fake clock, and installs the recording
// desktop, thread hooks and help. It then plays standard input inside d.run until quit, the end of
// input or the program's own end.
int main(int argc, char** argv) {
  std::int32_t day = pf::dateToDay(2026, 12, 10);
  // Time counts hundredths of a second plus one: 9:00 is 9 × 360000 + 1 = 3240001.
  std::int32_t time = 9 * 360000 + 1;
  bool quiet = false;
  bool lockWaits = false;
  bool endedItself = false;
  int slice = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << Help;
      return 0;
    } else if (a == "--date" && i + 1 < argc) {
      // A malformed date gives 0 from parseDate rather than an error.
      day = parseDate(argv[++i]);
    } else if (a == "--time" && i + 1 < argc) {
      int h = 0, m = 0;
      std::sscanf(argv[++i], "%d:%d", &h, &m);
      // Same scale as the default: 9:30 gives (540 + 30) × 6000 + 1 = 3420001. Minutes that are
      // not given stay 0.
      time = (h * 60 + m) * 6000 + 1;
    } else if (a == "--slice" && i + 1 < argc) {
      slice = std::atoi(argv[++i]);
    } else if (a == "--quiet") {
      quiet = true;
    } else if (a == "--lock-waits") {
      lockWaits = true;
    } else {
      std::cerr << "quillbox-drive: unknown option " << a << " (try --help)\n";
      // The only non-zero exit code.
      return 2;
    }
  }
  // Answers a second start of the program while the script runs (see "serve").
  pf::processDesktopEvents(0);
  // The driver resets the runtime, so the thread hooks go in after it.
  pf::TestDriver d(day, time);
  pf::setDesktopShell(&desktop);
  qb::installThreadHooks();
  qb::registerHelp();
  // 0, the default, sets no limit, so a slice takes the whole file.
  pf::setSliceRecordLimit(slice);
  // Optional, so the watcher thread exists only with --lock-waits; it is destroyed and joined when
  // main returns.
  std::optional<LockWaitTeller> teller;
  if (lockWaits) teller.emplace();
  d.run(qb::MainProgram, [&] {
    // The window later actions address; empty means the active window.
    std::string in;
    // Start-up work runs to its end before the first view is printed.
    settle(d);
    if (!quiet) {
      std::cout << "> (start)\n";
      printView(d);
    }
    std::string line;
    while (!d.programEnded() && std::getline(std::cin, line)) {
      // Windows line endings are stripped, and blank and comment lines are skipped without an
      // echo.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::size_t start = line.find_first_not_of(" \t");
      if (start == std::string::npos || line[start] == '#') continue;
      line = line.substr(start);
      // Shown before it is played: an action that waits (for another program's lock) is
      // seen waiting.
      std::cout << "> " << line << "\n" << std::flush;
      bool printed = false;
      try {
        bool more = play(d, line, in, printed);
        settle(d);
        // quit breaks only after settling, so work it set going still runs.
        if (!more) break;
      } catch (const std::exception& e) {
        // Settled after a failure too, so the next line starts with no work left over; the default
        // view is not printed after an error.
        settle(d);
        // The driver's own refusals already say "user cannot: ...".
        std::string what = e.what();
        // rfind at position 0 tests for the prefix only.
        std::cout << (what.rfind("user cannot:", 0) == 0 ? "  " : "  cannot: ") << what << "\n" << std::flush;
        continue;
      }
      if (!printed && !quiet) printView(d);
      std::cout.flush();
    }
    // Read inside the run callback; quit or the end of input leaves it false unless the program
    // had also ended.
    endedItself = d.programEnded();
  });
  if (endedItself) std::cout << "(program ended)\n";
  return 0;
}
