// The builder's details against the formulas worked out here, on their own,
// and against figures published for real builds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "antenna_model.h"
#include "builder_details.h"

namespace {

using antenna::BuildFault;
using antenna::BuildOptions;

constexpr double kPi = 3.14159265358979323846;

struct Size {
  double od, id, h, ae, le;
};
// The cores' sizes as the iron-powder data gives them, by core answer.
Size size_of(const std::string& answer) {
  if (answer == "1" || answer == "6") return {12.70, 7.70, 4.83, 0.112, 3.19};
  if (answer == "2" || answer == "7") return {20.19, 12.57, 6.35, 0.231, 5.14};
  if (answer == "3" || answer == "8") return {33.02, 19.81, 11.10, 0.698, 8.28};
  if (answer == "4" || answer == "9") return {50.80, 31.75, 13.97, 1.27, 13.0};
  return {50.80, 31.75, 25.40, 2.31, 13.0};
}

antenna::Calculation calculation(float f, float n, float c, const char* core) {
  antenna::Calculation calc;
  EXPECT_EQ(calc.take_radiator(f, n), antenna::Fault::kNone);
  EXPECT_EQ(calc.take_capacitance(c), antenna::Fault::kNone);
  EXPECT_EQ(calc.take_core(core), antenna::Fault::kNone);
  return calc;
}

void expect_close(double got, double want, const char* what) {
  EXPECT_NEAR(got, want, std::fabs(want) * 1e-12) << what;
}
void expect_close(const antenna::Estimate& got, double want, const char* what) {
  ASSERT_TRUE(got.has_value()) << what;
  expect_close(*got, want, what);
}

TEST(BuilderDetails, EveryFigureFollowsItsFormula) {
  struct Case {
    float f, n, c;
    const char* core;
    float al;
    BuildOptions options;
  };
  const Case cases[] = {
      {14.2f, 1, 100, "1", 48, {}},
      {3.6f, 1, 200, "5", 218, {}},
      {7.1f, 2, 150, "3", 110, {100, 2500, 1.2, {10, 350}}},
      {1.8f, 1, 200, "9", 100, {0.5, std::nullopt, 0.3, {50, 500}}},
      {28.5f, 1.5f, 47, "7", 45, {20, 50, 2, {5, 60}}},
      {50, 1, 100, "6", 40, {2000, 20000, 0.05, {25, 200}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.f) + " MHz, core " + k.core);
    const antenna::Calculation calc = calculation(k.f, k.n, k.c, k.core);
    ASSERT_EQ(antenna::check_build_options(k.options, calc.core()), BuildFault::kNone);
    const antenna::BuilderDetails d = antenna::builder_details(calc, k.options);

    const double f = k.f, c = k.c, al = k.al;
    const double n = std::floor(calc.result().turns);
    const double l = 25330.0 / (c * f * f);
    expect_close(d.turns_exact, 100.0 * std::sqrt(l / al), "turns_exact");
    EXPECT_EQ(d.whole_turns, n);
    const double wound = al * n * n / 10000.0;
    expect_close(d.inductance_wound_uh, wound, "inductance_wound_uh");
    expect_close(d.capacitance_retune_pf, 25330.0 / (wound * f * f), "capacitance_retune_pf");
    const double cmin = k.options.capacitor_pf.lowest, cmax = k.options.capacitor_pf.highest;
    EXPECT_EQ(d.capacitor_range_pf.lowest, cmin);
    EXPECT_EQ(d.capacitor_range_pf.highest, cmax);
    expect_close(d.tuning_range_mhz[0], std::sqrt(25330.0 / (wound * cmax)), "tuning low");
    expect_close(d.tuning_range_mhz[1], std::sqrt(25330.0 / (wound * cmin)), "tuning high");

    const double r_low = k.options.load_ohm.value_or(2000),
                 r_high = k.options.load_ohm.value_or(5000);
    EXPECT_EQ(d.link.load_ohm.lowest, r_low);
    EXPECT_EQ(d.link.load_ohm.highest, r_high);
    expect_close(d.link.turns.lowest, n * std::sqrt(50.0 / r_high), "link low");
    expect_close(d.link.turns.highest, n * std::sqrt(50.0 / r_low), "link high");

    const Size s = size_of(k.core);
    EXPECT_EQ(d.core.od_mm, s.od);
    EXPECT_EQ(d.core.id_mm, s.id);
    EXPECT_EQ(d.core.height_mm, s.h);
    EXPECT_EQ(d.core.ae_cm2, s.ae);
    EXPECT_EQ(d.core.le_cm, s.le);

    const double wire = k.options.wire_mm;
    const double per_turn = (s.od - s.id) + 2 * s.h + 2 * wire;
    expect_close(d.wire.per_turn_mm, per_turn, "per_turn_mm");
    expect_close(d.wire.length_m, n * per_turn / 1000, "length_m");
    const int max_turns = static_cast<int>(std::floor(kPi / std::asin(wire / (s.id - wire))));
    EXPECT_EQ(d.wire.one_layer_max_turns, max_turns);
    const double sine = std::sin(kPi / n);
    expect_close(d.wire.largest_diameter_mm, s.id * sine / (1 + sine), "largest_diameter_mm");
    EXPECT_EQ(d.wire.fits_one_layer, n <= max_turns);

    const double watts = k.options.power_w, r = k.options.load_ohm.value_or(3000);
    const double v = std::sqrt(watts * r);
    const double x = 2 * kPi * f * wound;
    EXPECT_EQ(d.power.watts, watts);
    EXPECT_EQ(d.power.load_ohm, r);
    expect_close(d.power.v_rms, v, "v_rms");
    expect_close(d.power.v_peak, std::sqrt(2.0) * v, "v_peak");
    expect_close(d.power.reactance_ohm, x, "reactance_ohm");
    expect_close(d.power.tank_current_a, v / x, "tank_current_a");
    expect_close(d.power.flux_gauss, v * 1e8 / (4.44 * s.ae * n * f * 1e6), "flux_gauss");
    expect_close(d.power.loaded_q, r / x, "loaded_q");
    expect_close(d.power.bandwidth_khz, f / (r / x) * 1000, "bandwidth_khz");

    std::vector<std::pair<int, double>> want;
    for (int h = 1; h <= 10; ++h) {
      const double fh = (150.0 * h - 7.5) * f / (150.0 * k.n - 7.5);
      if (fh >= 1.5 && fh <= 60) want.emplace_back(h, fh);
    }
    ASSERT_EQ(d.harmonics.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(d.harmonics[i].half_waves, want[i].first);
      expect_close(d.harmonics[i].frequency_mhz, want[i].second, "harmonic");
    }
  }
}

// A capacitance on the core that gives the wanted whole turns at f.
antenna::Calculation with_turns(int turns, float f, const char* core) {
  for (float c = 1; c < 100000; c += 1) {
    antenna::Calculation calc;
    calc.take_radiator(f, 1);
    calc.take_capacitance(c);
    calc.take_core(core);
    if (std::floor(calc.result().turns) == turns) return calc;
  }
  ADD_FAILURE() << "no capacitance gives " << turns << " turns";
  return {};
}

TEST(BuilderDetails, PublishedBuildsAgree) {
  // Coupling coils of built couplers: the tank turns and the load to 3 or 4 link turns.
  const struct {
    int turns;
    double load;
    double link;
  } links[] = {{27, 4000, 3}, {24, 3200, 3}, {32, 3200, 4}};
  for (const auto& b : links) {
    SCOPED_TRACE(b.turns);
    const antenna::Calculation calc = with_turns(b.turns, 7.1f, "1");
    BuildOptions o;
    o.load_ohm = b.load;
    const antenna::BuilderDetails d = antenna::builder_details(calc, o);
    EXPECT_NEAR(d.link.turns.lowest, b.link, 0.05);
    EXPECT_EQ(d.link.turns.lowest, d.link.turns.highest);
  }
  // 3 turns at 7 MHz with 31.6 V across them: 303 G on a T50, 49 G on a T130.
  const struct {
    const char* core;
    double gauss;
  } fluxes[] = {{"1", 303}, {"3", 49}};
  for (const auto& b : fluxes) {
    SCOPED_TRACE(b.core);
    const antenna::Calculation calc = with_turns(3, 7, b.core);
    BuildOptions o;
    o.load_ohm = 1000;
    o.power_w = 31.6 * 31.6 / 1000;
    const antenna::BuilderDetails d = antenna::builder_details(calc, o);
    EXPECT_NEAR(d.power.v_rms, 31.6, 1e-9);
    ASSERT_TRUE(d.power.flux_gauss);
    EXPECT_NEAR(*d.power.flux_gauss, b.gauss, 0.5);
  }
}

TEST(BuilderDetails, NoWholeTurnLeavesTheCoilsFiguresWithoutValue) {
  const antenna::Calculation calc = calculation(60, 1, 3.4e38f, "1");
  ASSERT_EQ(std::floor(calc.result().turns), 0);
  const antenna::BuilderDetails d = antenna::builder_details(calc, {});
  EXPECT_EQ(d.inductance_wound_uh, 0);
  EXPECT_FALSE(d.capacitance_retune_pf);
  EXPECT_FALSE(d.tuning_range_mhz[0]);
  EXPECT_FALSE(d.tuning_range_mhz[1]);
  EXPECT_FALSE(d.power.reactance_ohm);
  EXPECT_FALSE(d.power.tank_current_a);
  EXPECT_FALSE(d.power.flux_gauss);
  EXPECT_FALSE(d.power.loaded_q);
  EXPECT_FALSE(d.power.bandwidth_khz);
  EXPECT_FALSE(d.wire.largest_diameter_mm);
  EXPECT_EQ(d.wire.length_m, 0);
  EXPECT_TRUE(d.wire.fits_one_layer);
  // The figures that do not need the coil are still there.
  EXPECT_GT(d.turns_exact, 0);
  EXPECT_NEAR(d.power.v_rms, std::sqrt(5.0 * 3000), 1e-9);
  ASSERT_EQ(d.harmonics.size(), 1u);
  EXPECT_EQ(d.harmonics[0].half_waves, 1);
}

TEST(BuilderDetails, LargestWireNeedsThreeTurns) {
  for (int turns : {1, 2, 3}) {
    SCOPED_TRACE(turns);
    const antenna::BuilderDetails d = antenna::builder_details(with_turns(turns, 30, "1"), {});
    EXPECT_EQ(d.wire.largest_diameter_mm.has_value(), turns >= 3);
  }
}

TEST(BuildOptions, LimitsAreInclusiveAndTheWireMustPassThroughTheHole) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto with = [](auto change) {
    BuildOptions o;
    change(o);
    return o;
  };
  struct Case {
    BuildOptions options;
    const char* core;
    BuildFault fault;
  };
  const Case cases[] = {
      {{}, "1", BuildFault::kNone},
      {with([](BuildOptions& o) { o.power_w = 0.1; }), "1", BuildFault::kNone},
      {with([](BuildOptions& o) { o.power_w = 2000; }), "1", BuildFault::kNone},
      {with([](BuildOptions& o) { o.power_w = 0.099; }), "1", BuildFault::kPowerOutside},
      {with([](BuildOptions& o) { o.power_w = 2000.5; }), "1", BuildFault::kPowerOutside},
      {with([&](BuildOptions& o) { o.power_w = nan; }), "1", BuildFault::kPowerOutside},
      {with([](BuildOptions& o) { o.load_ohm = 50; }), "1", BuildFault::kNone},
      {with([](BuildOptions& o) { o.load_ohm = 20000; }), "1", BuildFault::kNone},
      {with([](BuildOptions& o) { o.load_ohm = 49.9; }), "1", BuildFault::kLoadOutside},
      {with([](BuildOptions& o) { o.load_ohm = 20001; }), "1", BuildFault::kLoadOutside},
      {with([](BuildOptions& o) { o.wire_mm = 0.05; }), "1", BuildFault::kNone},
      {with([](BuildOptions& o) { o.wire_mm = 0.049; }), "1", BuildFault::kWireOutside},
      {with([](BuildOptions& o) { o.wire_mm = 5; }), "5", BuildFault::kNone},
      {with([](BuildOptions& o) { o.wire_mm = 5.01; }), "5", BuildFault::kWireOutside},
      // Half the hole of a T50 is 3.85 mm.
      {with([](BuildOptions& o) { o.wire_mm = 3.84; }), "1", BuildFault::kNone},
      {with([](BuildOptions& o) { o.wire_mm = 3.85; }), "6", BuildFault::kWireTooThick},
      {with([](BuildOptions& o) {
         o.capacitor_pf = {1, 2};
       }),
       "1", BuildFault::kNone},
      {with([](BuildOptions& o) {
         o.capacitor_pf = {0, 200};
       }),
       "1", BuildFault::kCapacitorRangeEmpty},
      {with([](BuildOptions& o) {
         o.capacitor_pf = {200, 25};
       }),
       "1", BuildFault::kCapacitorRangeEmpty},
      {with([](BuildOptions& o) {
         o.capacitor_pf = {25, 25};
       }),
       "1", BuildFault::kCapacitorRangeEmpty},
      {with([&](BuildOptions& o) {
         o.capacitor_pf = {25, nan};
       }),
       "1", BuildFault::kCapacitorRangeEmpty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.core) + " " + std::to_string(c.options.power_w) + " " +
                 std::to_string(c.options.wire_mm));
    EXPECT_EQ(antenna::check_build_options(c.options, *antenna::find_core(c.core)), c.fault);
  }
}

}  // namespace

