/*
 * Keeps a window's controls fitted to its size: ResizeInit records the window's and each control's
 * reference geometry, optionally gives every control default per-axis strategies, and hooks the
 * resize, restore and focus events to ResizeApply. Each apply first recomputes the window's
 * minimum size from where the strategies would put the shown controls, then moves every recorded
 * control to the rectangle that place derives from the reference geometry and the present size.
 * Strategies and reference rectangles live together in items_, keyed by control number, so
 * ResizeReset must run before ResizeSetStrategy or ResizeSetParentDefaults can reach a control.
 */
#include "platform/classes/control_resizer.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/runtime/events.h"
#include "platform/ui/controls.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"

namespace pf {

ControlResizer::~ControlResizer() { Kill(); }

void ControlResizer::ResizeInit(int strategy, std::uint8_t setMinSize, std::uint8_t setMaxSize, Window* window) {
  // Unregisters any earlier hooks first, so a repeated init does not leave the events running
  // ResizeApply twice.
  Kill();
  window_ = window ? window : topWindow();
  if (!window_) return;
  strategy_ = strategy;
  ResizeReset();
  if (setMinSize) {
    window_->setProp(0, Prop::MinWidth, window_->attrs().w);
    window_->setProp(0, Prop::MinHeight, window_->attrs().h);
  }
  if (setMaxSize) {
    window_->setProp(0, Prop::MaxWidth, window_->attrs().w);
    window_->setProp(0, Prop::MaxHeight, window_->attrs().h);
  }
  // Read after the optional setProp calls, so a requested minimum is already the designed size;
  // keepControlsShown never lowers the minimum below these.
  designMinW_ = static_cast<int>(window_->propInt(0, Prop::MinWidth));
  designMinH_ = static_cast<int>(window_->propInt(0, Prop::MinHeight));
  if (strategy == Resize::Spread) ResizeSetParentDefaults();
  auto handler = [this](Window&, const Event&) {
    ResizeApply();
    return 0;
  };
  // Registered with `this` as owner, which is what Kill passes to unregister them.
  for (int ev : {EVENT::DoResize, EVENT::Restored, EVENT::GainFocus}) window_->registerHandler(ev, handler, this);
}

void ControlResizer::ResizeReset() {
  if (!window_) return;
  refW_ = static_cast<int>(window_->propInt(0, Prop::Width));
  refH_ = static_cast<int>(window_->propInt(0, Prop::Height));
  // Falls back to the window's attributes while its size properties are still unset or zero.
  if (refW_ <= 0) refW_ = window_->attrs().w;
  if (refH_ <= 0) refH_ = window_->attrs().h;
  for (const Control& c : window_->controls()) {
    // Menus, toolbars and negative control numbers get no item, so no apply ever moves them.
    if (c.isMenuLike() || c.kind == Kind::Toolbar || c.feq < 0) continue;
    // operator[] keeps an existing item's strategies and only replaces its rectangle, so a later
    // reset does not undo ResizeSetStrategy.
    Item& it = items_[c.feq];
    it.x = c.x;
    it.y = c.y;
    it.w = c.w;
    it.h = c.h;
  }
}

bool ControlResizer::place(const Item& it, int width, int height, int& x, int& y, int& w, int& h) const {
  int dx = width - refW_, dy = height - refH_;
  auto pos = [](int strategy, int at, int size, int ref, int delta, int now) {
    switch (strategy) {
      case ResizePos::Move: return at + delta;
      // Integer scaling, e.g. x 100 at reference 800 and width 1200 gives 150.
      case ResizePos::Scale: return ref > 0 ? at * now / ref : at;
      // A control whose centre lies past the middle keeps its distance to the far edge: at 300,
      // size 100, reference 800 gives 700, not above 800, so it stays at 300.
      case ResizePos::Nearest: return (at + size / 2) * 2 > ref ? at + delta : at;
      default: return at;
    }
  };
  auto len = [](int strategy, int size, int ref, int delta, int now) {
    switch (strategy) {
      case ResizeSize::Grow: return std::max(1, size + delta);
      case ResizeSize::Scale: return ref > 0 ? std::max(1, size * now / ref) : size;
      default: return size;
    }
  };
  x = pos(it.xs, it.x, it.w, refW_, dx, width);
  y = pos(it.ys, it.y, it.h, refH_, dy, height);
  // Checks the unclamped Grow size so a control shrunk to nothing counts as not fitting even
  // though len clamps its size to 1.
  auto grown = [](int strategy, int size, int delta) { return strategy == ResizeSize::Grow ? size + delta : 1; };
  w = len(it.ws, it.w, refW_, dx, width);
  h = len(it.hs, it.h, refH_, dy, height);
  return x >= 0 && y >= 0 && x + w <= width && y + h <= height && grown(it.ws, it.w, dx) >= 1 &&
         grown(it.hs, it.h, dy) >= 1;
}

void ControlResizer::applyOne(int control, const Item& it, int width, int height) {
  int x = 0, y = 0, w = 0, h = 0;
  // The fit result is ignored here: a control is placed even where it would leave the window.
  place(it, width, height, x, y, w, h);
  const Control* c = window_->control(control);
  // Moves the control only when its rectangle changed.
  if (c && (c->x != x || c->y != y || c->w != w || c->h != h)) window_->setPosition(control, x, y, w, h);
}

std::uint8_t ControlResizer::ResizeApply() {
  std::uint8_t rc = ResizeApplyTo(0);
  if (afterApply) afterApply();
  return rc;
}

std::uint8_t ControlResizer::ResizeApplyTo(int control) {
  if (!window_ || !window_->isOpen()) return 0;
  int width = static_cast<int>(window_->propInt(0, Prop::Width));
  int height = static_cast<int>(window_->propInt(0, Prop::Height));
  if (width <= 0 || height <= 0) return 0;
  // The minimum is refreshed before placing, on each resize, restore or focus event.
  keepControlsShown();
  for (const auto& [feq, item] : items_) {
    // A nonzero control limits the loop to that one item; items whose control is gone are skipped.
    if (control != 0 && feq != control) continue;
    if (!window_->control(feq)) continue;
    applyOne(feq, item, width, height);
  }
  return 0;
}

// The window may shrink only as far as every control it shows whole still fits in it, at
// the place its strategies give it, and no two of them that stood apart meet: that is the
// window's minimum size (never below the one it was given).
void ControlResizer::keepControlsShown() {
  struct Shown {
    const Item* item;
    bool container;  // holds others: may lie under them
  };
  std::vector<Shown> whole;
  int x = 0, y = 0, w = 0, h = 0;
  for (const auto& [feq, item] : items_) {
    const Control* c = window_->control(feq);
    // Only controls that are visible and lie wholly inside the window at the reference size take
    // part.
    if (!c || !window_->visible(feq) || !place(item, refW_, refH_, x, y, w, h)) continue;
    bool container = kindIs(c, {Kind::Sheet, Kind::Tab, Kind::Group, Kind::Option, Kind::Panel, Kind::Box, Kind::Image,
                                Kind::Line});
    whole.push_back(Shown{&item, container});
  }
  auto rectAt = [&](const Item& it, int width, int height, int r[4]) {
    return place(it, width, height, r[0], r[1], r[2], r[3]);
  };
  auto meet = [](const int a[4], const int b[4]) {
    // Strict comparisons: rectangles that only share an edge do not meet.
    return a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
  };
  // The pairs that stand apart as designed.
  std::vector<std::pair<std::size_t, std::size_t>> apart;
  for (std::size_t i = 0; i < whole.size(); ++i)
    for (std::size_t j = i + 1; j < whole.size(); ++j) {
      // Containers may overlap anything, so no pair with one is tracked.
      if (whole[i].container || whole[j].container) continue;
      int a[4], b[4];
      rectAt(*whole[i].item, refW_, refH_, a);
      rectAt(*whole[j].item, refW_, refH_, b);
      if (!meet(a, b)) apart.emplace_back(i, j);
    }
  auto fits = [&](int width, int height) {
    std::vector<std::array<int, 4>> at(whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i)
      if (!rectAt(*whole[i].item, width, height, at[i].data())) return false;
    for (auto [i, j] : apart)
      if (meet(at[i].data(), at[j].data())) return false;
    return true;
  };
  int minW = refW_, minH = refH_;
  while (minW > 1 && fits(minW - 1, refH_)) --minW;
  while (minH > 1 && fits(refW_, minH - 1)) --minH;
  minW = std::max(minW, designMinW_);
  minH = std::max(minH, designMinH_);
  if (window_->propInt(0, Prop::MinWidth) != minW) window_->setProp(0, Prop::MinWidth, minW);
  if (window_->propInt(0, Prop::MinHeight) != minH) window_->setProp(0, Prop::MinHeight, minH);
}

void ControlResizer::ResizeSetParentDefaults() {
  if (!window_) return;
  for (auto& [feq, it] : items_) {
    const Control* c = window_->control(feq);
    if (!c) continue;
    // Controls inside a container follow the container's own strategy.
    bool nested = c->parent > 0;
    // The nested flag changes only buttons: inside a container they scale, at top level they take
    // the nearer edge.
    switch (c->kind) {
      case Kind::List:
      case Kind::Text:
      case Kind::Sheet:
      case Kind::Panel:
      case Kind::Region:
      case Kind::Image:
        it.xs = it.ys = ResizePos::Scale;
        it.ws = it.hs = ResizeSize::Scale;
        break;
      case Kind::Box:
      case Kind::Group:
      case Kind::Option:
      case Kind::Line:
        it.xs = it.ys = ResizePos::Scale;
        it.ws = ResizeSize::Scale;
        it.hs = ResizeSize::Fixed;
        break;
      case Kind::Entry:
      case Kind::Combo:
      case Kind::DropList:
      case Kind::DropCombo:
      case Kind::Progress:
        it.xs = it.ys = ResizePos::Scale;
        it.ws = ResizeSize::Scale;
        it.hs = ResizeSize::Fixed;
        break;
      case Kind::Button:
        it.xs = it.ys = nested ? ResizePos::Scale : ResizePos::Nearest;
        it.ws = it.hs = ResizeSize::Fixed;
        break;
      default:
        it.xs = it.ys = ResizePos::Scale;
        it.ws = it.hs = ResizeSize::Fixed;
        break;
    }
  }
}

void ControlResizer::ResizeSetStrategy(int control, int xStrategy, int yStrategy, int widthStrategy,
                                       int heightStrategy) {
  auto it = items_.find(control);
  // Controls that ResizeReset did not record are ignored.
  if (it == items_.end()) return;
  it->second.xs = xStrategy;
  it->second.ys = yStrategy;
  it->second.ws = widthStrategy;
  it->second.hs = heightStrategy;
}

void ControlResizer::Kill() {
  if (window_) {
    for (int ev : {EVENT::DoResize, EVENT::Restored, EVENT::GainFocus}) window_->unregisterHandler(ev, this);
  }
  window_ = nullptr;
  // Clearing the items means a fresh ResizeReset is needed before any later apply can move
  // controls.
  items_.clear();
}

}  // namespace pf
