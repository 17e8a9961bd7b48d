// The text of a number: a sign character ("-" or a blank) and a body of at
// most seven significant digits, cut from the exact decimal value of the float
// with a half rounded up. No trailing zeros, no zero before the point, and the
// exponent form ("1.234568E+07") for very large and very small magnitudes.
#pragma once

#include "cp437.h"
#include "text_screen.h"

// A negative zero is " 0". Infinities and NaNs never reach the screen (the
// dialog refuses what would make them); they give " INF", "-INF" and " NAN".
Cp437Text format_number(float value);

// The text and one blank, by the fit rule of write_text.
void write_number(TextScreen& screen, float value);
// The same, then a line end.
void write_number_line(TextScreen& screen, float value);
