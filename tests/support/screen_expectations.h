// A screen's layout table, cell by cell, as the real terminal should show it:
// for the terminal tests and the benchmarks. Every cell is on black. Of a line
// whose wording is ours only place, colour and length are checked: its
// wording is checked once, by the in-process golden.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "farewell_layout.h"
#include "info_layout.h"
#include "screen_layout.h"
#include "vterm_harness.h"

namespace e2e {

struct ExpectedCell {
  std::string text = " ";  // UTF-8; "" for any glyph of a line whose wording is ours
  int fg = -1;             // -1: a blank, whose foreground is not drawn
  bool blink = false;
  bool edge = false;  // first or last non-blank of a line whose wording is ours
};

using ExpectedScreen = std::array<std::array<ExpectedCell, 80>, 25>;

inline ExpectedScreen expected_screen(std::span<const layout::Run> runs) {
  ExpectedScreen cells{};
  for (const layout::Run& run : runs) {
    int first = 0;
    int last = 0;
    layout::for_each_cell(run, [&](int row, int column, std::string_view glyph) {
      ExpectedCell& c = cells[row - 1][column - 1];
      c.text = run.free_wording ? std::string() : std::string(glyph);
      c.fg = run.free_wording || glyph != " " ? run.fg % 16 : -1;
      c.blink = run.fg >= 16;
      if (glyph != " ") {
        if (first == 0) first = column;
        last = column;
      }
    });
    if (run.free_wording && first != 0) {
      cells[run.row - 1][first - 1].edge = true;
      cells[run.row - 1][last - 1].edge = true;
    }
  }
  return cells;
}

// What differs from the expected screen; empty when every cell is as expected.
inline std::string screen_mismatches(const VtermPty& t, const ExpectedScreen& expected) {
  std::string out;
  int count = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ExpectedCell& want = expected[row - 1][column - 1];
      const VtCell got = t.cell(row, column);
      bool same = got.bg == 0;
      if (want.text.empty()) {
        // Our own wording: any text in its colour, not blank at its ends.
        if (got.text == " ")
          same = same && !want.edge;
        else
          same = same && got.fg == want.fg && got.blink == want.blink;
      } else {
        same = same && got.text == want.text;
        // A blank shows neither its foreground nor its blinking.
        if (want.text != " ") same = same && got.fg == want.fg && got.blink == want.blink;
      }
      if (!same && ++count <= 12) {
        out += std::to_string(row) + "," + std::to_string(column) + ": want '" +
               (want.text.empty() ? std::string("(our wording)") : want.text) + "' fg " +
               std::to_string(want.fg) + (want.blink ? " blink" : "") + " on black, got '" +
               got.text + "' fg " + std::to_string(got.fg) + " bg " + std::to_string(got.bg) +
               (got.blink ? " blink" : "") + "\n";
      }
    }
  }
  if (count > 12) out += "... " + std::to_string(count) + " cells differ\n";
  return out;
}

inline std::string info_mismatches(const VtermPty& t) {
  static const ExpectedScreen expected = expected_screen(layout::kInfo);
  return screen_mismatches(t, expected);
}

inline std::string farewell_mismatches(const VtermPty& t) {
  static const ExpectedScreen expected = expected_screen(layout::kFarewell);
  return screen_mismatches(t, expected);
}

}  // namespace e2e
