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
  const auto text = [&s](int colour, const Cp437Text& t) {
    s.set_colour(colour);
    s.write_text(t);
  };
  const auto line = [&s](int colour, const Cp437Text& t) {
    s.set_colour(colour);
    s.write_line(t);
  };
  // Every number is white, and the number writer adds its blank.
  const auto number = [&s](float value) {
    s.set_colour(15);
    write_number(s, value);
  };

  s.move_cursor(18, 1);
  s.write_line(repeat_char(480, 32));

  s.set_colour(14);
  s.move_cursor(19, 3);
  s.write_text("- Die Schwingkreisspule"_cp);
  text(15, " 'Ls'"_cp);
  text(12, " hat bei"_cp);
  number(in.frequency_mhz);
  text(12, "MHz auf einem "_cp);
  text(15, core_name);
  line(12, " Ringkern"_cp);

  s.write_text("    gewickelt,"_cp);
  number(antenna::floor(out.turns));
  text(12, "Windungen und eine Induktivität von"_cp);
  number(antenna::floor_hundredths(out.inductance_uh));
  line(12, "uH."_cp);

  s.write_text("  - Ein "_cp);
  text(15, core_name);
  text(12, " HF-Ringkern hat einen AL-Wert von"_cp);
  s.set_colour(15);
  write_number_line(s, core.al_value);

  text(14, "  - Der Schwingkreiskondensators "_cp);
  text(15, "'C'"_cp);
  text(12, " hat eine Kapazität von"_cp);
  number(in.capacitance_pf);
  line(12, "pF."_cp);

  text(13, "  - Die Koppelspule "_cp);
  text(15, "'Lk'"_cp);
  text(12, " wird durch testen ermittelt und hat "_cp);
  text(15, "1-4"_cp);
  line(12, " Windungen."_cp);
}
