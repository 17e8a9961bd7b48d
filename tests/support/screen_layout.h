// A screen as its layout gives it: runs of text at a row, a column and a
// colour (palette numbers, 16 and up blinking, all on black), written in UTF-8
// as the glyphs show. Rows and columns count from 1. Each screen has one table
// of runs (title_layout.h, info_layout.h, farewell_layout.h), from which both
// the in-process golden (tests/app/goldens.h) and the expectation for the real
// terminal (screen_expectations.h) are made.
#pragma once

#include <cstddef>
#include <string_view>

#include "utf8.h"

namespace layout {

struct Run {
  int row;
  int column;
  int fg;
  std::string_view text;  // UTF-8
  int repeat = 1;         // the text this many times over
  // A line whose place, colour and length are fixed and whose wording is ours
  // (the credit lines, the farewell's closing lines).
  bool free_wording = false;
};

// Calls cell(row, column, glyph) for each cell of the run, left to right; the
// glyph is the UTF-8 of that cell's character.
template <class CellFunction>
void for_each_cell(const Run& run, CellFunction&& cell) {
  int column = run.column;
  for (int copy = 0; copy < run.repeat; ++copy) {
    for (std::size_t i = 0; i < run.text.size(); ++column) {
      const std::size_t length = utf8::front_length(run.text.substr(i));
      cell(run.row, column, run.text.substr(i, length));
      i += length;
    }
  }
}

}  // namespace layout
