// The title screen of the layout table, cell by cell, as the real terminal
// should show it: for the terminal tests and the frame benchmark. Every cell is
// on black. Of the two credit lines only place, colour and length are checked.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "title_layout.h"
#include "vterm_harness.h"

namespace e2e {

inline const std::string& title_hashes() {
  static const std::string hashes(80, '#');
  return hashes;
}

struct TitleCell {
  std::string text = " ";  // UTF-8; "" for any non-blank of a credit line
  int fg = -1;             // -1: a blank, whose foreground is not drawn
  bool edge = false;       // first or last cell of a credit line: not blank
};

// The 25 x 80 expected cells.
inline std::array<std::array<TitleCell, 80>, 25> title_cells() {
  std::array<std::array<TitleCell, 80>, 25> cells{};
  for (const layout::Run& run : layout::kTitle) {
    int first = 0;
    int last = 0;
    layout::for_each_cell(run, [&](int row, int column, std::string_view glyph) {
      TitleCell& c = cells[row - 1][column - 1];
      c.text = run.free_wording ? std::string() : std::string(glyph);
      c.fg = c.text == " " ? -1 : run.fg;
      if (first == 0) first = column;
      last = column;
    });
    if (run.free_wording) {
      cells[run.row - 1][first - 1].edge = true;
      cells[run.row - 1][last - 1].edge = true;
    }
  }
  return cells;
}

// What differs from the title screen; empty when every cell is as expected.
inline std::string title_mismatches(const VtermPty& t) {
  static const auto expected = title_cells();
  std::string out;
  int count = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const TitleCell& want = expected[row - 1][column - 1];
      const VtCell got = t.cell(row, column);
      bool same = got.bg == 0;
      if (want.text.empty()) {
        // A credit line: any text in its colour, not blank at its ends.
        if (got.text == " ")
          same = same && !want.edge;
        else
          same = same && got.fg == want.fg && !got.blink;
      } else {
        same = same && got.text == want.text;
        if (want.fg >= 0) same = same && got.fg == want.fg && !got.blink;
      }
      if (!same && ++count <= 12) {
        out += std::to_string(row) + "," + std::to_string(column) + ": want '" +
               (want.text.empty() ? std::string("(credit text)") : want.text) + "' fg " +
               std::to_string(want.fg) + " on black, got '" + got.text + "' fg " +
               std::to_string(got.fg) + " bg " + std::to_string(got.bg) +
               (got.blink ? " blink" : "") + "\n";
      }
    }
  }
  if (count > 12) out += "... " + std::to_string(count) + " cells differ\n";
  return out;
}

}  // namespace e2e
