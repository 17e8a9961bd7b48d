#include "antenna_model.h"

#include <cmath>
#include <limits>

#include "extended.h"

namespace antenna {

namespace {

static_assert(std::numeric_limits<float>::is_iec559);

constexpr std::array<CoreType, 10> kCores{{
    {"1", "T 50-2", 48.0f},
    {"6", "T 50-6", 40.0f},
    {"2", "T 80-2", 55.0f},
    {"7", "T 80-6", 45.0f},
    {"3", "T 130-2", 110.0f},
    {"8", "T 130-6", 96.0f},
    {"4", "T 200-2", 120.0f},
    {"9", "T 200-6", 100.0f},
    {"5", "T 200-2a", 218.0f},
    {"10", "T 200-6a", 180.0f},
}};

}  // namespace

bool within(float value, Limits limits) {
  return value >= limits.lowest && value <= limits.highest;
}

bool inputs_in_range(float frequency_mhz, float half_waves) {
  return within(frequency_mhz, kFrequencyLimits) && within(half_waves, kHalfWaveLimits);
}

float radiator_length(float frequency_mhz, float half_waves) {
  Extended x = static_cast<Extended>(half_waves) * static_cast<Extended>(150.0f);
  x = x + static_cast<Extended>(-7.5f);
  x = x / static_cast<Extended>(frequency_mhz);
  return static_cast<float>(x);
}

float tank_inductance(float capacitance_pf, float frequency_mhz) {
  const auto f = static_cast<Extended>(frequency_mhz);
  Extended x = static_cast<Extended>(capacitance_pf) * f;
  x = x * f;
  x = static_cast<Extended>(25330.0f) / x;
  return static_cast<float>(x);
}

float coil_turns(float inductance_uh, float al_value) {
  Extended x = static_cast<Extended>(inductance_uh) / static_cast<Extended>(al_value);
  x = extended_sqrt(x);
  x = x * static_cast<Extended>(100.0f);
  return static_cast<float>(x);
}

float floor_hundredths(float x) {
  // 100 x is exact in 64 bits. k / 100 is then either exact (k a multiple of
  // 25) or has a repeating binary expansion that cannot put the 64-bit value
  // on a float rounding boundary, so the two roundings give the single one.
  const Extended k = extended_floor(static_cast<Extended>(x) * static_cast<Extended>(100.0f));
  return static_cast<float>(k / static_cast<Extended>(100.0f));
}

float floor(float x) {
  return std::floor(x);
}

const std::array<CoreType, 10>& core_table() {
  return kCores;
}

const CoreType* find_core(std::string_view answer) {
  for (const CoreType& core : kCores)
    if (core.answer == answer) return &core;
  return nullptr;
}

bool inductance_storable(float capacitance_pf, float frequency_mhz) {
  if (!(capacitance_pf > 0.0f)) return false;
  const float inductance = tank_inductance(capacitance_pf, frequency_mhz);
  return std::isfinite(inductance) && inductance > 0.0f;
}

bool chooses_core(std::string_view answer) {
  return find_core(answer) != nullptr;
}

Fault Calculation::take_radiator(float frequency_mhz, float half_waves) {
  if (!within(frequency_mhz, kFrequencyLimits)) return Fault::kFrequencyOutside;
  if (!within(half_waves, kHalfWaveLimits)) return Fault::kHalfWavesOutside;
  in_.frequency_mhz = frequency_mhz;
  in_.half_waves = half_waves;
  out_.radiator_length_m = radiator_length(frequency_mhz, half_waves);
  return Fault::kNone;
}

Fault Calculation::take_capacitance(float capacitance_pf) {
  if (!(capacitance_pf > 0.0f)) return Fault::kCapacitanceNotPositive;
  if (!inductance_storable(capacitance_pf, in_.frequency_mhz)) return Fault::kInductanceTooLarge;
  in_.capacitance_pf = capacitance_pf;
  out_.inductance_uh = tank_inductance(capacitance_pf, in_.frequency_mhz);
  return Fault::kNone;
}

Fault Calculation::take_core(std::string_view answer) {
  const CoreType* core = find_core(answer);
  if (core == nullptr) return Fault::kNoCore;
  core_ = core;
  in_.core_answer = std::string(answer);
  out_.turns = coil_turns(out_.inductance_uh, core->al_value);
  return Fault::kNone;
}

}  // namespace antenna
