#include "details_report.h"

#include <charconv>
#include <string>

#include "json_text.h"
#include "utf8.h"

namespace {

// Four significant digits, no exponent, no trailing zeros: 14.2, 0.2602, 12346.
std::string decimal(double x) {
  if (x == 0) return "0";
  char buffer[64];
  const auto sci =
      std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific, 3);
  if (sci.ec != std::errc{}) return "?";
  std::string scientific(buffer, sci.ptr);
  // The power of ten of the first digit once rounded to four: 9999.6 counts as 10000.
  const int magnitude = std::stoi(scientific.substr(scientific.find('e') + 1));
  if (magnitude < -3) return scientific;
  const int decimals = magnitude >= 3 ? 0 : 3 - magnitude;
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
  if (ec != std::errc{}) return "?";
  std::string text(buffer, end);
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

std::string with_unit(const antenna::Estimate& value, const char* unit) {
  return value ? decimal(*value) + " " + unit : "entfällt";
}

std::string turns_text(double n) {
  return decimal(n) + (n == 1 ? " Windung" : " Windungen");
}

// Columns of UTF-8 text: one for each character.
std::size_t columns(std::string_view text) {
  return utf8::characters(text);
}

// "  Label:" padded to the value column, with at least one blank.
std::string row(std::string_view label, const std::string& value) {
  std::string line = "  " + std::string(label) + " ";
  while (columns(line) < 22) line += ' ';
  return line + value + "\n";
}

std::string continued(const std::string& value) {
  return std::string(22, ' ') + value + "\n";
}

// The list of resonances, wrapped before column 80.
std::string harmonics_text(const antenna::BuilderDetails& d) {
  std::string text;
  std::string line = "  Resonanzen des Drahts (Halbwellen: MHz):";
  for (std::size_t i = 0; i < d.harmonics.size(); ++i) {
    const std::string item = " " + std::to_string(d.harmonics[i].half_waves) + ": " +
                             decimal(d.harmonics[i].frequency_mhz) +
                             (i + 1 < d.harmonics.size() ? "," : "");
    if (columns(line) + columns(item) > 79) {
      text += line + "\n";
      line = "   ";
    }
    line += item;
  }
  return text + line + "\n";
}

std::string range_json(const antenna::RangeD& r) {
  return "[" + json::number(r.lowest) + "," + json::number(r.highest) + "]";
}

}  // namespace

std::string details_text(const antenna::Calculation& calc, const antenna::BuilderDetails& d) {
  const double n = d.whole_turns;
  const double f = calc.inputs().frequency_mhz;
  const auto& w = d.wire;
  const auto& p = d.power;
  std::string t = "Schätzungen für den Bau (aus Formeln gerechnet, nicht gemessen):\n";
  t += row("Windungen genau:", decimal(d.turns_exact) + "; " + turns_text(n) + " ergeben " +
                                   decimal(d.inductance_wound_uh) + " µH");
  t += row("Abgleich:", with_unit(d.capacitance_retune_pf, "pF") + " für " + decimal(f) +
                            " MHz mit " + turns_text(n));
  t += row("Abstimmbereich:", (d.tuning_range_mhz[0] ? decimal(*d.tuning_range_mhz[0]) + " bis " +
                                                           with_unit(d.tuning_range_mhz[1], "MHz")
                                                     : std::string("entfällt")) +
                                  " mit " + decimal(d.capacitor_range_pf.lowest) + " bis " +
                                  decimal(d.capacitor_range_pf.highest) + " pF");
  const bool one_load = d.link.load_ohm.lowest == d.link.load_ohm.highest;
  t += row("Koppelspule 'Lk':", one_load ? turns_text(d.link.turns.lowest) + " für " +
                                               decimal(d.link.load_ohm.lowest) + " Ohm"
                                         : decimal(d.link.turns.lowest) + " bis " +
                                               turns_text(d.link.turns.highest) + " für " +
                                               decimal(d.link.load_ohm.highest) + " bis " +
                                               decimal(d.link.load_ohm.lowest) + " Ohm");
  t += row("Kern " + std::string(calc.core().display_name) + ":",
           "außen " + decimal(d.core.od_mm) + " mm, innen " + decimal(d.core.id_mm) + " mm, Höhe " +
               decimal(d.core.height_mm) + " mm,");
  t += continued("Ae " + decimal(d.core.ae_cm2) + " cm², le " + decimal(d.core.le_cm) + " cm");
  t += row("Draht " + decimal(w.diameter_mm) + " mm:", decimal(w.per_turn_mm) + " mm je Windung, " +
                                                           decimal(w.length_m) + " m für " +
                                                           turns_text(n));
  t += continued("(dazu die Anschlüsse)");
  t += row("Eine Lage:", "höchstens " + turns_text(w.one_layer_max_turns) + ", " + decimal(n) +
                             (w.fits_one_layer ? " passen" : " passen nicht"));
  if (w.largest_diameter_mm)
    t += row("Dickster Draht:",
             decimal(*w.largest_diameter_mm) + " mm für " + turns_text(n) + " in einer Lage");
  t += row("Bei " + decimal(p.watts) + " W, " + decimal(p.load_ohm) + " Ohm:",
           decimal(p.v_rms) + " V effektiv, " + decimal(p.v_peak) + " V Spitze");
  t += row("Spule:", "Blindwiderstand " + with_unit(p.reactance_ohm, "Ohm") + ", Kreisstrom " +
                         with_unit(p.tank_current_a, "A"));
  t += row("Flussdichte:", p.flux_gauss ? decimal(*p.flux_gauss) + " Gauss im Kern" : "entfällt");
  if (p.flux_gauss && *p.flux_gauss > antenna::kFluxGuidelineGauss)
    t += continued("hoch für Eisenpulver: Richtwert " + decimal(antenna::kFluxGuidelineGauss) +
                   " Gauss bei 7 MHz");
  t += row("Betriebsgüte:", (p.loaded_q ? decimal(*p.loaded_q) : std::string("entfällt")) +
                                ", Bandbreite " + with_unit(p.bandwidth_khz, "kHz"));
  return t + harmonics_text(d);
}

