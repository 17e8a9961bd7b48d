// One cell of the 80x25 colour character screen, as the text screen keeps it and
// the terminal draws it, and the shapes of the text cursor.
#pragma once

#include <cstdint>

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

struct Cell {
  std::uint8_t ch = ' ';  // CP437 code
  std::uint8_t fg = 7;    // palette 0-15
  std::uint8_t bg = 0;    // palette 0-7
  bool blink = false;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Hidden outside prompted input; a thin underline in overwrite mode and a block
// in insert mode while the line editor waits for a key.
enum class CursorShape { kHidden, kUnderline, kBlock };
