// What a typed line means as a number or as a text answer. Pure: the line is
// CP437 bytes, the result is a value or a refusal that the prompt answers on
// the screen.
#pragma once

#include <string>
#include <string_view>
#include <variant>

// An entry that cannot be taken. error is the run-time error that the
// conversion raised (errors::kOverflow, errors::kTypeMismatch), shown before
// the correction message, or 0 when there is nothing more to say.
struct Refusal {
  int error = 0;
  friend bool operator==(const Refusal&, const Refusal&) = default;
};

template <class T>
using Conversion = std::variant<T, Refusal>;

// One number: decimal (blanks inside it skipped, E or D exponent) or &H, &O, &
// radix form, an optional type suffix ! # % &, then only blanks, tabs and line
// feeds. The value as single precision; no digits at all give 0.
Conversion<float> convert_number(std::string_view line);

// One text answer: quoted, or everything up to a comma (which refuses) with
// its trailing blanks removed. Leading blanks, tabs and line feeds are skipped.
Conversion<std::string> convert_text(std::string_view line);
