#include "antenna_model.h"
#include "cp437.h"
#include "keyboard.h"
#include "result_screen.h"
#include "screens.h"
#include "tunes.h"

namespace {

constexpr Cp437Text kCapacitancePrompt = "Schwingkreiskondensator (25 - 200 pF)  "_cp;

// Prompted input takes any number; a capacitance without an inductance is the
// dialog's own refusal. It asks again in place, on row 20, with the reason on
// row 21, so the rows below stay free for the legend and the core prompt and
// no row is left with pieces of two texts.
void ask_capacitance(Console& c, antenna::Calculation& calc) {
  for (;;) {
    c.set_colour(10);
    c.move_cursor(20, 21);
    const antenna::Fault fault = calc.take_capacitance(c.prompt_number(kCapacitancePrompt));
    if (fault == antenna::Fault::kNone) return;
    // The entry, and an entry refused by prompted input before it, may have
    // used the rows down to 24.
    c.move_cursor(20, 21);
    c.write_text(repeat_char(60, 32));
    c.move_cursor(21, 1);
    c.write_text(repeat_char(4 * 80, 32));
    c.move_cursor(21, 1);
    c.write_text(fault == antenna::Fault::kCapacitanceNotPositive
                     ? "Korrigieren Sie die Eingabe: die Kapazität muss größer als 0 pF sein"_cp
                     : "Korrigieren Sie die Eingabe: zu kleine Kapazität, die Induktivität wäre "
                       "zu groß"_cp);
  }
}

}  // namespace

void run_calculation(Console& c, const Cp437Text& separator_line) {
  antenna::Calculation calc;

  c.move_cursor(18, 21);
  const float frequency_mhz = c.prompt_number("Resonanzfrequenz in MHz   (z.B. 14.2)  "_cp);
  c.move_cursor(19, 21);
  const float half_waves = c.prompt_number("Antennenlänge in Halbwellen  (z.B. 1)  "_cp);
  if (calc.take_radiator(frequency_mhz, half_waves) != antenna::Fault::kNone) {
    c.reset_program_state();
    return;
  }
  write_radiator_length(c.screen(), calc.result().radiator_length_m);

  ask_capacitance(c, calc);

  // The model's texts are ASCII, which CP437 shares byte for byte.
  c.set_colour(15);
  c.move_cursor(23, 8);
  c.write_line(Cp437Text(antenna::kLegendLine1));
  c.move_cursor(24, 8);
  c.write_text(Cp437Text(antenna::kLegendLine2));

  // An answer that chooses no core has no result: refused and asked again.
  c.set_colour(12);
  c.move_cursor(22, 21);
  c.prompt_text("Wählen sie einen Ringkerntyp (1 - 10)  "_cp, [&](std::string_view answer) {
    return calc.take_core(answer) == antenna::Fault::kNone;
  });

  write_result_lines(c.screen(), calc.inputs(), calc.result(), calc.core());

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