std::string details_json(const antenna::BuilderDetails& d) {
  const auto& w = d.wire;
  const auto& p = d.power;
  std::string j = "{\"turns_exact\":" + json::number(d.turns_exact);
  j += ",\"inductance_wound_uh\":" + json::number(d.inductance_wound_uh);
  j += ",\"capacitance_retune_pf\":" + json::number(d.capacitance_retune_pf);
  j += ",\"capacitor_range_pf\":" + range_json(d.capacitor_range_pf);
  j += ",\"tuning_range_mhz\":[" + json::number(d.tuning_range_mhz[0]) + "," +
       json::number(d.tuning_range_mhz[1]) + "]";
  j += ",\"link_turns\":{\"load_ohm\":" + range_json(d.link.load_ohm) +
       ",\"turns\":" + range_json(d.link.turns) + "}";
  j += ",\"core\":{\"od_mm\":" + json::number(d.core.od_mm) +
       ",\"id_mm\":" + json::number(d.core.id_mm) +
       ",\"height_mm\":" + json::number(d.core.height_mm) +
       ",\"ae_cm2\":" + json::number(d.core.ae_cm2) + ",\"le_cm\":" + json::number(d.core.le_cm) +
       "}";
  j += ",\"wire\":{\"diameter_mm\":" + json::number(w.diameter_mm) +
       ",\"per_turn_mm\":" + json::number(w.per_turn_mm) +
       ",\"length_m\":" + json::number(w.length_m) +
       ",\"one_layer_max_turns\":" + json::number(w.one_layer_max_turns) +
       ",\"largest_diameter_mm\":" + json::number(w.largest_diameter_mm) +
       ",\"fits_one_layer\":" + (w.fits_one_layer ? "true" : "false") + "}";
  j += ",\"power\":{\"watts\":" + json::number(p.watts) +
       ",\"load_ohm\":" + json::number(p.load_ohm) + ",\"v_rms\":" + json::number(p.v_rms) +
       ",\"v_peak\":" + json::number(p.v_peak) +
       ",\"reactance_ohm\":" + json::number(p.reactance_ohm) +
       ",\"tank_current_a\":" + json::number(p.tank_current_a) +
       ",\"flux_gauss\":" + json::number(p.flux_gauss) +
       ",\"loaded_q\":" + json::number(p.loaded_q) +
       ",\"bandwidth_khz\":" + json::number(p.bandwidth_khz) + "}";
  j += ",\"harmonics\":[";
  for (std::size_t i = 0; i < d.harmonics.size(); ++i)
    j += std::string(i ? "," : "") + "{\"half_waves\":" + json::number(d.harmonics[i].half_waves) +
         ",\"frequency_mhz\":" + json::number(d.harmonics[i].frequency_mhz) + "}";
  return j + "]}";
}
