// The preview drawn by the Qt view (offscreen), and a print into a PDF. With
// QB_SCREENSHOTS set to a folder, the picture is saved there to be looked at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPrintDialog>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <sys/stat.h>

#include "data/access.h"
#include "platform/report/print.h"
#include "platform/report/qt/report_output_qt.h"
#include "platform/runtime/testing.h"
#include "platform/ui/qt/qt_view.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "reports/reports.h"
#include "tests/reports/reports_fixture.h"
#include "tests/support/command_output.h"
#include "tests/support/on_screen.h"

namespace qbtest {
namespace {

using Screens = ReportsTest;

pf::Window* named(const std::string& name) {
  for (pf::Window* w : pf::windowsInZOrder())
    if (w->name() == name) return w;
  return nullptr;
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The preview shows its pages: their picture is drawn.
bool pagesDrawn(pf::Window* preview) {
  QWidget* shown = preview ? pf::qt::widgetFor(preview->id()) : nullptr;
  auto* pages = shown ? shown->findChild<QLabel*>("qb_preview_pages") : nullptr;
  return pages && !pages->pixmap().isNull();
}

// The websites listing started on the Qt view, on a fresh window layer that `desk` sets up
// first (its printers, a PDF to print into). Answers the report's thread.
int startListing(const std::function<void()>& desk = {}) {
  pf::testing::resetRuntime();
  pf::resetWindowLayer();
  pf::qt::install(false);
  pf::qt::installReportOutput();
  if (desk) desk();
  return pf::start(
      [] {
        if (!HasThreadAccess()) MakeThreadAccess();
        qb::Rpt_Websites();
      },
      50000);
}

void leaveView() {
  pf::qt::uninstallReportOutput();
  pf::qt::uninstall();
  pf::testing::resetRuntime();
  pf::resetWindowLayer();
}

TEST_F(Screens, PreviewDrawsAndPrintsIntoPdf) {
  int argc = 1;
  char arg0[] = "screens";
  char* argv[] = {arg0, nullptr};
  QApplication app(argc, argv);
  std::vector<Site> sites;
  for (int i = 0; i < 40; ++i)
    sites.push_back({"Website number " + std::to_string(10 + i),
                     "http://www.example" + std::to_string(i) + ".com/index.html", i % 2 ? "News" : "Shops", i});
  addSites(sites);
  startListing([&] { pf::setPrintToFile(dir.file("report.pdf")); });
  pf::qt::pump(3000, [] { return !pf::openDialogs().empty(); });
  ASSERT_FALSE(pf::openDialogs().empty()) << "the options question";
  pf::answerDialog(pf::openDialogs()[0]->id, 2);
  pf::qt::pump(2000, [] { return named("Rpt_Websites") != nullptr; });
  if (pf::Window* progress = named("Rpt_Websites")) {
    QImage p = pf::qt::screenshot(progress->id());
    EXPECT_FALSE(p.isNull());
    if (const char* folder = std::getenv("QB_SCREENSHOTS"))
      p.save(QString::fromStdString(std::string(folder) + "/report_progress.png"));
  }
  pf::qt::pump(5000, [] { return pagesDrawn(onScreen("_PreviewWindow_")); });
  pf::Window* preview = named("_PreviewWindow_");
  ASSERT_NE(preview, nullptr);
  QImage img = pf::qt::screenshot(preview->id());
  ASSERT_FALSE(img.isNull());
  EXPECT_GT(img.width(), 300);
  if (const char* folder = std::getenv("QB_SCREENSHOTS"))
    img.save(QString::fromStdString(std::string(folder) + "/report_preview.png"));

  preview->userPress(preview->feq("?PREVIEW:PRINTBUTTON"));
  pf::qt::pump(3000, [] { return !pf::printJobs().empty(); });
  pf::setPrintToFile("");
  ASSERT_EQ(pf::printJobs().size(), 1u);
  std::ifstream in(dir.file("report.pdf"), std::ios::binary);
  std::stringstream pdf;
  pdf << in.rdbuf();
  EXPECT_EQ(pdf.str().substr(0, 5), "%PDF-");
  EXPECT_EQ(count(pdf.str(), "/Type /Page\n") + count(pdf.str(), "/Type /Page\r") + count(pdf.str(), "/Type /Page "),
            2);
  leaveView();
}

template <class T>
T* shownWidget() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
  return nullptr;
}

QPushButton* button(QWidget* in, const QString& text) {
  for (QPushButton* b : in->findChildren<QPushButton*>())
    if (b->text().remove('&') == text) return b;
  return nullptr;
}

// Without a printer, Print says so in a box over the preview, which stays open; from the
// box's Print Setup the user prints the report into a PDF file, which holds its pages.
TEST_F(Screens, PrintWithoutPrinterGoesIntoAPdfFromTheBox) {
  int argc = 1;
  char arg0[] = "screens";
  char* argv[] = {arg0, nullptr};
  QApplication app(argc, argv);
  std::vector<Site> sites;
  for (int i = 0; i < 40; ++i)
    sites.push_back(
        {"Website number " + std::to_string(10 + i), "http://www.example" + std::to_string(i) + ".com/", "News", i});
  addSites(sites);
  int thread = startListing([] { pf::setDesktopPrinters({}); });
  const std::string pdf = dir.file("report.pdf");
  pf::qt::pump(3000, [] { return !pf::openDialogs().empty(); });
  ASSERT_FALSE(pf::openDialogs().empty()) << "the options question";
  pf::answerDialog(pf::openDialogs()[0]->id, 1);
  pf::qt::pump(5000, [] { return named("_PreviewWindow_") != nullptr; });
  pf::Window* preview = named("_PreviewWindow_");
  ASSERT_NE(preview, nullptr);

  preview->userPress(preview->feq("?PREVIEW:PRINTBUTTON"));
  pf::qt::pump(3000, [] { return shownWidget<QMessageBox>() != nullptr; });
  QMessageBox* box = shownWidget<QMessageBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_NE(box->text().toStdString().find("No printer is installed"), std::string::npos) << box->text().toStdString();
  if (const char* folder = std::getenv("QB_SCREENSHOTS"))
    box->grab().save(QString::fromStdString(std::string(folder) + "/print_failure.png"));
  ASSERT_NE(button(box, "Print Setup..."), nullptr);
  button(box, "Print Setup...")->click();
  pf::qt::pump(3000, [] { return shownWidget<QPrintDialog>() != nullptr; });
  QPrintDialog* setup = shownWidget<QPrintDialog>();
  ASSERT_NE(setup, nullptr);
  EXPECT_NE(named("_PreviewWindow_"), nullptr) << "the preview stays open";
  auto* printers = setup->findChild<QComboBox*>("printers");
  auto* name = setup->findChild<QLineEdit*>("filename");
  ASSERT_TRUE(printers && name);
  printers->setCurrentIndex(printers->findText("Print to File (PDF)"));
  name->setText(QString::fromStdString(pdf));
  ASSERT_NE(button(setup, "Print"), nullptr);
  button(setup, "Print")->click();
  pf::qt::pump(10000, [&] { return !pf::threadAlive(thread); });
  EXPECT_FALSE(pf::threadAlive(thread)) << "printed, the preview closes";
  ASSERT_EQ(pf::printJobs().size(), 1u);
  EXPECT_EQ(pf::printJobs()[0].output, pdf);
  struct stat st {};
  ASSERT_EQ(stat(pdf.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "it may hold the passwords";

  EXPECT_NE(commandOutput("pdfinfo '" + pdf + "'").find("Pages:           2\n"), std::string::npos)
      << commandOutput("pdfinfo '" + pdf + "' 2>&1");
  std::string page1 = commandOutput("pdftotext -f 1 -l 1 -layout '" + pdf + "' -");
  for (const char* text :
       {"Quillbox", "All by Description", "Website number 10", "http://www.example0.com/", "Page 1"}) {
    SCOPED_TRACE(text);
    EXPECT_NE(page1.find(text), std::string::npos) << page1;
  }
  EXPECT_EQ(page1.find("Page 2"), std::string::npos);
  leaveView();
}

// A long print goes out in slices under a progress window; Cancel stops it, leaves no job
// and no half-written file.
TEST_F(Screens, PrintingShowsProgressAndCancelRemovesThePdf) {
  int argc = 1;
  char arg0[] = "screens";
  char* argv[] = {arg0, nullptr};
  QApplication app(argc, argv);
  std::vector<Site> sites;
  for (int i = 0; i < 6000; ++i)
    sites.push_back(
        {"Website number " + std::to_string(10000 + i), "http://www.example.com/" + std::to_string(i), "News", i});
  addSites(sites);
  const std::string pdf = dir.file("report.pdf");
  int thread = startListing([&] { pf::setPrintToFile(pdf); });
  pf::qt::pump(2000, [] { return !pf::openDialogs().empty(); });
  ASSERT_FALSE(pf::openDialogs().empty()) << "the options question";
  pf::answerDialog(pf::openDialogs()[0]->id, 1);
  auto counted = [] {
    pf::Window* p = named("_PreviewWindow_");
    return p && p->text(p->feq("?PREVIEW:PAGECOUNT")) == "of 207";
  };
  pf::qt::pump(20000, counted);
  ASSERT_TRUE(counted());
  pf::Window* preview = named("_PreviewWindow_");
  preview->userPress(preview->feq("?PREVIEW:PRINTBUTTON"));
  // Cancel comes as soon as the progress shows: a fixed wait lets a quick print end first.
  pf::qt::pump(5000, [] { return onScreen("_PrintProgress_") != nullptr; });
  pf::Window* progress = named("_PrintProgress_");
  ASSERT_NE(progress, nullptr);
  QImage img = pf::qt::screenshot(progress->id());
  EXPECT_FALSE(img.isNull());
  if (const char* folder = std::getenv("QB_SCREENSHOTS"))
    img.save(QString::fromStdString(std::string(folder) + "/print_progress.png"));
  ASSERT_NE(named("_PrintProgress_"), nullptr) << "still printing";
  progress->userPress(progress->feq("?PROGRESS:CANCEL"));
  pf::qt::pump(5000, [&] { return !pf::threadAlive(thread); });
  pf::setPrintToFile("");
  EXPECT_FALSE(pf::threadAlive(thread));
  EXPECT_TRUE(pf::printJobs().empty());
  EXPECT_FALSE(std::ifstream(pdf).good()) << "the cancelled PDF is removed";
  leaveView();
}

// The websites listing on the Qt view, run up to its preview (logon IDs left out). Answers
// the preview once it is on the screen with its pages drawn (the window shows a moment
// before them), nullptr when it did not come.
pf::Window* listingPreview() {
  startListing();
  pf::qt::pump(3000, [] { return !pf::openDialogs().empty(); });
  if (pf::openDialogs().empty()) return nullptr;
  pf::answerDialog(pf::openDialogs()[0]->id, 1);
  pf::qt::pump(10000, [] { return pagesDrawn(onScreen("_PreviewWindow_")); });
  pf::Window* preview = onScreen("_PreviewWindow_");
  return pagesDrawn(preview) ? preview : nullptr;
}

// The progress window leaves the screen (and the window manager's list) for the preview,
// whether the walk ended before page 1 was laid out or goes on beneath the preview.
TEST_F(Screens, TheProgressWindowIsOffTheScreenWhileThePreviewShows) {
  int argc = 1;
  char arg0[] = "screens";
  char* argv[] = {arg0, nullptr};
  QApplication app(argc, argv);
  struct Case {
    const char* road;
    int sites;
  } cases[] = {{"one page, previewed when the walk has ended", 5},
               {"page 1 previewed while the rest is laid out", 200}};
  int onFile = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.road);
    std::vector<Site> sites;
    for (; onFile < c.sites; ++onFile)
      sites.push_back({"Website " + std::to_string(1000 + onFile), "http://x", "News"});
    addSites(sites);
    pf::Window* preview = listingPreview();
    pf::Window* progress = named("Rpt_Websites");
    EXPECT_NE(preview, nullptr);
    ASSERT_NE(progress, nullptr) << "open beneath the preview until the report ends";
    QWidget* shown = pf::qt::widgetFor(progress->id());
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->isVisible());
    leaveView();
  }
}

// On a screen of two device pixels to the point the pages are drawn with twice the pixels,
// at the same size: sharp, not a picture blown up.
TEST_F(Screens, PreviewPagesAreDrawnAtTheScreensPixelRatio) {
  qputenv("QT_SCALE_FACTOR", "2");
  int argc = 1;
  char arg0[] = "screens";
  char* argv[] = {arg0, nullptr};
  QApplication app(argc, argv);
  qunsetenv("QT_SCALE_FACTOR");
  addSites({{"Website 1000", "http://x", "News"}});
  pf::Window* preview = listingPreview();
  ASSERT_NE(preview, nullptr);
  auto* pages = pf::qt::widgetFor(preview->id())->findChild<QLabel*>("qb_preview_pages");
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->devicePixelRatioF(), 2.0);
  QPixmap drawn = pages->pixmap();
  EXPECT_EQ(drawn.devicePixelRatio(), 2.0);
  EXPECT_EQ(drawn.deviceIndependentSize().toSize(), pages->size());
  // A page of 210 mm or more at 100 per cent on a 96 dpi screen: some 790 points wide.
  EXPECT_GT(drawn.width(), 2 * 790);
  leaveView();
}

}  // namespace
}  // namespace qbtest
