#include "cp437.h"
#include "screens.h"
#include "tunes.h"

namespace {
constexpr Cp437Text kGreetingLine =
    "   Vielen Dank fürs Rechnen - viel Erfolg beim Wickeln, Abstimmen und Funken!   "_cp;
constexpr Cp437Text kCodeLine = "vy 73 !!!"_cp;
static_assert(kGreetingLine.size() == 80 && kCodeLine.size() == 9);
}  // namespace

void show_farewell_screen(Console& c, const Cp437Text& separator_line) {
  c.set_colour(12, 0);
  c.clear_screen();
  c.play_tune(TUNE_FAREWELL);
  c.write_line(separator_line);

  // The star and the text block: one chain of texts and pads in light blue. A pad
  // to a column left of the cursor starts a new row.
  c.set_colour(9).pad_to_column(37).write_text("*******"_cp);
  c.pad_to_column(39).write_text("***"_cp);
  c.pad_to_column(40).write_line(28, "*"_cp);
  c.set_colour(9, 0).pad_to_column(39).write_text("***"_cp);
  c.pad_to_column(37).write_text("*******"_cp);
  c.pad_to_column(35).write_text("Das Programm"_cp);
  // Rows 8 to 10 of the triangle hold empty texts. They stay, and so do their
  // pads: the line end of the empty write_line and the pads that lie left of the
  // cursor are what brings the last two lines down to rows 11 and 12.
  c.pad_to_column(32).write_line(""_cp);
  c.pad_to_column(29).write_text(""_cp);
  c.pad_to_column(27).write_text(""_cp);
  c.pad_to_column(24).write_text("allen Rechnern ab CPU-Serie 80286."_cp);
  c.pad_to_column(21).write_line("Viel Spaß mit dem Programm und bis bald..."_cp);

  c.write_line(12, separator_line);
  c.write_line(10, ""_cp);
  c.write_line(kGreetingLine);
  c.move_cursor(17, 36);
  c.write_line(kCodeLine);
  c.set_colour(7, 0);
  c.wait_key();
  c.clear_screen();
  c.end_program();
}
