// The model against the exact oracle over dense sweeps of the dialog's inputs:
// every stored value must be the same float, bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "antenna_model.h"
#include "exact_oracle.h"

namespace {

std::uint32_t bits(float x) {
  return std::bit_cast<std::uint32_t>(x);
}

// A value as the user types it: the float nearest the decimal text.
float typed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return std::strtof(text, nullptr);
}

// Frequencies 1.50 to 60.00 in steps of 0.01 MHz, as typed.
std::vector<float> typed_frequencies(int step_hundredths) {
  std::vector<float> out;
  for (int h = 150; h <= 6000; h += step_hundredths) out.push_back(typed(h / 100.0, 2));
  return out;
}

// Random floats between two limits, every bit pattern in between equally likely.
std::vector<float> random_between(float low, float high, int count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::uint32_t> pick(bits(low), bits(high));
  std::vector<float> out;
  for (int i = 0; i < count; ++i) out.push_back(std::bit_cast<float>(pick(random)));
  return out;
}

class OracleSweep : public ::testing::Test {
 protected:
  void check(const char* what, float model, float exact, float a, float b) {
    ++cases_;
    if (bits(model) == bits(exact)) return;
    if (++failures_ <= 20)
      ADD_FAILURE() << what << "(" << a << ", " << b << "): model " << model << " (0x" << std::hex
                    << bits(model) << "), oracle " << exact << " (0x" << bits(exact) << ")"
                    << std::dec;
  }
  void TearDown() override {
    EXPECT_EQ(failures_, 0) << "of " << cases_ << " values";
    std::printf("%s: %ld values compared\n",
                ::testing::UnitTest::GetInstance()->current_test_info()->name(), cases_);
  }
  long cases_ = 0;
  long failures_ = 0;
};

TEST_F(OracleSweep, RadiatorLengthAndItsHundredths) {
  std::vector<float> half_waves;
  for (int tenths = 10; tenths <= 100; tenths += 5) half_waves.push_back(typed(tenths / 10.0, 1));
  for (float n : random_between(1, 10, 20, 7)) half_waves.push_back(n);
  std::vector<float> frequencies = typed_frequencies(3);
  for (float f : random_between(1.5f, 60, 1000, 11)) frequencies.push_back(f);
  for (float f : frequencies)
    for (float n : half_waves) {
      const float length = antenna::radiator_length(f, n);
      check("radiator_length", length, oracle::radiator_length(f, n), f, n);
      check("floor_hundredths", antenna::floor_hundredths(length), oracle::floor_hundredths(length),
            length, 0);
    }
}

TEST_F(OracleSweep, InductanceAndTurnsOnEveryCore) {
  std::vector<float> capacitances;
  for (int c = 1; c <= 200; ++c) capacitances.push_back(static_cast<float>(c));
  for (double c = 200; c <= 10000; c *= 1.05) capacitances.push_back(typed(c, 1));
  capacitances.push_back(10000);
  for (float c : random_between(1, 10000, 50, 13)) capacitances.push_back(c);
  std::vector<float> frequencies = typed_frequencies(97);
  for (float f : random_between(1.5f, 60, 20, 17)) frequencies.push_back(f);
  for (float f : frequencies)
    for (float c : capacitances) {
      const float inductance = antenna::tank_inductance(c, f);
      check("tank_inductance", inductance, oracle::tank_inductance(c, f), c, f);
      check("floor_hundredths", antenna::floor_hundredths(inductance),
            oracle::floor_hundredths(inductance), inductance, 0);
      for (const antenna::CoreType& core : antenna::core_table()) {
        const float turns = antenna::coil_turns(inductance, core.al_value);
        check("coil_turns", turns, oracle::coil_turns(inductance, core.al_value), inductance,
              core.al_value);
        check("floor", antenna::floor(turns), oracle::floor(turns), turns, 0);
      }
    }
}

// The cuts over floats of every magnitude and sign, subnormals included.
TEST_F(OracleSweep, FloorsOverAllFloats) {
  std::mt19937 random(19);
  std::uniform_int_distribution<std::uint32_t> fraction(0, 0x7FFFFF);
  for (std::uint32_t sign : {0u, 1u})
    for (std::uint32_t biased = 0; biased < 255; ++biased)
      for (int i = 0; i < 60; ++i) {
        const std::uint32_t low = i == 0 ? 0 : i == 1 ? 0x7FFFFF : fraction(random);
        const float x = std::bit_cast<float>(sign << 31 | biased << 23 | low);
        check("floor_hundredths", antenna::floor_hundredths(x), oracle::floor_hundredths(x), x, 0);
        check("floor", antenna::floor(x), oracle::floor(x), x, 0);
      }
}

}  // namespace
