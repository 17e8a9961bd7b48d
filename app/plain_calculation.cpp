#include "plain_calculation.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <variant>

#include "antenna_model.h"
#include "builder_details.h"
#include "cp437.h"
#include "details_report.h"
#include "errors.h"
#include "input_rules.h"
#include "json_text.h"
#include "line_editor.h"
#include "message_text.h"
#include "result_screen.h"
#include "screens.h"
#include "text_screen.h"
#include "utf8.h"

namespace {

enum Value { kFrequency, kHalfWaves, kCapacitance, kCore };

// The keys of the inputs in the JSON object.
constexpr std::array<std::string_view, 4> kInputKeys = {"frequency_mhz", "half_waves",
                                                        "capacitance_pf", "core_answer"};

class Refused {
 public:
  // name: as the line names the value; key: as the JSON error names it.
  Refused(std::string_view name, std::string_view key, std::string_view entered, std::string reason)
      : name_(name), key_(key), entered_(entered), reason_(std::move(reason)) {}
  Refused(Value value, std::string_view entered, std::string reason)
      : Refused(kPlainValueNames[value], kInputKeys[value], entered, std::move(reason)) {}

  std::string line() const {
    return "ravudivu: " + std::string(name_) + " „" + printable(entered_) + "“ " + reason_ + "\n";
  }
  std::string json() const {
    return "{\"format\":1,\"error\":{\"value\":" + json::string(key_) +
           ",\"entered\":" + json::string(entered_) + ",\"reason\":" + json::string(reason_) +
           "}}\n";
  }

 private:
  std::string_view name_;
  std::string_view key_;
  std::string_view entered_;
  std::string reason_;
};

// The value as a UTF-8 terminal would have typed it into the line: each
// character as its CP437 code. nullopt when a character has no code there.
std::optional<std::string> as_typed(std::string_view entered) {
  std::string line;
  while (!entered.empty()) {
    const std::optional<utf8::Character> decoded = utf8::decode_front(entered);
    if (!decoded) return std::nullopt;
    const auto code = cp437::from_unicode(decoded->code);
    if (!code) return std::nullopt;
    line.push_back(static_cast<char>(*code));
    entered.remove_prefix(decoded->length);
  }
  return line;
}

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

// What the chain refused, in the words of the line.
Refused refusal(antenna::Fault fault, const PlainEntries& entered) {
  using antenna::Fault;
  const auto outside = [&](Value value, antenna::Limits limits) {
    return Refused(value, entered[value], "liegt außerhalb des Bereichs " + limits_text(limits));
  };
  switch (fault) {
    case Fault::kFrequencyOutside:
      return outside(kFrequency, antenna::kFrequencyLimits);
    case Fault::kHalfWavesOutside:
      return outside(kHalfWaves, antenna::kHalfWaveLimits);
    case Fault::kCapacitanceNotPositive:
      return Refused(kCapacitance, entered[kCapacitance],
                     "ergibt keine Induktivität; die Kapazität muss größer als 0 pF sein");
    case Fault::kInductanceTooLarge:
      return Refused(kCapacitance, entered[kCapacitance],
                     "ist zu klein: die Induktivität wäre zu groß, um sie zu speichern; bitte "
                     "eine größere Kapazität angeben");
    case Fault::kNoCore:
    case Fault::kNone:
      break;
  }
  return Refused(kCore, entered[kCore],
                 "wählt keinen Ringkern; bitte eine Kernnummer von 1 bis 10 angeben");
}

// The dialog's steps in its order, each refusal where the dialog would meet it.
std::variant<antenna::Calculation, Refused> calculate(const PlainEntries& entered) {
  antenna::Calculation calc;
  auto frequency = read_number(kFrequency, entered[kFrequency], "14.2");
  if (auto* refused = std::get_if<Refused>(&frequency)) return std::move(*refused);
  auto half_waves = read_number(kHalfWaves, entered[kHalfWaves], "1");
  if (auto* refused = std::get_if<Refused>(&half_waves)) return std::move(*refused);
  if (auto fault = calc.take_radiator(std::get<float>(frequency), std::get<float>(half_waves));
      fault != antenna::Fault::kNone)
    return refusal(fault, entered);

  auto capacitance = read_number(kCapacitance, entered[kCapacitance], "100");
  if (auto* refused = std::get_if<Refused>(&capacitance)) return std::move(*refused);
  if (auto fault = calc.take_capacitance(std::get<float>(capacitance));
      fault != antenna::Fault::kNone)
    return refusal(fault, entered);

  auto core_line = typed_line(kCore, entered[kCore]);
  if (auto* refused = std::get_if<Refused>(&core_line)) return std::move(*refused);
  Conversion<std::string> answer = convert_text(std::get<std::string>(core_line));
  if (std::holds_alternative<Refusal>(answer))
    return Refused(kCore, entered[kCore],
                   "ist keine einzelne Antwort; bitte eine Kernnummer von 1 bis 10 angeben");
  if (auto fault = calc.take_core(std::get<std::string>(answer)); fault != antenna::Fault::kNone)
    return refusal(fault, entered);
  return calc;
}

// An option's number: the whole text, decimal point, finite.
std::optional<double> option_number(std::string_view text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

Refused unreadable_option(std::string_view name, std::string_view key, std::string_view entered,
                          std::string_view example) {
  return Refused(name, key, entered,
                 "ist keine lesbare Zahl; bitte eine Zahl mit Dezimalpunkt angeben, z.B. " +
                     std::string(example));
}

// The shortest text that reads back as the same double.
std::string shortest(double x) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x);
  return ec == std::errc{} ? std::string(buffer, end) : std::string("?");
}

