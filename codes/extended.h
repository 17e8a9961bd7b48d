// The extended arithmetic of the numbers: a 64-bit significand, round to
// nearest, ties to even. On x86 that is long double itself. Where long double is
// something else (binary128 in the browser build) SoftExtended does the same
// in integers, so the results stay bit for bit those of the x87.
//
// SoftExtended keeps the exponent unbounded: the values of the program stay
// far inside the x87's range (about 1e-4951 to 1e4932), so its overflow and
// gradual underflow are not modelled. Infinities, NaN and signed zeros follow
// IEEE 754.
#pragma once

#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>

class SoftExtended {
 public:
  constexpr SoftExtended() = default;
  explicit SoftExtended(float value) : SoftExtended(static_cast<double>(value)) {}
  explicit SoftExtended(double value) {
    negative_ = std::signbit(value);
    if (std::isnan(value)) {
      kind_ = Kind::kNaN;
    } else if (std::isinf(value)) {
      kind_ = Kind::kInfinite;
    } else if (value != 0.0) {
      int e = 0;
      const double m = std::frexp(std::fabs(value), &e);  // [0.5, 1)
      const auto bits = static_cast<std::uint64_t>(std::ldexp(m, 53));
      *this = finite(negative_, Wide{bits} << 75, e - 128, false);
    }
  }
  explicit constexpr SoftExtended(std::uint64_t value) {
    if (value != 0) *this = finite(false, Wide{value} << 64, -64, false);
  }
  explicit constexpr SoftExtended(int value) {
    if (value != 0) {
      const auto magnitude = value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                       : static_cast<std::uint64_t>(value);
      *this = finite(value < 0, Wide{magnitude} << 64, -64, false);
    }
  }

  explicit operator double() const { return to_binary<double>(53, -1074); }
  explicit operator float() const { return static_cast<float>(to_binary<double>(24, -149, 128)); }

  friend constexpr SoftExtended operator-(SoftExtended a) {
    a.negative_ = !a.negative_;
    return a;
  }
  friend constexpr SoftExtended operator+(const SoftExtended& a, const SoftExtended& b) {
    return add(a, b, b.negative_);
  }
  friend constexpr SoftExtended operator-(const SoftExtended& a, const SoftExtended& b) {
    return add(a, b, !b.negative_);
  }
  friend constexpr SoftExtended operator*(const SoftExtended& a, const SoftExtended& b) {
    const bool negative = a.negative_ != b.negative_;
    if (a.is_nan() || b.is_nan()) return nan();
    if (a.kind_ == Kind::kInfinite || b.kind_ == Kind::kInfinite) {
      if (a.kind_ == Kind::kZero || b.kind_ == Kind::kZero) return nan();
      return special(Kind::kInfinite, negative);
    }
    if (a.kind_ == Kind::kZero || b.kind_ == Kind::kZero) return special(Kind::kZero, negative);
    return finite(negative, Wide{a.significand_} * b.significand_, a.exponent_ + b.exponent_,
                  false);
  }
  friend constexpr SoftExtended operator/(const SoftExtended& a, const SoftExtended& b) {
    const bool negative = a.negative_ != b.negative_;
    if (a.is_nan() || b.is_nan()) return nan();
    if (a.kind_ == Kind::kInfinite)
      return b.kind_ == Kind::kInfinite ? nan() : special(Kind::kInfinite, negative);
    if (b.kind_ == Kind::kInfinite) return special(Kind::kZero, negative);
    if (b.kind_ == Kind::kZero)
      return a.kind_ == Kind::kZero ? nan() : special(Kind::kInfinite, negative);
    if (a.kind_ == Kind::kZero) return special(Kind::kZero, negative);
    // 66 quotient bits at least (64 kept, a guard bit and one more), and
    // whether anything remains below them.
    const Wide numerator = Wide{a.significand_} << 64;
    const Wide q = numerator / b.significand_;
    const Wide r = numerator % b.significand_;
    const Wide low = (r << 2) / b.significand_;
    const bool sticky = (r << 2) % b.significand_ != 0;
    return finite(negative, (q << 2) | low, a.exponent_ - b.exponent_ - 66, sticky);
  }

  friend constexpr std::partial_ordering operator<=>(const SoftExtended& a, const SoftExtended& b) {
    if (a.is_nan() || b.is_nan()) return std::partial_ordering::unordered;
    const int sa = a.sign_of(), sb = b.sign_of();
    if (sa != sb) return sa <=> sb;
    if (sa == 0) return std::partial_ordering::equivalent;
    // Below zero the larger magnitude is the smaller number.
    return sa > 0 ? compare_magnitude(a, b) : compare_magnitude(b, a);
  }
  friend constexpr bool operator==(const SoftExtended& a, const SoftExtended& b) {
    return (a <=> b) == std::partial_ordering::equivalent;
  }
  constexpr SoftExtended& operator+=(const SoftExtended& b) { return *this = *this + b; }
  constexpr SoftExtended& operator-=(const SoftExtended& b) { return *this = *this - b; }
  constexpr SoftExtended& operator*=(const SoftExtended& b) { return *this = *this * b; }
  constexpr SoftExtended& operator/=(const SoftExtended& b) { return *this = *this / b; }

