// The 80x25 colour character screen. Rows and columns count from 1, row 1 at the
// top. Column 81 is the line-full state: the row is complete and the next
// character belongs to the next row. Rows 1-24 scroll; row 25 never does.
// Texts are CP437 bytes. Pure: the terminal only ever sees copies of the cells.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "cp437.h"
#include "screen_cell.h"

class TextScreen {
 public:
  static constexpr int kRows = kScreenRows;
  static constexpr int kColumns = kScreenColumns;
  static constexpr int kLineFull = 81;
  static constexpr int kScrollBottom = 24;

  // Foreground 0-31 (16 and up blink), background 0-15. Anything else is run-time error 5.
  void set_colour(int foreground);
  void set_colour(int foreground, int background);
  void clear_screen();
  // Row 1-25, column 1-80; leaves the line-full state.
  void move_cursor(int row, int column);
  // Character by character, no fit rule, no line end.
  void write_chars(std::string_view text);
  // By the fit rule: a text that does not fit the rest of the row starts on the next one.
  void write_text(std::string_view text);
  void write_line(std::string_view text);
  void new_line();
  // Blanks up to column n, on the next row if the cursor is already past it.
  void pad_to_column(int n);

  // Text written as the operating system's console writes it: the cells keep
  // their colours, and a line end on row 25 scrolls all 25 rows. For fatal reports.
  void write_report_text(std::string_view text);
  void report_new_line();

  void set_cursor_shape(CursorShape shape) { cursor_shape_ = shape; }
  CursorShape cursor_shape() const { return cursor_shape_; }

  int row() const { return row_; }
  int column() const { return column_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }
  // Row by row from the top left.
  const std::array<Cell, kRows * kColumns>& cells() const { return cells_; }

  // The screen as 25 lines of UTF-8 glyphs, each ending in '\n'.
  std::string text_dump() const;
  // One letter per cell: foreground 0-15 as a hex digit 0-F, or g-v when it
  // blinks; then for each row "|" and the background digits.
  std::string colour_dump() const;

 private:
  static int index(int row, int column) { return (row - 1) * kColumns + (column - 1); }
  // A blank in the current colour. Inline: every character written makes one.
  Cell blank() const {
    return Cell{' ', static_cast<std::uint8_t>(foreground_ % 16),
                static_cast<std::uint8_t>(background_ % 8), foreground_ >= 16};
  }
  void put(std::uint8_t ch);
  // Rows 2..bottom move up one; bottom becomes blank in the current colour.
  void scroll_up_to(int bottom);

  std::array<Cell, kRows * kColumns> cells_{};
  int row_ = 1;
  int column_ = 1;
  int foreground_ = 7;
  int background_ = 0;
  CursorShape cursor_shape_ = CursorShape::kHidden;
};

// count copies of the character with that code. A negative count is run-time error 5.
Cp437Text repeat_char(int count, int code);
