// The text of numbers: the worked values, the rounding and the forms, and a
// sweep over float bit patterns against an exact decimal expansion done here
// with big integers.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "big_uint.h"
#include "number_format.h"
#include "text_screen.h"

namespace {

float from_bits(std::uint32_t b) {
  return std::bit_cast<float>(b);
}
std::uint32_t to_bits(float x) {
  return std::bit_cast<std::uint32_t>(x);
}

TEST(FormatNumber, WorkedValues) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {14.2f, " 14.2"},
      {10.03f, " 10.03"},
      {1.25f, " 1.25"},
      {16, " 16"},
      {48, " 48"},
      {100, " 100"},
      {0.5f, " .5"},
      {0.05f, " .05"},
      {0, " 0"},
      {-3.25f, "-3.25"},
      {-0.000123f, "-.000123"},
      {1234567, " 1234567"},
      {12345678, " 1.234568E+07"},
      {10000000, " 1E+07"},
      {16777215, " 1.677722E+07"},
      {123456.78f, " 123456.8"},
      {1125777.75f, " 1125778"},
      {14.123456789f, " 14.12346"},
      {0.1f, " .1"},
      {0.0000001f, " .0000001"},
      {0.00000015f, " 1.5E-07"},
      {0.01234567f, " 1.234567E-02"},
      {std::numeric_limits<float>::max(), " 3.402823E+38"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_number(c.value), c.text) << c.value;
}

TEST(FormatNumber, EdgeCases) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {2.85f, " 2.85"},          // stored 2.8499999: the seventh digit carries up
      {99999.99f, " 99999.99"},  // stored 99999.9921875
      {-0.0f, " 0"},
      {1, " 1"},
      {-1, "-1"},
      {1000, " 1000"},
      {0.000001f, " .000001"},
      // A half in the eighth digit rounds up, never to even.
      {1234567.5f, " 1234568"},
      {1234568.5f, " 1234569"},
      {12345685, " 1.234569E+07"},
      {-12345685, "-1.234569E+07"},
      // Carries through every digit, out of the first one.
      {from_bits(0x3FFFFFFF), " 2"},             // 1.99999988
      {from_bits(0x42C7FFFF), " 99.99999"},      // 99.9999924: no carry
      {from_bits(0x3727C5AC), " .00001"},        // 9.99999975e-6
      {from_bits(0x3727C5AB), " 9.999999E-06"},  // 9.99999884e-6
      {from_bits(0x358637BC), " 9.999999E-07"},
      {from_bits(0x4CBEBC1F), " 9.999999E+07"},  // 99999992
      {from_bits(0x3F7FFFFF), " .9999999"},      // 0.99999994
      // The two ends of the fixed form.
      {9999999, " 9999999"},
      {0.1234567f, " .1234567"},
      {0.01f, " .01"},
      {100000000, " 1E+08"},
      {1e-8f, " 1E-08"},
      {-std::numeric_limits<float>::max(), "-3.402823E+38"},
      {std::numeric_limits<float>::min(), " 1.175494E-38"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
      {-std::numeric_limits<float>::denorm_min(), "-1.401298E-45"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_number(c.value), c.text) << std::hex << to_bits(c.value);
}

TEST(FormatNumber, NonFiniteValuesStillGiveAText) {
  EXPECT_EQ(format_number(std::numeric_limits<float>::infinity()), " INF");
  EXPECT_EQ(format_number(-std::numeric_limits<float>::infinity()), "-INF");
  EXPECT_EQ(format_number(std::numeric_limits<float>::quiet_NaN()), " NAN");
  EXPECT_EQ(format_number(-std::numeric_limits<float>::quiet_NaN()), " NAN");
}

// ---- The exact decimal oracle ---------------------------------------------

// The magnitude of a finite float as decimal digits d (no leading zero) and a
// power p: |x| = d * 10^p. m * 2^-k is m * 5^k * 10^-k.
struct ExactDecimal {
  std::string digits;
  int power;
};

