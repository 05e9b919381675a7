/*
 * Adds, edits or shows one website record, with two address helpers the form uses. Setup opens the
 * category and website files, builds the date and visit texts shown beside the record, binds each
 * record field to its control, and in view mode disables the editing controls; the category
 * drop-down fills WEB->CATEGORY, and ExecuteUpdate runs the category form. OnAccepted sends each
 * button to a helper that answers true when handling stops there; otherwise the base controller
 * runs. Accepting the address field, or a field event on OK, lower-cases the address's scheme and
 * host.
 */
#include "sites/update_websites.h"

#include "data/access.h"
#include "data/dictionary.h"
#include "data/globals.h"
#include "platform/classes/drop_combo_lookup.h"
#include "platform/classes/error_manager.h"
#include "platform/classes/window_controller.h"
#include "platform/core/pictures.h"
#include "platform/core/strings.h"
#include "platform/core/visible_text.h"
#include "platform/runtime/message.h"
#include "platform/store/view.h"
#include "platform/ui/keys.h"
#include "platform/ui/ui.h"
#include "shell/procedures.h"

namespace qb {

std::string normaliseAddress(const std::string& address) {
  std::string s = pf::trim(address);
  std::size_t start = 0;
  std::size_t scheme = s.find("://");
  std::size_t firstSep = s.find_first_of("/?#");
  if (scheme != std::string::npos && scheme < firstSep) {
    start = scheme + 3;
  } else {
    std::size_t colon = s.find(':');
    // "mailto:Name@Host": the scheme, and the host after the '@'.
    if (colon != std::string::npos && colon < firstSep && s.find('.') > colon) {
      std::string out = pf::lower(s.substr(0, colon + 1));
      std::string rest = s.substr(colon + 1);
      std::size_t at = rest.rfind('@');
      if (at != std::string::npos) rest = rest.substr(0, at + 1) + pf::lower(rest.substr(at + 1));
      return out + rest;
    }
  }
  // The host part ends at the first separator after the scheme, or at the end of the text.
  std::size_t end = s.find_first_of("/?#", start);
  if (end == std::string::npos) end = s.size();
  // Letters of the user part before an '@' in the host part are the user's.
  std::size_t at = s.rfind('@', end);
  // An '@' before the scheme's end does not start a user part.
  std::size_t hostStart = (at != std::string::npos && at >= start) ? at + 1 : start;
  return pf::lower(s.substr(0, start)) + s.substr(start, hostStart - start) +
         pf::lower(s.substr(hostStart, end - hostStart)) + s.substr(end);
}

bool addressMissing(const std::string& address) {
  std::string s = pf::lower(pf::trim(address));
  return s.empty() || s == "http://www.";
}

namespace {

constexpr int HistoryKey = pf::Key::Ctrl | pf::Key::Quote;  // 734

std::string d017(std::int32_t day) { return pf::format(pf::Value(static_cast<std::int64_t>(day)), "@D017"); }

class UpdateWebsitesWindow : public pf::WindowController {
 public:
  UpdateWebsitesWindow() : WindowController("UpdateWebsites") { InstanceMarker = &GLO_UpdateWebsitesThread; }

  pf::Answer RunEventLoop() override;
  pf::Answer Setup() override;
  pf::Answer TearDown() override;
  // A primed record starts with text colour 1, the value okChecks also puts in place of 0.
  void PrimeHook() override { WEB->TEXTCOLOR = 1; }
  pf::Response Execute() override;
  pf::Response ExecuteUpdate(int number, pf::Request request) override;
  pf::Answer OnAccepted() override;
  pf::Answer OnFieldEvent() override;

 private:
  int feq(const char* name) { return win().feq(name); }
  bool viewMode() const { return ORIGINALREQUEST == pf::Request::View; }
  // Each answers true when the button's handling stops here.
  bool prime();
  bool clearAddress();
  bool paste();
  bool deleteNotes();
  bool okChecks();
  void addHistory();
  // Puts focus back on a control when a step stops.
  void stop(int control) { win().select(control); }