std::string range_text(antenna::RangeD range, std::string_view unit) {
  return shortest(range.lowest) + " bis " + shortest(range.highest) + " " + std::string(unit);
}

// What check_build_options refused, in the words of the line; nothing: the options.
std::variant<antenna::BuildOptions, Refused> build_refusal(antenna::BuildFault fault,
                                                           const antenna::BuildOptions& o,
                                                           const DetailEntries& e,
                                                           const antenna::CoreType& core) {
  using antenna::BuildFault;
  const std::string outside = "liegt außerhalb des Bereichs ";
  switch (fault) {
    case BuildFault::kNone:
      break;
    case BuildFault::kPowerOutside:
      return Refused("--power", "power", *e.power,
                     outside + range_text(antenna::kPowerLimits, "W"));
    case BuildFault::kLoadOutside:
      return Refused("--load", "load", *e.load, outside + range_text(antenna::kLoadLimits, "Ohm"));
    case BuildFault::kWireOutside:
      return Refused("--wire", "wire", *e.wire, outside + range_text(antenna::kWireLimits, "mm"));
    case BuildFault::kWireTooThick:
      return Refused("--wire", "wire", *e.wire,
                     "ist nicht dünner als der halbe Innendurchmesser des Kerns " +
                         std::string(core.display_name) + " (" +
                         shortest(antenna::core_dimensions(core).id_mm / 2) +
                         " mm); bitte dünneren Draht oder einen größeren Kern wählen");
    case BuildFault::kCapacitorRangeEmpty:
      return Refused("--cap-range", "cap_range", *e.cap_range,
                     "ist kein Bereich mit 0 < CMIN < CMAX; bitte z.B. 25:200 angeben");
  }
  return o;
}

// The details' options read and tested against the core, in the order of the help.
std::variant<antenna::BuildOptions, Refused> read_build_options(const DetailEntries& e,
                                                                const antenna::CoreType& core) {
  antenna::BuildOptions o;
  const auto read = [](std::optional<std::string_view> text, std::string_view name,
                       std::string_view key, std::string_view example,
                       auto&& store) -> std::optional<Refused> {
    if (!text) return std::nullopt;
    const std::optional<double> value = option_number(*text);
    if (!value) return unreadable_option(name, key, *text, example);
    store(*value);
    return std::nullopt;
  };
  if (auto r = read(e.power, "--power", "power", "5", [&](double v) { o.power_w = v; })) return *r;
  if (auto r = read(e.load, "--load", "load", "3000", [&](double v) { o.load_ohm = v; })) return *r;
  if (auto r = read(e.wire, "--wire", "wire", "0.8", [&](double v) { o.wire_mm = v; })) return *r;
  if (e.cap_range) {
    const std::string_view range = *e.cap_range;
    const std::size_t colon = range.find(':');
    const auto low = option_number(range.substr(0, colon));
    const auto high =
        colon == std::string_view::npos ? std::nullopt : option_number(range.substr(colon + 1));
    if (!low || !high)
      return Refused("--cap-range", "cap_range", range,
                     "ist kein Bereich CMIN:CMAX aus zwei Zahlen; bitte z.B. 25:200 angeben");
    o.capacitor_pf = {*low, *high};
  }
  return build_refusal(antenna::check_build_options(o, core), o, e, core);
}

}  // namespace

