// The link, preferences, backup and CSV viewer windows drawn by the Qt view (offscreen).
// With QB_SCREENSHOTS set to a folder, the pictures are saved there to be looked at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <sstream>
#include <string>

#include "data/access.h"
#include "platform/classes/text_pages.h"
#include "platform/report/print.h"
#include "platform/report/qt/report_output_qt.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/testing.h"
#include "platform/ui/qt/qt_view.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "sites/link_dialogs.h"
#include "tests/maintenance/maintenance_fixture.h"
#include "tests/support/command_output.h"
#include "tests/support/on_screen.h"
#include "tests/support/qt_app.h"

namespace qbtest {
namespace {

// Returns the first window in z-order whose name matches exactly, or nullptr when none is open.
// The lambdas below use that null to tell a window has gone.
pf::Window* named(const std::string& name) {
  for (pf::Window* w : pf::windowsInZOrder())
    if (w->name() == name) return w;
  return nullptr;
}

// The program's globals and the Qt view (with its report output) on a fresh runtime.
void installView() {
  // The error and ini globals are set up first. Then the runtime and window layer are reset, and
  // only after that are the Qt view and its report output installed on top of them.
  pf::AppErrors.init();
  pf::AppIni.init("Linkvue.ini");
  qb::installThreadHooks();
  pf::testing::resetRuntime();
  pf::resetWindowLayer();
  pf::qt::install(false);
  pf::qt::installReportOutput();
}

// Undoes installView in roughly reverse order. Program threads are ended and Qt events pumped
// briefly before the report output and view are taken off. The runtime is then reset and the ini
// released.
void leaveView() {
  pf::endAllThreads();
  pf::qt::pump(50);
  pf::qt::uninstallReportOutput();
  pf::qt::uninstall();
  pf::resetWindowLayer();
  pf::testing::resetRuntime();
  pf::AppIni.kill();
}

// A thread as the frame starts one: with its own access objects.
template <void (*Proc)()>
void withAccess() {
  // Each thread makes its own access objects before Proc runs and frees them after it returns.
  // Because Proc is a template argument, each procedure gets its own plain function that pf::start
  // can take.
  MakeThreadAccess();
  Proc();
  FreeThreadAccess();
}

TEST(MaintenanceScreens, WindowsDraw) {
  TempDir dir;
  qtApp();
  // One site name holds double quotes, so the CSV export has quotes inside a field to write.
  writeSites({{"http://news.example.org"}, {"http://shop.example.org"}, {"a \"quoted\" one"}});
  writeCategories({"All Categories", "Default", "News", "Travel"});
  DefaultsRecord pref;
  pref.RECORDNUMBER = 1;
  pref.DEFAULTCAT = "News";
  pref.HOMEPAGE = "http://home.example.org";
  pref.DEFAULTBUPDRIVE = "E";
  writePrefs(pref);
  // The global backup drive is set to the same letter as the saved preference.
  GLO_DefaultBupDrive = "E";
  installView();

  // When QB_SCREENSHOTS is unset, folder is null and the pictures are only checked, never saved.
  const char* folder = std::getenv("QB_SCREENSHOTS");
  // ASSERT inside this lambda returns only from the lambda, so after a failure the test goes on to
  // the next window.
  auto shot = [&](const std::string& window, const std::string& file) {
    pf::qt::pump(10000, [&] { return onScreen(window) != nullptr; });
    pf::Window* w = named(window);
    ASSERT_NE(w, nullptr) << window;
    QImage img = pf::qt::screenshot(w->id());
    EXPECT_FALSE(img.isNull()) << window;
    EXPECT_GT(img.width(), 100) << window;
    // For example, folder "/tmp/s" and file "backup" save to "/tmp/s/backup.png".
    if (folder) img.save(QString::fromStdString(std::string(folder) + "/" + file + ".png"));
  };
  auto close = [](const std::string& window) {
    pf::Window* w = named(window);
    ASSERT_NE(w, nullptr) << window;
    // userClose acts as the user closing the window; the wait that follows also ends early if the
    // window opens a dialog instead of going.
    w->userClose();
    // Gone, or asking something on its way out.
    pf::qt::pump(5000, [&] { return !named(window) || !pf::openDialogs().empty(); });
  };

  // Each window runs on its own program thread, as the frame would start it, and is shot and
  // closed before the next one starts.
  pf::start(withAccess<qb::Win_OtherLink>, 50000);
  shot("Win_OtherLink", "other_link");
  close("Win_OtherLink");
  pf::start(withAccess<qb::Win_EmailLink>, 50000);
  shot("Win_EmailLink", "email_link");
  close("Win_EmailLink");
  pf::start(withAccess<qb::Win_Preferences>, 50000);
  shot("Win_Preferences", "preferences");
  close("Win_Preferences");
  pf::start(withAccess<qb::Win_BackupData>, 50000);
  shot("Win_BackupData", "backup");
  close("Win_BackupData");
  // Closing the backup window may leave a question open; if one appears within the wait, it is
  // answered with button 1.
  pf::qt::pump(5000, [] { return !pf::openDialogs().empty(); });
  if (!pf::openDialogs().empty()) pf::answerDialog(pf::openDialogs().front()->id, 1);

  // Create_CSV first shows a completion box, and the viewer window is awaited only after that box
  // is answered. That is why the shot comes after answerDialog.
  pf::start(withAccess<qb::Create_CSV>, 50000);
  pf::qt::pump(3000, [] { return !pf::openDialogs().empty(); });
  ASSERT_FALSE(pf::openDialogs().empty());
  EXPECT_EQ(pf::openDialogs().front()->message.caption, "CSV process complete...");
  pf::answerDialog(pf::openDialogs().front()->id, 1);
  shot("ViewSaveCSV", "view_csv");

  leaveView();
}

// The CSV viewer's Print into a PDF: the file's lines on paper, a line too long for a row
// going on in the row below, every row inside the page.
TEST(MaintenanceScreens, CsvViewerPrintsIntoAPdf) {
  TempDir dir;
  qtApp();
  const std::string tail = "the-end-of-a-long-address";
  // With the quotes the CSV puts around it, this line is 161 characters (24 + 110 + 25 + 2). It
  // must split into two printed rows of kColumns.
  const std::string longAddress = "http://long.example.org/" + std::string(110, 'x') + tail;
  writeSites({{"http://news.example.org"}, {longAddress}});
  writeCategories({"All Categories", "Default", "News"});
  DefaultsRecord pref;
  pref.RECORDNUMBER = 1;
  writePrefs(pref);
  installView();
  pf::clearPrintJobs();
  const std::string pdf = dir.file("lines.pdf");
  // Printing goes into this PDF file instead of to a printer.
  pf::setPrintToFile(pdf);

  pf::start(withAccess<qb::Create_CSV>, 50000);
  pf::qt::pump(3000, [] { return !pf::openDialogs().empty(); });
  ASSERT_FALSE(pf::openDialogs().empty());
  pf::answerDialog(pf::openDialogs().front()->id, 1);
  pf::qt::pump(3000, [] { return named("ViewSaveCSV") != nullptr; });
  pf::Window* viewer = named("ViewSaveCSV");
  ASSERT_NE(viewer, nullptr);
  // The viewer's Print button opens the TextViewerPrint options window, whose own Print button
  // starts the job.
  viewer->userPress(viewer->feq("?PRINT"));
  pf::qt::pump(3000, [] { return named("TextViewerPrint") != nullptr; });
  pf::Window* options = named("TextViewerPrint");
  ASSERT_NE(options, nullptr);
  options->userPress(options->feq("?Print"));
  pf::qt::pump(10000, [] { return !pf::printJobs().empty(); });
  // The print target is cleared before the asserts below, so an ASSERT that returns early cannot
  // leave it set for later tests.
  pf::setPrintToFile("");
  ASSERT_EQ(pf::printJobs().size(), 1u);
  EXPECT_EQ(pf::printJobs()[0].name, "SitesCSV.csv");
  EXPECT_EQ(pf::printJobs()[0].output, pdf);

  // The row as the CSV file holds it: the address inside double quotes.
  const std::string line = "\"" + longAddress + "\"";
  const std::size_t columns = pf::TextPages::kColumns;
  // This needs the pdftotext tool; -layout keeps each printed row on one text line, so the two
  // halves of the split line can be found apart.
  std::string text = commandOutput("pdftotext -layout '" + pdf + "' -");
  for (const std::string& want :
       {std::string("SitesCSV.csv"), std::string("Page 1"), std::string("\"http://news.example.org\""),
        line.substr(0, columns), line.substr(columns)}) {
    SCOPED_TRACE(want);
    EXPECT_NE(text.find(want), std::string::npos) << text;
  }
  // The whole line must not appear in one piece, or it was not wrapped.
  EXPECT_EQ(text.find(line), std::string::npos) << "wrapped, not one row";
  // Every word's right edge (pdftotext's bounding boxes, in points) lies inside the page.
  std::istringstream boxes(commandOutput("pdftotext -bbox '" + pdf + "' -"));
  double widest = 0;
  // A bbox token looks like xMax="412.5"; substr(6) leaves 412.5" and stod stops at the quote,
  // giving 412.5.
  for (std::string word; boxes >> word;)
    if (word.rfind("xMax=\"", 0) == 0) widest = std::max(widest, std::stod(word.substr(6)));
  EXPECT_GT(widest, 400.0) << "a full row reaches across the page";
  // 595 points is the width of an A4 page; the rightmost edge must stay under that less 28 points.
  EXPECT_LT(widest, 595.0 - 28) << "and stays inside its right margin";

  leaveView();
}

}  // namespace
}  // namespace qbtest
