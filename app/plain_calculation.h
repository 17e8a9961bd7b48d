// The calculation without a screen: the four values read as their prompts read
// them, the answer as the result screen shows it. Pure: the caller writes the
// texts to the standard streams.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "antenna_model.h"

struct PlainReport {
  int exit_code = 0;   // 0, or 2 when a value is refused
  std::string output;  // for standard output, UTF-8
  std::string error;   // for standard error, UTF-8: one line naming the refused value
};

// The values in the order the dialog asks for them, as given on the command
// line (UTF-8): frequency, half waves, capacitance, core.
using PlainEntries = std::array<std::string_view, 4>;

// The names of the four values in the usage and the messages.
inline constexpr std::array<std::string_view, 4> kPlainValueNames = {"FREQUENZ", "HALBWELLEN",
                                                                     "KAPAZITÄT", "KERN"};

// Six lines (row 9 from column 21, then rows 19 to 23), or with json one object.
PlainReport run_plain_calculation(const PlainEntries& entered, bool json);

// "1.5 bis 60": the limits as the screen writes numbers.
std::string limits_text(antenna::Limits limits);

// A text from outside made safe to print: a byte that is not part of valid
// UTF-8, and every control character, becomes \xHH.
std::string printable(std::string_view outside);
