// One ASCII character for every code page 437 glyph, shown where the
// terminal's character set lacks the glyph: box lines become + - | =, blocks
// and shades #, letters their base letter, symbols something of their shape.
// One character each, so the layout stays as it is.
#pragma once

#include <array>

namespace cp437 {

inline constexpr std::array<char, 256> kAsciiStandIn = [] {
  std::array<char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = '?';
  for (int i = 0x20; i < 0x7F; ++i) t[i] = static_cast<char>(i);
  // The glyphs of the control codes; 0x00 shows as a blank.
  constexpr char kLow[32] = {' ', '@', '@', '*', '*', '*', '*', '*', '#', 'o', '#',
                             '*', '*', '*', '*', '*', '>', '<', '|', '!', 'P', 'S',
                             '-', '|', '^', 'v', '>', '<', 'L', '-', '^', 'v'};
  for (int i = 0; i < 32; ++i) t[i] = kLow[i];
  t[0x7F] = '^';  // the house
  constexpr char kHigh[128] = {
      // 0x80: accented letters, currencies
      'C', 'u', 'e', 'a', 'a', 'a', 'a', 'c', 'e', 'e', 'e', 'i', 'i', 'i', 'A', 'A',  //
      'E', 'a', 'A', 'o', 'o', 'o', 'u', 'u', 'y', 'O', 'U', 'c', 'L', 'Y', 'P', 'f',  //
      // 0xA0: more letters, ordinals, fractions, quotes
      'a', 'i', 'o', 'u', 'n', 'N', 'a', 'o', '?', '-', '-', '%', '%', '!', '<', '>',  //
      // 0xB0: shades, then the box lines; double lines are = and |
      '#', '#', '#', '|', '+', '+', '+', '+', '+', '+', '|', '+', '+', '+', '+', '+',  //
      '+', '+', '+', '+', '-', '+', '+', '+', '+', '+', '+', '+', '+', '=', '+', '+',  //
      '+', '+', '+', '+', '+', '+', '+', '+', '+', '+', '+', '#', '#', '#', '#', '#',  //
      // 0xE0: Greek letters and mathematics
      'a', 'B', 'G', 'p', 'S', 's', 'u', 't', 'F', 'O', 'O', 'd', '8', 'o', 'e', 'n',  //
      '=', '+', '>', '<', '|', '|', '/', '~', 'o', '.', '.', 'V', 'n', '2', '#', ' ',  //
  };
  for (int i = 0; i < 128; ++i) t[0x80 + i] = kHigh[i];
  return t;
}();

}  // namespace cp437
