// What the console shows, as the terminal must draw it: the 80x25 cells, the
// cursor and its shape. The display keeps the last frame it was given, so it can
// redraw it whole after a resize without asking anyone.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

struct Cell {
  std::uint8_t ch = ' ';  // CP437 code
  std::uint8_t fg = 7;    // palette 0-15
  std::uint8_t bg = 0;    // palette 0-7
  bool blink = false;
  friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorShape { kHidden, kUnderline, kBlock };

struct Frame {
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  std::array<Cell, kRows * kColumns> cells{};
  int cursor_row = 1;     // 1-25
  int cursor_column = 1;  // 1-80; the cursor is never drawn in the line-full state
  CursorShape cursor = CursorShape::kHidden;
};

class Display {
 public:
  virtual ~Display() = default;
  // Brings the terminal up to this frame: only what changed, in one write.
  // Thread-safe against the resize redraw and the final restore.
  virtual void present(const Frame& frame) = 0;
  // The terminal's bell.
  virtual void bell() = 0;
};

}  // namespace platform