  friend constexpr SoftExtended sqrt(const SoftExtended& a) {
    if (a.is_nan()) return nan();
    if (a.kind_ == Kind::kZero) return a;
    if (a.negative_) return nan();
    if (a.kind_ == Kind::kInfinite) return a;
    // sig * 2^e with e even: the root is isqrt(sig * 2^64 or 2^63) * 2^(e' / 2).
    const bool odd = (a.exponent_ & 1) != 0;
    const Wide n = Wide{a.significand_} << (odd ? 63 : 64);
    const int exponent = (a.exponent_ - (odd ? 63 : 64)) / 2;
    Wide root = 0, remainder = 0;
    for (int i = 126; i >= 0; i -= 2) {
      remainder = (remainder << 2) | ((n >> i) & 3);
      const Wide trial = (root << 2) | 1;
      root <<= 1;
      if (remainder >= trial) {
        remainder -= trial;
        root |= 1;
      }
    }
    // A root is never exactly halfway between two 64-bit values, so one more
    // bit decides: it is set when the remainder exceeds the root.
    return finite(false, (root << 1) | (remainder > root ? 1 : 0), exponent - 1, remainder != 0);
  }

  friend constexpr SoftExtended floor(const SoftExtended& a) {
    if (a.kind_ != Kind::kFinite || a.exponent_ >= 0) return a;
    if (a.exponent_ <= -64) return a.negative_ ? SoftExtended(-1) : special(Kind::kZero, false);
    const int drop = -a.exponent_;
    const std::uint64_t mask = (std::uint64_t{1} << drop) - 1;
    Wide whole = a.significand_ & ~mask;
    if (a.negative_ && (a.significand_ & mask) != 0) whole += Wide{1} << drop;
    if (whole == 0) return special(Kind::kZero, a.negative_);
    return finite(a.negative_, whole, a.exponent_, false);
  }

  // (-1)^negative * significand * 2^exponent, rounded to 64 bits.
  static constexpr SoftExtended from_parts(bool negative, std::uint64_t significand, int exponent) {
    if (significand == 0) return special(Kind::kZero, negative);
    return finite(negative, significand, exponent, false);
  }
  constexpr bool negative() const { return negative_; }
  // Of a finite value other than zero: bit 63 set.
  constexpr std::uint64_t significand() const { return significand_; }
  constexpr int exponent() const { return exponent_; }

  constexpr bool is_nan() const { return kind_ == Kind::kNaN; }
  constexpr bool is_finite() const { return kind_ == Kind::kZero || kind_ == Kind::kFinite; }

 private:
  __extension__ using Wide = unsigned __int128;
  enum class Kind : std::uint8_t { kZero, kFinite, kInfinite, kNaN };

  static constexpr SoftExtended special(Kind kind, bool negative) {
    SoftExtended s;
    s.kind_ = kind;
    s.negative_ = negative;
    return s;
  }
  static constexpr SoftExtended nan() { return special(Kind::kNaN, false); }

  static constexpr int bit_length(Wide w) {
    int n = 0;
    while (w != 0) {
      w >>= 1;
      ++n;
    }
    return n;
  }

  // (-1)^negative * (w + something below it when sticky) * 2^exponent,
  // w != 0, rounded to 64 bits.
  static constexpr SoftExtended finite(bool negative, Wide w, int exponent, bool sticky) {
    const int length = bit_length(w);
    if (length <= 64) {
      SoftExtended s = special(Kind::kFinite, negative);
      s.significand_ = static_cast<std::uint64_t>(w << (64 - length));
      s.exponent_ = exponent - (64 - length);
      return s;  // nothing below: w is exact (sticky never comes with so few bits)
    }
    const int drop = length - 64;
    const Wide dropped = w & ((Wide{1} << drop) - 1);
    const Wide half = Wide{1} << (drop - 1);
    Wide kept = w >> drop;
    exponent += drop;
    const bool above = dropped > half || (dropped == half && sticky);
    if (above || (dropped == half && !sticky && (kept & 1) != 0)) ++kept;
    if (kept >> 64 != 0) {
      kept >>= 1;
      ++exponent;
    }
    SoftExtended s = special(Kind::kFinite, negative);
    s.significand_ = static_cast<std::uint64_t>(kept);
    s.exponent_ = exponent;
    return s;
  }

