#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/sdl/VirtualGamepad.h"
#include "platform/system/Runtime.h"

namespace {

using platform::InputEvent;

// Polls the runtime until an event of this type arrives, or a bounded number of polls have passed.
std::vector<InputEvent> pollFor(platform::Runtime& runtime, InputEvent::Type type) {
  std::vector<InputEvent> seen;
  constexpr int POLLS = 200;
  for (int i = 0; i < POLLS; ++i) {
    for (const InputEvent& event : runtime.poll()) {
      seen.push_back(event);
      if (event.type == type) return seen;
    }
  }
  return seen;
}

std::vector<std::pair<InputEvent::Type, display::Key>> keysOf(const std::vector<InputEvent>& events) {
  std::vector<std::pair<InputEvent::Type, display::Key>> keys;
  for (const InputEvent& event : events) {
    if (event.type == InputEvent::Type::KEY_DOWN || event.type == InputEvent::Type::KEY_UP) keys.emplace_back(event.type, event.key);
  }
  return keys;
}

// SDL's virtual controller stands in for a plugged-in one: it is opened when it appears, its buttons
// reach the game as controller keys, and unplugging it reports the loss.
TEST(SdlGamepads, AVirtualControllerIsOpenedPressedAndLost) {
  std::string error;
  auto runtime = platform::Runtime::start({true, "test"}, error);
  ASSERT_TRUE(runtime) << error;
  auto pad = input::VirtualGamepad::attach(error);
  ASSERT_TRUE(pad) << error;
  runtime->poll();  // the controller is announced and opened

  using T = InputEvent::Type;
  using display::Key;
  const Key buttons[] = {Key::PAD_A, Key::PAD_B, Key::PAD_START, Key::PAD_UP, Key::PAD_DOWN, Key::PAD_LEFT, Key::PAD_RIGHT, Key::PAD_OTHER};
  for (Key button : buttons) {
    SCOPED_TRACE(static_cast<int>(button));
    ASSERT_TRUE(pad->setButton(button, true));
    auto down = pollFor(*runtime, T::KEY_DOWN);
    ASSERT_TRUE(pad->setButton(button, false));
    auto up = pollFor(*runtime, T::KEY_UP);
    down.insert(down.end(), up.begin(), up.end());
    EXPECT_EQ(keysOf(down), (std::vector<std::pair<T, Key>>{{T::KEY_DOWN, button}, {T::KEY_UP, button}}));
  }
  pad->detach();
  auto lost = pollFor(*runtime, T::CONTROLLER_LOST);
  ASSERT_FALSE(lost.empty());
  EXPECT_EQ(lost.back().type, T::CONTROLLER_LOST);
  // Nothing more comes from a controller that has gone.
  EXPECT_TRUE(keysOf(runtime->poll()).empty());
}

}  // namespace
