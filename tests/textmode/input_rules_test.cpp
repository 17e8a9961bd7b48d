#include "input_rules.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "errors.h"

namespace {

using errors::kOverflow;
using errors::kTypeMismatch;

constexpr float k14_2 = 14.19999980926513671875f;
static_assert(k14_2 == 14.2f);

struct NumberCase {
  std::string_view line;
  Conversion<float> expected;
};

std::string describe(const Conversion<float>& c) {
  if (const float* v = std::get_if<float>(&c)) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g (bits %08x)", static_cast<double>(*v),
                  std::bit_cast<std::uint32_t>(*v));
    return buf;
  }
  return "refused, error " + std::to_string(std::get<Refusal>(c).error);
}

bool same(const Conversion<float>& a, const Conversion<float>& b) {
  if (a.index() != b.index()) return false;
  if (const float* v = std::get_if<float>(&a))
    return std::bit_cast<std::uint32_t>(*v) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  return std::get<Refusal>(a) == std::get<Refusal>(b);
}

void check_numbers(const std::vector<NumberCase>& cases) {
  for (const NumberCase& c : cases) {
    const Conversion<float> got = convert_number(c.line);
    EXPECT_TRUE(same(got, c.expected)) << "line \"" << c.line << "\": got " << describe(got)
                                       << ", expected " << describe(c.expected);
  }
}

constexpr Refusal kRefused{};
constexpr Refusal kOverflowed{kOverflow};
constexpr Refusal kMismatch{kTypeMismatch};

TEST(NumericRules, DecimalFormsWithBlanksAnywhere) {
  check_numbers({
      {"14.2", k14_2},
      {"   14.2", k14_2},
      {"14.2   ", k14_2},
      {"\t\n14.2\t\n", k14_2},
      {"1 4 . 2", k14_2},
      {"1\r4.\r2", k14_2},  // a carriage return inside the number is skipped too
      {"\r14.2", k14_2},
      {"- 5", -5.0f},
      {"+5", 5.0f},
      {"01", 1.0f},
      {".5", 0.5f},
      {"-3.25", -3.25f},
      {"0.05", 0.05f},
  });
}

TEST(NumericRules, Exponents) {
  check_numbers({
      {"1.42E1", k14_2},
      {"1.42e+1", k14_2},
      {"142D-1", k14_2},
      {"142d-1", k14_2},
      {"1.42 E + 1", k14_2},
      {"1E", 1.0f},
      {"14.2E", k14_2},
      {"14.2D", k14_2},
      {"14.2e-", k14_2},
      {"E5", 0.0f},  // no mantissa digit: 0 whatever the exponent
      {"1E99999", kOverflowed},
      {"1E32767", kOverflowed},
      {"1E-99999", 0.0f},
      {"0E99999", 0.0f},
      {"1E+-5", kRefused},
      {"1E5.3", kRefused},
  });
}

TEST(NumericRules, NoDigitsGiveZero) {
  check_numbers({
      {"", 0.0f},
      {"   ", 0.0f},
      {"-", 0.0f},
      {"+", 0.0f},
      {".", 0.0f},
      {"-.", 0.0f},
      {"-0", 0.0f},  // no negative zero
      {"!", 0.0f},
      {"#", 0.0f},
      {"&", 0.0f},  // a radix form without digits
      {"&H", 0.0f},
  });
}

TEST(NumericRules, TrailingCharactersRefuse) {
  check_numbers({
      {"14,2", kRefused},
      {"14.2x", kRefused},
      {"1.2.3", kRefused},
      {"abc", kRefused},
      {"x", kRefused},
      {"--5", kRefused},
      {"5 6x", kRefused},
      {"5\x01", kRefused},
      {"5,", kRefused},
  });
}

TEST(NumericRules, SignificantDigitsAndMagnitude) {
  check_numbers({
      // Digits past the 18th still count before the point, not after it.
      {"100000000000000000000E-20", 1.0f},
      {"1234567890123456789012", 1.23456789e21f},
      {"1.2345678901234567899999", 1.23456789f},
      // Zeros ahead of the first non-zero digit are not significant.
      {".00000000000000000000000000001E29", 1.0f},
      {"0000000000000000000000000000000000000000001", 1.0f},
      {"1" + std::string(300, '0'), kOverflowed},  // a double, but no single
      {"1" + std::string(400, '0'), kOverflowed},  // not even a double
      {"." + std::string(60, '0') + "1", 0.0f},
  });
}

TEST(NumericRules, SingleRangeAndTinyValues) {
  check_numbers({
      {"1E39", kOverflowed},
      {"-1E39", kOverflowed},
      {"1E400", kOverflowed},
      {"3.4028235E38", std::numeric_limits<float>::max()},
      {"3.4028236E38", kOverflowed},
      {"1.5E-45", std::numeric_limits<float>::denorm_min()},
      {"1E-40", 1e-40f},
      {"1E-50", 0.0f},
      {"-1E-50", 0.0f},
      {"1E39x", kRefused},  // the rest of the line is looked at first
  });
}

