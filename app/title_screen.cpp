#include "cp437.h"
#include "screens.h"

namespace {
// The two credit lines: their place, colour and length are fixed, the wording is ours.
constexpr Cp437Text kSubtitleLine = "Endgespeiste Halbwellenantenne, 2026"_cp;
constexpr Cp437Text kPurposeLine = "Berechnet Drahtlänge, Spuleninduktivität und Windungen"_cp;
static_assert(kSubtitleLine.size() == 36 && kPurposeLine.size() == 54);
}  // namespace

Cp437Text make_separator_line() {
  return repeat_char(80, 35);
}

void show_title_screen(Console& c, const Cp437Text& separator_line) {
  c.set_colour(9, 0);
  c.clear_screen();
  c.write_line(separator_line);
  c.write_line(
      12, " DIE DROLM-ANTENNE  (EINE INTERESSANTE ANTENNE FÜR OUTDOOR- UND QRP-AKTIVISTEN)"_cp);
  c.set_colour(15).pad_to_column(23).write_line(kSubtitleLine);
  // The separator fills row 4: the pad goes on with row 5.
  c.write_text(9, separator_line).pad_to_column(14).write_line(10, kPurposeLine);

  // The schematic, rows 8 to 16, one row of the picture to a line or two. The rows
  // of the box begin with blanks in light red up to its left edge. After the lower
  // edge the cursor is at column 70, so the pad to column 63 goes on with row 16.
  const auto left_wall = [&c]() -> Console& {
    return c.set_colour(12).pad_to_column(56).write_text("║"_cp);
  };
  c.move_cursor(8, 1);
  // clang-format off
  c.set_colour(12).pad_to_column(56).write_text("╔════════════╗     "_cp).write_line(15, "TRX"_cp);
  left_wall().pad_to_column(68).write_text(15, "_"_cp).write_text(12, "║"_cp)
      .write_line(15, "________"_cp);
  c.write_text(8, "  φ───∞─∞─∞"_cp).write_text(15, repeat_char(44, 196))
      .write_text(8, "───┬──┐   ┌"_cp).write_line(15, "0__________"_cp);
  left_wall().write_text(8, " ─┴─ █ | █  "_cp).write_text(12, "║"_cp)
      .write_line(15, "    50 Ω"_cp);
  left_wall().write_text(8, " ─┬─"_cp).write_text(14, "L"_cp).write_text(8, "█ | █"_cp)
      .write_text(13, "L "_cp).write_text(12, "║"_cp).write_line(15, "    Koax"_cp);
  left_wall().write_text(14, " C"_cp).write_text(8, "│ "_cp).write_text(14, "s"_cp)
      .write_text(8, "█ | █"_cp).write_text(13, "k "_cp).write_line(12, "║"_cp);
  left_wall().write_text(8, "  └──┴─┬─┘  "_cp).write_line(12, "║"_cp);
  c.set_colour(12).pad_to_column(56).write_text("╚═══════╪════╝"_cp)
      .pad_to_column(63).write_line("─┴─"_cp);
  // clang-format on

  // The menu, left of the schematic.
  c.move_cursor(13, 21);
  c.write_line(12, "1 - Antenne berechnen"_cp);
  c.set_colour(14).pad_to_column(21).write_line("2 - Antennen Info's"_cp);
  c.set_colour(15).pad_to_column(21).write_line("3 - Programm beenden"_cp);
  c.set_colour(10);
}
