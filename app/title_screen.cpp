#include "cp437.h"
#include "screens.h"

namespace {
constexpr Cp437Text kReferenceLine = "Endgespeiste Halbwellenantenne, 2026"_cp;
constexpr Cp437Text kAuthorLine = "Berechnet Drahtlänge, Spuleninduktivität und Windungen"_cp;
static_assert(kReferenceLine.size() == 36 && kAuthorLine.size() == 54);
}  // namespace

Cp437Text make_separator_line() {
  return repeat_char(80, 35);
}

void show_title_screen(Console& c, const Cp437Text& separator_line) {
  c.set_colour(9, 0);
  c.clear_screen();
  c.write_line(separator_line);
  c.set_colour(12);
  c.write_line(
      " DIE DROLM-ANTENNE  (EINE INTERESSANTE ANTENNE FÜR OUTDOOR- UND QRP-AKTIVISTEN)"_cp);
  c.set_colour(15);
  c.pad_to_column(23);
  c.write_line(kReferenceLine);
  c.set_colour(9);
  c.write_text(separator_line);
  c.pad_to_column(14);
  c.set_colour(10);
  c.write_line(kAuthorLine);

  // The schematic, rows 8 to 16.
  c.move_cursor(8, 1);
  c.set_colour(12);
  c.pad_to_column(56);
  c.write_text("╔════════════╗     "_cp);
  c.set_colour(15);
  c.write_line("TRX"_cp);

  c.set_colour(12);
  c.pad_to_column(56);
  c.write_text("║"_cp);
  c.pad_to_column(68);
  c.set_colour(15);
  c.write_text("_"_cp);
  c.set_colour(12);
  c.write_text("║"_cp);
  c.set_colour(15);
  c.write_line("________"_cp);

  c.set_colour(8);
  c.write_text("  φ───∞─∞─∞"_cp);
  c.set_colour(15);
  c.write_text(repeat_char(44, 196));
  c.set_colour(8);
  c.write_text("───┬──┐   ┌"_cp);
  c.set_colour(15);
  c.write_line("0__________"_cp);

  c.set_colour(12);
  c.pad_to_column(56);
  c.write_text("║"_cp);
  c.set_colour(8);
  c.write_text(" ─┴─ █ | █  "_cp);
  c.set_colour(12);
  c.write_text("║"_cp);
  c.set_colour(15);
  c.write_line("    50 Ω"_cp);

  c.set_colour(12);
  c.pad_to_column(56);
  c.write_text("║"_cp);
  c.set_colour(8);
  c.write_text(" ─┬─"_cp);
  c.set_colour(14);
  c.write_text("L"_cp);
  c.set_colour(8);
  c.write_text("█ | █"_cp);
  c.set_colour(13);
  c.write_text("L "_cp);
  c.set_colour(12);
  c.write_text("║"_cp);
  c.set_colour(15);
  c.write_line("    Koax"_cp);

  c.set_colour(12);
  c.pad_to_column(56);
  c.write_text("║"_cp);
  c.set_colour(14);
  c.write_text(" C"_cp);
  c.set_colour(8);
  c.write_text("│ "_cp);
  c.set_colour(14);
  c.write_text("s"_cp);
  c.set_colour(8);
  c.write_text("█ | █"_cp);
  c.set_colour(13);
  c.write_text("k "_cp);
  c.set_colour(12);
  c.write_line("║"_cp);

  c.set_colour(12);
  c.pad_to_column(56);
  c.write_text("║"_cp);
  c.set_colour(8);
  c.write_text("  └──┴─┬─┘  "_cp);
  c.set_colour(12);
  c.write_line("║"_cp);

  c.set_colour(12);
  c.pad_to_column(56);
  c.write_text("╚═══════╪════╝"_cp);
  // The cursor is at column 70: the pad continues on row 16.
  c.pad_to_column(63);
  c.write_line("─┴─"_cp);

  // The menu, left of the schematic.
  c.set_colour(12);
  c.move_cursor(13, 21);
  c.write_line("1 - Antenne berechnen"_cp);
  c.set_colour(14);
  c.pad_to_column(21);
  c.write_line("2 - Antennen Info's"_cp);
  c.set_colour(15);
  c.pad_to_column(21);
  c.write_line("3 - Programm beenden"_cp);
  c.set_colour(10);
}
