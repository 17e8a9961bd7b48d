// The line editor of prompted input. InputLine and handle_key are the pure
// editing; LineView puts the text on the screen; LineEditor joins the two for
// one key at a time, and edit_line runs a whole entry on a PromptPort.
//
// Indices count characters of the text from 0. The text occupies consecutive
// cells from the cell where it starts, going on at column 1 of the next row
// after column 80.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "key_code.h"
#include "prompt.h"
#include "text_screen.h"

struct InputLine {
  static constexpr std::size_t kMaxLength = 255;
  static constexpr std::size_t kMaxBatch = 16;

  std::string text;        // CP437 codes, at most kMaxLength
  std::size_t cursor = 0;  // 0 to text.size(): where the next character goes
  bool insert = false;     // off: typed characters replace those under the cursor
  std::string batch;       // typed, not yet placed into the text
};

// What one step of editing did.
struct LineChange {
  enum class End { kNone, kEnter, kBreak };

  // Cells [redraw_from, redraw_to) show a different character now (a blank
  // past the end of the text). Empty when redraw_from >= redraw_to.
  std::size_t redraw_from = 0;
  std::size_t redraw_to = 0;
  int bells = 0;
  End end = End::kNone;

  void redraw(std::size_t from, std::size_t to);
  LineChange& operator+=(const LineChange& later);
};

// A typed character goes into the batch (a full batch is placed first); any
// other key places the batch and is then carried out.
LineChange handle_key(InputLine& line, KeyCode key);
// Places the typed batch at the cursor, or refuses all of it with one bell when
// the text would grow past kMaxLength.
LineChange place_batch(InputLine& line);

// Where the text stands on the screen. The screen scrolls rows 1-24 when the
// text needs a row below row 24, so the rows of the text are tracked one by one.
class LineView {
 public:
  // The text starts at the screen cursor; in the line-full state at column 1
  // of the next row.
  explicit LineView(TextScreen& screen);

  // Writes cells [from, to) in the current colours, making rows as needed.
  void draw(const InputLine& line, std::size_t from, std::size_t to);
  // Puts the screen cursor on the cell of an index, making its row if needed.
  void place_cursor(std::size_t index);

  int start_row() const { return rows_.front(); }
  int start_column() const { return start_column_; }
  // Screen row of the cell of an index; 0 when that row has not been made.
  int row_of(std::size_t index) const;
  int column_of(std::size_t index) const;

 private:
  // Cells from column 1 of the text's first row to the cell of an index.
  std::size_t cells_before(std::size_t index) const;
  void make_rows_up_to(std::size_t index);

  TextScreen& screen_;
  int start_column_;
  std::vector<int> rows_;  // screen row of each row of the text so far
};

class LineEditor {
 public:
  explicit LineEditor(TextScreen& screen) : screen_(screen), view_(screen) {}

  // Carries out one key read from the port. Enter leaves the screen cursor on
  // the cell where it stood when Enter came; the break calls
  // port.break_program() with the cursor at the end of the text.
  LineChange::End carry_out(KeyCode key, PromptPort& port);

  const InputLine& line() const { return line_; }
  const LineView& view() const { return view_; }

 private:
  void show(const LineChange& change);

  TextScreen& screen_;
  InputLine line_;
  LineView view_;
};

// One entry from an empty line in overwrite mode until Enter; the text as
// typed. The screen cursor is left where Enter found it, hidden.
std::string edit_line(PromptPort& port);
