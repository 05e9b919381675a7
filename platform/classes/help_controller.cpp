/*
 * Gives one window context help. HelpInit stores the help file name, aliases F1 to a chosen help
 * key and registers an alert-key handler that sends both keys to HelpOnKey. The page shown is the
 * focused control's topic from HelpAddTopic, else the window's page from HelpSetTopic, else the
 * help book's contents. The other calls return early until HelpInit succeeds and again after
 * HelpKill, which undoes the binding and frees the topic list.
 */
#include "platform/classes/help_controller.h"

#include "platform/classes/help_book.h"
#include "platform/classes/help_viewer.h"
#include "platform/core/strings.h"
#include "platform/runtime/message.h"
#include "platform/ui/keys.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"

namespace pf {
namespace {

// Texts keep at most this many bytes, as the help buffers do.
std::string cut(std::string s, std::size_t max) {
  s = clip(s);
  if (s.size() > max) s.resize(max);
  return s;
}

// The help key of the latest successful HelpInit, shared by every HelpController; HelpOnKey
// compares key codes against it.
int processHelpKey = 0;

// The keyword look-up block stays valid after the call that filled it.
struct KeywordBlock {
  std::string keyword, text, caption;
} lookupBlock;

// F1 acts as the help key in every window while a help object is ready; the help key
// becomes an alert key of the window, whose alert-key event the object watches.
Window* bindHelpKeys(HelpController* help, int key, Window* window, int& handlerId) {
  // Without an explicit window the current top window takes the binding; with neither, F1 is still
  // aliased but no handler is registered.
  Window* w = window ? window : topWindow();
  setKeyAlias(Key::F1, key);
  if (!w) return nullptr;
  w->alert(key);
  w->registerHandler(
      EVENT::AlertKey,
      [help](Window& win, const Event& e) {
        (void)e;
        help->HelpOnKey(win.keyCode(), win.focus());
        return 0;
      },
      help);
  // Non-zero marks that a handler was registered, which unbindHelpKeys checks before
  // unregistering.
  handlerId = 1;
  return w;
}

void unbindHelpKeys(HelpController* help, Window* window, int& handlerId) {
  clearKeyAlias(Key::F1);
  // The handler is found by the same HelpController pointer it was registered with.
  if (window && handlerId) window->unregisterHandler(EVENT::AlertKey, help);
  handlerId = 0;
}

}  // namespace

HelpController::~HelpController() { HelpKill(); }

std::uint8_t HelpController::HelpInit(const std::string& helpFile, int key, Window* window) {
  BINITDONE = 0;
  SZHELPFILE = cut(helpFile, 255);
  if (key == Key::F1) {
    stopBox("HTML Help Cannot use the F1Key as it's Aliased KEY!");
    return 0;
  }
  processHelpKey = key;
  window_ = bindHelpKeys(this, key, window, handlerId_);
  // HelpKill deletes this list; HelpAddTopic and HelpShowControlTopic dereference it, so they rely
  // on BINITDONE being set.
  QHELPTOPICS = new std::vector<Topic>;
  BINITDONE = 1;
  return 1;
}

std::uint8_t HelpController::HelpKill() {
  if (!BINITDONE) return 1;
  BINITDONE = 0;
  unbindHelpKeys(this, window_, handlerId_);
  window_ = nullptr;
  handlerId_ = 0;
  delete QHELPTOPICS;
  QHELPTOPICS = nullptr;
  return 1;
}

void HelpController::HelpSetTopic(const std::string& page) {
  if (!BINITDONE) return;
  PROCEDURETOPIC = cut(page, 255);
}

void HelpController::HelpAddTopic(std::int32_t control, const std::string& page) {
  if (!BINITDONE) return;
  std::string p = cut(page, 255);
  // A control already listed has its page replaced, so each control keeps one topic.
  for (auto& t : *QHELPTOPICS) {
    if (t.ICONTROL == control) {
      t.SZTOPIC = p;
      return;
    }
  }
  QHELPTOPICS->push_back({control, p});
}

void HelpController::HelpShowContents() {
  if (!BINITDONE || SZHELPFILE.empty()) return;
  const HelpBook* book = findHelpBook(SZHELPFILE);
  presentHelp(SZHELPFILE, book ? book->contents : std::string("index.html"), true);
}

void HelpController::HelpShowTopic(const std::string& page) {
  if (!BINITDONE || SZHELPFILE.empty()) return;
  // The address is "file::/page", at most 511 bytes; the page is what follows "::/".
  std::string address = SZHELPFILE + "::/" + cut(page, 255);
  // Example: a 255-byte file name and a 255-byte page give 513 bytes, cut to 511, so the page
  // loses its last two bytes.
  if (address.size() > 511) address.resize(511);
  presentHelp(SZHELPFILE, address.substr(SZHELPFILE.size() + 3));
}

std::uint8_t HelpController::HelpShowControlTopic(std::int32_t control) {
  if (!BINITDONE || SZHELPFILE.empty()) return 0;
  for (const auto& t : *QHELPTOPICS) {
    if (t.ICONTROL == control) {
      HelpShowTopic(t.SZTOPIC);
      return 0;
    }
  }
  // A control without its own topic falls back to the window's page, then to the contents; 0 is
  // returned on every path.
  if (PROCEDURETOPIC.empty())
    HelpShowContents();
  else
    HelpShowTopic(PROCEDURETOPIC);
  return 0;
}

void HelpController::HelpKeywordLookup(const std::string& keyword, const std::string& text,
                                       const std::string& caption) {
  if (!BINITDONE) return;
  lookupBlock.keyword = cut(keyword, 127);
  lookupBlock.text = cut(text, 127);
  lookupBlock.caption = cut(caption, 79);
  const HelpBook* book = findHelpBook(SZHELPFILE);
  if (book) {
    // The keyword goes through lower before the look-up in the book's keyword map.
    auto it = book->keywords.find(lower(lookupBlock.keyword));
    if (it != book->keywords.end()) {
      presentHelp(SZHELPFILE, it->second);
      return;
    }
  }
  message(lookupBlock.text, lookupBlock.caption, Icon::Information);
}

Answer HelpController::HelpOnKey(int key, std::int32_t focusedControl) {
  if (!BINITDONE || SZHELPFILE.empty()) return Answer::Continue;
  if (key == processHelpKey || key == Key::F1) HelpShowControlTopic(focusedControl);
  return Answer::Continue;
}

}  // namespace pf
