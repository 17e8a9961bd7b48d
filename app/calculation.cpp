#include "antenna_model.h"
#include "cp437.h"
#include "keyboard.h"
#include "result_screen.h"
#include "screens.h"
#include "tunes.h"

void run_calculation(Console& c, const Cp437Text& separator_line) {
  antenna::AntennaInputs in;
  antenna::AntennaResult out;

  c.move_cursor(18, 21);
  in.frequency_mhz = c.prompt_number("Resonanzfrequenz in MHz   (z.B. 14.2)  "_cp);
  c.move_cursor(19, 21);
  in.half_waves = c.prompt_number("Antennenlänge in Halbwellen  (z.B. 1)  "_cp);
  if (!antenna::inputs_in_range(in.frequency_mhz, in.half_waves)) {
    c.reset_program_state();
    return;
  }

  out.radiator_length_m = antenna::radiator_length(in.frequency_mhz, in.half_waves);
  write_radiator_length(c.screen(), out.radiator_length_m);

  // A capacitance without a storable inductance and an answer that chooses no
  // core have no result: they are refused at their prompt and asked again.
  c.set_colour(10);
  c.move_cursor(20, 21);
  in.capacitance_pf = c.prompt_number("Schwingkreiskondensator (25 - 200 pF)  "_cp, [&](float pf) {
    return antenna::inductance_storable(pf, in.frequency_mhz);
  });

  // The model's texts are ASCII, which CP437 shares byte for byte.
  c.set_colour(15);
  c.move_cursor(23, 8);
  c.write_line(Cp437Text(antenna::kLegendLine1));
  c.move_cursor(24, 8);
  c.write_text(Cp437Text(antenna::kLegendLine2));

  c.set_colour(12);
  c.move_cursor(22, 21);
  in.core_answer =
      c.prompt_text("Wählen sie einen Ringkerntyp (1 - 10)  "_cp,
                    [](std::string_view answer) { return antenna::chooses_core(answer); });
  const antenna::CoreType& core = *antenna::find_core(in.core_answer);
  out.inductance_uh = antenna::tank_inductance(in.capacitance_pf, in.frequency_mhz);
  out.turns = antenna::coil_turns(out.inductance_uh, core.al_value);

  write_result_lines(c.screen(), in, out, core);

  c.write_text(repeat_char(80, 32));
  c.play_tune(TUNE_RESULT);

  c.move_cursor(25, 26);
  c.set_colour(16, 7);
  c.write_text(" Noch eine Berechnung (J/N) ? "_cp);
  for (;;) {
    const std::string key = c.poll_key();
    if (text_equals(key, "j") || text_equals(key, "J")) {
      c.reset_program_state();
      return;
    }
    if (text_equals(key, "n") || text_equals(key, "N")) show_farewell_screen(c, separator_line);
    if (key.empty()) c.idle();
  }
}
