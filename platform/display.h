// What the console shows, as the terminal must draw it: the 80x25 cells, the
// cursor and its shape. The display keeps the last frame it was given, so it can
// redraw it whole after a resize without asking anyone.
#pragma once

#include <array>

#include "screen_cell.h"

namespace platform {

using ::Cell;
using ::CursorShape;

struct Frame {
  static constexpr int kRows = kScreenRows;
  static constexpr int kColumns = kScreenColumns;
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
