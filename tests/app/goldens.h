// The screens as their layouts give them: each made from its layout table in
// tests/support/, from which the terminal tests' expectations are made too.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cp437.h"
#include "farewell_layout.h"
#include "info_layout.h"
#include "screen_golden.h"
#include "title_layout.h"
#include "utf8.h"

// A layout table's runs as CP437 cells, the lines whose wording is ours in our wording.
inline ScreenGolden golden_of(std::span<const layout::Run> runs) {
  ScreenGolden g;
  for (const layout::Run& run : runs) {
    layout::for_each_cell(run, [&](int row, int column, std::string_view glyph) {
      const std::optional<utf8::Character> c = utf8::decode_front(glyph);
      const std::optional<std::uint8_t> code = c ? cp437::from_unicode(c->code) : std::nullopt;
      EXPECT_TRUE(code) << "no CP437 code for " << glyph;
      g.put(row, column, run.fg, std::string(1, static_cast<char>(code.value_or('?'))));
    });
  }
  return g;
}

inline ScreenGolden title_golden() {
  return golden_of(layout::kTitle);
}
inline ScreenGolden info_golden() {
  return golden_of(layout::kInfo);
}
inline ScreenGolden farewell_golden() {
  return golden_of(layout::kFarewell);
}
