// The title screen as its layout gives it, cell by cell, for the terminal tests
// and the frame benchmark. Rows and columns count from 1; colours are palette
// numbers; every cell is on black. The two credit lines have a fixed place,
// colour and length but a free wording: only those are checked.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "vterm_harness.h"

namespace e2e {

struct TitleRun {
  int row;
  int column;
  int fg;
  std::string_view text;  // UTF-8; empty for a credit line of `length` cells
  int length = 0;
};

inline const std::string& title_hashes() {
  static const std::string hashes(80, '#');
  return hashes;
}

inline const std::string& title_wire() {
  static const std::string wire = [] {
    std::string w;
    for (int i = 0; i < 44; ++i) w += "─";
    return w;
  }();
  return wire;
}

inline std::vector<TitleRun> title_runs() {
  return {
      {1, 1, 9, title_hashes()},
      {2, 1, 12, " DIE DROLM-ANTENNE  (EINE INTERESSANTE ANTENNE FÜR OUTDOOR- UND QRP-AKTIVISTEN)"},
      {3, 23, 15, "", 36},
      {4, 1, 9, title_hashes()},
      {5, 14, 10, "", 54},
      {8, 56, 12, "╔════════════╗     "},
      {8, 75, 15, "TRX"},
      {9, 56, 12, "║"},
      {9, 68, 15, "_"},
      {9, 69, 12, "║"},
      {9, 70, 15, "________"},
      {10, 1, 8, "  φ───∞─∞─∞"},
      {10, 12, 15, title_wire()},
      {10, 56, 8, "───┬──┐   ┌"},
      {10, 67, 15, "0__________"},
      {11, 56, 12, "║"},
      {11, 57, 8, " ─┴─ █ | █  "},
      {11, 69, 12, "║"},
      {11, 70, 15, "    50 Ω"},
      {12, 56, 12, "║"},
      {12, 57, 8, " ─┬─"},
      {12, 61, 14, "L"},
      {12, 62, 8, "█ | █"},
      {12, 67, 13, "L "},
      {12, 69, 12, "║"},
      {12, 70, 15, "    Koax"},
      {13, 56, 12, "║"},
      {13, 57, 14, " C"},
      {13, 59, 8, "│ "},
      {13, 61, 14, "s"},
      {13, 62, 8, "█ | █"},
      {13, 67, 13, "k "},
      {13, 69, 12, "║"},
      {14, 56, 12, "║"},
      {14, 57, 8, "  └──┴─┬─┘  "},
      {14, 69, 12, "║"},
      {15, 56, 12, "╚═══════╪════╝"},
      {16, 63, 12, "─┴─"},
      {13, 21, 12, "1 - Antenne berechnen"},
      {14, 21, 14, "2 - Antennen Info's"},
      {15, 21, 15, "3 - Programm beenden"},
  };
}

struct TitleCell {
  std::string text = " ";  // UTF-8; "" for any non-blank of a credit line
  int fg = -1;             // -1: a blank, whose foreground is not drawn
  bool edge = false;       // first or last cell of a credit line: not blank
};

// The 25 x 80 expected cells.
inline std::array<std::array<TitleCell, 80>, 25> title_cells() {
  std::array<std::array<TitleCell, 80>, 25> cells{};
  auto place = [&](const TitleRun& run) {
    int column = run.column;
    if (run.text.empty()) {
      for (int i = 0; i < run.length; ++i) {
        TitleCell& c = cells[run.row - 1][column - 1 + i];
        c.text = "";
        c.fg = run.fg;
        c.edge = i == 0 || i == run.length - 1;
      }
      return;
    }
    for (std::size_t i = 0; i < run.text.size(); ++column) {
      std::size_t length = 1;
      const auto lead = static_cast<unsigned char>(run.text[i]);
      if (lead >= 0xF0)
        length = 4;
      else if (lead >= 0xE0)
        length = 3;
      else if (lead >= 0xC0)
        length = 2;
      TitleCell& c = cells[run.row - 1][column - 1];
      c.text = std::string(run.text.substr(i, length));
      c.fg = c.text == " " ? -1 : run.fg;
      i += length;
    }
  };
  for (const TitleRun& run : title_runs()) place(run);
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