ExactDecimal exact_decimal(std::uint32_t bits) {
  static const std::vector<BigUint> powers_of_five = [] {
    std::vector<BigUint> p{BigUint(1)};
    for (int i = 1; i <= 149; ++i) p.push_back(p.back() * BigUint(5));
    return p;
  }();
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  const std::uint32_t fraction = bits & 0x7FFFFF;
  const BigUint mantissa(biased == 0 ? fraction : fraction | 0x800000u);
  const int exponent = biased == 0 ? -149 : biased - 150;
  if (exponent >= 0) return {(mantissa << exponent).decimal(), 0};
  return {(mantissa * powers_of_five[static_cast<std::size_t>(-exponent)]).decimal(), exponent};
}

// The text from the exact digits: cut after the eighth digit, a half rounded
// up, trailing zeros dropped, then the place of the point chosen.
std::string expected_text(std::uint32_t bits) {
  const bool negative = (bits >> 31) != 0;
  if ((bits & 0x7FFFFFFF) == 0) return " 0";
  const ExactDecimal d = exact_decimal(bits);
  std::string eight = d.digits.substr(0, 8);
  eight.resize(8, '0');
  std::uint64_t kept = std::stoull(eight.substr(0, 7));
  int lead = static_cast<int>(d.digits.size()) - 1 + d.power;  // power of ten of d1
  if (eight[7] >= '5' && ++kept == 10'000'000) {
    kept = 1'000'000;
    ++lead;
  }
  std::string digits = std::to_string(kept);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int n = static_cast<int>(digits.size());
  const int e = lead - (n - 1);  // value = digits * 10^e
  std::string body;
  if (e < -7 || e > 7 || e + n > 7) {
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%02d", lead < 0 ? '-' : '+',
                  lead < 0 ? -lead : lead);
    body = digits.substr(0, 1) + (n > 1 ? "." + digits.substr(1) : "") + exponent;
  } else {
    // Place the point in the digits padded with zeros on both sides, then drop
    // the zero in front of it and the point when nothing follows.
    std::string positional = std::string(16, '0') + digits + std::string(16, '0');
    const std::size_t point = 16 + static_cast<std::size_t>(n + e);
    std::string whole = positional.substr(0, point);
    std::string part = positional.substr(point);
    whole.erase(0, whole.find_first_not_of('0'));
    part.erase(part.find_last_not_of('0') + 1);
    body = part.empty() ? whole : whole + "." + part;
  }
  return (negative ? "-" : " ") + body;
}

TEST(FormatNumberOracle, AgreesOnTheWorkedValues) {
  EXPECT_EQ(expected_text(to_bits(12345678)), " 1.234568E+07");
  EXPECT_EQ(expected_text(to_bits(2.85f)), " 2.85");
  EXPECT_EQ(expected_text(to_bits(0.0000001f)), " .0000001");
  EXPECT_EQ(expected_text(to_bits(-0.000123f)), "-.000123");
  EXPECT_EQ(expected_text(to_bits(1234568.5f)), " 1234569");
}

