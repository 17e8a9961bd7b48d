#include "builder_details.h"

#include <cmath>
#include <numbers>

#include "extended.h"

namespace antenna {

namespace {

// T50, T80, T130, T200, and T200A: the taller core of the "-2a" and "-6a" rows.
constexpr CoreDimensions kT50{12.70, 7.70, 4.83, 0.112, 3.19};
constexpr CoreDimensions kT80{20.19, 12.57, 6.35, 0.231, 5.14};
constexpr CoreDimensions kT130{33.02, 19.81, 11.10, 0.698, 8.28};
constexpr CoreDimensions kT200{50.80, 31.75, 13.97, 1.27, 13.0};
constexpr CoreDimensions kT200A{50.80, 31.75, 25.40, 2.31, 13.0};

bool inside(double value, RangeD range) {
  return value >= range.lowest && value <= range.highest;
}

Estimate finite(double value) {
  return std::isfinite(value) ? Estimate(value) : std::nullopt;
}

// 25330 / (L C) is f^2: the resonance with L in microhenries and C in pF.
constexpr double kResonance = 25330;

// sin t for 0 < t <= pi/3, by its series in extended precision: the last term
// is below 1e-24. The maths library's sine would be the program's only reason
// to load that library at start.
double sine(double t) {
  const Extended x(t);
  const Extended x2 = x * x;
  Extended term = x;
  Extended sum = x;
  for (int k = 1; k <= 12; ++k) {
    term = term * -x2 / Extended(2 * k * (2 * k + 1));
    sum += term;
  }
  return static_cast<double>(sum);
}

// The most turns of wire with x = r / (R - r) that lie side by side on the
// inner edge, each taking the angle 2 asin x: floor(pi / asin x), which is the
// largest n with sin(pi / n) >= x. Since asin x >= x, it is at most pi / x.
int turns_side_by_side(double x) {
  if (x > sine(std::numbers::pi / 3)) return 2;
  int n = static_cast<int>(std::numbers::pi / x);
  while (n > 3 && sine(std::numbers::pi / n) < x) --n;
  return n;
}

BuilderDetails::Wire wire_details(double n, const CoreDimensions& core, double d) {
  BuilderDetails::Wire w{};
  w.diameter_mm = d;
  w.per_turn_mm = (core.od_mm - core.id_mm) + 2 * core.height_mm + 2 * d;
  w.length_m = n * w.per_turn_mm / 1000;
  // Turns side by side on the inner edge: each takes the angle 2 asin(r / (R - r)).
  w.one_layer_max_turns = turns_side_by_side(d / (core.id_mm - d));
  if (n >= 3) {
    const double s = sine(std::numbers::pi / n);
    w.largest_diameter_mm = core.id_mm * s / (1 + s);
  }
  w.fits_one_layer = n <= w.one_layer_max_turns;
  return w;
}

BuilderDetails::Power power_details(double f, double n, double wound_uh, double ae_cm2,
                                    double watts, double load_ohm) {
  BuilderDetails::Power p{};
  p.watts = watts;
  p.load_ohm = load_ohm;
  p.v_rms = std::sqrt(watts * load_ohm);
  p.v_peak = std::numbers::sqrt2 * p.v_rms;
  if (n == 0) return p;  // no coil: nothing of it has a value
  const double reactance = 2 * std::numbers::pi * f * wound_uh;  // MHz times microhenries: ohms
  p.reactance_ohm = finite(reactance);
  p.tank_current_a = finite(p.v_rms / reactance);
  p.flux_gauss = finite(p.v_rms * 1e8 / (4.44 * ae_cm2 * n * f * 1e6));
  p.loaded_q = finite(load_ohm / reactance);
  if (p.loaded_q) p.bandwidth_khz = finite(f / *p.loaded_q * 1000);
  return p;
}

}  // namespace

const CoreDimensions& core_dimensions(const CoreType& core) {
  const std::string_view a = core.answer;
  if (a == "1" || a == "6") return kT50;
  if (a == "2" || a == "7") return kT80;
  if (a == "3" || a == "8") return kT130;
  if (a == "4" || a == "9") return kT200;
  return kT200A;
}

BuildFault check_build_options(const BuildOptions& o, const CoreType& core) {
  if (!inside(o.power_w, kPowerLimits)) return BuildFault::kPowerOutside;
  if (o.load_ohm && !inside(*o.load_ohm, kLoadLimits)) return BuildFault::kLoadOutside;
  if (!inside(o.wire_mm, kWireLimits)) return BuildFault::kWireOutside;
  if (!(o.wire_mm < core_dimensions(core).id_mm / 2)) return BuildFault::kWireTooThick;
  if (!(o.capacitor_pf.lowest > 0 && o.capacitor_pf.lowest < o.capacitor_pf.highest))
    return BuildFault::kCapacitorRangeEmpty;
  return BuildFault::kNone;
}

BuilderDetails builder_details(const Calculation& calc, const BuildOptions& o) {
  const double f = calc.inputs().frequency_mhz;
  const double c = calc.inputs().capacitance_pf;
  const double al = calc.core().al_value;
  const double n = calc.result().turns >= 0 ? std::floor(double{calc.result().turns}) : 0;

  BuilderDetails d{};
  d.turns_exact = 100 * std::sqrt(kResonance / (c * f * f) / al);
  d.whole_turns = n;
  d.inductance_wound_uh = al * n * n / 10000;
  d.capacitor_range_pf = o.capacitor_pf;
  if (n > 0) {
    d.capacitance_retune_pf = finite(kResonance / (d.inductance_wound_uh * f * f));
    d.tuning_range_mhz = {
        finite(std::sqrt(kResonance / (d.inductance_wound_uh * o.capacitor_pf.highest))),
        finite(std::sqrt(kResonance / (d.inductance_wound_uh * o.capacitor_pf.lowest)))};
  }

  // Impedance goes with the square of the turns ratio.
  d.link.load_ohm = o.load_ohm ? RangeD{*o.load_ohm, *o.load_ohm} : kDefaultLinkLoadsOhm;
  d.link.turns = {n * std::sqrt(50 / d.link.load_ohm.highest),
                  n * std::sqrt(50 / d.link.load_ohm.lowest)};

  d.core = core_dimensions(calc.core());
  d.wire = wire_details(n, d.core, o.wire_mm);
  d.power = power_details(f, n, d.inductance_wound_uh, d.core.ae_cm2, o.power_w,
                          o.load_ohm.value_or(kDefaultLoadOhm));

  // The wire as cut: k half waves resonate where (150 k - 7.5) / f_k is its length.
  const double cut = 150 * double{calc.inputs().half_waves} - 7.5;
  for (int k = 1; k <= 10; ++k) {
    const double fk = (150 * k - 7.5) * f / cut;
    if (fk >= kFrequencyLimits.lowest && fk <= kFrequencyLimits.highest)
      d.harmonics.push_back({k, fk});
  }
  return d;
}

}  // namespace antenna
