/*
 * Lets the user drag a bar control up and down to share the window's height between the controls
 * attached above and below it. SplitterInit binds the window and makes a hidden overlay panel.
 * SplitterAddBar keeps each bar in SQ and, unless registration was turned off, hooks the three
 * mouse handlers to it; SplitterAddAbove and SplitterAddBelow keep attached controls in SFQ,
 * grouped by bar handle. A drag starts in SplitterOnDragging, which fixes the allowed range and
 * saves the bar's look. SplitterOnMouseMove moves the bar and overlay within that range, and
 * SplitterOnMouseUp lays out the attached controls at NEWBARPOSY and restores the look; the public
 * drag fields carry the state between these three handlers.
 */
#include "platform/classes/splitter_bar.h"

#include <algorithm>

#include "platform/runtime/events.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"

namespace pf {

namespace {

int top(Window& w, int feq) { return static_cast<int>(w.propInt(feq, Prop::Ypos)); }
int height(Window& w, int feq) { return static_cast<int>(w.propInt(feq, Prop::Height)); }

// Mouse events carry the pointer as (y << 32) | x.
int pointerY(const Window& w, const Event& e) {
  // With no position packed in the event, the window's current mouse y is used.
  if (e.param == 0) return w.mouseY();
  // The high 32 bits hold y; e.g. a param of 0x0000007800000010 gives y 120, and the x of 16 is
  // dropped.
  return static_cast<int>(e.param >> 32);
}

constexpr const char* SizeCursor = "SizeNS";

}  // namespace

// Tears down only while bars or attached controls remain, so a destructor after an explicit
// SplitterKill does nothing more.
SplitterBar::~SplitterBar() {
  if (!SQ.empty() || !SFQ.empty()) SplitterKill();
}

void SplitterBar::SplitterInit(Window& window, std::uint8_t noRegistration) {
  window_ = &window;
  SQ.clear();
  SFQ.clear();
  MOVINGSPLIT = 0;
  EDGEBUFFER = 5;
  // A non-zero noRegistration leaves the bars with no handlers, and SplitterKill then unregisters
  // none.
  REGISTEREVENTS = noRegistration == 0 ? 1 : 0;
  // The overlay takes a control number above every existing control and stays hidden except during
  // a drag.
  OVERLAYBOXFEQ = window.create(Kind::Panel, window.highestFeq() + 1);
  window.hide(OVERLAYBOXFEQ);
}

std::int32_t SplitterBar::SplitterAddBar(std::int32_t feq) {
  // Without SplitterInit there is no window to hook, so 0 is answered and no bar is kept.
  if (!window_) return 0;
  Bar b;
  // Handles count the bars added so far from 1; e.g. the third bar added gets 3, and sorting does
  // not change it.
  b.BARHANDLE = static_cast<std::int32_t>(SQ.size()) + 1;
  b.SPLITTYPE = 1;
  b.FEQ = feq;
  b.REDRAWWHILEMOVING = 0;
  if (REGISTEREVENTS == 1) {
    window_->registerHandler(
        EVENT::Dragging, [this](Window&, const Event& e) { return SplitterOnDragging(e); }, this, feq);
    window_->registerHandler(
        EVENT::MouseMove, [this](Window&, const Event& e) { return SplitterOnMouseMove(e); }, this, feq);
    window_->registerHandler(
        EVENT::MouseUp, [this](Window&, const Event& e) { return SplitterOnMouseUp(e); }, this, feq);
    b.EVENTSREGISTERED = 1;
  }
  // Immediate makes the bar raise its mouse events while the pointer moves, which the move handler
  // relies on.
  window_->setProp(feq, Prop::Immediate, 1);
  SQ.push_back(b);
  // Kept in control order.
  std::stable_sort(SQ.begin(), SQ.end(), [](const Bar& a, const Bar& c) { return a.FEQ < c.FEQ; });
  return b.BARHANDLE;
}

std::uint8_t SplitterBar::attach(std::int32_t bar, std::int32_t feq, std::uint8_t move, std::uint8_t resize,
                                 std::uint8_t placement) {
  Attached a;
  a.BARHANDLE = bar;
  a.FEQ = feq;
  a.PLACEMENT = placement;
  // Asking to resize wins over asking to move: MOVEFLAG is then 0 and the control is resized.
  a.MOVEFLAG = resize ? 0 : move;
  // upper_bound keeps SFQ grouped by handle while controls of one bar stay in the order they were
  // added.
  auto at = std::upper_bound(SFQ.begin(), SFQ.end(), bar,
                             [](std::int32_t h, const Attached& x) { return h < x.BARHANDLE; });
  SFQ.insert(at, a);
  return 0;
}

std::uint8_t SplitterBar::SplitterAddAbove(std::int32_t bar, std::int32_t feq, std::uint8_t move, std::uint8_t resize) {
  return attach(bar, feq, move, resize, 1);
}

std::uint8_t SplitterBar::SplitterAddBelow(std::int32_t bar, std::int32_t feq, std::uint8_t move, std::uint8_t resize) {
  return attach(bar, feq, move, resize, 2);
}

void SplitterBar::SplitterKill() {
  if (REGISTEREVENTS == 1 && window_) {
    for (auto it = SQ.rbegin(); it != SQ.rend(); ++it) {
      if (!it->EVENTSREGISTERED) continue;
      for (int ev : {EVENT::Dragging, EVENT::MouseMove, EVENT::MouseUp}) window_->unregisterHandler(ev, this, it->FEQ);
      it->EVENTSREGISTERED = 0;
    }
  }
  // A kill in the middle of a drag gives the pointer back its normal shape.
  if (MOVINGSPLIT) setProgramCursor("");
  MOVINGSPLIT = 0;
  SQ.clear();
  SFQ.clear();
}

const SplitterBar::Bar* SplitterBar::barByHandle(std::int32_t handle) const {
  for (const auto& b : SQ)
    if (b.BARHANDLE == handle) return &b;
  return nullptr;
}

std::int32_t SplitterBar::SplitterFindBar(std::int32_t control) const {
  for (const auto& b : SQ)
    if (b.FEQ == control) return b.FEQ;
  return 0;
}

int SplitterBar::SplitterOnDragging(const Event& e) {
  // A second dragging event during a drag, or one from a control that is not a bar, is ignored.
  if (!window_ || MOVINGSPLIT == 1 || !SplitterFindBar(e.control)) return 0;
  const Bar* b = nullptr;
  for (const auto& x : SQ)
    if (x.FEQ == e.control) b = &x;
  Window& w = *window_;
  MOVINGSPLIT = 1;
  SPLITBEINGMOVED = b->BARHANDLE;
  FEQBEINGMOVED = b->FEQ;
  SPLITBEINGMOVEDREDRAW = b->REDRAWWHILEMOVING;
  MOVINGDIRECTION = 1;
  SAVECURRENTPOS = top(w, FEQBEINGMOVED);
  // Keeps the pointer's distance below the bar's top, so the bar does not jump to put its top
  // under the pointer.
  POINTERBAROFFSET = std::max(0, pointerY(w, e) - SAVECURRENTPOS);
  // A release with no move in between places the controls where the bar already is.
  NEWBARPOSY = SAVECURRENTPOS;
  setProgramCursor(SizeCursor);
  const Control* bar = w.control(FEQBEINGMOVED);
  if (bar && OVERLAYBOXFEQ) w.setPosition(OVERLAYBOXFEQ, bar->x, bar->y, bar->w, bar->h);
  // Limits are taken before anything moves; this call also stores each attached control's OFFSET,
  // which SplitterMoveControls uses later.
  SplitterSetLimits(SPLITBEINGMOVED);
  SplitterSaveLook();
  SplitterDragStarted(SPLITBEINGMOVED);
  return 0;
}

void SplitterBar::SplitterSetLimits(std::int32_t handle) {
  const Bar* b = barByHandle(handle);
  if (!b || !window_) return;
  Window& w = *window_;
  int barTop = top(w, b->FEQ), barH = height(w, b->FEQ);
  int windowH = static_cast<int>(w.propInt(0, Prop::Height));
  // E.g. a window 200 high, buffer 5 and bar 4 high give a range of 5 to 191 before attached
  // controls narrow it.
  int lower = EDGEBUFFER, upper = windowH - EDGEBUFFER - barH;
  int gapAbove = 0, gapBelow = 0;
  bool any = false;
  for (auto& a : SFQ) {
    if (a.BARHANDLE != handle) continue;
    any = true;
    int t = top(w, a.FEQ), h = height(w, a.FEQ), bottom = t + h;
    if (a.PLACEMENT == 1) {
      int gap = barTop - bottom;
      a.OFFSET = gap;
      if (a.MOVEFLAG == 0) {
        lower = std::max(lower, t + EDGEBUFFER);
        gapAbove = std::max(gapAbove, gap);
      } else {
        gapAbove = std::max(gapAbove, barTop - t);
      }
    } else {
      int gap = t - (barTop + barH);
      a.OFFSET = gap;
      if (a.MOVEFLAG == 0) {
        upper = std::min(upper, bottom - EDGEBUFFER);
        gapBelow = std::max(gapBelow, gap);
      } else {
        gapBelow = std::max(gapBelow, bottom - (barTop + barH));
      }
    }
  }
  // E.g. a resized control above at top 20, height 80, with the bar at 104: gap 4, lower 25, so
  // MINIMUMPOS is 29, leaving that control 5 high.
  MINIMUMPOS = lower + gapAbove;
  MAXIMUMPOS = upper - gapBelow - (any ? barH : 0);
}

int SplitterBar::SplitterOnMouseMove(const Event& e) {
  if (MOVINGSPLIT != 1 || !window_ || e.control != FEQBEINGMOVED) return 0;
  Window& w = *window_;
  int pos;
  // With an empty range the bar snaps to MINIMUMPOS if it sits at or below it, else to MAXIMUMPOS.
  if (MAXIMUMPOS <= MINIMUMPOS) {
    pos = top(w, FEQBEINGMOVED) >= MINIMUMPOS ? MINIMUMPOS : MAXIMUMPOS;
  } else {
    pos = std::clamp(pointerY(w, e) - POINTERBAROFFSET, MINIMUMPOS, MAXIMUMPOS);
  }
  NEWBARPOSY = pos;
  // An unchanged position is not set again.
  if (pos == SAVECURRENTPOS) return 0;
  w.setProp(FEQBEINGMOVED, Prop::Ypos, pos);
  if (OVERLAYBOXFEQ) w.setProp(OVERLAYBOXFEQ, Prop::Ypos, pos);
  SAVECURRENTPOS = pos;
  return 0;
}

int SplitterBar::SplitterOnMouseUp(const Event& e) {
  if (MOVINGSPLIT != 1 || !window_ || e.control != FEQBEINGMOVED) return 0;
  MOVINGSPLIT = 0;
  setProgramCursor("");
  if (OVERLAYBOXFEQ) window_->hide(OVERLAYBOXFEQ);
  // Hides the bar while the controls are laid out, then shows it again and posts a Sized event.
  SplitterMoveControls(SPLITBEINGMOVED, 1);
  SplitterRestoreLook();
  SplitterDragEnded(SPLITBEINGMOVED);
  return 0;
}

void SplitterBar::SplitterMoveControls(std::int32_t handle, std::uint8_t hide) {
  const Bar* b = barByHandle(handle);
  if (!b || !window_) return;
  Window& w = *window_;
  int pos = NEWBARPOSY, barH = height(w, b->FEQ);
  struct Work {
    int feq, fieldPos, fieldSize;
    std::uint8_t moveIt, placeIt;
    int offsetIt;
  };
  std::vector<Work> work;
  // All positions are read before any control changes, so one change cannot feed into another's
  // new place.
  for (const auto& a : SFQ)
    if (a.BARHANDLE == handle)
      work.push_back({a.FEQ, top(w, a.FEQ), height(w, a.FEQ), a.MOVEFLAG, a.PLACEMENT, a.OFFSET});
  if (hide) w.hide(b->FEQ);
  for (const auto& x : work) {
    if (x.placeIt == 1 && x.moveIt == 0) {
      // E.g. a control at 20 with offset 4 and the bar released at 60 becomes 60 - 20 - 4 = 36
      // high.
      w.setProp(x.feq, Prop::Height, pos - x.fieldPos - x.offsetIt);
    } else if (x.placeIt == 1) {
      w.setProp(x.feq, Prop::Ypos, pos - x.offsetIt - x.fieldSize);
    } else if (x.moveIt == 0) {
      // The bottom edge stays put while the top follows the bar; e.g. bottom 200, bar at 60 and 4
      // high, offset 4: top 68, height 132.
      w.setProp(x.feq, Prop::Height, (x.fieldPos + x.fieldSize) - (pos + barH + x.offsetIt));
      w.setProp(x.feq, Prop::Ypos, pos + barH + x.offsetIt);
    } else {
      w.setProp(x.feq, Prop::Ypos, pos + barH + x.offsetIt);
    }
  }
  if (hide) {
    w.unhide(b->FEQ);
    w.post(EVENT::Sized);
  }
}

// Colour, fill, the three bevel values and the hide state are kept so SplitterRestoreLook can put
// back whatever the drag changes.
void SplitterBar::SplitterSaveLook() {
  if (!window_ || !FEQBEINGMOVED) return;
  Window& w = *window_;
  ORIGCOLOR = static_cast<std::int32_t>(w.propInt(FEQBEINGMOVED, Prop::Color));
  ORIGFILL = static_cast<std::int32_t>(w.propInt(FEQBEINGMOVED, Prop::Fill));
  for (int i = 0; i < 3; ++i) ORIGBEVEL[i] = static_cast<std::int32_t>(w.propInt(FEQBEINGMOVED, Prop::Bevel, i + 1));
  ORIGHIDE = static_cast<std::int32_t>(w.propInt(FEQBEINGMOVED, Prop::Hide));
}

void SplitterBar::SplitterRestoreLook() {
  if (!window_ || !FEQBEINGMOVED) return;
  Window& w = *window_;
  w.setProp(FEQBEINGMOVED, Prop::Color, ORIGCOLOR);
  w.setProp(FEQBEINGMOVED, Prop::Fill, ORIGFILL);
  for (int i = 0; i < 3; ++i) w.setProp(FEQBEINGMOVED, Prop::Bevel, ORIGBEVEL[i], i + 1);
  w.setProp(FEQBEINGMOVED, Prop::Hide, ORIGHIDE);
}

}  // namespace pf
