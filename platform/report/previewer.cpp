/*
 * Runs the print preview window as one event loop. PreviewDisplay sets the page, layout and zoom,
 * then handles each event: show refreshes every field and asks the installed report output to
 * paint the pages, while showCount refreshes only the count and the paging buttons. While `more`
 * is given, a one-tick timer lays out further pages, and a print asked for meanwhile waits in
 * `pending` until the last page exists. askPages runs a small dialog that fills PAGESTOPRINT from
 * a typed range. The members page_, across_, down_ and zoom_ outlive the loop for the getters.
 */
#include "platform/report/previewer.h"

#include <algorithm>

#include "platform/core/strings.h"
#include "platform/core/value.h"
#include "platform/report/print.h"
#include "platform/report/report_output.h"
#include "platform/runtime/message.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"

namespace pf {

namespace {

// Truncates toward zero whatever toNumber makes of the typed text.
int number(const std::string& text) { return static_cast<int>(toNumber(text)); }

}  // namespace

void ReportPreviewer::showCount(Window& w, const PageSource& pages) {
  int n = std::max(1, pages.count());
  // The count shown is the raw one, so an empty source reads "of 0"; "..." marks pages still being
  // laid out.
  w.setText(w.feq("?PREVIEW:PAGECOUNT"), "of " + std::to_string(pages.count()) + (building_ ? "..." : ""));
  // Next is off when no page lies past this screenful: with page 5, 2 across by 2 down and 8
  // pages, 5 + 4 = 9 > 8.
  bool first = page_ <= 1, last = page_ + across_ * down_ > n;
  for (const char* c : {"?PREVIEW:PREVBUTTON", "?PREVIEW:PREVPAGE"}) first ? w.disable(w.feq(c)) : w.enable(w.feq(c));
  for (const char* c : {"?PREVIEW:NEXTBUTTON", "?PREVIEW:NEXTPAGE"}) last ? w.disable(w.feq(c)) : w.enable(w.feq(c));
}

void ReportPreviewer::show(Window& w, const PageSource& pages) {
  int n = std::max(1, pages.count());
  // A page past a smaller or empty source falls back into range; an empty source counts as one
  // page.
  page_ = std::clamp(page_, 1, n);
  w.setText(w.feq("?PREVIEW:PAGE"), std::to_string(page_));
  w.setText(w.feq("?PREVIEW:ACROSS"), std::to_string(across_));
  w.setText(w.feq("?PREVIEW:DOWN"), std::to_string(down_));
  w.setText(w.feq("?PREVIEW:ZOOM"), std::to_string(zoom_));
  showCount(w, pages);
  ReportOutput* output = reportOutput();
  // False from showPages means the page area was not ready, and the event loop retries on a timer
  // tick; with no output nothing is painted and nothing is retried.
  unpainted_ = output && !output->showPages(w, w.feq("?PREVIEW:PAGEAREA"), pages, page_, across_, down_, zoom_);
}

bool ReportPreviewer::askPages(const PageSource& pages) {
  Window d("_PagesToPrint_");
  int n = pages.count();
  d.open();
  // Starts with every page, e.g. "1-12" for 12 pages, or "1" for one page or none.
  d.setText(d.feq("?PAGES"), n > 1 ? "1-" + std::to_string(n) : "1");
  bool chosen = false;
  while (d.accept()) {
    if (d.event() != EVENT::Accepted) continue;
    if (d.field() == d.feq("?OK")) {
      d.update();
      std::vector<int> list = parsePageRange(d.text(d.feq("?PAGES")), n);
      // An empty list means the text did not parse or named a page outside 1..n; the user stays in
      // the field to correct it.
      if (list.empty()) {
        message("Give pages between 1 and " + std::to_string(n) + ", for example 1-3,5.", "Pages to Print",
                Icon::Exclamation);
        d.select(d.feq("?PAGES"));
        continue;
      }
      // Pages keep their typed order and repeats, so "1-3,2" prints page 2 twice.
      PAGESTOPRINT = list;
      chosen = true;
      d.close();
    } else if (d.field() == d.feq("?CANCEL")) {
      d.close();
    }
  }
  return chosen;
}

bool ReportPreviewer::PreviewDisplay(const PageSource& doc, int zoom, int page, int down, int across,
                                     const std::function<bool()>& more, const std::function<bool()>& printNow) {
  page_ = page;
  zoom_ = zoom;
  // The layout is held to 1..4 each way; the page is checked only when shown.
  down_ = std::clamp(down, 1, 4);
  across_ = std::clamp(across, 1, 4);
  PAGESTOPRINT.clear();
  // Layout goes on only when a `more` callback was given.
  building_ = static_cast<bool>(more);
  unpainted_ = false;
  // Read fresh each time, since the count grows while pages are laid out; never below 1.
  auto n = [&] { return std::max(1, doc.count()); };
  // What the user asked for that needs every page: done once the last one is laid out.
  enum class Pending { None, Print, AskPages } pending = Pending::None;

  Window w("_PreviewWindow_");
  // Placement is restored before the window opens; maximising comes after the window is open.
  if (restorePlacement) restorePlacement(w);
  if (!ALLOWUSERZOOM) w.disable(w.feq("?PREVIEW:ZOOM"));
  w.open();
  if (MAXIMIZE) w.setProp(0, Prop::Maximize, 1);
  if (building_) w.setTimer(1);
  bool print = false;
  // The pages chosen (every page unless PAGESTOPRINT holds fewer) go out; the preview ends
  // unless printing could not start, when the user stays to go on from here.
  auto printChosen = [&] {
    // Every page when none were chosen; the count is final here, because printing waits for layout
    // to end.
    if (PAGESTOPRINT.empty())
      for (int i = 1; i <= doc.count(); ++i) PAGESTOPRINT.push_back(i);
    // If printing could not start, the chosen pages are dropped too, and the window stays open for
    // the user to try again.
    if (printNow && !printNow()) {
      PAGESTOPRINT.clear();
      return;
    }
    print = true;
    w.close();
  };
  const int area = w.feq("?PREVIEW:PAGEAREA");
  // Stretches the page area from its top edge to the window's full width and bottom; skipped while
  // the window is no taller than that edge.
  auto fitArea = [&] {
    const Control* c = w.control(area);
    int width = static_cast<int>(w.propInt(0, Prop::Width));
    int height = static_cast<int>(w.propInt(0, Prop::Height));
    if (c && width > 0 && height > c->y) w.setPosition(area, 0, c->y, width, height - c->y);
  };
  while (w.accept()) {
    int e = w.event();
    int f = w.field();
    auto is = [&](const char* name) { return f == w.feq(name); };
    if (e == EVENT::OpenWindow || e == EVENT::Sized || e == EVENT::Maximized || e == EVENT::Restored) {
      fitArea();
      show(w, doc);
      // Painting failed because the area did not exist yet: a timer tick retries it.
      if (unpainted_) w.setTimer(1);
      continue;
    }
    if (e == EVENT::Timer && unpainted_) {
      // The view made the page area after the window opened (no resize follows under
      // every window manager): the pages are drawn on the next turn.
      show(w, doc);
      // The timer stops only when nothing is left to retry and no layout is running; while
      // building, the same tick goes on to lay out more pages.
      if (!unpainted_ && !building_) w.setTimer(0);
      if (!building_) continue;
    }
    if (e == EVENT::Timer && building_) {
      int before = doc.count();
      building_ = more();
      if (!building_ && !unpainted_) w.setTimer(0);
      // A page on screen that was still to come is drawn now.
      if (before < page_ + across_ * down_ - 1 && doc.count() > before)
        show(w, doc);
      else
        showCount(w, doc);
      // Once the last page is laid out, a held request runs: Print prints at once, Pages to Print
      // asks first.
      if (building_ || pending == Pending::None) continue;
      bool asked = pending == Pending::AskPages;
      pending = Pending::None;
      if (!asked || askPages(doc)) printChosen();
      continue;
    }
    if (e == EVENT::CloseWindow) {
      if (savePlacement) savePlacement(w);
      continue;
    }
    if (e != EVENT::Accepted) continue;
    if (is("?PREVIEW:PRINT") || is("?PREVIEW:PRINTBUTTON")) {
      // While pages are still coming the request is only remembered; clicking again just sets it
      // again.
      if (building_) {
        pending = Pending::Print;
        continue;
      }
      printChosen();
    } else if (is("?PREVIEW:EXIT") || is("?PREVIEW:EXITBUTTON")) {
      w.close();
    } else if (is("?PREVIEW:PAGESTOPRINT")) {
      if (building_) {
        pending = Pending::AskPages;
      } else if (askPages(doc)) {
        printChosen();
      }
    } else if (is("?PREVIEW:NEXTPAGE") || is("?PREVIEW:NEXTBUTTON")) {
      // Moves a screenful forward only if that screenful starts on an existing page: 2 by 2 on 8
      // pages goes from page 1 to 5, but not from 5.
      if (page_ + across_ * down_ <= n()) page_ += across_ * down_;
      show(w, doc);
    } else if (is("?PREVIEW:PREVPAGE") || is("?PREVIEW:PREVBUTTON")) {
      // Back one screenful, never below page 1.
      page_ = std::max(1, page_ - across_ * down_);
      show(w, doc);
    } else if (is("?PREVIEW:JUMPTOPAGE")) {
      w.select(w.feq("?PREVIEW:PAGE"));
    } else if (is("?PREVIEW:PAGE")) {
      page_ = std::clamp(number(w.text(f)), 1, n());
      show(w, doc);
    } else if (is("?PREVIEW:ACROSS")) {
      across_ = std::clamp(number(w.text(f)), 1, 4);
      show(w, doc);
    } else if (is("?PREVIEW:DOWN")) {
      down_ = std::clamp(number(w.text(f)), 1, 4);
      show(w, doc);
    } else if (is("?PREVIEW:ZOOM")) {
      int z = number(w.text(f));
      // A zoom outside 10..400 is ignored; the redraw then puts the old value back in the field.
      if (z >= 10 && z <= 400) zoom_ = z;
      show(w, doc);
    }
  }
  // Leaving without printing drops any pages chosen on the way.
  if (!print) PAGESTOPRINT.clear();
  building_ = false;
  return print;
}

}  // namespace pf
