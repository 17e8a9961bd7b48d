// Unsigned integers of any size, for the exact oracles of the tests: 64-bit
// limbs, least significant first, no leading zero limbs. Only what the oracles
// need, written for clarity rather than speed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

__extension__ typedef unsigned __int128 Uint128;

class BigUint {
 public:
  BigUint() = default;
  explicit BigUint(std::uint64_t value) {
    if (value != 0) limbs_.push_back(value);
  }

  bool is_zero() const { return limbs_.empty(); }
  bool is_odd() const { return !limbs_.empty() && (limbs_[0] & 1) != 0; }

  int bit_length() const {
    if (limbs_.empty()) return 0;
    int bits = 64 * static_cast<int>(limbs_.size() - 1);
    for (std::uint64_t top = limbs_.back(); top != 0; top >>= 1) ++bits;
    return bits;
  }

  bool bit(int i) const {
    const auto limb = static_cast<std::size_t>(i / 64);
    return limb < limbs_.size() && ((limbs_[limb] >> (i % 64)) & 1) != 0;
  }

  // True when any of the bits below position n is set.
  bool any_below(int n) const {
    for (int i = 0; i < n && i < 64 * static_cast<int>(limbs_.size()); ++i)
      if (bit(i)) return true;
    return false;
  }

  std::uint64_t to_u64() const {
    if (limbs_.size() > 1) throw std::overflow_error("BigUint does not fit 64 bits");
    return limbs_.empty() ? 0 : limbs_[0];
  }

  friend BigUint operator<<(const BigUint& a, int n) {
    if (a.is_zero() || n == 0) return a;
    BigUint r;
    const auto whole = static_cast<std::size_t>(n / 64);
    const int part = n % 64;
    r.limbs_.assign(whole, 0);
    std::uint64_t carry = 0;
    for (std::uint64_t limb : a.limbs_) {
      r.limbs_.push_back(part == 0 ? limb : (limb << part) | carry);
      carry = part == 0 ? 0 : limb >> (64 - part);
    }
    if (carry != 0) r.limbs_.push_back(carry);
    return r;
  }

  friend BigUint operator>>(const BigUint& a, int n) {
    const auto whole = static_cast<std::size_t>(n / 64);
    const int part = n % 64;
    if (whole >= a.limbs_.size()) return BigUint();
    BigUint r;
    for (std::size_t i = whole; i < a.limbs_.size(); ++i) {
      std::uint64_t limb = a.limbs_[i] >> part;
      if (part != 0 && i + 1 < a.limbs_.size()) limb |= a.limbs_[i + 1] << (64 - part);
      r.limbs_.push_back(limb);
    }
    r.trim();
    return r;
  }

  friend BigUint operator+(const BigUint& a, const BigUint& b) {
    BigUint r;
    const std::size_t n = std::max(a.limbs_.size(), b.limbs_.size());
    Uint128 carry = 0;
    for (std::size_t i = 0; i < n; ++i) {
      carry += static_cast<Uint128>(a.limb(i)) + b.limb(i);
      r.limbs_.push_back(static_cast<std::uint64_t>(carry));
      carry >>= 64;
    }
    if (carry != 0) r.limbs_.push_back(static_cast<std::uint64_t>(carry));
    return r;
  }

  // a - b for a >= b.
  friend BigUint operator-(const BigUint& a, const BigUint& b) {
    if (a < b) throw std::underflow_error("BigUint subtraction below zero");
    BigUint r;
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
      const std::uint64_t x = a.limbs_[i];
      const std::uint64_t y = b.limb(i);
      const std::uint64_t d = x - y - borrow;
      borrow = (x < y || (x == y && borrow != 0)) ? 1 : 0;
      r.limbs_.push_back(d);
    }
    r.trim();
    return r;
  }

  friend BigUint operator*(const BigUint& a, const BigUint& b) {
    if (a.is_zero() || b.is_zero()) return BigUint();
    BigUint r;
    r.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
      Uint128 carry = 0;
      for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
        carry += static_cast<Uint128>(a.limbs_[i]) * b.limbs_[j] + r.limbs_[i + j];
        r.limbs_[i + j] = static_cast<std::uint64_t>(carry);
        carry >>= 64;
      }
      r.limbs_[i + b.limbs_.size()] = static_cast<std::uint64_t>(carry);
    }
    r.trim();
    return r;
  }

  // Quotient and remainder by a divisor of at most 64 bits.
  struct DivMod;
  DivMod divmod(const BigUint& divisor) const;

  friend bool operator==(const BigUint&, const BigUint&) = default;
  friend bool operator<(const BigUint& a, const BigUint& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size();
    for (std::size_t i = a.limbs_.size(); i-- > 0;)
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i];
    return false;
  }
  friend bool operator<=(const BigUint& a, const BigUint& b) { return !(b < a); }

  // The largest r with r * r <= a, two bits of a at a time. The remainder stays
  // at most 2r, so r and the remainder fit 128 bits for any a below 2^250.
  friend BigUint isqrt(const BigUint& a) {
    if (a.bit_length() > 250) throw std::overflow_error("BigUint isqrt takes up to 250 bits");
    Uint128 root = 0;
    Uint128 rest = 0;
    for (int i = (a.bit_length() + 1) / 2; i-- > 0;) {
      rest = (rest << 2) | (Uint128{a.bit(2 * i + 1)} << 1) | Uint128{a.bit(2 * i)};
      const Uint128 trial = (root << 2) | 1;
      root <<= 1;
      if (rest >= trial) {
        rest -= trial;
        root |= 1;
      }
    }
    return (BigUint(static_cast<std::uint64_t>(root >> 64)) << 64) +
           BigUint(static_cast<std::uint64_t>(root));
  }

  std::string decimal() const;

 private:
  std::uint64_t limb(std::size_t i) const { return i < limbs_.size() ? limbs_[i] : 0; }
  void trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }

  std::vector<std::uint64_t> limbs_;
};

struct BigUint::DivMod {
  BigUint quotient;
  BigUint remainder;
};

inline BigUint::DivMod BigUint::divmod(const BigUint& divisor) const {
  const std::uint64_t d = divisor.to_u64();
  if (d == 0) throw std::domain_error("BigUint division by zero");
  BigUint q;
  q.limbs_.assign(limbs_.size(), 0);
  Uint128 rest = 0;
  for (std::size_t i = limbs_.size(); i-- > 0;) {
    rest = (rest << 64) | limbs_[i];
    q.limbs_[i] = static_cast<std::uint64_t>(rest / d);
    rest %= d;
  }
  q.trim();
  return {q, BigUint(static_cast<std::uint64_t>(rest))};
}

inline std::string BigUint::decimal() const {
  if (is_zero()) return "0";
  constexpr std::uint64_t kChunk = 1'000'000'000'000'000'000ULL;  // 10^18
  std::vector<std::uint64_t> chunks;
  BigUint rest = *this;
  while (!rest.is_zero()) {
    auto [q, r] = rest.divmod(BigUint(kChunk));
    chunks.push_back(r.to_u64());
    rest = q;
  }
  std::string text = std::to_string(chunks.back());
  for (std::size_t i = chunks.size() - 1; i-- > 0;) {
    const std::string part = std::to_string(chunks[i]);
    text += std::string(18 - part.size(), '0') + part;
  }
  return text;
}
