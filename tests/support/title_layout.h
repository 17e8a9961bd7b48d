// The title screen as its layout gives it: runs of text at a row, a column and a
// colour (palette numbers, all on black), written in UTF-8 as the glyphs show.
// Rows and columns count from 1. Both the in-process golden (tests/app/goldens.h)
// and the expectation for the real terminal (title_expectations.h) are made from
// this one table.
#pragma once

#include <cstddef>
#include <string_view>

namespace layout {

struct Run {
  int row;
  int column;
  int fg;
  std::string_view text;  // UTF-8
  int repeat = 1;         // the text this many times over
  // A credit line: its place, colour and length are fixed, its wording is free.
  bool free_wording = false;
};

inline constexpr Run kTitle[] = {
    {1, 1, 9, "#", 80},
    {2, 1, 12, " DIE DROLM-ANTENNE  (EINE INTERESSANTE ANTENNE FÜR OUTDOOR- UND QRP-AKTIVISTEN)"},
    {3, 23, 15, "Endgespeiste Halbwellenantenne, 2026", 1, true},
    {4, 1, 9, "#", 80},
    {5, 14, 10, "Berechnet Drahtlänge, Spuleninduktivität und Windungen", 1, true},
    // The schematic.
    {8, 56, 12, "╔════════════╗     "},
    {8, 75, 15, "TRX"},
    {9, 56, 12, "║"},
    {9, 68, 15, "_"},
    {9, 69, 12, "║"},
    {9, 70, 15, "________"},
    {10, 1, 8, "  φ───∞─∞─∞"},
    {10, 12, 15, "─", 44},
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
    // The menu, left of the schematic.
    {13, 21, 12, "1 - Antenne berechnen"},
    {14, 21, 14, "2 - Antennen Info's"},
    {15, 21, 15, "3 - Programm beenden"},
};

// The bytes of the UTF-8 character that begins with this byte.
constexpr std::size_t utf8_length(unsigned char lead) {
  return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// The code point of one UTF-8 character.
constexpr char32_t code_point(std::string_view glyph) {
  const auto lead = static_cast<unsigned char>(glyph[0]);
  const std::size_t length = utf8_length(lead);
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i)
    c = (c << 6) | (static_cast<unsigned char>(glyph[i]) & 0x3F);
  return c;
}

// Calls cell(row, column, glyph) for each cell of the run, left to right; the
// glyph is the UTF-8 of that cell's character.
template <class CellFunction>
void for_each_cell(const Run& run, CellFunction&& cell) {
  int column = run.column;
  for (int copy = 0; copy < run.repeat; ++copy) {
    for (std::size_t i = 0; i < run.text.size(); ++column) {
      const std::size_t length = utf8_length(static_cast<unsigned char>(run.text[i]));
      cell(run.row, column, run.text.substr(i, length));
      i += length;
    }
  }
}

}  // namespace layout