namespace {

// One row of the screen from a column on, its trailing blanks removed, as UTF-8.
std::string row_text(const TextScreen& screen, int row, int from_column) {
  std::string cells;
  for (int column = from_column; column <= TextScreen::kColumns; ++column)
    cells.push_back(static_cast<char>(screen.cell(row, column).ch));
  cells.erase(cells.find_last_not_of(' ') + 1);
  return cp437::to_utf8(cells);
}

std::string result_text(const antenna::Calculation& calc) {
  TextScreen screen;
  write_radiator_length(screen, calc.result().radiator_length_m);
  write_result_lines(screen, calc.inputs(), calc.result(), calc.core());
  std::string text = row_text(screen, 9, 21) + "\n";
  for (int row = 19; row <= 23; ++row) text += row_text(screen, row, 1) + "\n";
  return text;
}

// The core's number: its answer, "1" to "10".
int core_number(const antenna::CoreType& core) {
  int number = 0;
  std::from_chars(core.answer.data(), core.answer.data() + core.answer.size(), number);
  return number;
}

std::string result_json(const antenna::Calculation& calc, const PlainEntries& entered,
                        const std::string& details) {
  const antenna::AntennaInputs& in = calc.inputs();
  const antenna::AntennaResult& out = calc.result();
  const auto input = [&](Value value, const std::string& read) {
    return "\"" + std::string(kInputKeys[value]) +
           "\":{\"entered\":" + json::string(entered[value]) + ",\"read\":" + read + "}";
  };
  std::string j = "{\"format\":1,\"inputs\":{";
  j += input(kFrequency, json::number(in.frequency_mhz)) + ",";
  j += input(kHalfWaves, json::number(in.half_waves)) + ",";
  j += input(kCapacitance, json::number(in.capacitance_pf)) + ",";
  j += input(kCore, json::number(core_number(calc.core())));
  j += "},\"radiator_length_m\":" + json::number(antenna::floor_hundredths(out.radiator_length_m));
  j += ",\"inductance_uh\":" + json::number(antenna::floor_hundredths(out.inductance_uh));
  j += ",\"turns\":" + json::number(antenna::floor(out.turns));
  j += ",\"core\":{\"number\":" + json::number(core_number(calc.core())) +
       ",\"display_name\":" + json::string(calc.core().display_name) +
       ",\"al_value\":" + json::number(calc.core().al_value) + "}";
  if (!details.empty()) j += ",\"details\":" + details;
  return j + "}\n";
}

PlainReport refused_report(const Refused& refused, bool json) {
  PlainReport report;
  report.exit_code = 2;
  report.error = refused.line();
  if (json) report.output = refused.json();
  return report;
}

}  // namespace

PlainReport run_plain_calculation(const PlainEntries& entered, bool json,
                                  const std::optional<DetailEntries>& details) {
  const auto outcome = calculate(entered);
  if (const auto* refused = std::get_if<Refused>(&outcome)) return refused_report(*refused, json);
  const auto& calc = std::get<antenna::Calculation>(outcome);

  std::optional<antenna::BuilderDetails> built;
  if (details) {
    const auto options = read_build_options(*details, calc.core());
    if (const auto* refused = std::get_if<Refused>(&options)) return refused_report(*refused, json);
    built = antenna::builder_details(calc, std::get<antenna::BuildOptions>(options));
  }
  PlainReport report;
  if (json)
    report.output = result_json(calc, entered, built ? details_json(*built) : std::string());
  else
    report.output = result_text(calc);
  if (!json && built) report.estimates = "\n" + details_text(calc, *built);
  return report;
}

std::string info_text() {
  TextScreen screen;
  write_info_page(screen, make_separator_line());
  std::string text;
  for (int row = 4; row <= 22; ++row) text += row_text(screen, row, 1) + "\n";
  return text;
}
