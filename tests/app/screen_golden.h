// Goldens of whole screens, written as runs of text at a row, a column and a
// colour, the way the screen layouts are given. A golden fixes the text of
// every cell, the background and blink of every cell, and the foreground of
// every cell that is not blank.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cp437.h"
#include "text_screen.h"

class ScreenGolden {
 public:
  ScreenGolden() { cells_.resize(TextScreen::kRows * TextScreen::kColumns); }

  // Text as CP437 at row, column in colour fg (16 and up blinking) on bg.
  ScreenGolden& put(int row, int column, int fg, std::string_view cp437_text, int bg = 0) {
    for (char ch : cp437_text) {
      Expected& e = at(row, column);
      e.ch = static_cast<std::uint8_t>(ch);
      e.fg = fg % 16;
      e.blink = fg >= 16;
      e.bg = bg % 8;
      ++column;
    }
    return *this;
  }
  // Blanks with this background (and blink) over a range of one row.
  ScreenGolden& blank(int row, int from, int to, int fg, int bg) {
    for (int c = from; c <= to; ++c) {
      Expected& e = at(row, c);
      e = Expected{};
      e.blink = fg >= 16;
      e.bg = bg % 8;
    }
    return *this;
  }

  ::testing::AssertionResult matches(const TextScreen& screen) const;
  ::testing::AssertionResult matches_rows(const TextScreen& screen, int from, int to) const;

 private:
  struct Expected {
    std::uint8_t ch = ' ';
    int fg = 0;
    int bg = 0;
    bool blink = false;
  };
  Expected& at(int row, int column) {
    return cells_[static_cast<std::size_t>((row - 1) * TextScreen::kColumns + column - 1)];
  }
  const Expected& at(int row, int column) const {
    return cells_[static_cast<std::size_t>((row - 1) * TextScreen::kColumns + column - 1)];
  }
  std::vector<Expected> cells_;
};

inline ::testing::AssertionResult ScreenGolden::matches(const TextScreen& screen) const {
  return matches_rows(screen, 1, TextScreen::kRows);
}

inline ::testing::AssertionResult ScreenGolden::matches_rows(const TextScreen& screen, int from,
                                                             int to) const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string report;
  for (int r = from; r <= to; ++r) {
    std::string want_text, got_text, want_colour, got_colour;
    bool differs = false;
    for (int c = 1; c <= TextScreen::kColumns; ++c) {
      const Expected& e = at(r, c);
      const Cell& g = screen.cell(r, c);
      const bool blank = e.ch == ' ';
      if (g.ch != e.ch || g.bg != e.bg || g.blink != e.blink || (!blank && g.fg != e.fg))
        differs = true;
      want_text += cp437::glyph_utf8(e.ch);
      got_text += cp437::glyph_utf8(g.ch);
      want_colour += blank ? '.' : kHex[e.fg];
      got_colour += g.ch == ' ' ? '.' : kHex[g.fg];
      want_colour += e.blink ? '*' : kHex[e.bg];
      got_colour += g.blink ? '*' : kHex[g.bg];
    }
    if (differs) {
      report += "row " + std::to_string(r) + ":\n  want |" + want_text + "|\n  got  |" + got_text +
                "|\n  want colours (fg,bg) " + want_colour + "\n  got  colours (fg,bg) " +
                got_colour + "\n";
    }
  }
  if (report.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "screen differs from the golden:\n" << report;
}
