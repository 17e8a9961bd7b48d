#include "number_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

namespace {

// Enough digits for the exact decimal value of every float: the longest,
// a subnormal, has 112 significant digits.
constexpr int kExactPrecision = 120;
constexpr int kDigitsKept = 7;

struct Decimal {
  std::uint32_t digits;  // d1...dn as a whole number, no trailing zeros
  int count;             // n
  int exponent;          // e: the magnitude is digits * 10^e
};

// The magnitude rounded to seven significant digits, a half rounded up.
Decimal round_to_seven(float magnitude) {
  char text[kExactPrecision + 16];
  // "d.ddd...e+XX" with every digit exact.
  const auto [end, error] = std::to_chars(text, text + sizeof text, magnitude,
                                          std::chars_format::scientific, kExactPrecision);
  (void)error;  // the buffer holds the longest text
  const std::string_view s(text, static_cast<std::size_t>(end - text));
  const std::size_t e_pos = s.find('e');
  int power = 0;  // the decimal exponent of d1
  std::from_chars(s.data() + e_pos + (s[e_pos + 1] == '+' ? 2 : 1), s.data() + s.size(), power);

  // Significant digits d1 d2 ... skipping the point at s[1].
  auto digit = [&](int i) { return s[i == 0 ? 0 : static_cast<std::size_t>(i) + 1] - '0'; };
  std::uint32_t kept = 0;
  for (int i = 0; i < kDigitsKept; ++i) kept = kept * 10 + static_cast<std::uint32_t>(digit(i));
  int exponent = power - (kDigitsKept - 1);
  if (digit(kDigitsKept) >= 5) {
    ++kept;
    if (kept == 10'000'000) {
      kept = 1'000'000;
      ++exponent;
    }
  }
  int count = kDigitsKept;
  while (kept % 10 == 0) {
    kept /= 10;
    --count;
    ++exponent;
  }
  return {kept, count, exponent};
}

std::string body_text(const Decimal& d) {
  const std::string digits = std::to_string(d.digits);
  const int e = d.exponent;
  const int n = d.count;
  if (e < -7 || e > 7 || e + n > 7) {
    const int x = e + n - 1;
    std::string text(1, digits[0]);
    if (n > 1) {
      text += '.';
      text.append(digits, 1);
    }
    text += x < 0 ? "E-" : "E+";
    const int magnitude = x < 0 ? -x : x;
    text += static_cast<char>('0' + magnitude / 10);
    text += static_cast<char>('0' + magnitude % 10);
    return text;
  }
  if (e >= 0) return digits + std::string(static_cast<std::size_t>(e), '0');
  if (e + n > 0) {
    const auto whole = static_cast<std::size_t>(e + n);
    std::string text = digits.substr(0, whole);
    text += '.';
    text.append(digits, whole);
    return text;
  }
  std::string text = ".";
  text.append(static_cast<std::size_t>(-(e + n)), '0');
  text += digits;
  return text;
}

}  // namespace

Cp437Text format_number(float value) {
  if (std::isnan(value)) return " NAN"_cp;
  const std::string sign = std::signbit(value) && value != 0.0f ? "-" : " ";
  if (std::isinf(value)) return Cp437Text(sign + "INF");
  if (value == 0.0f) return " 0"_cp;
  return Cp437Text(sign + body_text(round_to_seven(std::fabs(value))));
}

void write_number(TextScreen& screen, float value) {
  std::string text(format_number(value).bytes());
  text += ' ';
  screen.write_text(text);
}

void write_number_line(TextScreen& screen, float value) {
  write_number(screen, value);
  screen.new_line();
}
