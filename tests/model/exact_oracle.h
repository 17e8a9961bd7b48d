// The antenna formulas in exact rational arithmetic: every step of the model is
// computed exactly and rounded to a 64-bit significand, ties to even, and the
// result rounded from there to a float. Uses no floating-point arithmetic.
#pragma once

#include "big_uint.h"

namespace oracle {

// (-1)^negative * numerator / denominator * 2^exponent; denominator of at most 64 bits.
struct Exact {
  bool negative = false;
  BigUint numerator;
  BigUint denominator{1};
  int exponent = 0;
};

// (-1)^negative * mantissa * 2^exponent.
struct Binary {
  bool negative = false;
  BigUint mantissa;
  int exponent = 0;
};

Binary from_float(float value);  // finite values only
Exact exact(const Binary& value);
Binary multiply(const Binary& a, const Binary& b);
Binary add(const Binary& a, const Binary& b);
Exact divide(const Binary& a, const Binary& b);
// Rounded to `bits` significant bits, ties to even; no unit of the last place
// below 2^min_exponent (that gives the subnormals).
Binary round_to(const Exact& value, int bits, int min_exponent);
Binary extended(const Exact& value);
// The correctly rounded 64-bit square root of a non-negative value.
Binary extended_sqrt(const Binary& value);
// Rounded once to a float: subnormals, and an infinity beyond the largest.
float to_float(const Exact& value);

float radiator_length(float frequency_mhz, float half_waves);
float tank_inductance(float capacitance_pf, float frequency_mhz);
float coil_turns(float inductance_uh, float al_value);
float floor_hundredths(float x);
float floor(float x);

}  // namespace oracle
