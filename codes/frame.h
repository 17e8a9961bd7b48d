// What the terminal must show: the 80x25 cells, the cursor and its shape.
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

}  // namespace platform
