/*
 * Lets the search window and its browse share a SearchState block without passing its address: the
 * browse registers the block for a handle, sends thread and handle as a 20-digit text, and the
 * window parses them back. SearchWindow copies the block into copy_ when built, changes the copy,
 * and writes it whole back through findSearchState each time, so once a handle is released reads
 * and writes find nothing. Find Next records the word and direction, sets SearchRequest to "2" and
 * posts an Accepted event for the browse's search control to the browse's thread; Cancel and
 * closing mark the block closed.
 */
#include "sites/search_window.h"

#include <cstring>
#include <map>

#include "platform/classes/window_controller.h"
#include "platform/core/strings.h"
#include "platform/ui/ui.h"

namespace qb {

namespace {

// Function-local static, so the map exists on first use.
std::map<std::int32_t, SearchState*>& liveStates() {
  static std::map<std::int32_t, SearchState*> m;
  return m;
}
// Last handle given out; starting at 0 makes the first handle 1.
std::int32_t lastHandle = 0;

// Pads with zeros on the left to ten digits, and negatives become 0; e.g. 42 gives "0000000042".
std::string tenDigits(std::int32_t n) {
  std::string s = std::to_string(n < 0 ? 0 : n);
  return std::string(s.size() < 10 ? 10 - s.size() : 0, '0') + s;
}

}  // namespace

std::int32_t registerSearchState(SearchState* state) {
  // Handles are not reused, so a stale one never reaches a newer browse's block.
  if (lastHandle == 999999999) lastHandle = 0;
  // Pre-increment: the value returned is the new one, from 1 to 999999999, so 0 never names a
  // block; after 999999999 the count starts again at 1.
  liveStates()[++lastHandle] = state;
  return lastHandle;
}

// Erasing a handle that is not there does nothing.
void releaseSearchState(std::int32_t handle) { liveStates().erase(handle); }

SearchState* findSearchState(std::int32_t handle) {
  auto it = liveStates().find(handle);
  // Null for a handle never given out or already released.
  return it == liveStates().end() ? nullptr : it->second;
}

// Thread digits first, then handle: thread 7 and handle 3 give "0000000007" then "0000000003".
std::string searchParameter(std::int32_t thread, std::int32_t handle) { return tenDigits(thread) + tenDigits(handle); }

bool parseSearchParameter(const std::string& p, std::int32_t& thread, std::int32_t& handle) {
  // A wrong length or any non-digit fails before stoll, so stoll only ever sees ten digits.
  if (p.size() != 20) return false;
  for (char c : p)
    if (c < '0' || c > '9') return false;
  long long t = std::stoll(p.substr(0, 10)), h = std::stoll(p.substr(10, 10));
  // Ten digits reach 9999999999, beyond int32; such values are refused rather than narrowed.
  if (t > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
  thread = static_cast<std::int32_t>(t);
  handle = static_cast<std::int32_t>(h);
  return true;
}

namespace {

class SearchWindow : public pf::WindowController {
 public:
  explicit SearchWindow(const std::string& parameter) : WindowController("BuscadorF3") {
    ResizeStrategy = 0;
    HelpFile.clear();  // the search window carries no help object
    if (parseSearchParameter(parameter, browseThread_, handle_)) {
      // A bad parameter or a handle that is gone leaves copy_ at its defaults: empty word,
      // direction "2", nothing asked, not open.
      if (SearchState* s = findSearchState(handle_)) std::memcpy(&copy_, s, sizeof copy_);
    }
    word_ = copy_.SearchWord.str();
    char d = copy_.SearchDirection.b[0];
    // Any direction other than '1' is shown as down, 2.
    direction_ = d == '1' ? 1 : 2;
    win().bind(feq("?BRW1:PRC:PAL"), pf::use(word_));
    win().bind(feq("?BRW1:PRC:DIR"), pf::use(direction_));
  }

  pf::Answer Setup() override {
    if (auto rc = SetupBegin(); rc != pf::Answer::Continue) return rc;
    OpenWindow();
    SetupEnd();
    return pf::Answer::Continue;
  }

  pf::Answer TearDown() override {
    if (auto rc = WindowController::TearDown(); rc != pf::Answer::Continue) return rc;
    return TearDownEnd();
  }

  pf::Answer OnAccepted() override {
    int c = win().field();
    // Cancel marks the block closed before the window closes.
    if (c == feq("?F3BOT_CANCELAR")) {
      cancelled();
      win().close();
      return pf::Answer::Handled;
    }
    if (c == feq("?F3BOT_SIGUIENTE")) {
      // The controls' values are taken first; a blank word asks nothing of the browse.
      win().update();
      if (word_.blank()) return pf::Answer::Handled;
      pf::setFrameStatus(1, "Find Next");
      copy_.SearchWord = word_.str();
      copy_.SearchDirection = direction_ == 1 ? "1" : "2";
      // The block is written back before the event is posted, so the request is in place when the
      // browse handles the click.
      copy_.SearchRequest = "2";
      writeBack();
      askBrowse();
      return pf::Answer::Handled;
    }
    return WindowController::OnAccepted();
  }

  pf::Answer OnCloseRequest() override {
    // The browse that sends CloseDown may be gone already: its block is left alone.
    if (win().event() == pf::EVENT::CloseWindow) cancelled();
    return WindowController::OnCloseRequest();
  }

 private:
  int feq(const char* name) { return win().feq(name); }

  void cancelled() {
    copy_.SearchRequest = "1";
    copy_.SearchOpen = "0";
    writeBack();
  }

  void writeBack() {
    // Copies the whole block over the registered one; a released handle writes nothing.
    if (SearchState* s = findSearchState(handle_)) std::memcpy(s, &copy_, sizeof copy_);
  }

  // The browse's Search button, pressed on the browse's own thread.
  void askBrowse() {
    // Only the first BrowseWebsites window on the browse's thread is sent the event; when none is
    // found nothing is posted.
    for (pf::Window* w : pf::windowsInZOrder()) {
      if (w->thread() != browseThread_ || w->name() != "BrowseWebsites") continue;
      pf::Event e;
      e.code = pf::EVENT::Accepted;
      e.control = w->feq("?GISBUSKDAF3");
      e.window = w->id();
      pf::post(e, browseThread_);
      return;
    }
  }

  std::int32_t browseThread_ = 0;
  std::int32_t handle_ = 0;
  SearchState copy_;
  pf::String<20> word_;
  std::uint8_t direction_ = 2;
};

}  // namespace

// The window's response is not stored globally, unlike the dialogs'.
void BuscadorF3(const std::string& parameter) {
  SearchWindow w(parameter);
  w.Execute();
}

}  // namespace qb
