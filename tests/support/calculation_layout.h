// The calculation screen's prompts as it shows them on a 25-row terminal: row
// and column of each prompt's first cell (counted from 1) and its text in
// UTF-8, the blanks before the entry included. A typed entry follows the text.
#pragma once

#include <string_view>

#include "utf8.h"

namespace layout {

struct Prompt {
  int row;
  int column;
  std::string_view text;  // UTF-8
  // Where the entry starts: the umlauts take two bytes but one cell.
  constexpr int entry_column() const { return column + static_cast<int>(utf8::characters(text)); }
};

inline constexpr Prompt kFrequencyPrompt{18, 21, "Resonanzfrequenz in MHz   (z.B. 14.2)  "};
inline constexpr Prompt kHalfWavesPrompt{19, 21, "Antennenlänge in Halbwellen  (z.B. 1)  "};
inline constexpr Prompt kCapacitancePrompt{20, 21, "Schwingkreiskondensator (25 - 200 pF)  "};
inline constexpr Prompt kCorePrompt{22, 21, "Wählen sie einen Ringkerntyp (1 - 10)  "};
// The bar at the bottom row, reversed and blinking.
inline constexpr Prompt kClosingQuestion{25, 26, " Noch eine Berechnung (J/N) ? "};

}  // namespace layout