  static constexpr SoftExtended add(const SoftExtended& a, SoftExtended b, bool b_negative) {
    b.negative_ = b_negative;
    if (a.is_nan() || b.is_nan()) return nan();
    if (a.kind_ == Kind::kInfinite || b.kind_ == Kind::kInfinite) {
      if (a.kind_ == Kind::kInfinite && b.kind_ == Kind::kInfinite && a.negative_ != b.negative_)
        return nan();
      return a.kind_ == Kind::kInfinite ? a : b;
    }
    if (b.kind_ == Kind::kZero)
      return a.kind_ == Kind::kZero ? special(Kind::kZero, a.negative_ && b.negative_) : a;
    if (a.kind_ == Kind::kZero) return b;
    const bool a_larger = compare_magnitude(a, b) != std::strong_ordering::less;
    const SoftExtended& big = a_larger ? a : b;
    const SoftExtended& small = a_larger ? b : a;
    // Both on the big one's scale, 63 bits below its significand; what falls
    // off the small one's end only makes it sticky.
    const Wide x = Wide{big.significand_} << 63;
    const int shift = big.exponent_ - small.exponent_;
    Wide y = 0;
    bool sticky = false;
    if (shift < 127) {
      const Wide full = Wide{small.significand_} << 63;
      y = full >> shift;
      sticky = shift > 0 && (full & ((Wide{1} << shift) - 1)) != 0;
    } else {
      sticky = true;
    }
    const int exponent = big.exponent_ - 63;
    if (big.negative_ == small.negative_) return finite(big.negative_, x + y, exponent, sticky);
    // The difference: the sticky part lies below y's last bit, so it borrows one.
    Wide difference = x - y;
    if (sticky) {
      difference -= 1;
      return finite(big.negative_, (difference << 1) | 1, exponent - 1, false);
    }
    if (difference == 0) return special(Kind::kZero, false);
    return finite(big.negative_, difference, exponent, false);
  }

  static constexpr std::strong_ordering compare_magnitude(const SoftExtended& a,
                                                          const SoftExtended& b) {
    const auto rank = [](const SoftExtended& s) { return static_cast<int>(s.kind_); };
    if (a.kind_ != Kind::kFinite || b.kind_ != Kind::kFinite) return rank(a) <=> rank(b);
    if (a.exponent_ != b.exponent_) return a.exponent_ <=> b.exponent_;
    return a.significand_ <=> b.significand_;
  }

  constexpr int sign_of() const {
    if (kind_ == Kind::kZero) return 0;
    return negative_ ? -1 : 1;
  }

  // Rounded to `precision` bits, subnormal below 2^lowest_bit, infinite from
  // 2^overflow_at on (where that lies inside T's own range).
  template <typename T>
  T to_binary(int precision, int lowest_bit, int overflow_at = 1 << 30) const {
    const T sign = negative_ ? T{-1} : T{1};
    switch (kind_) {
      case Kind::kNaN:
        return std::numeric_limits<T>::quiet_NaN();
      case Kind::kInfinite:
        return sign * std::numeric_limits<T>::infinity();
      case Kind::kZero:
        return sign * T{0};
      case Kind::kFinite:
        break;
    }
    const int top = exponent_ + 63;  // the value lies in [2^top, 2^(top+1))
    int lsb = top - (precision - 1);
    if (lsb < lowest_bit) lsb = lowest_bit;
    const int drop = lsb - exponent_;
    Wide kept = significand_;
    if (drop > 0) {
      const Wide w = Wide{significand_} << 64;  // room for the guard bits
      const int d = drop + 64;
      if (d >= 128) {
        kept = 0;  // below half the smallest step: rounds to zero
        if (d == 128 && (w >> 127) != 0 && (w << 1) != 0) kept = 1;
      } else {
        kept = w >> d;
        const Wide dropped = w & ((Wide{1} << d) - 1);
        const Wide half = Wide{1} << (d - 1);
        if (dropped > half || (dropped == half && (kept & 1) != 0)) ++kept;
      }
    } else {
      kept = Wide{significand_} << -drop;
    }
    if (kept != 0 && bit_length(kept) + lsb - 1 >= overflow_at)
      return sign * std::numeric_limits<T>::infinity();
    return sign * std::ldexp(static_cast<T>(static_cast<std::uint64_t>(kept)), lsb);
  }

  bool negative_ = false;
  Kind kind_ = Kind::kZero;
  std::uint64_t significand_ = 0;  // bit 63 set when finite
  int exponent_ = 0;               // the value is significand * 2^exponent
};

#if defined(__x86_64__) || defined(__i386__)
static_assert(std::numeric_limits<long double>::digits == 64);
using Extended = long double;
inline Extended extended_sqrt(Extended x) {
  return std::sqrt(x);
}
inline Extended extended_floor(Extended x) {
  return std::floor(x);
}
#else
using Extended = SoftExtended;
inline Extended extended_sqrt(const Extended& x) {
  return sqrt(x);
}
inline Extended extended_floor(const Extended& x) {
  return floor(x);
}
#endif
