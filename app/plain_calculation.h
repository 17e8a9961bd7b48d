// The calculation without a screen: the four values read as their prompts read
// them, the answer as the result screen shows it, and on request the builder's
// details. Pure: the caller writes the texts to the standard streams.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

struct PlainReport {
  int exit_code = 0;   // 0, or 2 when a value is refused
  std::string output;  // for standard output, UTF-8; with json also a refusal's object
  // For standard output after output: the builder's details as text (UTF-8,
  // for the locale's character set), after an empty line.
  std::string estimates;
  std::string error;  // for standard error, UTF-8: one line naming the refused value
};

// The values in the order the dialog asks for them, as given on the command
// line (UTF-8): frequency, half waves, capacitance, core.
using PlainEntries = std::array<std::string_view, 4>;

// The names of the four values in the usage and the messages.
inline constexpr std::array<std::string_view, 4> kPlainValueNames = {"FREQUENZ", "HALBWELLEN",
                                                                     "KAPAZITÄT", "KERN"};

// The values of --power, --load, --wire and --cap-range as given; none: the default.
struct DetailEntries {
  std::optional<std::string_view> power = {};
  std::optional<std::string_view> load = {};
  std::optional<std::string_view> wire = {};
  std::optional<std::string_view> cap_range = {};  // "CMIN:CMAX"
};

// Six lines (row 9 from column 21, then rows 19 to 23), or with json one
// object; with details, the builder's details after them (or in the object).
PlainReport run_plain_calculation(const PlainEntries& entered, bool json,
                                  const std::optional<DetailEntries>& details = std::nullopt);

// The info page's rows 4 to 22 as UTF-8 lines, their trailing blanks removed.
std::string info_text();