TEST(NumericRules, TypeSuffixes) {
  check_numbers({
      {"5%", 5.0f},
      {"5 %", 5.0f},
      {"5% ", 5.0f},
      {"-32768%", -32768.0f},
      {"32767%", 32767.0f},
      {"5.5%", kMismatch},
      {"5.%", kMismatch},
      {"5E0%", kMismatch},
      {"40000%", kMismatch},
      {"32768%", kMismatch},
      {"%", kMismatch},
      {"-%", kMismatch},
      {"5%x", kRefused},
      {"5%%", kRefused},
      {"5&", 5.0f},
      {"2147483647&", 2147483647.0f},
      {"-2147483648&", -2147483648.0f},
      {"2147483648&", kMismatch},
      {"5.5!", 5.5f},
      {"5.5#", 5.5f},
      {"5 !", 5.0f},
      {"1E39!", kOverflowed},
  });
}

TEST(NumericRules, RadixForms) {
  check_numbers({
      {"&H10", 16.0f},
      {"&h10", 16.0f},
      {"&17", 15.0f},
      {"&O17", 15.0f},
      {"&o17", 15.0f},
      {"  &Hff", 255.0f},
      {"&HFFFF", -1.0f},
      {"&HFFFF&", 65535.0f},
      {"&H8000", -32768.0f},
      {"&H7FFF%", 32767.0f},
      {"&H8000%", -32768.0f},
      {"&HFFFF%", -1.0f},
      {"&H10000", 65536.0f},
      {"&H10000%", kMismatch},
      {"&H-10", -16.0f},
      {"&-17", -15.0f},
      {"&HFFFFFFFF", -1.0f},
      {"&H80000000", -2147483648.0f},
      {"&H7FFFFFFF&", 2147483647.0f},
      {"&H80000000&", kMismatch},
      {"&H%", kMismatch},
      {"&&", kMismatch},
      {"&HFF!", -1.0f + 256.0f},
      {"&H10 ", 16.0f},
      // Nothing is skipped inside a radix form.
      {"&H 10", kRefused},
      {"&H10 %", kRefused},
      {"&H10\r", kRefused},
      {"&8", kRefused},
      {"&HG", kRefused},
      {"&H10.", kRefused},
  });
}

TEST(NumericRules, RadixBeyondThirtyTwoBitsKeepsTheLowBits) {
  check_numbers({
      {"&H123456789", static_cast<float>(0x23456789)},
      {"&H1FFFFFFFF", -1.0f},
      {"&H100000010", 16.0f},
      {"&H100000000&", 0.0f},
      {"&777777777777", -1.0f},  // 36 bits of octal digits
      {"&H" + std::string(200, 'F'), -1.0f},
  });
}

struct TextCase {
  std::string_view line;
  Conversion<std::string> expected;
};

TEST(TextRules, Answers) {
  const std::vector<TextCase> cases = {
      {" 5 ", "5"},
      {"\"5\"", "5"},
      {"5,6", kRefused},
      {",", kRefused},
      {"", ""},
      {"   ", ""},
      {"01", "01"},
      {"\t\n T 50-2  ", "T 50-2"},
      {"Ab", "Ab"},
      {"a\t", "a\t"},  // only blanks are removed at the end
      {"\"a,b\"", "a,b"},
      {"  \"  x \"  ", "  x "},
      {"\"abc ", "abc "},  // no closing quote: up to the end
      {"\"\"", ""},
      {"\"ab\"x", kRefused},
      {"\"ab\",c", kRefused},
      {"a\"b", "a\"b"},
      {"\r5", "\r5"},
  };
  for (const TextCase& c : cases) {
    const Conversion<std::string> got = convert_text(c.line);
    EXPECT_EQ(got, c.expected) << "line \"" << c.line << "\"";
  }
}

// Lines of every byte value, as long as the editor makes them.
TEST(InputRules, AnyByteLineIsReadWithoutHarm) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  for (int b = 0; b < 256; ++b) {
    const std::string line(255, static_cast<char>(b));
    const Conversion<float> number = convert_number(line);
    const Conversion<std::string> text = convert_text(line);
    if (const std::string* t = std::get_if<std::string>(&text)) {
      EXPECT_LE(t->size(), 255u);
    }
    if (b >= '1' && b <= '9') {
      EXPECT_TRUE(same(number, kOverflowed)) << b;
    }
  }
  EXPECT_TRUE(same(convert_number(all.substr(1, 255)), kRefused));
  EXPECT_EQ(convert_text(all.substr(1, 255)), Conversion<std::string>(kRefused));  // it has a comma
}

}  // namespace
