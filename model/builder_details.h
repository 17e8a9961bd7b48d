// The builder's details: estimates beside the six result lines, for winding,
// tuning and running the tank circuit. Plain formulas in double precision,
// apart from the whole turns, which are those the result shows.
//
// Units: f in MHz, C in pF, L in microhenries, lengths in mm unless a name
// says otherwise. A value that has no meaning (the coil of 0 turns has no
// reactance, a largest wire below 3 turns) is nullopt.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "antenna_model.h"

namespace antenna {

// The core's size, from the maker's iron-powder data.
struct CoreDimensions {
  double od_mm;  // outer diameter
  double id_mm;  // hole
  double height_mm;
  double ae_cm2;  // effective cross-section
  double le_cm;   // effective magnetic path length
};
// Every row of the core table has its size.
const CoreDimensions& core_dimensions(const CoreType& core);

struct RangeD {
  double lowest;
  double highest;
};
inline constexpr RangeD kPowerLimits{0.1, 2000};  // W
inline constexpr RangeD kLoadLimits{50, 20000};   // ohm
inline constexpr RangeD kWireLimits{0.05, 5};     // mm
inline constexpr double kDefaultPowerW = 5;
inline constexpr double kDefaultLoadOhm = 3000;            // for the power figures
inline constexpr RangeD kDefaultLinkLoadsOhm{2000, 5000};  // for the coupling coil
inline constexpr double kDefaultWireMm = 0.8;
inline constexpr RangeD kDefaultCapacitorPf{25, 200};  // the info page's range
// The iron-powder guideline for little heating at 7 MHz, in gauss.
inline constexpr double kFluxGuidelineGauss = 57;

struct BuildOptions {
  double power_w = kDefaultPowerW;
  std::optional<double> load_ohm;  // given: both the power figures and the coupling coil use it
  double wire_mm = kDefaultWireMm;
  RangeD capacitor_pf = kDefaultCapacitorPf;
};

enum class BuildFault {
  kNone,
  kPowerOutside,
  kLoadOutside,
  kWireOutside,
  kWireTooThick,        // not thinner than half the core's hole
  kCapacitorRangeEmpty  // not 0 < lowest < highest
};
// Inside tests, so that a NaN is refused.
BuildFault check_build_options(const BuildOptions& options, const CoreType& core);

using Estimate = std::optional<double>;

struct BuilderDetails {
  double turns_exact;              // 100 sqrt(L / AL), L in double precision
  double whole_turns;              // N, as the result shows it
  double inductance_wound_uh;      // AL N^2 / 10000
  Estimate capacitance_retune_pf;  // resonance with the wound coil at f
  RangeD capacitor_range_pf;
  std::array<Estimate, 2> tuning_range_mhz;  // at the largest and at the smallest capacitance
  struct Link {
    RangeD load_ohm;
    RangeD turns;  // N sqrt(50 / R): fewer turns for the higher load
  } link;
  CoreDimensions core;
  struct Wire {
    double diameter_mm;
    double per_turn_mm;
    double length_m;  // without the leads
    int one_layer_max_turns;
    Estimate largest_diameter_mm;  // for N turns in one layer; from 3 turns on
    bool fits_one_layer;
  } wire;
  struct Power {
    double watts;
    double load_ohm;
    double v_rms;
    double v_peak;
    Estimate reactance_ohm;
    Estimate tank_current_a;
    Estimate flux_gauss;
    Estimate loaded_q;
    Estimate bandwidth_khz;
  } power;
  struct Harmonic {
    int half_waves;
    double frequency_mhz;
  };
  std::vector<Harmonic> harmonics;  // k = 1 to 10 half waves, within 1.5 to 60 MHz
};

// For a calculation that took its core, with options check_build_options took.
BuilderDetails builder_details(const Calculation& calc, const BuildOptions& options);

}  // namespace antenna
