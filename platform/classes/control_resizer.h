#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace pf {

class Window;

// Window resize strategies.
namespace Resize {
constexpr int Anchor = 1;  // controls keep their distance to the nearest edges; sizes stay
constexpr int Spread = 2;  // controls spread with the window; containers grow
}  // namespace Resize

// Per-control strategies, one per axis.
namespace ResizePos {
constexpr int Fixed = 0;    // keeps its distance to the left (top) edge
constexpr int Move = 1;     // keeps its distance to the right (bottom) edge
constexpr int Scale = 2;    // moves in proportion
constexpr int Nearest = 3;  // Fixed or Move by the edge it is nearer to
}  // namespace ResizePos
namespace ResizeSize {
constexpr int Fixed = 0;  // keeps its size
constexpr int Grow = 1;   // grows by what the window grew
constexpr int Scale = 2;  // grows in proportion
}  // namespace ResizeSize

class ControlResizer {
 public:
  virtual ~ControlResizer();

  // On the calling thread's top window, or `window` when given. `setMinSize` makes the
  // designed size the window's minimum size, `setMaxSize` its maximum size.
  void ResizeInit(int strategy, std::uint8_t setMinSize, std::uint8_t setMaxSize, Window* window = nullptr);
  // Takes the window's and every control's present geometry as the new reference.
  virtual void ResizeReset();
  // Fits every control to the window's present size.
  virtual std::uint8_t ResizeApply();
  // One control (0: all).
  virtual std::uint8_t ResizeApplyTo(int control);
  // Gives every control the default strategies of its kind.
  virtual void ResizeSetParentDefaults();
  void ResizeSetStrategy(int control, int xStrategy, int yStrategy, int widthStrategy, int heightStrategy);
  // Position and size strategy applied to both axes.
  void ResizeSetStrategy(int control, int position, int size) {
    ResizeSetStrategy(control, position, position, size, size);
  }
  void Kill();

  // Runs at the end of every ResizeApply (the window's focus highlight uses it).
  std::function<void()> afterApply;
  Window* window() const { return window_; }
  int strategy() const { return strategy_; }

 private:
  struct Item {
    int x = 0, y = 0, w = 0, h = 0;
    int xs = ResizePos::Fixed, ys = ResizePos::Fixed;
    int ws = ResizeSize::Fixed, hs = ResizeSize::Fixed;
  };
  // Where the control stands at a window size; false when it would leave the window.
  bool place(const Item& item, int width, int height, int& x, int& y, int& w, int& h) const;
  void applyOne(int control, const Item& item, int width, int height);
  void keepControlsShown();
  Window* window_ = nullptr;
  int strategy_ = 0;
  int refW_ = 0, refH_ = 0;
  int designMinW_ = 0, designMinH_ = 0;
  std::map<int, Item> items_;
};

}  // namespace pf
