#include "cp437.h"
#include "screens.h"
#include "tune_player.h"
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

  c.set_colour(9);
  c.pad_to_column(37);
  c.write_text("*******"_cp);
  c.pad_to_column(39);
  c.write_text("***"_cp);
  c.pad_to_column(40);
  c.set_colour(28);
  c.write_line("*"_cp);
  c.set_colour(9, 0);
  c.pad_to_column(39);
  c.write_text("***"_cp);
  c.pad_to_column(37);
  c.write_text("*******"_cp);
  c.pad_to_column(35);
  c.write_text("Das Programm"_cp);
  c.pad_to_column(32);
  c.write_line(""_cp);
  c.pad_to_column(29);
  c.write_text(""_cp);
  c.pad_to_column(27);
  c.write_text(""_cp);
  c.pad_to_column(24);
  c.write_text("allen Rechnern ab CPU-Serie 80286."_cp);
  c.pad_to_column(21);
  c.write_line("Viel Spaß mit dem Programm und bis bald..."_cp);

  c.set_colour(12);
  c.write_line(separator_line);
  c.set_colour(10);
  c.write_line(""_cp);
  c.write_line(kGreetingLine);
  c.move_cursor(17, 36);
  c.write_line(kCodeLine);
  c.set_colour(7, 0);
  c.wait_key();
  c.clear_screen();
  c.end_program();
}
