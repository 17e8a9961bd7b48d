#include "input_rules.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "errors.h"
#include "extended.h"

namespace {

constexpr int kMaxSignificantDigits = 18;
constexpr int kMaxExponent = 32767;
// The smallest magnitudes that round to infinity (half an ulp above the largest
// finite value; the tie goes up because that value's significand is odd).
const Extended kBeyondDouble = Extended(std::uint64_t{0x3FFFFFFFFFFFFF}) * Extended(0x1p970);
constexpr double kBeyondSingle = 0x1.ffffffp+127;

bool skipped_before(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
// Inside the decimal form a carriage return is skipped as well.
bool skipped_inside(unsigned char c) {
  return skipped_before(c) || c == '\r';
}
unsigned char lower(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}
bool is_digit(unsigned char c) {
  return c >= '0' && c <= '9';
}

// 10^n, exact up to 10^27 (5^27 still fits 64 bits).
constexpr std::array<Extended, 28> kExactPowers = [] {
  std::array<Extended, 28> p{};
  p[0] = Extended(1);
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * Extended(10);
  return p;
}();

Extended power_of_ten(int n) {
  Extended p(1);
  for (; n >= 27; n -= 27) p *= kExactPowers[27];
  return p * kExactPowers[static_cast<std::size_t>(n)];
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  bool at_end() const { return pos_ >= text_.size(); }
  unsigned char peek() const { return at_end() ? 0 : static_cast<unsigned char>(text_[pos_]); }
  void next() { ++pos_; }
  bool take(unsigned char c) {
    if (at_end() || peek() != c) return false;
    next();
    return true;
  }
  // An optional sign; whether it is a minus.
  bool take_sign() {
    if (take('-')) return true;
    take('+');
    return false;
  }
  void skip_inside() {
    while (!at_end() && skipped_inside(peek())) next();
  }
  void skip_before() {
    while (!at_end() && skipped_before(peek())) next();
  }
  // Only blanks, tabs and line feeds may follow an item.
  bool only_blanks_left() {
    skip_before();
    return at_end();
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The number as read, before the rest of the line and the single precision.
struct Item {
  double value = 0.0;
  int error = 0;
};

constexpr Refusal kRefused{};

// The digits and the point of the decimal form, blanks inside skipped. Past
// kMaxSignificantDigits a digit only moves the scale.
struct Digits {
  std::uint64_t significand = 0;
  int significant = 0;
  long scale = 0;  // power of ten that the significand's last digit stands for
  bool any = false;
  bool point = false;
};

Digits read_digits(Reader& in) {
  Digits d;
  for (;;) {
    in.skip_inside();
    const unsigned char c = in.peek();
    if (is_digit(c)) {
      d.any = true;
      const int digit = c - '0';
      if (d.significant == 0 && digit == 0) {
        if (d.point) --d.scale;
      } else if (d.significant < kMaxSignificantDigits) {
        d.significand = d.significand * 10 + static_cast<std::uint64_t>(digit);
        ++d.significant;
        if (d.point) --d.scale;
      } else if (!d.point) {
        ++d.scale;
      }
      in.next();
    } else if (c == '.' && !d.point) {  // a second point ends the number
      d.point = true;
      in.next();
    } else {
      return d;
    }
  }
}

struct Exponent {
  long value = 0;  // capped at kMaxExponent either way
  bool written = false;
};

// An E or D exponent, if one follows.
Exponent read_exponent(Reader& in) {
  Exponent e;
  const unsigned char letter = lower(in.peek());
  if (letter != 'e' && letter != 'd') return e;
  e.written = true;
  in.next();
  in.skip_inside();
  const bool negative = in.take_sign();
  for (;;) {
    in.skip_inside();
    if (!is_digit(in.peek())) break;
    e.value = std::min<long>(e.value * 10 + (in.peek() - '0'), kMaxExponent);
    in.next();
  }
  if (negative) e.value = -e.value;
  return e;
}

// The digits times ten to the exponent, in double precision.
Item scaled(const Digits& digits, long exponent, bool negative) {
  Item item;
  if (digits.significant == 0) return item;
  const long power = exponent + digits.scale;
  // At least 1 times 10^309 overflows; below 10^18 times 10^-344 is under half
  // the smallest double. Between, every power of ten is finite.
  if (power > 308) return {0.0, errors::kOverflow};
  if (power < -344) return item;
  Extended v(digits.significand);
  v = power >= 0 ? v * power_of_ten(static_cast<int>(power))
                 : v / power_of_ten(static_cast<int>(-power));
  if (v >= kBeyondDouble) return {0.0, errors::kOverflow};
  item.value = static_cast<double>(negative ? -v : v);
  return item;
}

// A type suffix after the decimal form: ! and # take any value; % and & only a
// whole number written without point or exponent, within their range.
void read_type_suffix(Reader& in, const Digits& digits, bool exponent_written, Item& item) {
  const unsigned char suffix = in.peek();
  if (suffix == '!' || suffix == '#') {
    in.next();
  } else if (suffix == '%' || suffix == '&') {
    in.next();
    const double low = suffix == '%' ? -32768.0 : -2147483648.0;
    const double high = suffix == '%' ? 32767.0 : 2147483647.0;
    if (!digits.any || digits.point || exponent_written || item.value < low || item.value > high)
      item.error = errors::kTypeMismatch;
  }
}

Item read_decimal(Reader& in) {
  in.skip_inside();
  const bool negative = in.take_sign();
  const Digits digits = read_digits(in);
  const Exponent exponent = read_exponent(in);
  in.skip_inside();
  Item item = scaled(digits, exponent.value, negative);
  if (item.error == 0) read_type_suffix(in, digits, exponent.written, item);
  return item;
}

// After the &: H and hexadecimal digits, O and octal digits, or octal digits.
Item read_radix(Reader& in) {
  unsigned radix = 8;
  if (lower(in.peek()) == 'h') {
    radix = 16;
    in.next();
  } else if (lower(in.peek()) == 'o') {
    in.next();
  }
  const bool negative = in.take_sign();
  // More than 32 bits of digits keep their low 32 bits: the unsigned
  // arithmetic wraps exactly that way.
  std::uint32_t pattern = 0;
  bool any_digit = false;
  for (;;) {
    const unsigned char c = lower(in.peek());
    unsigned d;
    if (is_digit(c))
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = 10u + (c - 'a');
    else
      break;
    if (d >= radix) break;
    pattern = pattern * radix + d;
    any_digit = true;
    in.next();
  }

  const unsigned char suffix = in.peek();
  const bool long_suffix = suffix == '&';
  Item item;
  if (pattern < 0x10000u && !long_suffix)
    item.value = static_cast<std::int16_t>(pattern);
  else if (long_suffix)
    item.value = pattern;
  else
    item.value = static_cast<std::int32_t>(pattern);
  if (negative) item.value = -item.value;

  if (suffix == '!' || suffix == '#') {
    in.next();
  } else if (suffix == '%') {
    in.next();
    if (!any_digit || item.value < -32768.0 || item.value > 32767.0)
      item.error = errors::kTypeMismatch;
  } else if (long_suffix) {
    in.next();
    if (!any_digit || pattern >= 0x80000000u) item.error = errors::kTypeMismatch;
  }
  return item;
}

}  // namespace

Conversion<float> convert_number(std::string_view line) {
  Reader in(line);
  in.skip_before();
  const Item item = in.take('&') ? read_radix(in) : read_decimal(in);
  if (item.error != 0) return Refusal{item.error};
  if (!in.only_blanks_left()) return kRefused;
  if (std::fabs(item.value) >= kBeyondSingle) return Refusal{errors::kOverflow};
  const auto value = static_cast<float>(item.value);
  return value == 0.0f ? 0.0f : value;  // no negative zero
}

Conversion<std::string> convert_text(std::string_view line) {
  std::size_t from = 0;
  while (from < line.size() && skipped_before(static_cast<unsigned char>(line[from]))) ++from;
  const std::string_view rest = line.substr(from);

  if (!rest.empty() && rest.front() == '"') {
    const std::size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) return std::string(rest.substr(1));
    Reader after(rest.substr(close + 1));
    if (!after.only_blanks_left()) return kRefused;
    return std::string(rest.substr(1, close - 1));
  }
  if (rest.find(',') != std::string_view::npos) return kRefused;
  const std::size_t last = rest.find_last_not_of(' ');
  return std::string(last == std::string_view::npos ? std::string_view{}
                                                    : rest.substr(0, last + 1));
}
