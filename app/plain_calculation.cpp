#include "plain_calculation.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <variant>

#include "antenna_model.h"
#include "cp437.h"
#include "errors.h"
#include "input_rules.h"
#include "line_editor.h"
#include "number_format.h"
#include "result_screen.h"
#include "text_screen.h"

namespace {

enum Value { kFrequency, kHalfWaves, kCapacitance, kCore };

// One code point of valid UTF-8 at the front of text (no overlong forms, no
// surrogates), with its length; nullopt when the front is no such sequence.
std::optional<std::pair<char32_t, std::size_t>> decode_utf8(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return std::pair{char32_t{lead}, std::size_t{1}};
  std::size_t length = 0;
  char32_t c = 0;
  char32_t lowest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, lowest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return std::pair{c, length};
}

// The value as a UTF-8 terminal would have typed it into the line: each
// character as its CP437 code. nullopt when a character has no code there.
std::optional<std::string> as_typed(std::string_view entered) {
  std::string line;
  while (!entered.empty()) {
    const auto decoded = decode_utf8(entered);
    if (!decoded) return std::nullopt;
    const auto code = cp437::from_unicode(decoded->first);
    if (!code) return std::nullopt;
    line.push_back(static_cast<char>(*code));
    entered.remove_prefix(decoded->second);
  }
  return line;
}

// The text of a float as the screen writes it, without the sign blank.
std::string number_text(float value) {
  std::string text(format_number(value));
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

// A float for JSON: the shortest text that reads back as the same float.
std::string json_number(float value) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc{} ? std::string(buffer, end) : std::string("null");
}

// A JSON string of valid UTF-8.
std::string json_string(std::string_view utf8_text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char ch : utf8_text) {
    const auto byte = static_cast<std::uint8_t>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

class Refused {
 public:
  Refused(Value value, std::string_view entered, std::string reason)
      : value_(value), entered_(entered), reason_(std::move(reason)) {}
  std::string line() const {
    return "ravudivu: " + std::string(kPlainValueNames[value_]) + " „" + printable(entered_) +
           "“ " + reason_ + "\n";
  }

 private:
  Value value_;
  std::string_view entered_;
  std::string reason_;
};

// The line as the prompt's line editor could hold it, or why it cannot.
std::variant<std::string, Refused> typed_line(Value value, std::string_view entered) {
  std::optional<std::string> line = as_typed(entered);
  if (!line)
    return Refused(value, entered,
                   "enthält ein Zeichen, das die Eingabe nicht annimmt; bitte nur Ziffern, "
                   "Buchstaben und die üblichen Satzzeichen verwenden");
  if (line->size() > InputLine::kMaxLength)
    return Refused(value, entered,
                   "ist länger als " + std::to_string(InputLine::kMaxLength) +
                       " Zeichen, mehr nimmt die Eingabe nicht an");
  return std::move(*line);
}

std::variant<float, Refused> read_number(Value value, std::string_view entered,
                                         std::string_view example) {
  auto line = typed_line(value, entered);
  if (auto* refused = std::get_if<Refused>(&line)) return std::move(*refused);
  const Conversion<float> converted = convert_number(std::get<std::string>(line));
  if (const float* number = std::get_if<float>(&converted)) return *number;
  std::string reason = "ist keine lesbare Zahl";
  if (const int error = std::get<Refusal>(converted).error; error != 0)
    reason += " (" + cp437::to_utf8(errors::error_message(error)) + ")";
  reason += "; bitte eine Zahl mit Dezimalpunkt angeben, z.B. ";
  reason += example;
  return Refused(value, entered, std::move(reason));
}

Refused out_of_range(Value value, std::string_view entered, antenna::Limits limits) {
  return Refused(value, entered, "liegt außerhalb des Bereichs " + limits_text(limits));
}

struct Calculation {
  antenna::AntennaInputs in;
  antenna::AntennaResult out;
  const antenna::CoreType* core = nullptr;
};

// The dialog's steps in its order, each refusal where the dialog would meet it.
std::variant<Calculation, Refused> calculate(const PlainEntries& entered) {
  Calculation calc;
  antenna::AntennaInputs& in = calc.in;

  auto frequency = read_number(kFrequency, entered[kFrequency], "14.2");
  if (auto* refused = std::get_if<Refused>(&frequency)) return std::move(*refused);
  in.frequency_mhz = std::get<float>(frequency);
  auto half_waves = read_number(kHalfWaves, entered[kHalfWaves], "1");
  if (auto* refused = std::get_if<Refused>(&half_waves)) return std::move(*refused);
  in.half_waves = std::get<float>(half_waves);
  if (!antenna::inputs_in_range(in.frequency_mhz, in.half_waves)) {
    if (!antenna::within(in.frequency_mhz, antenna::kFrequencyLimits))
      return out_of_range(kFrequency, entered[kFrequency], antenna::kFrequencyLimits);
    return out_of_range(kHalfWaves, entered[kHalfWaves], antenna::kHalfWaveLimits);
  }
  calc.out.radiator_length_m = antenna::radiator_length(in.frequency_mhz, in.half_waves);

  auto capacitance = read_number(kCapacitance, entered[kCapacitance], "100");
  if (auto* refused = std::get_if<Refused>(&capacitance)) return std::move(*refused);
  in.capacitance_pf = std::get<float>(capacitance);
  if (!antenna::inductance_storable(in.capacitance_pf, in.frequency_mhz)) {
    if (!(in.capacitance_pf > 0.0f))
      return Refused(kCapacitance, entered[kCapacitance],
                     "ergibt keine Induktivität; die Kapazität muss größer als 0 pF sein");
    return Refused(kCapacitance, entered[kCapacitance],
                   "ist zu klein: die Induktivität wäre zu groß, um sie zu speichern; bitte "
                   "eine größere Kapazität angeben");
  }

  auto core_line = typed_line(kCore, entered[kCore]);
  if (auto* refused = std::get_if<Refused>(&core_line)) return std::move(*refused);
  Conversion<std::string> answer = convert_text(std::get<std::string>(core_line));
  if (std::holds_alternative<Refusal>(answer))
    return Refused(kCore, entered[kCore],
                   "ist keine einzelne Antwort; bitte eine Kernnummer von 1 bis 10 angeben");
  in.core_answer = std::move(std::get<std::string>(answer));
  if (!antenna::chooses_core(in.core_answer))
    return Refused(kCore, entered[kCore],
                   "wählt keinen Ringkern; bitte eine Kernnummer von 1 bis 10 angeben");
  calc.core = antenna::find_core(in.core_answer);

  calc.out.inductance_uh = antenna::tank_inductance(in.capacitance_pf, in.frequency_mhz);
  calc.out.turns = antenna::coil_turns(calc.out.inductance_uh, calc.core->al_value);
  return calc;
}

// One row of the screen from a column on, its trailing blanks removed, as UTF-8.
std::string row_text(const TextScreen& screen, int row, int from_column) {
  std::string cells;
  for (int column = from_column; column <= TextScreen::kColumns; ++column)
    cells.push_back(static_cast<char>(screen.cell(row, column).ch));
  cells.erase(cells.find_last_not_of(' ') + 1);
  return cp437::to_utf8(cells);
}

std::string result_text(const Calculation& calc) {
  TextScreen screen;
  write_radiator_length(screen, calc.out.radiator_length_m);
  write_result_lines(screen, calc.in, calc.out, *calc.core);
  std::string text = row_text(screen, 9, 21) + "\n";
  for (int row = 19; row <= 23; ++row) text += row_text(screen, row, 1) + "\n";
  return text;
}

std::string result_json(const Calculation& calc, const PlainEntries& entered) {
  const auto input = [&](Value value, const std::string& read) {
    return "{\"entered\":" + json_string(entered[value]) + ",\"read\":" + read + "}";
  };
  std::string json = "{\"inputs\":{";
  json += "\"frequency_mhz\":" + input(kFrequency, json_number(calc.in.frequency_mhz));
  json += ",\"half_waves\":" + input(kHalfWaves, json_number(calc.in.half_waves));
  json += ",\"capacitance_pf\":" + input(kCapacitance, json_number(calc.in.capacitance_pf));
  json += ",\"core_answer\":" + input(kCore, json_string(cp437::to_utf8(calc.in.core_answer)));
  json += "},\"radiator_length_m\":" +
          json_number(antenna::floor_hundredths(calc.out.radiator_length_m));
  json += ",\"inductance_uh\":" + json_number(antenna::floor_hundredths(calc.out.inductance_uh));
  json += ",\"turns\":" + json_number(antenna::floor(calc.out.turns));
  json += ",\"core\":{\"display_name\":" + json_string(calc.core->display_name) +
          ",\"al_value\":" + json_number(calc.core->al_value) + "}}\n";
  return json;
}

}  // namespace

std::string limits_text(antenna::Limits limits) {
  return number_text(limits.lowest) + " bis " + number_text(limits.highest);
}

std::string printable(std::string_view outside) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  while (!outside.empty()) {
    const auto decoded = decode_utf8(outside);
    const char32_t c = decoded ? decoded->first : 0;
    if (decoded && c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F)) {
      out += outside.substr(0, decoded->second);
      outside.remove_prefix(decoded->second);
      continue;
    }
    const std::size_t length = decoded ? decoded->second : 1;
    for (std::size_t i = 0; i < length; ++i) {
      const auto byte = static_cast<std::uint8_t>(outside[i]);
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
    outside.remove_prefix(length);
  }
  return out;
}

PlainReport run_plain_calculation(const PlainEntries& entered, bool json) {
  PlainReport report;
  const auto outcome = calculate(entered);
  if (const auto* refused = std::get_if<Refused>(&outcome)) {
    report.exit_code = 2;
    report.error = refused->line();
    return report;
  }
  const auto& calc = std::get<Calculation>(outcome);
  report.output = json ? result_json(calc, entered) : result_text(calc);
  return report;
}
