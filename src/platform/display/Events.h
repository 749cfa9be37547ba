#pragma once
#include <cstdint>
#include <functional>
#include <memory>

namespace display {

class DisplayObject;

enum class TouchPhase { BEGAN, ENDED };

// Which finger (or the mouse) a touch belongs to: each one ends on the object it began on.
using PointerId = std::int64_t;

struct TouchEvent {
  TouchPhase phase = TouchPhase::BEGAN;
  float globalX = 0;  // design-canvas units of the stage
  float globalY = 0;
  DisplayObject* target = nullptr;  // the object the touch began on
  PointerId pointer = 0;
};

// Keyboard keys and game-controller buttons share one path: a controller button is a key of its own.
enum class Key {
  UP, SPACE, DOWN, CONTROL, BACK, SEARCH, ESCAPE, P,
  PAD_A, PAD_B, PAD_START, PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT, PAD_OTHER,
  OTHER
};

inline bool isPadKey(Key key) { return key >= Key::PAD_A && key <= Key::PAD_OTHER; }

struct KeyEvent {
  Key key = Key::OTHER;
  bool down = true;
  bool consumed = false;  // a handler that consumes a key stops it from reaching later handlers
  bool repeat = false;    // the operating system's repeat of a key that is held
};

using FrameHandler = std::function<void()>;
using TouchHandler = std::function<void(const TouchEvent&)>;
using KeyHandler = std::function<void(KeyEvent&)>;
using RemovedHandler = std::function<void()>;

// One registered handler. Dispatch works on snapshots of these, so a handler removed during a
// dispatch is marked inactive and skipped, and one added during a dispatch waits for the next.
template <typename Fn>
struct HandlerEntry {
  explicit HandlerEntry(Fn f) : fn(std::move(f)) {}
  Fn fn;
  bool active = true;
};

template <typename Fn>
using HandlerPtr = std::shared_ptr<HandlerEntry<Fn>>;

// What registering a handler returns, to remove it again.
using HandlerId = unsigned long long;

}  // namespace display
