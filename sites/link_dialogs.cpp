/*
 * Runs two small dialogs, one for a website address and one for an e-mail address, that share a
 * paste button and differ only in a PasteRules value. LinkDialog binds its fixed-size field_ to
 * the entry named in the rules, opens the window, and sends a click on the paste button through
 * paste() before the base controller handles the event. The website dialog refuses a blank address
 * and warns when it does not start with "http" before opening it; the e-mail dialog opens the
 * address with "mailto:" in front. Each entry point builds one dialog, runs it and stores its
 * response globally.
 */
#include "sites/link_dialogs.h"

#include <string>

#include "platform/classes/window_controller.h"
#include "platform/core/field.h"
#include "platform/core/strings.h"
#include "platform/core/visible_text.h"
#include "platform/runtime/message.h"
#include "platform/ui/binding.h"
#include "platform/ui/ui.h"
#include "shell/open_url.h"

namespace qb {
namespace {

// What differs between the two dialogs' paste buttons.
struct PasteRules {
  // Control name of the entry, with its leading '?'; the constructor binds rules.entry + 1, the
  // name without it, while feq lookups use it whole.
  const char* entry;
  std::size_t limit;  // longest clipboard text taken (trailing blanks ignored)
  const char* tooLong;
  const char* tooLongCaption;
  const char* overwrite;
  const char* overwriteCaption;
};

// N is the size of the bound field_; each dialog picks its own.
template <std::size_t N>
class LinkDialog : public pf::WindowController {
 public:
  // procedure names the window; firstField becomes FIRSTFIELD in Setup; rules is copied into
  // rules_.
  LinkDialog(const char* procedure, const char* firstField, const PasteRules& rules)
      : WindowController(procedure), first_(firstField), rules_(rules) {
    WindowTopic = "Win_QuickLink.htm";
    win().bind(rules.entry + 1, pf::use(field_));
  }

  pf::Answer Setup() override {
    // Any answer other than Continue from SetupBegin ends setup with that answer, before the
    // window opens.
    if (auto rc = SetupBegin(); rc != pf::Answer::Continue) return rc;
    FIRSTFIELD = feq(first_);
    // The ?CLOSE button ends the dialog with a Cancelled response.
    WindowAddButton(feq("?CLOSE"), pf::Response::Cancelled);
    OpenWindow();
    SetupEnd();
    return pf::Answer::Continue;
  }

  pf::Answer TearDown() override {
    if (auto rc = WindowController::TearDown(); rc != pf::Answer::Continue) return rc;
    return TearDownEnd();
  }

  pf::Answer OnAccepted() override {
    // A paste that stops is answered Handled, so the base controller does nothing more for that
    // click; a paste that succeeds falls through to the default handling.
    if (win().field() == feq("?PASTEBUT") && !paste()) return pf::Answer::Handled;
    return WindowController::OnAccepted();
  }

 protected:
  int feq(const char* name) { return win().feq(name); }
  pf::String<N> field_;

 private:
  // False when the paste stops and the window stays as it is.
  bool paste() {
    // Pasted as typed: what the field cannot show is not taken.
    std::string text = pf::enteredText(pf::clipboard());
    // Looked up once so every stop path can return focus to the entry.
    int entry = feq(rules_.entry);
    std::string clipped = pf::clip(text);
    // Clipboard text of only blanks counts as empty, since the test is made on the clipped text.
    if (clipped.empty()) {
      pf::message("Nothing to Paste from the Windows Clipboard?", "Clipboard empty...", pf::Icon::Question);
      win().select(entry);
      return false;
    }
    // Counted in bytes: a text the field cannot hold whole is refused, never cut short.
    if (clipped.size() > rules_.limit) {
      pf::message(rules_.tooLong, rules_.tooLongCaption, pf::Icon::Exclamation);
      win().select(entry);
      return false;
    }
    // A filled field is replaced only when button 1, Overwrite, is chosen; any other answer leaves
    // the field as it was.
    if (!field_.blank()) {
      if (pf::message(rules_.overwrite, rules_.overwriteCaption, pf::Icon::Question, "&Overwrite|&Cancel", 1) != 1) {
        win().select(entry);
        return false;
      }
      // The unclipped text is stored, not the clipped copy that was measured.
      field_ = text;
    } else {
      field_ = text;
    }
    // Focus moves to the link button and the entry is redrawn with its new value.
    win().select(feq("?LINKBUT"));
    win().display(entry);
    return true;
  }

  const char* first_;
  PasteRules rules_;
};

// Website address rules, used with the ?LOC:URL entry of OtherLinkWindow.
const PasteRules OtherLinkPaste{"?LOC:URL",
                                254,
                                "The text being pasted is to long for this entry field",
                                "255 Characters Max...",
                                "Do you want to overwrite the existing address?",
                                "URL field is not empty..."};

// E-mail address rules, used with the ?LOC:EMAIL entry of EmailLinkWindow.
const PasteRules EmailPaste{"?LOC:EMAIL",
                            85,
                            "The text being pasted is to long for this entry field.||Please e-mail from your "
                            "e-mail program.",
                            "85 Characters Max...",
                            "Do you want to overwrite the existing e-mail address?",
                            "Field is not empty..."};

class OtherLinkWindow : public LinkDialog<254> {
 public:
  OtherLinkWindow() : LinkDialog("Win_OtherLink", "?LOC:URL:PROMPT", OtherLinkPaste) {}

  pf::Answer OnAccepted() override {
    // Any control other than the link button goes to LinkDialog, which handles the paste button.
    if (win().field() != feq("?LINKBUT")) return LinkDialog::OnAccepted();
    if (field_.blank()) {
      pf::message("No website address (URL) entered.", "No URL...", pf::Icon::Exclamation);
      win().select(feq("?LOC:URL"));
      return pf::Answer::Handled;
    }
    // Exact letters: "HTTP" is warned about too.
    if (field_.view().substr(0, 4) != "http")
      pf::message("This URL does not appear to be a correct website link?", "This link may not work!",
                  pf::Icon::Exclamation);
    // The warning does not stop the open: the base handling runs, then the clipped address is
    // opened whatever it answered.
    pf::Answer rc = LinkDialog::OnAccepted();
    OpenURL(win().id(), field_.clip());
    return rc;
  }
};

class EmailLinkWindow : public LinkDialog<84> {
 public:
  // Its first field is the link button, not the entry.
  EmailLinkWindow() : LinkDialog("Win_EmailLink", "?LINKBUT", EmailPaste) {}

  pf::Answer OnAccepted() override {
    // Base handling runs first, so a paste click reaches paste() before anything else; only the
    // link button opens a link.
    pf::Answer rc = LinkDialog::OnAccepted();
    if (win().field() == feq("?LINKBUT")) OpenURL(win().id(), "mailto:" + field_.clip());
    return rc;
  }
};

}  // namespace

// Runs the dialog to its end and stores its response through pf::setGlobalResponse for the caller.
void Win_OtherLink() {
  OtherLinkWindow w;
  pf::setGlobalResponse(w.Execute());
}

void Win_EmailLink() {
  EmailLinkWindow w;
  pf::setGlobalResponse(w.Execute());
}

}  // namespace qb