  // Display-only texts bound to LOC: controls; built once in Setup and not stored in the record.
  std::string LOC_DATEADDED, LOC_DATEUPDATED, LOC_LASTVISITED, LOC_VISITS;
  pf::View catView{Category()};
  pf::DropComboLookup combo;
};

pf::Answer UpdateWebsitesWindow::Setup() {
  if (auto rc = SetupBegin(); rc != pf::Answer::Continue) return rc;
  FIRSTFIELD = feq("?WEB:NAMECOMMENT:PROMPT");
  WindowInitHistory(HistoryKey);
  for (const char* c : {"?WEB:DESCRIPTION", "?WEB:WEBADDRESS", "?WEB:LOGONID", "?WEB:PASSWORD", "?WEB:QZVT_YN",
                        "?WEB:HIGHLIGHT", "?WEB:HIGHLIGHT2", "?WEB:FAVOURITEYN", "?WEB:TEXTCOLOR"})
    WindowAddHistoryField(feq(c));
  WindowAddSaveFile(Access_WSites());
  WindowAddButton(feq("?CANCEL"), pf::Response::Cancelled);
  PRIMARY = &Relate_WSites();
  if (SetupFiles({&Relate_Category(), &Relate_WSites()}) != 0) return pf::Answer::LeaveLoop;

  std::int32_t today = pf::today();
  // A record with no added date, as a new one, shows today as added and as updated; one added but
  // never updated shows today as updated.
  LOC_DATEADDED = "Added:     " + d017(WEB->DATEADDED != 0 ? WEB->DATEADDED.get() : today);
  LOC_DATEUPDATED = "Updated:  " + d017(WEB->DATEADDED != 0 && WEB->DATEUPDATED != 0 ? WEB->DATEUPDATED.get() : today);
  LOC_LASTVISITED = WEB->LASTVISIT != 0 ? "Last visit:  " + d017(WEB->LASTVISIT) : "Last visit:  - -";
  LOC_VISITS = "Number of visits:  " + pf::format(pf::Value(static_cast<std::int64_t>(WEB->VISITS.get())), "@N10");

  if (viewMode()) {
    // View mode sets each action to 1, has no OK control and skips PrepareFiles.
    INSERTACTION = CHANGEACTION = DELETEACTION = 1;
    CANCELACTION = 0;
    OKCONTROL = 0;
  } else {
    CHANGEACTION = 2;
    OKCONTROL = feq("?OK");
    // A non-Continue answer from PrepareFiles ends Setup as Handled before the window opens.
    if (PrepareFiles() != pf::Answer::Continue) return pf::Answer::Handled;
  }

  pf::Window& w = win();
  // Bound by control name without the '?', which feq lookups use.
  w.bind("WEB:DESCRIPTION", pf::use(WEB->DESCRIPTION));
  w.bind("WEB:WEBADDRESS", pf::use(WEB->WEBADDRESS));
  w.bind("WEB:LOGONID", pf::use(WEB->LOGONID));
  w.bind("WEB:PASSWORD", pf::use(WEB->PASSWORD));
  w.bind("WEB:HIGHLIGHT", pf::use(WEB->HIGHLIGHT));
  w.bind("WEB:FAVOURITEYN", pf::use(WEB->FAVOURITEYN));
  w.bind("WEB:QZVT_YN", pf::use(WEB->QZVT_YN));
  w.bind("WEB:HIGHLIGHT2", pf::use(WEB->HIGHLIGHT2));
  w.bind("WEB:TEXTCOLOR", pf::use(WEB->TEXTCOLOR));
  w.bind("WEB:SITENOTES", pf::use(WEB->SiteNotes));
  w.bind("LOC:DATEADDED", pf::use(LOC_DATEADDED));
  w.bind("LOC:DATEUPDATED", pf::use(LOC_DATEUPDATED));
  w.bind("LOC:LASTVISITED", pf::use(LOC_LASTVISITED));
  w.bind("LOC:VISITS", pf::use(LOC_VISITS));
  OpenWindow();
  // In view mode the listed controls are disabled once the window is open.
  if (viewMode())
    for (const char* c : {"?WEB:DESCRIPTION", "?WEB:WEBADDRESS", "?CAT:CATEGORY", "?WEB:LOGONID", "?PRIMEBUT",
                          "?CLEARBUT", "?ADDHISTBUT", "?WEB:PASSWORD", "?WEB:HIGHLIGHT", "?WEB:FAVOURITEYN",
                          "?WEB:SITENOTES", "?DELNOTESBUT", "?PASTEBUT", "?OK"})
      w.disable(feq(c));

  combo.DropComboInit(pf::use(CAT->CATEGORY), feq("?CAT:CATEGORY"), catView, Relate_Category(), *this, 1, 0, 0);
  combo.ENTRYCOMPLETION = 0;
  combo.ASKPROCEDURE = 1;
  combo.ViewAddSortOrder(nullptr);
  // Keeps "All Categories" out of the list.
  combo.ViewSetFilter("CAT:Category <> 'All Categories'");
  combo.DropAddDisplayField(pf::use(CAT->CATEGORY));
  // The chosen category name is copied into the website's CATEGORY field.
  combo.DropAddUpdateField(pf::use(CAT->CATEGORY), pf::use(WEB->CATEGORY));
  combo.DEFAULTFILL = 0;
  WindowAddComponent(combo);
  SetupEnd();
  return pf::Answer::Continue;
}

pf::Answer UpdateWebsitesWindow::RunEventLoop() {
  switch (ORIGINALREQUEST) {
    case pf::Request::View: win().setCaption("View Only Mode"); break;
    case pf::Request::Insert: win().setCaption("Add Website"); break;
    case pf::Request::Change: win().setCaption("Edit Website"); break;
    default: win().setCaption(""); break;
  }
  return WindowController::RunEventLoop();
}

pf::Response UpdateWebsitesWindow::Execute() {
  pf::Response r = WindowController::Execute();
  // View mode reports Cancelled whatever the base returned.
  return viewMode() ? pf::Response::Cancelled : r;
}

pf::Answer UpdateWebsitesWindow::TearDown() {
  // The caller finds the record just written in its buffer, not the copy kept before.
  bool written = RESPONSE == pf::Response::Completed &&
                 (ORIGINALREQUEST == pf::Request::Insert || ORIGINALREQUEST == pf::Request::Change);
  // The position is taken before the base TearDown runs and read again after it.
  pf::Position pos = written ? WSites().position() : pf::Position{};
  if (auto rc = WindowController::TearDown(); rc != pf::Answer::Continue) return rc;
  // A record gone meanwhile leaves the copy kept before.
  if (written && !pos.empty()) (void)WSites().get(pos);
  return TearDownEnd();
}

pf::Response UpdateWebsitesWindow::ExecuteUpdate(int /*number*/, pf::Request request) {
  // In view mode no category form runs.
  if (viewMode()) return pf::Response::Cancelled;
  // The category form takes its request from the global request and leaves its answer in the
  // global response.
  pf::setGlobalRequest(request);
  procedure(Proc::UpdateCategory)();
  return pf::orCancelled(pf::globalResponse());
}

bool UpdateWebsitesWindow::prime() {
  // Priming fills only a blank address; a filled one is left and focus returns to it.
  if (!WEB->WEBADDRESS.blank()) {
    pf::message("Can not prime with 'http://www.' as the entry field is not blank!||You can use the [Clear] "
                "button to remove the existing URL.",
                "Please note...", pf::Icon::Question);
    stop(feq("?WEB:WEBADDRESS"));
    return true;
  }
  WEB->WEBADDRESS = "http://www.";
  win().display(feq("?WEB:WEBADDRESS"));
  return false;
}

bool UpdateWebsitesWindow::clearAddress() {
  // A blank address needs no clearing, and the click goes on to the base handling.
  if (WEB->WEBADDRESS.blank()) return false;
  int a = pf::message("Are you sure you want to remove the current address (URL)?", "Remove?", pf::Icon::Question,
                      "&Remove|&Cancel", 1);
  if (a == 1) {
    WEB->WEBADDRESS = "";
    win().display(feq("?WEB:WEBADDRESS"));
  }
  // Focus returns to the address whether it was removed or kept, and the base handling is skipped
  // in both cases.
  stop(feq("?WEB:WEBADDRESS"));
  return true;
}

bool UpdateWebsitesWindow::paste() {
  // Pasted as typed: what the field cannot show is not taken.
  std::string text = pf::enteredText(pf::clipboard());
  int address = feq("?WEB:WEBADDRESS");
  if (pf::clip(text).empty()) {
    pf::message("Nothing to Paste from the Windows Clipboard?", "Clipboard empty...", pf::Icon::Question);
    stop(address);
    return true;
  }
  // Measured after clip, so trailing blanks do not count toward the 254.
  if (pf::clip(text).size() > 254) {
    pf::message("The text being pasted is to long for this entry field", "255 Characters Max...",
                pf::Icon::Exclamation);
    stop(address);
    return true;
  }
  // A filled address, even one only primed, is replaced only after Overwrite, button 1, is chosen.
  if (!WEB->WEBADDRESS.blank()) {
    int a = pf::message("Do you want to overwrite the existing address?", "Field not empty...", pf::Icon::Question,
                        "&Overwrite|&Cancel", 1);
    if (a != 1) {
      stop(address);
      return true;
    }
    WEB->WEBADDRESS = text;
  }
  if (WEB->WEBADDRESS.blank() || WEB->WEBADDRESS.clip() == "http://www.") WEB->WEBADDRESS = text;
  win().display(address);
  return false;
}

bool UpdateWebsitesWindow::deleteNotes() {
  // With no notes the click stops; otherwise it goes on to the base handling whether or not the
  // notes were deleted.
  if (WEB->SiteNotes.blank()) {
    pf::message("There are no notes to delete.", "Blank...", pf::Icon::Exclamation);
    return true;
  }
  // Here Cancel is button 1 and Delete is button 2.
  int a = pf::message("Completely delete all these notes?", "Please confirm...", pf::Icon::Question, "&Cancel|&Delete",
                      1);
  if (a == 2) {
    WEB->SiteNotes = "";
    win().display();
    pf::message("You can still retain by clicking on this windows |[Cancel] button then the [No] button.",
                "Deleted in error?", pf::Icon::Information);
  }
  return false;
}

bool UpdateWebsitesWindow::okChecks() {
  // Blank description or address stops OK with focus on that field; the later steps only fill in
  // defaults or warn, and never stop it.
  if (WEB->DESCRIPTION.blank()) {
    pf::message("The 'Description' entry field can not be blank.", "Small problem...", pf::Icon::Exclamation);
    stop(feq("?WEB:DESCRIPTION"));
    return true;
  }
  if (addressMissing(WEB->WEBADDRESS.str())) {
    pf::message("No website address (URL) has been entered for this record!||The recommended method is to "
                "Copy and Paste this from your browser.",
                "Small problem...", pf::Icon::Exclamation);
    stop(feq("?WEB:WEBADDRESS"));
    return true;
  }
  if (WEB->CATEGORY.blank()) {
    // Both buffers take the default, so the drop-down shows the category assigned.
    WEB->CATEGORY = DefaultCategory;
    CAT->CATEGORY = DefaultCategory;
    win().display(feq("?CAT:CATEGORY"));
    pf::message("No category was selected.||A category of [Default] has been assigned in the meantime.||This "
                "Default category can be changed later if required.",
                "Please note...", pf::Icon::Information);
  }
  if (pf::lower(pf::sub(pf::trim(WEB->WEBADDRESS.str()), 1, 4)) != "http")
    pf::message("The website address does not start with: http||The recommended method is to Copy and Paste "
                "the address from your browser.||This will not be a problem if using this entry field for "
                "non-internet use.",
                "URL OK?", pf::Icon::Question);
  // The blank-space warning is given only when adding a record.
  if (ORIGINALREQUEST == pf::Request::Insert && WEB->PASSWORD.clip().find(' ') != std::string::npos)
    pf::message("Your password contains a blank space.||A lot of websites do not allow blank spaces in "
                "passwords.||This may, or may not be important?|",
                "Just a point to note...", pf::Icon::Question);
  if (WEB->TEXTCOLOR == 0) WEB->TEXTCOLOR = 1;
  std::int32_t today = pf::today();
  // A new record gets today as its added date; the updated date becomes today unless the added
  // date lies after today.
  if (WEB->DATEADDED == 0) WEB->DATEADDED = today;
  if (WEB->DATEADDED <= today) WEB->DATEUPDATED = today;
  // The completion takes every control's shown value again.
  win().display();
  return false;
}

void UpdateWebsitesWindow::addHistory() {
  const std::string crlf = "\r\n";
  std::int32_t today = pf::today();
  // "Updated" shows today rather than the stored DATEUPDATED, and the block ends with two line
  // breaks.
  std::string block = " History of " + WEB->DESCRIPTION.clip() + " as at: " + d017(today) + crlf +
                      " Added:     " + d017(WEB->DATEADDED) + crlf + " Updated:  " + d017(today) + crlf +
                      " Last visit:  " + d017(WEB->LASTVISIT) + crlf + " Number of visits:  " +
                      pf::format(pf::Value(static_cast<std::int64_t>(WEB->VISITS.get())), "@N10") + crlf + crlf;
  std::string notes = WEB->SiteNotes.clip();
  // Existing notes, clipped, are followed by two line breaks and then the new block.
  WEB->SiteNotes = notes.empty() ? block : notes + crlf + crlf + block;
  win().display(feq("?WEB:SITENOTES"));
}

// Helpers run before the base handling, and a true answer skips it; ?ADDHISTBUT and ?HELP act only
// after the base handling has run.
pf::Answer UpdateWebsitesWindow::OnAccepted() {
  int c = win().field();
  pf::Window& w = win();
  if (c == feq("?PRIMEBUT")) {
    if (prime()) return pf::Answer::Handled;
  } else if (c == feq("?CLEARBUT")) {
    if (clearAddress()) return pf::Answer::Handled;
  } else if (c == feq("?PASTEBUT")) {
    if (paste()) return pf::Answer::Handled;
  } else if (c == feq("?DELNOTESBUT")) {
    if (deleteNotes()) return pf::Answer::Handled;
  } else if (c == feq("?WEB:WEBADDRESS")) {
    // Accepting the address field normalises it and redraws it.
    WEB->WEBADDRESS = normaliseAddress(WEB->WEBADDRESS.str());
    w.display(c);
  } else if (c == feq("?WEB:LOGONID")) {
    WEB->LOGONID = pf::left(WEB->LOGONID.str());
    w.display(c);
  } else if (c == feq("?WEB:PASSWORD")) {
    WEB->PASSWORD = pf::left(WEB->PASSWORD.str());
    w.display(c);
  } else if (c == feq("?OK")) {
    if (okChecks()) return pf::Answer::Handled;
  }
  pf::Answer rc = WindowController::OnAccepted();
  if (c == feq("?ADDHISTBUT")) addHistory();
  if (c == feq("?HELP") && Help) Help->HelpKeywordLookup("Edit a website", "Not found", "Help Topic");
  return rc;
}

pf::Answer UpdateWebsitesWindow::OnFieldEvent() {
  // Field events on the OK button normalise the address too, not only accepting the address field
  // itself.
  if (win().field() == feq("?OK")) {
    WEB->WEBADDRESS = normaliseAddress(WEB->WEBADDRESS.str());
    win().display(feq("?WEB:WEBADDRESS"));
  }
  return WindowController::OnFieldEvent();
}

}  // namespace

// Runs the form to its end and stores its response through pf::setGlobalResponse.
void UpdateWebsites() {
  UpdateWebsitesWindow w;
  pf::setGlobalResponse(w.Execute());
}

}  // namespace qb
