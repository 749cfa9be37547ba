#pragma once

namespace display {

// The design canvas: every position, size and texture of the game is given in its units, whatever
// the window's pixels. Windows open at its size unless told otherwise.
struct Canvas {
  static constexpr int WIDTH = 800;
  static constexpr int HEIGHT = 480;
  static constexpr float CENTRE_X = WIDTH / 2.0f;
  static constexpr float CENTRE_Y = HEIGHT / 2.0f;
};

}  // namespace display
