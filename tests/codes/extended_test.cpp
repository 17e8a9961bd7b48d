// SoftExtended against the x87's own long double: every operation the numbers
// use, on operands of every kind, must give the same bits.
#include "extended.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)

namespace {

SoftExtended soft(long double x) {
  if (std::isnan(x)) return SoftExtended(std::numeric_limits<double>::quiet_NaN());
  if (std::isinf(x)) return SoftExtended(std::signbit(x) ? -HUGE_VAL : HUGE_VAL);
  if (x == 0) return SoftExtended(std::signbit(x) ? -0.0 : 0.0);
  int e = 0;
  const long double m = std::frexp(std::fabs(x), &e);
  const auto bits = static_cast<std::uint64_t>(std::ldexp(m, 64));
  return SoftExtended::from_parts(std::signbit(x), bits, e - 64);
}

::testing::AssertionResult same(long double expected, const SoftExtended& actual) {
  const SoftExtended want = soft(expected);
  if (want.is_nan() && actual.is_nan()) return ::testing::AssertionSuccess();
  if (want.is_nan() != actual.is_nan() || want.is_finite() != actual.is_finite() ||
      want.negative() != actual.negative() || want.significand() != actual.significand() ||
      want.exponent() != actual.exponent() || !(want == actual || !want.is_finite()))
    return ::testing::AssertionFailure()
           << "x87 " << static_cast<double>(expected) << " = " << want.significand() << " * 2^"
           << want.exponent() << ", soft " << actual.significand() << " * 2^" << actual.exponent();
  return ::testing::AssertionSuccess();
}

long double x87(std::uint64_t significand, int exponent, bool negative) {
  const long double v = std::ldexp(static_cast<long double>(significand), exponent);
  return negative ? -v : v;
}

// Operands that reach the hard cases: full 64-bit significands, nearly equal
// magnitudes (cancellation), ties (few bits set), far apart exponents.
std::vector<long double> operands() {
  std::vector<long double> out = {1.0L, -1.0L, 0.5L, 3.0L, 10.0L, 0.1L, 1e18L, 2.0L / 3.0L};
  std::mt19937_64 random(20260101);
  for (int i = 0; i < 400; ++i) {
    std::uint64_t s = random() | (std::uint64_t{1} << 63);
    if (i % 4 == 1) s &= ~std::uint64_t{0} << (random() % 63);         // trailing zeros
    if (i % 4 == 2) s = (std::uint64_t{1} << 63) | (random() & 0xFF);  // just above a power
    const int e = static_cast<int>(random() % 200) - 100 - 63;
    out.push_back(x87(s, e, (random() & 1) != 0));
  }
  return out;
}

TEST(SoftExtended, ArithmeticIsBitForBitTheX87s) {
  const std::vector<long double> xs = operands();
  std::mt19937_64 random(7);
  for (std::size_t i = 0; i < xs.size(); ++i) {
    for (int k = 0; k < 40; ++k) {
      const long double a = xs[i];
      // A partner near a (cancellation, ties) or anywhere.
      long double b = xs[random() % xs.size()];
      if (k % 3 == 0) b = std::nextafter(a, 0.0L) * ((random() & 1) ? 1 : -1);
      if (k % 3 == 1) b = std::ldexp(a, -static_cast<int>(random() % 70));
      // Half a unit of a's last place and a little more, far below it: only
      // the bits shifted out tell that it is no tie.
      if (k % 5 == 4)
        b = std::ldexp((1.0L + 0x1p-63L) * ((random() & 1) ? 1 : -1),
                       std::ilogb(a) - 64 - static_cast<int>(random() % 3));
      const SoftExtended sa = soft(a), sb = soft(b);
      ASSERT_TRUE(same(a + b, sa + sb))
          << static_cast<double>(a) << " + " << static_cast<double>(b);
      ASSERT_TRUE(same(a - b, sa - sb))
          << static_cast<double>(a) << " - " << static_cast<double>(b);
      ASSERT_TRUE(same(a * b, sa * sb))
          << static_cast<double>(a) << " * " << static_cast<double>(b);
      ASSERT_TRUE(same(a / b, sa / sb))
          << static_cast<double>(a) << " / " << static_cast<double>(b);
      ASSERT_EQ(a < b, sa < sb);
      ASSERT_EQ(a >= b, sa >= sb);
      ASSERT_EQ(a == b, sa == sb);
    }
  }
}

TEST(SoftExtended, RootFloorAndConversionsAreTheX87s) {
  std::vector<long double> xs = operands();
  for (long double x :
       {0.25L, 2.0L, 1e-320L, 4.9e-324L, 3e-40L, 1e-45L, 1.5e-45L, 3.4028235e38L, 3.4028236e38L,
        1.7976931348623157e308L, 1.7976931348623158e308L, 2.5L, -2.5L, 1e20L, 123456.789L})
    xs.push_back(x);
  // Exactly halfway between two floats, two doubles, and the subnormals'.
  xs.push_back(x87((std::uint64_t{1} << 63) | (std::uint64_t{1} << 39), 0, false));
  xs.push_back(x87((std::uint64_t{1} << 63) | (std::uint64_t{1} << 10), 0, false));
  xs.push_back(x87((std::uint64_t{1} << 63) | (std::uint64_t{3} << 39), -2000 / 16, false));
  xs.push_back(x87(std::uint64_t{3} << 62, -149 - 64, false));
  xs.push_back(x87(std::uint64_t{1} << 63, -150 - 63, false));
  for (long double x : xs) {
    const SoftExtended s = soft(x);
    EXPECT_TRUE(same(std::sqrt(x), sqrt(s))) << static_cast<double>(x);
    EXPECT_TRUE(same(std::floor(x), floor(s))) << static_cast<double>(x);
    EXPECT_TRUE(same(std::floor(x * 100), floor(s * soft(100)))) << static_cast<double>(x);
    const float f = static_cast<float>(x);
    const double d = static_cast<double>(x);
    EXPECT_EQ(std::signbit(f), std::signbit(static_cast<float>(s)));
    if (!std::isnan(f)) {
      EXPECT_EQ(f, static_cast<float>(s)) << static_cast<double>(x);
      EXPECT_EQ(d, static_cast<double>(s)) << static_cast<double>(x);
    }
    if (!std::isnan(f) && f != 0) {
      EXPECT_TRUE(same(static_cast<long double>(f), SoftExtended(f)));
      EXPECT_TRUE(same(static_cast<long double>(d), SoftExtended(d)));
    }
  }
}

TEST(SoftExtended, SpecialValuesAsIeee) {
  const long double inf = HUGE_VALL;
  const std::vector<long double> xs = {0.0L, -0.0L, inf, -inf, 1.0L, -3.0L};
  for (long double a : xs)
    for (long double b : xs) {
      EXPECT_TRUE(same(a + b, soft(a) + soft(b)))
          << static_cast<double>(a) << " + " << static_cast<double>(b);
      EXPECT_TRUE(same(a - b, soft(a) - soft(b)))
          << static_cast<double>(a) << " - " << static_cast<double>(b);
      EXPECT_TRUE(same(a * b, soft(a) * soft(b)))
          << static_cast<double>(a) << " * " << static_cast<double>(b);
      EXPECT_TRUE(same(a / b, soft(a) / soft(b)))
          << static_cast<double>(a) << " / " << static_cast<double>(b);
    }
  EXPECT_TRUE(same(std::uint64_t{1000000000000000000} * 10.0L,
                   SoftExtended(std::uint64_t{1000000000000000000}) * SoftExtended(10)));
  EXPECT_TRUE(same(-7.0L, SoftExtended(-7)));
  EXPECT_TRUE(same(0x1.fffffffffffff8p+1023L,
                   SoftExtended(std::uint64_t{0x3FFFFFFFFFFFFF}) * SoftExtended(0x1p970)));
}

}  // namespace

#endif
