/*
 * Runs the form that applies, changes or removes the program password. The two entries must first
 * pass checkPasswordEntries through Validate, which keeps them as secrets and enables OK and the
 * removal box. Any edit that departs from them disables both again. OK only records the new key,
 * blank for removal, and closes. Tear-down then blanks the Access record's password field, writes
 * the record, rekeys the files with ChangeProgramPassword and clears every copy of the entries.
 */
#include "shell/update_password.h"

#include "data/access.h"
#include "data/globals.h"
#include "data/protection.h"
#include "platform/classes/error_manager.h"
#include "platform/classes/window_controller.h"
#include "platform/core/errors.h"
#include "platform/core/secret.h"
#include "platform/core/strings.h"
#include "platform/runtime/message.h"
#include "platform/ui/ui.h"
#include "platform/ui/wait_cursor.h"

namespace qb {

namespace {

std::string_view clipped(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string_view trimmed(std::string_view s) {
  s = clipped(s);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

}  // namespace

// Each failing check adds its own problem, so one pair can give two: "abc" with an empty second
// entry yields the missing-match and the length problems. Trailing blanks are ignored throughout,
// so "secret1 " matches "secret1", while "  abcd" fails on length with four characters counted.
std::vector<PasswordProblem> checkPasswordEntries(std::string_view password, std::string_view again) {
  std::vector<PasswordProblem> out;
  std::string_view pw = clipped(password), match = clipped(again);
  if (pw.empty()) out.push_back({"You must enter a valid password.", "Invalid...", false});
  if (!pw.empty() && match.empty()) out.push_back({"You must enter a matching password.", "Invalid match...", false});
  if (!pw.empty() && !match.empty() && pw != match)
    out.push_back({"The passwords do not match.", "Invalid match...", false});
  // Counted as it will be stored: without leading and trailing blanks.
  if (!pw.empty() && pf::utf8Length(trimmed(pw)) < 6)
    out.push_back({"A Password must have at lease 6 characters.", "Invalid password...", true});
  return out;
}

namespace {

class UpdatePasswordWindow : public pf::WindowController {
 public:
  UpdatePasswordWindow() : WindowController("Update_Password") {
    ResizeStrategy = 0;
    win().bind("LOC:PWORD", pf::use(LOC_PWORD));
    win().bind("LOC:MATCHPW", pf::use(LOC_MATCHPW));
    win().bind("LOC:REMOVEPW", pf::use(LOC_REMOVEPW));
  }

  pf::Answer Setup() override {
    if (auto rc = SetupBegin(); rc != pf::Answer::Continue) return rc;
    WindowAddButton(feq("?CANCEL"), pf::Response::Cancelled);
    if (SetupFiles({&Relate_Access()}) != 0) return pf::Answer::LeaveLoop;
    REQUEST = ORIGINALREQUEST = pf::Request::Change;
    Access().set();
    // With no Access record on file, a blank one is added and read back, so tear-down has a stored
    // record to update.
    if (Access().next() != pf::Err::None) {
      *ACC = AccessRecord{};
      // A failed add is shown with its own error, not the read's that would follow it.
      if (Access().add() != pf::Err::None) {
        pf::stopBox(pf::error());
      } else {
        Access().set();
        if (Access().next() != pf::Err::None) pf::stopBox(pf::error());
      }
    }
    if (applyMode())
      pf::message("Please do read the 'Help' topic first!||Click on the [ ? ] Help button from the "
                  "'Apply Password Protection' window next.",
                  "IMPORTANT...", pf::Icon::Information);
    FIRSTFIELD = feq("?LOC:PWORD");
    OpenWindow();
    SetupEnd();
    return pf::Answer::Continue;
  }

  pf::Answer RunEventLoop() override {
    // The caption read here is set again on each OpenWindow event in OnWindowEvent.
    caption_ = win().caption();
    // Each run starts unvalidated: OK and the removal box stay disabled until Validate passes.
    setValid(false);
    // When applying a password there is nothing to remove, so the removal box is hidden.
    if (applyMode()) win().hide(feq("?LOC:REMOVEPW"));
    return WindowController::RunEventLoop();
  }

  pf::Answer OnWindowEvent() override {
    if (win().event() == pf::EVENT::OpenWindow) win().setCaption(caption_);
    return WindowController::OnWindowEvent();
  }

  pf::Answer OnAccepted() override {
    int control = win().field();
    if (control == feq("?VALBUT")) {
      win().update();
      validate();
    } else if (control == feq("?LOC:PWORD") || control == feq("?LOC:MATCHPW")) {
      // A validation holds only for the entries as they were validated.
      if (valid_ && !entriesAsValidated()) setValid(false);
    } else if (control == feq("?LOC:REMOVEPW")) {
      // Removal can be ticked only after a passing validation, and never in apply mode.
      if (!applyMode() && valid_) removalTicked(LOC_REMOVEPW == 1);
    } else if (control == feq("?OKBUTTON")) {
      win().update();
      // OK checks again that the fields still hold what was validated; if not, the form drops back
      // to the unvalidated state and stays open.
      if (!valid_ || !entriesAsValidated()) {
        setValid(false);
        return pf::Answer::Handled;
      }
      // The password is not stored: the files are keyed with it (tear-down).
      newPassword_ = pf::Secret(LOC_REMOVEPW == 1 ? std::string_view() : trimmed(LOC_PWORD.view()));
      // applied_ alone tells tear-down to write and rekey; the response is Cancelled either way.
      applied_ = true;
      CloseWithResponse(pf::Response::Cancelled);
      return pf::Answer::Handled;
    } else if (control == feq("?CANCEL")) {
      pf::message("No changes to the password configuration have been made.", "Cancelled...", pf::Icon::Information);
    } else if (control == feq("?HELP")) {
      pf::Answer rc = WindowController::OnAccepted();
      UpdateComponents();
      if (Help) Help->HelpKeywordLookup("Apply Password Protection", "Not found", "Help Topic");
      return rc;
    }
    return WindowController::OnAccepted();
  }

  pf::Answer TearDown() override {
    if (auto rc = WindowController::TearDown(); rc != pf::Answer::Continue) return rc;
    if (FILESOPENED) {
      RESPONSE = pf::Response::Cancelled;
      // Only "&Apply and Save" writes; every other way out leaves the files as they were.
      // The record holds no password, whatever an older file kept in it.
      if (applied_) {
        pf::WaitCursor wait;
        ACC->PWORD.clear();
        // A failed write is reported there; the key it does not hold changes all the same.
        (void)Relate_Access().RelationUpdate();
      }
    }
    // The key changes only after the window's own tear-down has finished, and the entries are
    // wiped on every path.
    pf::Answer rc = TearDownEnd();
    if (applied_) rekey();
    wipeEntries();
    return rc;
  }

 private:
  int feq(const char* name) { return win().feq(name); }
  bool applyMode() const { return GLO_PasswordChangeMode == 0; }

  // Both files under the new key, or neither: the message says when it failed.
  void rekey() {
    std::string why;
    pf::Err code;
    {
      // The braces end the wait cursor before any failure message appears.
      pf::WaitCursor wait;
      code = ChangeProgramPassword(newPassword_.view(), &why);
    }
    if (code != pf::Err::None)
      pf::message("The password protection could not be changed: the data files keep the password they "
                  "had.||" +
                      why,
                  "Not changed...", pf::Icon::Exclamation);
  }

  void wipeEntries() {
    newPassword_.clear();
    validPword_.clear();
    validMatch_.clear();
    LOC_PWORD.clear();
    LOC_MATCHPW.clear();
  }

  void validate() {
    auto problems = checkPasswordEntries(LOC_PWORD.view(), LOC_MATCHPW.view());
    for (const auto& p : problems)
      pf::message(p.text, p.caption, p.information ? pf::Icon::Information : pf::Icon::Exclamation);
    if (problems.empty()) {
      // The raw field text, trailing blanks included, is kept; entriesAsValidated compares against
      // it exactly.
      validPword_ = pf::Secret(LOC_PWORD.view());
      validMatch_ = pf::Secret(LOC_MATCHPW.view());
    }
    setValid(problems.empty());
  }

  bool entriesAsValidated() const {
    // Ticking removal cleared both fields, so they must still be blank; any typing since then
    // undoes the validation.
    if (LOC_REMOVEPW == 1) return LOC_PWORD.blank() && LOC_MATCHPW.blank();
    return LOC_PWORD.view() == validPword_.view() && LOC_MATCHPW.view() == validMatch_.view();
  }

  void setValid(bool valid) {
    valid_ = valid;
    if (valid) {
      win().disable(feq("?VALBUT"));
      win().enable(feq("?OKBUTTON"));
      win().enable(feq("?LOC:REMOVEPW"));
      return;
    }
    win().enable(feq("?VALBUT"));
    win().disable(feq("?OKBUTTON"));
    win().disable(feq("?LOC:REMOVEPW"));
    // Losing validation also unticks removal, so entriesAsValidated goes back to comparing the
    // entries.
    if (LOC_REMOVEPW == 1) {
      LOC_REMOVEPW = 0;
      win().display(feq("?LOC:REMOVEPW"));
    }
  }

  void removalTicked(bool on) {
    if (on) {
      LOC_PWORD.clear();
      LOC_MATCHPW.clear();
    } else {
      // Unticked: the entries come back as they were validated.
      LOC_PWORD = validPword_.view();
      LOC_MATCHPW = validMatch_.view();
    }
    win().display();
  }

  pf::String<45> LOC_PWORD;
  pf::String<45> LOC_MATCHPW;
  std::uint8_t LOC_REMOVEPW = 0;
  bool valid_ = false;
  // Set only by OK after the entries pass; drives the record write and the rekey in TearDown.
  bool applied_ = false;
  std::string caption_;
  // The first two hold the entries as last validated; newPassword_ is the key handed to
  // ChangeProgramPassword, empty for removal.
  pf::Secret validPword_, validMatch_, newPassword_;
};

}  // namespace

void Update_Password() {
  UpdatePasswordWindow w;
  pf::setGlobalResponse(w.Execute());
}

}  // namespace qb
