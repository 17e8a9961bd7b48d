#include "result_screen.h"

#include "cp437.h"
#include "number_format.h"

void write_radiator_length(TextScreen& s, float radiator_length_m) {
  s.move_cursor(9, 21);
  s.set_colour(12);
  s.write_text("Strahlerlänge ="_cp);
  s.set_colour(15);
  write_number(s, antenna::floor_hundredths(radiator_length_m));
  s.write_line("m"_cp);
}

void write_result_lines(TextScreen& s, const antenna::AntennaInputs& in,
                        const antenna::AntennaResult& out, const antenna::CoreType& core) {
  // The core names are ASCII, which CP437 shares byte for byte.
  const Cp437Text core_name(core.display_name);
  const float al_value = core.al_value;

  s.move_cursor(18, 1);
  s.write_line(repeat_char(480, 32));

  s.set_colour(14);
  s.move_cursor(19, 3);
  s.write_text("- Die Schwingkreisspule"_cp);
  s.set_colour(15);
  s.write_text(" 'Ls'"_cp);
  s.set_colour(12);
  s.write_text(" hat bei"_cp);
  s.set_colour(15);
  write_number(s, in.frequency_mhz);
  s.set_colour(12);
  s.write_text("MHz auf einem "_cp);
  s.set_colour(15);
  s.write_text(core_name);
  s.set_colour(12);
  s.write_line(" Ringkern"_cp);

  s.write_text("    gewickelt,"_cp);
  s.set_colour(15);
  write_number(s, antenna::floor(out.turns));
  s.set_colour(12);
  s.write_text("Windungen und eine Induktivität von"_cp);
  s.set_colour(15);
  write_number(s, antenna::floor_hundredths(out.inductance_uh));
  s.set_colour(12);
  s.write_line("uH."_cp);

  s.write_text("  - Ein "_cp);
  s.set_colour(15);
  s.write_text(core_name);
  s.set_colour(12);
  s.write_text(" HF-Ringkern hat einen AL-Wert von"_cp);
  s.set_colour(15);
  write_number_line(s, al_value);

  s.set_colour(14);
  s.write_text("  - Der Schwingkreiskondensators "_cp);
  s.set_colour(15);
  s.write_text("'C'"_cp);
  s.set_colour(12);
  s.write_text(" hat eine Kapazität von"_cp);
  s.set_colour(15);
  write_number(s, in.capacitance_pf);
  s.set_colour(12);
  s.write_line("pF."_cp);

  s.set_colour(13);
  s.write_text("  - Die Koppelspule "_cp);
  s.set_colour(15);
  s.write_text("'Lk'"_cp);
  s.set_colour(12);
  s.write_text(" wird durch testen ermittelt und hat "_cp);
  s.set_colour(15);
  s.write_text("1-4"_cp);
  s.set_colour(12);
  s.write_line(" Windungen."_cp);
}
