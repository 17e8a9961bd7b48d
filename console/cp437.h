// Code page 437: the character set of the screen. Screen texts are byte strings
// of CP437 codes (one byte, one cell); source literals are UTF-8 and become CP437
// at compile time through the _cp suffix, so an unmappable character does not
// compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cp437 {

// The glyph of every code. 0x00 has no glyph of its own and shows as a blank.
inline constexpr std::array<char32_t, 256> kToUnicode = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    U' ',      U'!',      U'"',      U'#',      U'$',      U'%',      U'&',      U'\'',
    U'(',      U')',      U'*',      U'+',      U',',      U'-',      U'.',      U'/',
    U'0',      U'1',      U'2',      U'3',      U'4',      U'5',      U'6',      U'7',
    U'8',      U'9',      U':',      U';',      U'<',      U'=',      U'>',      U'?',
    U'@',      U'A',      U'B',      U'C',      U'D',      U'E',      U'F',      U'G',
    U'H',      U'I',      U'J',      U'K',      U'L',      U'M',      U'N',      U'O',
    U'P',      U'Q',      U'R',      U'S',      U'T',      U'U',      U'V',      U'W',
    U'X',      U'Y',      U'Z',      U'[',      U'\\',     U']',      U'^',      U'_',
    U'`',      U'a',      U'b',      U'c',      U'd',      U'e',      U'f',      U'g',
    U'h',      U'i',      U'j',      U'k',      U'l',      U'm',      U'n',      U'o',
    U'p',      U'q',      U'r',      U's',      U't',      U'u',      U'v',      U'w',
    U'x',      U'y',      U'z',      U'{',      U'|',      U'}',      U'~',      U'\u2302',
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

// Other spellings of the same shapes that a terminal may send.
struct Alias {
  char32_t unicode;
  std::uint8_t code;
};
inline constexpr std::array<Alias, 6> kAliases = {{
    {U'\u2126', 0xEA},  // OHM SIGN
    {U'\u03B2', 0xE1},  // beta, drawn like sharp s
    {U'\u03BC', 0xE6},  // Greek mu
    {U'\u25B6', 0x10},
    {U'\u25C0', 0x11},
    {U'\u2205', 0xED},  // empty set, drawn like phi
}};

// The code for a Unicode character, if code page 437 has it. U+0000 gives 0;
// the C0 controls give their own codes (they are typed control characters).
constexpr std::optional<std::uint8_t> from_unicode(char32_t c) {
  if (c < 0x20) return static_cast<std::uint8_t>(c);
  if (c < 0x7F) return static_cast<std::uint8_t>(c);
  if (c == 0x7F) return std::uint8_t{0x7F};
  for (std::size_t i = 0x80; i < 256; ++i)
    if (kToUnicode[i] == c) return static_cast<std::uint8_t>(i);
  for (std::size_t i = 1; i < 0x20; ++i)
    if (kToUnicode[i] == c) return static_cast<std::uint8_t>(i);
  if (c == U'\u2302') return std::uint8_t{0x7F};
  for (const Alias& a : kAliases)
    if (a.unicode == c) return a.code;
  return std::nullopt;
}

// UTF-8 of the glyph of a code, as the terminal must draw it.
std::string_view glyph_utf8(std::uint8_t code);

// Appends the UTF-8 encoding of a code point.
void append_utf8(std::string& out, char32_t c);

// Screen text (CP437 bytes) as UTF-8, for dumps and reports.
std::string to_utf8(std::string_view cp437_text);

namespace detail {

template <std::size_t N>
struct Utf8Literal {
  char bytes[N]{};
  consteval Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
  }
};

// Decodes one UTF-8 sequence starting at i; throws (a compile error in a
// constant expression) on malformed input.
template <std::size_t N>
constexpr char32_t decode_at(const Utf8Literal<N>& s, std::size_t& i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s.bytes[k]); };
  unsigned char lead = b(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0) throw "malformed UTF-8 in a screen text";
  char32_t c = lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    if (i + k >= N - 1 || (b(i + k) & 0xC0) != 0x80) throw "malformed UTF-8 in a screen text";
    c = (c << 6) | (b(i + k) & 0x3F);
  }
  i += extra + 1;
  return c;
}

template <std::size_t N>
constexpr std::size_t encoded_length(const Utf8Literal<N>& s) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < N - 1; ++count) decode_at(s, i);
  return count;
}

template <Utf8Literal S>
struct Encoded {
  static constexpr std::size_t size = encoded_length(S);
  static constexpr std::array<char, size + 1> bytes = [] {
    std::array<char, size + 1> out{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < sizeof(S.bytes) - 1;) {
      auto code = from_unicode(decode_at(S, i));
      if (!code) throw "character not in code page 437";
      out[n++] = static_cast<char>(*code);
    }
    return out;
  }();
};

}  // namespace detail
}  // namespace cp437

// "Strahlerlänge ="_cp is the CP437 text of the literal.
template <cp437::detail::Utf8Literal S>
consteval std::string_view operator""_cp() {
  return {cp437::detail::Encoded<S>::bytes.data(), cp437::detail::Encoded<S>::size};
}
