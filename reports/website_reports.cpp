// The five website listings, the visits report and the data integrity check.
#include <string>

#include "data/globals.h"
#include "platform/classes/error_manager.h"
#include "platform/core/strings.h"
#include "platform/runtime/message.h"
#include "platform/store/bind.h"
#include "reports/report_pass.h"
#include "reports/reports.h"
#include "shell/procedures.h"

namespace qb {

namespace {

constexpr std::int32_t Navy = 0x800000;
const pf::ReportFont HeaderFont{"MS Sans Serif", 8};
const pf::ReportFont TitleFont{"Arial", 14, false, false, Navy};
const pf::ReportFont DetailFont{"Arial", 8};

// The right-aligned subtitle of the page header, with its position and size in the report's
// coordinates.
struct Subtitle {
  std::string text;
  double x, y, w, h;
};

// Everything that differs between the five listings: procedure name, subtitle, key, whether the
// step value is the category, an optional filter expression, and the store note's x and width,
// which default to 62 and 93.
struct Listing {
  const char* procedure;
  Subtitle subtitle;
  // A function returning the key, called by runListing when the listing runs.
  const pf::KeyDesc& (*key)();
  bool byCategory;
  std::string filter;
  double storeX = 62, storeW = 93;
};

// The question of every listing; blank store note and no IDs unless "&Include".
void askIncludeIds(std::uint8_t& includeIds, pf::String<30>& store) {
  int answer = pf::message("Include your Logon ID and Passwords in this report?", "Report options...",
                           pf::Icon::Question, "&Exclude|&Include", 1);
  // Any other answer leaves both values as they were, which for a fresh listing means no IDs and a
  // blank note.
  if (answer == 1) {
    includeIds = 0;
    store.clear();
  } else if (answer == 2) {
    includeIds = 1;
    store = "Store in a safe place";
  }
}

// Builds the header, detail and footer, then wires the pass. The question runs before the walk,
// and each record prints one detail line. The locals, w and its lambdas all live on this frame, so
// the captures by reference stay valid for the whole of Execute.
void runListing(const Listing& l, const std::function<void(ReportPass&)>& extra = {}) {
  std::uint8_t LOC_INCLUDEIDS = 0;
  pf::String<20> LOC_LOGON;
  pf::String<25> LOC_PWORD;
  pf::String<30> LOC_STORE;

  ReportPass w(l.procedure);
  pf::Report& r = w.report;
  auto& h = r.header(1, 0, 206, 21, HeaderFont);
  r.text(h, "?STRING12", "Quillbox", 7, 7, 55, 7).withFont(TitleFont);
  r.field(h, "?LOC:STORE", pf::use(LOC_STORE, "s30"), l.storeX, 8, l.storeW, 5, pf::Align::Center).underline();
  r.text(h, "?STRING16", l.subtitle.text, l.subtitle.x, l.subtitle.y, l.subtitle.w, l.subtitle.h, pf::Align::Right);
  r.text(h, "?HEADERTITLE:1", "Description/Address", 7, 16, 34, 4);
  r.text(h, "?HEADERTITLE:2", "Category", 77, 16, 29, 4);
  r.text(h, "?HEADERTITLE:3", "Logon ID", 120, 16, 15, 4);
  r.text(h, "?HEADERTITLE:4", "Password", 156, 16, 15, 4);
  r.text(h, "?HEADERTITLE:5", "Visits", 185, 16, 9, 4);
  r.line(h, "?LINE2", 7, 20, 185, 0);

  auto& d = r.detail("?DETAIL", 203, 8, DetailFont);
  r.line(d, "?DETAILLINE:0", 0, 0, 0, 6);
  r.field(d, "?WEB:DESCRIPTION", pf::use(WEB->DESCRIPTION, "s45"), 8, 0, 68, 5).bold();
  r.field(d, "?WEB:CATEGORY", pf::use(WEB->CATEGORY, "s25"), 78, 0, 41, 5);
  r.field(d, "?LOC:LOGON", pf::use(LOC_LOGON, "s20"), 121, 0, 34, 5);
  r.field(d, "?LOC:PWORD", pf::use(LOC_PWORD, "s25"), 157, 0, 43, 5);
  r.field(d, "?WEB:WEBADDRESS", pf::use(WEB->WEBADDRESS, "s254"), 8, 3, 170, 5);
  r.field(d, "?WEB:VISITS", pf::use(WEB->VISITS, "N8B"), 181, 3, 14, 5, pf::Align::Right);
  addReportFooter(r);

  w.key = &l.key();
  // The step manager's value is the category for listings that set byCategory, and the description
  // otherwise, matching the field their key sorts by.
  w.valueField = l.byCategory ? pf::use(WEB->CATEGORY) : pf::use(WEB->DESCRIPTION);
  w.filter = l.filter;
  w.beforeWalk = [&] { askIncludeIds(LOC_INCLUDEIDS, LOC_STORE); };
  w.process.step = [&] {
    // Left blank unless the user chose to include IDs.
    LOC_LOGON.clear();
    LOC_PWORD.clear();
    if (LOC_INCLUDEIDS == 1) {
      // Printed cut to the column although the record holds more.
      LOC_LOGON = pf::trim(WEB->LOGONID.view());
      LOC_PWORD = pf::trim(WEB->PASSWORD.view());
    }
    w.report.print("?DETAIL");
  };
  // Runs after the default wiring so it can wrap or replace it, as Rpt_WebsitesSelectedCat does
  // with beforeWalk.
  if (extra) extra(w);
  // The pass's answer becomes the global response the caller reads.
  pf::setGlobalResponse(w.Execute());
}

}  // namespace

void Rpt_Websites() {
  // No filter: every record the description key holds is listed.
  runListing({"Rpt_Websites", {"All by Description", 164, 8, 29, 5}, WEB_KeyDescription, false, {}});
}

void Rpt_WebsitesByCat() {
  runListing({"Rpt_WebsitesByCat", {"All by Category", 167, 8, 27, 5}, WEB_CategoryKey, true, {}});
}

void Rpt_FavoritesOnly() {
  runListing({"Rpt_FavoritesOnly", {"Favorites Only", 163, 8, 28, 5}, WEB_KeyDescription, false, "WEB:FavouriteYN=1"});
}

void Rpt_WebsitesSecurityOnly() {
  // The two trailing numbers move the store note to x 77, width 55. The default note would span 62
  // to 155 and run into this longer subtitle starting at 136; the moved one ends at 132.
  runListing({"Rpt_WebsitesSecurityOnly",
              {"Only websites with an ID and/or Password.", 136, 8, 58, 5},
              WEB_KeyDescription,
              false,
              "CLIP(WEB:LogonID) > '' OR CLIP( WEB:Password) > ''",
              77,
              55});
}

void Rpt_WebsitesSelectedCat() {
  // Letter case ignored, as the category key compares names.
  runListing({"Rpt_WebsitesSelectedCat",
              {"By a selected category only", 154, 8, 39, 5},
              WEB_CategoryKey,
              true,
              "UPPER(CLIP(WEB:Category))=UPPER(CLIP(GLO:DelCategory))"},
             [](ReportPass& w) {
               // The listing's own question is copied out before beforeWalk is replaced, so the
               // new closure can still call it after the picker.
               auto question = w.beforeWalk;
               w.beforeWalk = [question] {
                 // Binds the name used in the filter expression to the global's buffer, so the
                 // filter reads the picked category when the view evaluates it.
                 pf::bind("GLO:DelCategory", pf::BoundValue{pf::FieldType::String, GLO_DelCategory.b, 25});
                 // Request and response are reset so the picker starts from neither the previous
                 // procedure's request nor its response.
                 pf::setGlobalRequest(pf::Request::None);
                 pf::setGlobalResponse(pf::Response::None);
                 // The picker leaves its choice in GLO:DelCategory; its answer is not read.
                 procedure(Proc::Win_SelectCategory)();
                 question();
               };
               // The picked category is cleared after the pass has closed WSites again.
               w.afterClose = [] { GLO_DelCategory.clear(); };
             });
}

// Builds its own layout rather than using runListing: no question, no IDs, date columns, and a
// numeric step manager over visit counts.
void Rpt_Visits() {
  ReportPass w("Rpt_Visits");
  pf::Report& r = w.report;
  auto& h = r.header(1, 0, 206, 21, HeaderFont);
  r.text(h, "?STRING12", "Quillbox", 7, 7, 55, 7).withFont(TitleFont);
  r.text(h, "?STRING16", "Sorted by visits.", 165, 9, 28, 5, pf::Align::Right);
  r.text(h, "?HEADERTITLE:1", "Description", 7, 16, 34, 4);
  r.text(h, "?HEADERTITLE:2", "Category", 77, 16, 29, 4);
  r.text(h, "?HEADERTITLE:5", "Added", 123, 16, 15, 4);
  r.text(h, "?HEADERTITLE:6", "Updated", 141, 16, 15, 4);
  r.text(h, "?HEADERTITLE:4", "Last visit", 159, 16, 15, 4);
  r.text(h, "?HEADERTITLE:3", "Visits to date", 176, 16, 20, 4);
  r.line(h, "?LINE2", 7, 20, 185, 0);

  // Detail height 3 rather than 8: one line per website, with no address line below.
  auto& d = r.detail("?DETAIL", 203, 3, DetailFont);
  r.line(d, "?DETAILLINE:0", 0, 0, 0, 6);
  r.field(d, "?WEB:DESCRIPTION", pf::use(WEB->DESCRIPTION, "s45"), 8, 0, 68, 3).bold();
  r.field(d, "?WEB:CATEGORY", pf::use(WEB->CATEGORY, "s25"), 78, 0, 41, 3);
  r.field(d, "?WEB:DATEADDED", pf::use(WEB->DATEADDED, "D017B"), 124, 0, 13, 3);
  r.field(d, "?WEB:DATEUPDATED", pf::use(WEB->DATEUPDATED, "D017B"), 142, 0, 13, 3);
  r.field(d, "?WEB:LASTVISIT", pf::use(WEB->LASTVISIT, "D017B"), 160, 0, 14, 3);
  r.field(d, "?WEB:VISITS", pf::use(WEB->VISITS, "N8B"), 180, 0, 19, 3, pf::Align::Right).bold();
  addReportFooter(r, "Excludes any websites that have not yet been visited.");

  w.key = &WEB_VisitsKey();
  w.valueField = pf::use(WEB->VISITS);
  // Visits are a number, so Setup uses the numeric step manager and leaves the case setting of the
  // text step alone.
  w.numericValue = true;
  // Passed to StepLongInit instead of the default 5.
  w.stepControls = 0x14;
  w.process.step = [&] { w.report.print("?DETAIL"); };
  pf::setGlobalResponse(w.Execute());
}

// One reason per failed check, in this order.
static std::vector<std::string> integrityReasons(const std::string& address, std::int32_t visits,
                                                 const std::string& category, const std::string& description) {
  // Checks are independent, so one record can yield up to five reasons, each printed as its own
  // detail line.
  std::vector<std::string> out;
  if (pf::clip(pf::lower(pf::sub(address, 1, 4))) != "http")
    out.push_back("URL does not begin with http - Is this OK?");
  if (pf::trim(address) == "http://www.") out.push_back("No URL, has 'http://www.' only?");
  if (visits == 0) out.push_back("This website has not been visited to date");
  if (pf::isBlank(category)) out.push_back("This website does not have a category?");
  if (pf::isBlank(description)) out.push_back("This website does not have a description?");
  return out;
}

// Lists every failed check of every website, counts them, and tells the user when a completed pass
// found none.
void Rpt_Integrity() {
  pf::String<45> LOC_RPTSTRG;
  std::int32_t LOC_ISSUECOUNT = 0;

  ReportPass w("Rpt_Integrity");
  pf::Report& r = w.report;
  auto& h = r.header(1, 0, 206, 21, HeaderFont);
  r.text(h, "?STRING12", "Integrity Report", 7, 7, 55, 7).withFont(TitleFont);
  r.text(h, "?HEADERTITLE:1", "Description/Address", 7, 16, 34, 4);
  r.text(h, "?HEADERTITLE:2", "Category", 80, 16, 29, 4);
  r.text(h, "?HEADERTITLE:5", "Reason", 123, 16, 15, 4);
  r.line(h, "?LINE2", 7, 20, 185, 0);

  auto& d = r.detail("?DETAIL", 203, 8, DetailFont);
  r.line(d, "?DETAILLINE:0", 0, 0, 0, 6);
  r.field(d, "?WEB:DESCRIPTION", pf::use(WEB->DESCRIPTION, "s45"), 8, 0, 71, 5).bold();
  r.field(d, "?WEB:CATEGORY", pf::use(WEB->CATEGORY, "s25"), 81, 0, 41, 5);
  r.field(d, "?LOC:RPTSTRG", pf::use(LOC_RPTSTRG, "s45"), 124, 0, 74, 5);
  r.field(d, "?WEB:WEBADDRESS", pf::use(WEB->WEBADDRESS, "s254"), 8, 3, 194, 5);
  addReportFooter(r);

  w.key = &WEB_KeyDescription();
  // Every website is checked: one without a description is not in the key.
  w.leftOutByKey = "CLIP(WEB:Description) = ''";
  w.valueField = pf::use(WEB->DESCRIPTION);
  // A record with no failed check prints nothing and leaves the count unchanged.
  w.process.step = [&] {
    for (const std::string& reason : integrityReasons(std::string(WEB->WEBADDRESS.view()), WEB->VISITS,
                                                      WEB->CATEGORY.clip(), WEB->DESCRIPTION.clip())) {
      LOC_RPTSTRG = reason;
      w.report.print("?DETAIL");
      ++LOC_ISSUECOUNT;
    }
  };
  // The message needs both a completed pass and a zero count, so a cancelled pass says nothing.
  w.afterClose = [&] {
    if (w.RESPONSE == pf::Response::Completed && LOC_ISSUECOUNT == 0)
      pf::message("All website records have been checked and no irregularities were found.", "Process complete...",
                  pf::Icon::Information);
    LOC_ISSUECOUNT = 0;
  };
  pf::setGlobalResponse(w.Execute());
}

}  // namespace qb