// The turns in one layer and the largest wire for the coil, without the maths
// library, against its asin and sin: every core, every wire in 0.01 mm steps
// that passes through the hole.
TEST(BuilderDetails, OneLayerFollowsTheArcSineForEveryWire) {
  for (const char* answer : {"1", "2", "3", "4", "5"}) {
    const Size s = size_of(answer);
    const antenna::Calculation on_core = calculation(14.2f, 1, 100, answer);
    for (int hundredths = 5; hundredths < s.id * 50; ++hundredths) {
      BuildOptions options;
      options.wire_mm = hundredths / 100.0;
      if (antenna::check_build_options(options, on_core.core()) != BuildFault::kNone) continue;
      const antenna::BuilderDetails d = antenna::builder_details(on_core, options);
      const double x = options.wire_mm / (s.id - options.wire_mm);
      ASSERT_EQ(d.wire.one_layer_max_turns, static_cast<int>(std::floor(kPi / std::asin(x))))
          << "core " << answer << ", wire " << options.wire_mm << " mm";
    }
  }
  // Whole turns from 3 to about 1000 on a T50: capacitances from 2000 down to 2 pF.
  for (float f : {30.0f, 1.5f})
    for (float c = 2000; c >= 2; c -= 1) {
      const antenna::Calculation on_t50 = calculation(f, 1, c, "1");
      const double n = std::floor(on_t50.result().turns);
      if (n < 3) continue;
      const antenna::BuilderDetails d = antenna::builder_details(on_t50, {});
      const double sine = std::sin(kPi / n);
      expect_close(d.wire.largest_diameter_mm, 7.70 * sine / (1 + sine), "largest_diameter_mm");
    }
}
