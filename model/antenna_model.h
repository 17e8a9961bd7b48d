// The antenna formulas, their limits and the toroid core table.
//
// Every value kept is a float. Each formula runs step by step in long double
// (64-bit significand, round to nearest) and is rounded to float once, when
// its result is returned. The formulas are total: a zero divisor, an overflow
// or a negative root gives an infinity or a NaN, never a trap. The dialog asks
// inductance_storable and chooses_core before it calls them.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace antenna {

struct AntennaInputs {
  float frequency_mhz = 0;
  float half_waves = 0;
  float capacitance_pf = 0;
  std::string core_answer;
};

struct AntennaResult {
  float radiator_length_m = 0;
  float inductance_uh = 0;
  float turns = 0;  // not yet rounded down
};

// Both ends inclusive.
struct Limits {
  float lowest;
  float highest;
};
inline constexpr Limits kFrequencyLimits{1.5f, 60.0f};  // MHz
inline constexpr Limits kHalfWaveLimits{1.0f, 10.0f};
// Written as an "inside" test, so that a NaN is outside.
bool within(float value, Limits limits);

// Frequency 1.5-60 MHz and 1-10 half waves.
bool inputs_in_range(float frequency_mhz, float half_waves);

// (150 n - 7.5) / f metres.
float radiator_length(float frequency_mhz, float half_waves);
// 25330 / (C f^2) microhenries, C in pF, f in MHz.
float tank_inductance(float capacitance_pf, float frequency_mhz);
// 100 sqrt(L / AL): AL is the inductance of 100 turns.
float coil_turns(float inductance_uh, float al_value);

// Cut to two decimals: floor(100 x) / 100, rounded once to float.
float floor_hundredths(float x);
// Rounded toward minus infinity.
float floor(float x);

struct CoreType {
  std::string_view answer;        // the exact text that chooses the core
  std::string_view display_name;  // as the result lines print it
  float al_value;                 // microhenries per 100 turns
};

// In stored order: each "-2" core beside the "-6" core of the same size.
const std::array<CoreType, 10>& core_table();
// Exact text equality: no blanks trimmed, no reading as a number. nullptr for none.
const CoreType* find_core(std::string_view answer);

// The legend spells the cores without the blank after the T; the entry for 5
// has four blanks before it.
inline constexpr std::string_view kLegendLine1 =
    "1 = T50-2,   2 = T80-2,   3 = T130-2,   4 = T200-2,    5 = T200-2a";
inline constexpr std::string_view kLegendLine2 =
    "6 = T50-6,   7 = T80-6,   8 = T130-6,   9 = T200-6,   10 = T200-6a";
static_assert(kLegendLine1.size() == 66 && kLegendLine2.size() == 66);

// The entries the formulas have no answer for; the dialog refuses them and
// asks again. A capacitance is storable when it is above 0 and the inductance
// it gives is a finite float above 0 (a huge capacitance only makes it small).
bool inductance_storable(float capacitance_pf, float frequency_mhz);
// An answer that matches a row, so the AL value is above 0.
bool chooses_core(std::string_view answer);

// Why a calculation cannot go on, in the order the dialog meets the entries.
enum class Fault {
  kNone,
  kFrequencyOutside,        // kFrequencyLimits
  kHalfWavesOutside,        // kHalfWaveLimits
  kCapacitanceNotPositive,  // 0 pF or below: no inductance at all
  kInductanceTooLarge,      // so small a capacitance that the inductance is no float
  kNoCore,                  // the answer chooses no row of the core table
};

// One calculation, step by step in the dialog's order: the range test and the
// length, the capacitance and its inductance, the core and the turns. Each
// step tests its entry and, when it takes it, works out what follows from it;
// a refused step changes nothing, so it can be tried again with a new entry.
class Calculation {
 public:
  Fault take_radiator(float frequency_mhz, float half_waves);
  Fault take_capacitance(float capacitance_pf);
  Fault take_core(std::string_view answer);

  const AntennaInputs& inputs() const { return in_; }
  const AntennaResult& result() const { return out_; }
  // Only after take_core has taken an answer.
  const CoreType& core() const { return *core_; }

 private:
  AntennaInputs in_;
  AntennaResult out_;
  const CoreType* core_ = nullptr;
};

}  // namespace antenna
