#include "exact_oracle.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <stdexcept>

namespace oracle {

namespace {
constexpr int kNoLimit = INT_MIN / 4;
constexpr int kExtendedBits = 64;
constexpr int kFloatBits = 24;
constexpr int kFloatMinExponent = -149;  // unit of the last place of the subnormals

Binary constant(bool negative, std::uint64_t mantissa, int exponent) {
  return {negative, BigUint(mantissa), exponent};
}
const Binary kHundred = constant(false, 100, 0);
const Binary k150 = constant(false, 150, 0);
const Binary kMinus7_5 = constant(true, 15, -1);
const Binary k25330 = constant(false, 25330, 0);

// floor(v) for v = +-m * 2^e, as a whole number with its sign.
Binary floor_of(const Binary& v) {
  if (v.exponent >= 0) return {v.negative, v.mantissa << v.exponent, 0};
  const int shift = -v.exponent;
  BigUint whole = v.mantissa >> shift;
  if (v.negative && v.mantissa.any_below(shift)) whole = whole + BigUint(1);
  return {v.negative, whole, 0};
}
}  // namespace

Binary from_float(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  const std::uint32_t fraction = bits & 0x7FFFFF;
  if (biased == 0xFF) throw std::domain_error("the oracle takes finite values only");
  if (biased == 0) return constant(negative, fraction, kFloatMinExponent);
  return constant(negative, fraction | 0x800000u, biased - 150);
}

Exact exact(const Binary& value) {
  return {value.negative, value.mantissa, BigUint(1), value.exponent};
}

Binary multiply(const Binary& a, const Binary& b) {
  return {a.negative != b.negative, a.mantissa * b.mantissa, a.exponent + b.exponent};
}

Binary add(const Binary& a, const Binary& b) {
  const int exponent = std::min(a.exponent, b.exponent);
  const BigUint x = a.mantissa << (a.exponent - exponent);
  const BigUint y = b.mantissa << (b.exponent - exponent);
  if (a.negative == b.negative) return {a.negative, x + y, exponent};
  if (y < x) return {a.negative, x - y, exponent};
  return {b.negative && !(x == y), y - x, exponent};
}

Exact divide(const Binary& a, const Binary& b) {
  if (b.mantissa.is_zero()) throw std::domain_error("oracle division by zero");
  return {a.negative != b.negative, a.mantissa, b.mantissa, a.exponent - b.exponent};
}

Binary round_to(const Exact& value, int bits, int min_exponent) {
  if (value.numerator.is_zero()) return {value.negative, BigUint(), 0};
  // A quotient of at least bits + 3 bits: the rounding bit and a sticky part below it.
  const int size = value.numerator.bit_length() - value.denominator.bit_length();
  const int scale = std::max(0, bits + 3 - size);
  const auto [q, rest] = (value.numerator << scale).divmod(value.denominator);
  int drop = q.bit_length() - bits;
  int exponent = value.exponent - scale + drop;
  if (exponent < min_exponent) {
    drop += min_exponent - exponent;
    exponent = min_exponent;
  }
  BigUint kept = q >> drop;
  const bool round_bit = q.bit(drop - 1);
  const bool sticky = q.any_below(drop - 1) || !rest.is_zero();
  if (round_bit && (sticky || kept.is_odd())) kept = kept + BigUint(1);
  if (kept.bit_length() > bits) {
    kept = kept >> 1;
    ++exponent;
  }
  return {value.negative, kept, exponent};
}

Binary extended(const Exact& value) {
  return round_to(value, kExtendedBits, kNoLimit);
}

Binary extended_sqrt(const Binary& value) {
  if (value.negative && !value.mantissa.is_zero())
    throw std::domain_error("oracle square root of a negative value");
  BigUint m = value.mantissa;
  int e = value.exponent;
  if (e % 2 != 0) {
    m = m << 1;
    --e;
  }
  // A root of at least 67 bits; the exact root lies strictly between 2r and
  // 2r + 2 when it is not r itself, so 2r + 1 rounds the same way.
  int shift = std::max(0, 2 * (kExtendedBits + 3) - m.bit_length());
  shift += shift % 2;
  const BigUint radicand = m << shift;
  const BigUint root = isqrt(radicand);
  const bool inexact = !(root * root == radicand);
  const BigUint doubled = (root << 1) + BigUint(inexact ? 1 : 0);
  return extended({false, doubled, BigUint(1), (e - shift) / 2 - 1});
}

float to_float(const Exact& value) {
  const Binary r = round_to(value, kFloatBits, kFloatMinExponent);
  const std::uint32_t sign = r.negative ? 0x80000000u : 0;
  if (r.mantissa.is_zero()) return std::bit_cast<float>(sign);
  const int length = r.mantissa.bit_length();
  if (length + r.exponent > 128) return std::bit_cast<float>(sign | 0x7F800000u);
  const auto m = static_cast<std::uint32_t>(r.mantissa.to_u64());
  if (length < kFloatBits) return std::bit_cast<float>(sign | m);  // subnormal
  const auto biased = static_cast<std::uint32_t>(r.exponent + 150);
  return std::bit_cast<float>(sign | (biased << 23) | (m & 0x7FFFFF));
}

float radiator_length(float frequency_mhz, float half_waves) {
  const Binary times150 = extended(exact(multiply(from_float(half_waves), k150)));
  const Binary shorter = extended(exact(add(times150, kMinus7_5)));
  const Binary length = extended(divide(shorter, from_float(frequency_mhz)));
  return to_float(exact(length));
}

float tank_inductance(float capacitance_pf, float frequency_mhz) {
  const Binary f = from_float(frequency_mhz);
  const Binary cf = extended(exact(multiply(from_float(capacitance_pf), f)));
  const Binary cff = extended(exact(multiply(cf, f)));
  const Binary inductance = extended(divide(k25330, cff));
  return to_float(exact(inductance));
}

float coil_turns(float inductance_uh, float al_value) {
  const Binary ratio = extended(divide(from_float(inductance_uh), from_float(al_value)));
  const Binary root = extended_sqrt(ratio);
  const Binary turns = extended(exact(multiply(root, kHundred)));
  return to_float(exact(turns));
}

float floor_hundredths(float x) {
  const Binary k = floor_of(multiply(from_float(x), kHundred));
  return to_float({k.negative, k.mantissa, BigUint(100), 0});
}

float floor(float x) {
  return to_float(exact(floor_of(from_float(x))));
}

}  // namespace oracle
