/*
 * Prints a report's pages into a PDF file or onto a desktop printer, or only records them when no
 * report output is installed. printPages settles the pages and where they go; pdf and print hand a
 * PageWriter to drawAll, which draws page after page, all at once off a program thread or in 40 ms
 * slices under a progress window on one, and then finishes or aborts the writer. Each job that
 * goes out is kept on a process-wide list that printJobs reads. printPagesAsking retries through
 * the printer set-up, and parsePageRange turns typed ranges into page numbers.
 */
#include "platform/report/print.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/report/report_output.h"
#include "platform/runtime/message.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"

namespace pf {

namespace {
// A function-local static, so the list exists on first use from anywhere.
std::vector<PrintJob>& jobs() {
  static std::vector<PrintJob> j;
  return j;
}
// An empty request means pages 1..n; otherwise pages outside 1..n are dropped with order and
// repeats kept: n = 3 and {5, 2, 2} give {2, 2}.
std::vector<int> chosen(int n, const std::vector<int>& pages) {
  std::vector<int> out;
  if (pages.empty())
    for (int i = 1; i <= n; ++i) out.push_back(i);
  for (int p : pages)
    if (p >= 1 && p <= n) out.push_back(p);
  return out;
}

// Both below zero, so that 0 from print means every page went out.
constexpr int kCancelled = -2;
constexpr int kNotStarted = -1;
// How long one slice may draw before the windows get their turn.
constexpr auto kSlice = std::chrono::milliseconds(40);

// Draws one page of the source per document page; false when the user stopped it. On a
// program thread it draws in slices between the turns of a progress window whose Cancel
// stops it.
bool drawAll(PageWriter& writer, const PageSource& source, const std::vector<int>& pages) {
  std::size_t next = 0;
  auto drawNext = [&] {
    // Page numbers are 1-based; the source counts from 0.
    writer.draw(source.page(pages[next] - 1));
    ++next;
  };
  // Off a program thread there is no progress window, so every page is drawn in one go with no
  // Cancel.
  if (!inProgramThread()) {
    while (next < pages.size()) drawNext();
  } else {
    Window w("_PrintProgress_");
    std::uint8_t percent = 0;
    const int bar = w.feq("?PROGRESS:THERMOMETER"), text = w.feq("?PROGRESS:PCTTEXT");
    w.bind(bar, use(percent));
    w.open();
    // Each one-tick turn draws one slice, so Cancel and repaints get handled between slices.
    w.setTimer(1);
    while (w.accept()) {
      if (w.event() == EVENT::Timer) {
        // The turn after the last page ends the document: finishing it takes a turn of its own.
        if (next >= pages.size()) {
          w.close();
          continue;
        }
        const auto sliceStart = std::chrono::steady_clock::now();
        while (next < pages.size() && (next == 0 || std::chrono::steady_clock::now() - sliceStart < kSlice)) drawNext();
        // Percent of pages drawn: 3 of 8 gives 37.
        auto now = static_cast<std::uint8_t>(next * 100 / pages.size());
        if (now != percent) {
          percent = now;
          w.setText(text, std::to_string(percent) + "% Complete");
          w.display();
        }
      } else if (w.event() == EVENT::Accepted && w.field() == w.feq("?PROGRESS:CANCEL")) {
        w.close();
      }
    }
  }
  // Fewer pages drawn than asked means the window closed early, as Cancel does: the writer drops
  // the document.
  if (next < pages.size()) {
    writer.abort();
    return false;
  }
  writer.finish();
  return true;
}

int print(std::unique_ptr<PageWriter> writer, const PageSource& source, const std::vector<int>& pages) {
  // A missing writer means the output could not start its device.
  if (!writer) return kNotStarted;
  return drawAll(*writer, source, pages) ? 0 : kCancelled;
}

int pdf(ReportOutput& output, const PageSource& source, const std::string& path, const std::vector<int>& list) {
  // The report may hold logon IDs and passwords: only the owner reads it, as every file the
  // program makes. The writer then fills the file made here.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // The file is made here with mode 0600, and fchmod also narrows a file that already existed,
  // before the writer opens it by its path.
  if (fd < 0) return kNotStarted;
  bool mine = fchmod(fd, 0600) == 0;
  ::close(fd);
  // A file whose mode could not be set is removed rather than left open to others.
  if (!mine) {
    std::remove(path.c_str());
    return kNotStarted;
  }
  // The writer is gone, and its file closed, before a failed one is removed.
  int rc = print(output.startPdf(source, path), source, list);
  // A cancelled or failed PDF is removed, so no partial file stays behind.
  if (rc != 0) std::remove(path.c_str());
  return rc;
}
}  // namespace

PrintResult printDocument(const ReportDocument& doc, const std::vector<int>& pages) {
  return printPages(pagesOf(doc), pages);
}

PrintResult printPages(const PageSource& source, const std::vector<int>& pages) {
  std::vector<int> list = chosen(source.count(), pages);
  if (list.empty()) return PrintResult::NothingToPrint;
  const PrinterChoice choice = printerChoice();
  PrintJob job{source.name, list, {}, {}, choice.copies, {source.name, source.width, source.height, {}}};
  // Without an output nothing is drawn: the job keeps its pages instead.
  ReportOutput* output = reportOutput();
  // Stays true only when nothing is drawn, so only such jobs keep copies of their pages.
  bool recorded = true;
  int rc = 0;
  // A chosen file wins over any printer.
  if (!choice.file.empty()) {
    job.output = choice.file;
    job.copies = 1;  // a PDF is one file, whatever the copies
    if (output) {
      recorded = false;
      rc = pdf(*output, source, choice.file, list);
      // Only a failure to start is FileFailed; a cancel falls through to Cancelled below.
      if (rc == kNotStarted) return PrintResult::FileFailed;
    }
  } else {
    std::vector<std::string> offered = desktopPrinters();
    if (offered.empty()) return PrintResult::NoPrinter;
    // No printer named takes the first one offered.
    job.printer = choice.printer.empty() ? offered.front() : choice.printer;
    if (std::find(offered.begin(), offered.end(), job.printer) == offered.end()) return PrintResult::PrinterMissing;
    // Drawn only with both an output and a view observer; otherwise the job is only recorded.
    if (output && viewObserver()) {
      recorded = false;
      rc = print(output->startPrinter(source, job.printer, choice.copies), source, list);
      if (rc == kNotStarted) return PrintResult::PrinterFailed;
    }
  }
  if (rc == kCancelled) return PrintResult::Cancelled;
  if (recorded)
    for (int p : list) job.printed.pages.push_back(source.page(p - 1));
  jobs().push_back(std::move(job));
  return PrintResult::Printed;
}

PrintResult printPagesAsking(const PageSource& source, const std::vector<int>& pages) {
  while (true) {
    PrintResult rc = printPages(source, pages);
    // Only failures to start are asked about; set-up cannot help when no page was chosen.
    if (rc == PrintResult::Printed || rc == PrintResult::Cancelled || rc == PrintResult::NothingToPrint) return rc;
    int answer = message(printFailureText(rc, printerChoice()) +
                             "||Choose Print Setup to pick a printer or to print to a PDF file.",
                         "Print", Icon::Exclamation, "Print &Setup...|&Cancel", 1);
    // Anything but Print Setup, or a set-up not left with OK, returns the failure; otherwise the
    // loop prints again with the new choice.
    if (answer != 1 || printerSetup(true) != 1) return rc;
  }
}

std::string printFailureText(PrintResult result, const PrinterChoice& choice) {
  switch (result) {
    case PrintResult::NoPrinter: return "No printer is installed, so the report cannot be printed.";
    case PrintResult::PrinterMissing: return "The printer \"" + choice.printer + "\" is not available.";
    case PrintResult::PrinterFailed: {
      std::string name = choice.printer;
      // No printer named means the first one offered was used, so the text names that one.
      if (name.empty())
        if (auto offered = desktopPrinters(); !offered.empty()) name = offered.front();
      return "The printer \"" + name + "\" could not start printing the report.";
    }
    case PrintResult::FileFailed: return "The file \"" + choice.file + "\" could not be written.";
    case PrintResult::NothingToPrint: return "There is no page to print.";
    case PrintResult::Printed:
    case PrintResult::Cancelled: break;
  }
  return {};
}

void setPrintToFile(const std::string& pdfPath) {
  PrinterChoice c = printerChoice();
  // Only the file changes; the rest of the choice, such as printer and copies, stays.
  c.file = pdfPath;
  setPrinterChoice(c);
}
const std::vector<PrintJob>& printJobs() { return jobs(); }
void clearPrintJobs() { jobs().clear(); }

// Parts are a number or a from-to pair joined by commas, with spaces around numbers: "1-3, 5" over
// 6 pages gives 1, 2, 3, 5. Any bad part empties the whole result.
std::vector<int> parsePageRange(const std::string& text, int pageCount) {
  std::vector<int> out;
  std::size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  auto number = [&](int& n) {
    skip();
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    n = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      n = n * 10 + (text[i] - '0');
      // Numbers over a million are refused, which also keeps n * 10 within an int.
      if (n > 1000000) return false;
      ++i;
    }
    skip();
    return true;
  };
  while (true) {
    int from = 0, to = 0;
    if (!number(from)) return {};
    to = from;
    if (i < text.size() && text[i] == '-') {
      ++i;
      if (!number(to)) return {};
    }
    // Page 0, a page past pageCount or a reversed pair such as "5-3" rejects the whole text.
    if (from < 1 || to > pageCount || from > to) return {};
    for (int p = from; p <= to; ++p) out.push_back(p);
    if (i >= text.size()) break;
    // After a part only a comma or the end may follow; a trailing comma then fails at the missing
    // number.
    if (text[i] != ',') return {};
    ++i;
  }
  return out;
}

}  // namespace pf