// Float bit patterns of every exponent and both signs, subnormals included,
// plus the values whose eighth digit is a 4 or a 5: halves and their neighbours.
std::vector<std::uint32_t> sample_bits() {
  std::vector<std::uint32_t> out;
  std::mt19937 random(23);
  std::uniform_int_distribution<std::uint32_t> fraction(0, 0x7FFFFF);
  for (std::uint32_t sign : {0u, 1u})
    for (std::uint32_t biased = 0; biased < 255; ++biased) {
      for (std::uint32_t low : {0u, 1u, 2u, 0x400000u, 0x3FFFFFu, 0x7FFFFEu, 0x7FFFFFu})
        out.push_back(sign << 31 | biased << 23 | low);
      for (int i = 0; i < 300; ++i) out.push_back(sign << 31 | biased << 23 | fraction(random));
    }
  std::uniform_int_distribution<int> seven(1'000'000, 9'999'999);
  std::uniform_int_distribution<int> power(-45, 38);
  for (int i = 0; i < 20'000; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%d%de%d", seven(random), i % 2 == 0 ? 5 : 4, power(random));
    const std::uint32_t b = to_bits(std::strtof(text, nullptr));
    if ((b & 0x7F800000u) == 0x7F800000u || b == 0) continue;
    for (std::uint32_t near = b - 2; near != b + 3; ++near) out.push_back(near);
  }
  std::uniform_int_distribution<int> whole(1'000'000, 8'388'607);
  for (int i = 0; i < 5'000; ++i) out.push_back(to_bits(static_cast<float>(whole(random)) + 0.5f));
  return out;
}

TEST(FormatNumberOracle, SweepOverFloatBitPatterns) {
  long compared = 0;
  int failures = 0;
  for (std::uint32_t bits : sample_bits()) {
    if ((bits & 0x7F800000u) == 0x7F800000u) continue;  // not finite
    const std::string text(format_number(from_bits(bits)));
    ++compared;
    if (text.size() > 13) ADD_FAILURE() << text << " is longer than sign and 12 characters";
    const std::string expected = expected_text(bits);
    if (text != expected && ++failures <= 20)
      ADD_FAILURE() << "bits 0x" << std::hex << bits << std::dec << ": got \"" << text
                    << "\", expected \"" << expected << "\"";
  }
  EXPECT_EQ(failures, 0) << "of " << compared << " values";
  std::printf("SweepOverFloatBitPatterns: %ld values compared\n", compared);
}

// ---- write_number ---------------------------------------------------------

class WriteNumber : public ::testing::Test {
 protected:
  // The characters of one row from a column, as written.
  std::string row_text(int row, int from, int to) const {
    std::string out;
    for (int c = from; c <= to; ++c) out += static_cast<char>(screen_.cell(row, c).ch);
    return out;
  }
  TextScreen screen_;
};

TEST_F(WriteNumber, WritesTheTextAndOneBlankInTheCurrentColours) {
  screen_.move_cursor(9, 36);
  screen_.write_chars("XXXXXXXX");
  screen_.set_colour(15, 0);
  screen_.move_cursor(9, 36);
  write_number(screen_, 10.03f);
  EXPECT_EQ(row_text(9, 36, 43), " 10.03 X");
  EXPECT_EQ(screen_.row(), 9);
  EXPECT_EQ(screen_.column(), 43);
  for (int c = 36; c <= 42; ++c) EXPECT_EQ(screen_.cell(9, c).fg, 15) << c;
  EXPECT_EQ(screen_.cell(9, 43).fg, 7);
}

TEST_F(WriteNumber, LineEndFollowsTheBlank) {
  screen_.move_cursor(21, 50);
  write_number_line(screen_, 48);
  EXPECT_EQ(row_text(21, 50, 53), " 48 ");
  EXPECT_EQ(screen_.row(), 22);
  EXPECT_EQ(screen_.column(), 1);
}

// A number never starts on one row and ends on the next.
TEST_F(WriteNumber, FitRule) {
  const struct {
    int column;
    float value;
    bool line_end;
    int row_written;
    int first_column;
    int end_row;
    int end_column;
  } cases[] = {
      {67, 12345678, false, 5, 67, 5, 81},  // 14 columns left: fits to column 80
      {68, 12345678, false, 6, 1, 6, 15},   // 13 left: starts on the next row
      {67, 12345678, true, 5, 67, 6, 1},    // ends exactly at 80, one line end only
      {77, 16, false, 5, 77, 5, 81},       {78, 16, false, 6, 1, 6, 5},
      {1, -3.25f, false, 5, 1, 5, 7},
  };
  for (const auto& c : cases) {
    TextScreen screen;
    screen.move_cursor(5, c.column);
    if (c.line_end)
      write_number_line(screen, c.value);
    else
      write_number(screen, c.value);
    const std::string text = std::string(format_number(c.value)) + " ";
    std::string seen;
    for (std::size_t i = 0; i < text.size(); ++i)
      seen +=
          static_cast<char>(screen.cell(c.row_written, c.first_column + static_cast<int>(i)).ch);
    EXPECT_EQ(seen, text) << "from column " << c.column;
    EXPECT_EQ(screen.row(), c.end_row) << "from column " << c.column;
    EXPECT_EQ(screen.column(), c.end_column) << "from column " << c.column;
  }
}

TEST_F(WriteNumber, AtTheLineFullStateGoesToTheNextRowOnce) {
  screen_.move_cursor(3, 1);
  screen_.write_chars(std::string(80, '#'));
  ASSERT_EQ(screen_.column(), TextScreen::kLineFull);
  write_number(screen_, 100);
  EXPECT_EQ(row_text(4, 1, 5), " 100 ");
  EXPECT_EQ(screen_.row(), 4);
  EXPECT_EQ(screen_.column(), 6);
}

}  // namespace
