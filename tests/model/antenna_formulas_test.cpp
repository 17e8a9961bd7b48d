// The formulas on the worked values, their limits and the entries the dialog refuses.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "antenna_model.h"
#include "exact_oracle.h"

namespace {

constexpr float kMax = std::numeric_limits<float>::max();
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

std::uint32_t bits(float x) {
  return std::bit_cast<std::uint32_t>(x);
}
float below(float x) {
  return std::nextafter(x, -kInf);
}
float above(float x) {
  return std::nextafter(x, kInf);
}

TEST(InputsInRange, LimitsAreInclusiveAndTheirNeighboursRefused) {
  static_assert(60.000001f == 60.0f, "an entry of 60.000001 is stored as 60");
  const struct {
    float frequency;
    float half_waves;
    bool accepted;
  } cases[] = {
      {1.5f, 1, true},          {60, 1, true},
      {1.5f, 10, true},         {60, 10, true},
      {14.2f, 1.5f, true},      {60.000001f, 1, true},
      {1.49f, 1, false},        {60.01f, 1, false},
      {14.2f, 0.5f, false},     {14.2f, 10.5f, false},
      {below(1.5f), 1, false},  {above(60), 1, false},
      {14.2f, below(1), false}, {14.2f, above(10), false},
      {70, 1, false},           {0, 0, false},
      {-14.2f, 1, false},       {14.2f, -1, false},
      {kNaN, 1, false},         {14.2f, kNaN, false},
      {kInf, 1, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(antenna::inputs_in_range(c.frequency, c.half_waves), c.accepted)
        << "f = " << c.frequency << ", n = " << c.half_waves;
}

// The shown length is the stored length cut to hundredths.
TEST(RadiatorLength, WorkedValuesAsShown) {
  const struct {
    float frequency;
    float half_waves;
    float shown;
  } cases[] = {
      {14.2f, 1, 10.03f},    {50, 1, 2.84f},    {25, 1, 5.69f},  {12.5f, 1, 11.39f},
      {30, 1, 4.75f},        {60, 1, 2.37f},    {1.5f, 10, 995}, {10.1f, 1, 14.1f},
      {14.2f, 1.5f, 15.31f}, {3.6f, 1, 39.58f},
  };
  for (const auto& c : cases) {
    const float length = antenna::radiator_length(c.frequency, c.half_waves);
    EXPECT_EQ(length, oracle::radiator_length(c.frequency, c.half_waves));
    EXPECT_EQ(antenna::floor_hundredths(length), c.shown)
        << "f = " << c.frequency << ", n = " << c.half_waves << ", stored " << length;
  }
}

// Exactly 2.85, 5.7 and 11.4 are stored just below; 4.75 is exact.
TEST(RadiatorLength, WholeHundredthsStoredBelowAreCutOneLower) {
  const long double hundred = 100;
  EXPECT_LT(antenna::radiator_length(50, 1) * hundred, 285.0L);
  EXPECT_LT(antenna::radiator_length(25, 1) * hundred, 570.0L);
  EXPECT_LT(antenna::radiator_length(12.5f, 1) * hundred, 1140.0L);
  EXPECT_EQ(antenna::radiator_length(30, 1), 4.75f);
  EXPECT_NEAR(antenna::radiator_length(14.2f, 1), 10.0352114, 1e-6);
}

TEST(TankCircuit, WorkedValuesAsShown) {
  const struct {
    float capacitance;
    float frequency;
    const char* core;
    float inductance_shown;
    float turns_shown;
  } cases[] = {
      {100, 14.2f, "1", 1.25f, 16},
      {200, 3.6f, "5", 9.77f, 21},
      {100, 50, "1", 0.1f, 4},
      {25, 60, "10", 0.28f, 3},  // 3.954 turns: always cut, never rounded to nearest
  };
  for (const auto& c : cases) {
    const antenna::CoreType* core = antenna::find_core(c.core);
    ASSERT_NE(core, nullptr);
    const float inductance = antenna::tank_inductance(c.capacitance, c.frequency);
    const float turns = antenna::coil_turns(inductance, core->al_value);
    EXPECT_EQ(inductance, oracle::tank_inductance(c.capacitance, c.frequency));
    EXPECT_EQ(turns, oracle::coil_turns(inductance, core->al_value));
    EXPECT_EQ(antenna::floor_hundredths(inductance), c.inductance_shown) << inductance;
    EXPECT_EQ(antenna::floor(turns), c.turns_shown) << turns;
  }
  EXPECT_NEAR(antenna::tank_inductance(100, 14.2f), 1.2561992, 1e-6);
  EXPECT_NEAR(antenna::coil_turns(antenna::tank_inductance(100, 14.2f), 48), 16.177, 1e-3);
  EXPECT_NEAR(antenna::coil_turns(antenna::tank_inductance(25, 60), 180), 3.954, 1e-3);
}

// Inputs whose inductance, evaluated with 53-bit intermediates, rounds to the
// neighbouring float: only the 64-bit steps give the stored value.
TEST(TankCircuit, CasesThat53BitArithmeticGetsWrong) {
  const struct {
    float capacitance;
    float frequency;
  } cases[] = {
      {0x1.216162p+6f, 40.3f},
      {0x1.2657fap+6f, 40.3f},
      {0x1.c6bd9ap+5f, 40.3f},
      {0x1.f7a632p+5f, 18.66f},
  };
  for (const auto& c : cases) {
    const float expected = oracle::tank_inductance(c.capacitance, c.frequency);
    EXPECT_EQ(antenna::tank_inductance(c.capacitance, c.frequency), expected) << c.capacitance;
    double product = static_cast<double>(c.capacitance) * c.frequency;
    product = product * c.frequency;
    EXPECT_NE(static_cast<float>(25330.0 / product), expected) << "not a separating case";
  }
}

TEST(TankCircuit, TinyCapacitanceKeepsItsHundredths) {
  const float inductance = antenna::tank_inductance(0.01f, 1.5f);
  EXPECT_EQ(inductance, 1125777.75f);
  EXPECT_EQ(antenna::floor_hundredths(inductance), 1125777.75f);
}

TEST(TankCircuit, HugeCapacitanceOnlyMakesTheResultsSmall) {
  for (float frequency : {1.5f, 14.2f, 60.0f}) {
    const float inductance = antenna::tank_inductance(kMax, frequency);
    EXPECT_GT(inductance, 0.0f);
    EXPECT_EQ(inductance, oracle::tank_inductance(kMax, frequency));
    EXPECT_EQ(antenna::floor_hundredths(inductance), 0.0f);
    EXPECT_EQ(antenna::floor(antenna::coil_turns(inductance, 40)), 0.0f);
  }
}

TEST(Floors, CutTowardMinusInfinity) {
  const struct {
    float x;
    float hundredths;
    float whole;
  } cases[] = {
      {3.999f, 3.99f, 3},
      {16.999998f, 16.99f, 16},
      {0.009f, 0, 0},
      {-0.001f, -0.01f, -1},
      {-3.25f, -3.25f, -4},
      {-2.5f, -2.5f, -3},
      {1125777.75f, 1125777.75f, 1125777},
      {kMax, kMax, kMax},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(antenna::floor_hundredths(c.x), c.hundredths) << c.x;
    EXPECT_EQ(antenna::floor(c.x), c.whole) << c.x;
  }
  EXPECT_EQ(bits(antenna::floor_hundredths(-0.0f)), bits(-0.0f));
  EXPECT_EQ(bits(antenna::floor(0.5f)), bits(0.0f));
}

// No trap and no crash for any float: the dialog refuses these before they
// matter, and the refusal relies on exactly these outcomes.
TEST(Formulas, TotalOutsideTheirDomain) {
  EXPECT_EQ(antenna::radiator_length(0, 1), kInf);
  EXPECT_EQ(antenna::radiator_length(-0.0f, 1), -kInf);
  EXPECT_TRUE(std::isnan(antenna::radiator_length(kNaN, 1)));
  EXPECT_TRUE(std::isnan(antenna::radiator_length(kInf, kInf)));
  EXPECT_EQ(antenna::radiator_length(1e-40f, 10), kInf);

  EXPECT_EQ(antenna::tank_inductance(0, 14.2f), kInf);
  EXPECT_EQ(antenna::tank_inductance(-0.0f, 14.2f), -kInf);
  EXPECT_EQ(antenna::tank_inductance(100, 0), kInf);
  EXPECT_EQ(antenna::tank_inductance(1e-38f, 1.5f), kInf);
  EXPECT_EQ(antenna::tank_inductance(-100, 14.2f), -antenna::tank_inductance(100, 14.2f));
  EXPECT_EQ(antenna::tank_inductance(kInf, 14.2f), 0.0f);
  EXPECT_TRUE(std::isnan(antenna::tank_inductance(kNaN, 14.2f)));

  EXPECT_EQ(antenna::coil_turns(1.25f, 0), kInf);
  EXPECT_TRUE(std::isnan(antenna::coil_turns(-1.25f, 48)));
  EXPECT_TRUE(std::isnan(antenna::coil_turns(0, 0)));
  EXPECT_TRUE(std::isnan(antenna::coil_turns(kInf, kInf)));

  EXPECT_EQ(antenna::floor_hundredths(kInf), kInf);
  EXPECT_EQ(antenna::floor_hundredths(-kInf), -kInf);
  EXPECT_TRUE(std::isnan(antenna::floor_hundredths(kNaN)));
  EXPECT_TRUE(std::isnan(antenna::floor(kNaN)));
  EXPECT_EQ(antenna::floor(-kInf), -kInf);
}

TEST(InductanceStorable, RefusesWhatHasNoInductanceAndAcceptsHugeCapacitances) {
  const struct {
    float capacitance;
    float frequency;
    bool storable;
  } cases[] = {
      {100, 14.2f, true},  {25, 1.5f, true},      {0.01f, 1.5f, true},  {1e-30f, 14.2f, true},
      {kMax, 1.5f, true},  {kMax, 60, true},      {0, 14.2f, false},    {-0.0f, 14.2f, false},
      {-1, 14.2f, false},  {-kMax, 14.2f, false}, {kNaN, 14.2f, false}, {1e-38f, 1.5f, false},
      {1e-45f, 60, false}, {3e-35f, 1.5f, false}, {2e-38f, 60, false},  {kInf, 14.2f, false},
      {100, 0, false},     {100, kNaN, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(antenna::inductance_storable(c.capacitance, c.frequency), c.storable)
        << "C = " << c.capacitance << ", f = " << c.frequency;
}

// The smallest capacitance whose inductance is still a float, found with the
// oracle; the model must draw the line at the same float.
TEST(InductanceStorable, OverflowBoundaryMatchesTheOracle) {
  for (float frequency : {1.5f, 3.6f, 7.1f, 14.2f, 28.5f, 50.0f, 60.0f}) {
    auto finite = [&](std::uint32_t c) {
      return std::isfinite(oracle::tank_inductance(std::bit_cast<float>(c), frequency));
    };
    std::uint32_t low = 1;            // smallest subnormal: overflows
    std::uint32_t high = bits(1.0f);  // 1 pF: finite
    ASSERT_FALSE(finite(low));
    ASSERT_TRUE(finite(high));
    while (high - low > 1) {
      const std::uint32_t mid = low + (high - low) / 2;
      (finite(mid) ? high : low) = mid;
    }
    const float smallest = std::bit_cast<float>(high);
    const float refused = std::bit_cast<float>(low);
    EXPECT_TRUE(antenna::inductance_storable(smallest, frequency)) << frequency;
    EXPECT_FALSE(antenna::inductance_storable(refused, frequency)) << frequency;
    EXPECT_EQ(antenna::tank_inductance(smallest, frequency),
              oracle::tank_inductance(smallest, frequency));
    EXPECT_EQ(antenna::tank_inductance(refused, frequency), kInf);
  }
}

}  // namespace
