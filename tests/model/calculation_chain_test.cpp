// The calculation chain: each step refuses what the dialog refuses, a refused
// step leaves what was taken, and the results are the oracle's.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "antenna_model.h"
#include "exact_oracle.h"

namespace {

using antenna::Fault;

TEST(CalculationChain, EachStepRefusesWhatHasNoResult) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float frequency, half_waves, capacitance;
    const char* core;
    Fault radiator, capacitance_fault, core_fault;
  };
  const Case cases[] = {
      {14.2f, 1, 100, "1", Fault::kNone, Fault::kNone, Fault::kNone},
      {70, 1, 100, "1", Fault::kFrequencyOutside, Fault::kNone, Fault::kNone},
      // Both outside: the frequency is named, as it is asked first.
      {70, 11, 100, "1", Fault::kFrequencyOutside, Fault::kNone, Fault::kNone},
      {nan, 1, 100, "1", Fault::kFrequencyOutside, Fault::kNone, Fault::kNone},
      {14.2f, 0.5f, 100, "1", Fault::kHalfWavesOutside, Fault::kNone, Fault::kNone},
      {14.2f, 1, 0, "1", Fault::kNone, Fault::kCapacitanceNotPositive, Fault::kNone},
      {14.2f, 1, -0.0f, "1", Fault::kNone, Fault::kCapacitanceNotPositive, Fault::kNone},
      {14.2f, 1, nan, "1", Fault::kNone, Fault::kCapacitanceNotPositive, Fault::kNone},
      {14.2f, 1, 1e-40f, "1", Fault::kNone, Fault::kInductanceTooLarge, Fault::kNone},
      {14.2f, 1, 100, "11", Fault::kNone, Fault::kNone, Fault::kNoCore},
      {14.2f, 1, 100, " 1", Fault::kNone, Fault::kNone, Fault::kNoCore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.frequency) + " " + std::to_string(c.capacitance) + " " + c.core);
    antenna::Calculation calc;
    const Fault radiator = calc.take_radiator(c.frequency, c.half_waves);
    EXPECT_EQ(radiator, c.radiator);
    if (radiator != Fault::kNone) {
      EXPECT_EQ(calc.inputs().frequency_mhz, 0.0f);
      EXPECT_EQ(calc.result().radiator_length_m, 0.0f);
      continue;
    }
    const Fault capacitance = calc.take_capacitance(c.capacitance);
    EXPECT_EQ(capacitance, c.capacitance_fault);
    if (capacitance != Fault::kNone) {
      EXPECT_EQ(calc.inputs().capacitance_pf, 0.0f);
      EXPECT_EQ(calc.result().inductance_uh, 0.0f);
      continue;
    }
    EXPECT_EQ(calc.take_core(c.core), c.core_fault);
    if (c.core_fault != Fault::kNone) {
      EXPECT_EQ(calc.inputs().core_answer, "");
      EXPECT_EQ(calc.result().turns, 0.0f);
    }
  }
}

TEST(CalculationChain, ARefusedEntryCanBeFollowedByAnother) {
  antenna::Calculation calc;
  ASSERT_EQ(calc.take_radiator(3.6f, 1), Fault::kNone);
  EXPECT_EQ(calc.take_capacitance(0), Fault::kCapacitanceNotPositive);
  EXPECT_EQ(calc.take_capacitance(1e-40f), Fault::kInductanceTooLarge);
  ASSERT_EQ(calc.take_capacitance(200), Fault::kNone);
  EXPECT_EQ(calc.take_core("T 200-2a"), Fault::kNoCore);
  ASSERT_EQ(calc.take_core("5"), Fault::kNone);
  EXPECT_EQ(calc.core().display_name, "T 200-2a");
  EXPECT_EQ(calc.inputs().core_answer, "5");
}

TEST(CalculationChain, ResultsAreTheOracles) {
  struct Case {
    float frequency, half_waves, capacitance;
    const char* core;
    float al;
  };
  const Case cases[] = {
      {14.2f, 1, 100, "1", 48},    {3.6f, 1, 200, "5", 218},   {50, 1, 100, "1", 48},
      {60, 1, 25, "10", 180},      {1.5f, 10, 0.01f, "6", 40}, {14.2f, 1.5f, 100, "2", 55},
      {60, 10, 3.4e38f, "9", 100}, {7.1f, 4, 150, "4", 120},   {28.5f, 2, 22, "8", 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency);
    antenna::Calculation calc;
    ASSERT_EQ(calc.take_radiator(c.frequency, c.half_waves), Fault::kNone);
    ASSERT_EQ(calc.take_capacitance(c.capacitance), Fault::kNone);
    ASSERT_EQ(calc.take_core(c.core), Fault::kNone);
    const float inductance = oracle::tank_inductance(c.capacitance, c.frequency);
    EXPECT_EQ(calc.result().radiator_length_m, oracle::radiator_length(c.frequency, c.half_waves));
    EXPECT_EQ(calc.result().inductance_uh, inductance);
    EXPECT_EQ(calc.result().turns, oracle::coil_turns(inductance, c.al));
    EXPECT_EQ(calc.core().al_value, c.al);
  }
}

}  // namespace
