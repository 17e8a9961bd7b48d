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
#include <utility>

#include "cp437_glyphs.h"
#include "utf8.h"

namespace cp437 {

// Other spellings of the same shapes that a terminal may send.
struct Alias {
  char32_t unicode;
  std::uint8_t code;
};
inline constexpr std::array<Alias, 5> kAliases = {{
    {U'\u2126', 0xEA},  // OHM SIGN
    {U'\u03B2', 0xE1},  // beta, drawn like sharp s
    {U'\u03BC', 0xE6},  // Greek mu
    {U'\u25B6', 0x10},
    {U'\u25C0', 0x11},
}};

// The code for a Unicode character, if code page 437 has it. ASCII gives its
// own code, the C0 controls and DEL included (they are typed control characters).
constexpr std::optional<std::uint8_t> from_unicode(char32_t c) {
  if (c <= 0x7F) return static_cast<std::uint8_t>(c);
  for (std::size_t i = 0x80; i < 256; ++i)
    if (kToUnicode[i] == c) return static_cast<std::uint8_t>(i);
  for (std::size_t i = 1; i < 0x20; ++i)
    if (kToUnicode[i] == c) return static_cast<std::uint8_t>(i);
  if (c == U'\u2302') return std::uint8_t{0x7F};
  for (const Alias& a : kAliases)
    if (a.unicode == c) return a.code;
  return std::nullopt;
}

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

// Decodes the UTF-8 character starting at i; throws (a compile error in a
// constant expression) on malformed input.
template <std::size_t N>
constexpr char32_t decode_at(const Utf8Literal<N>& s, std::size_t& i) {
  const std::optional<utf8::Character> c = utf8::decode_front({s.bytes + i, N - 1 - i});
  if (!c) throw "malformed UTF-8 in a screen text";
  i += c->length;
  return c->code;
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

// Screen text: CP437 bytes, one byte per cell. A literal becomes one through
// "…"_cp; text made at run time (typed input, the text of a number) is taken
// as CP437 explicitly. The console writes nothing else, so a plain literal,
// whose UTF-8 would show two wrong glyphs for each umlaut, does not compile there.
class Cp437Text {
 public:
  constexpr Cp437Text() = default;
  // Bytes that are CP437 codes already.
  explicit Cp437Text(std::string cp437_bytes) : owned_(new std::string(std::move(cp437_bytes))) {}
  explicit Cp437Text(std::string_view cp437_bytes) : Cp437Text(std::string(cp437_bytes)) {}
  Cp437Text(const Cp437Text& other)
      : owned_(other.owned_ != nullptr ? new std::string(*other.owned_) : nullptr),
        literal_(other.literal_) {}
  constexpr Cp437Text(Cp437Text&& other) noexcept
      : owned_(std::exchange(other.owned_, nullptr)), literal_(other.literal_) {}
  Cp437Text& operator=(Cp437Text other) noexcept {
    std::swap(owned_, other.owned_);
    literal_ = other.literal_;
    return *this;
  }
  constexpr ~Cp437Text() { delete owned_; }

  constexpr std::string_view bytes() const {
    return owned_ != nullptr ? std::string_view(*owned_) : literal_;
  }
  // Read like a string_view (which, as for std::string, must not outlive it).
  constexpr operator std::string_view() const { return bytes(); }
  constexpr std::size_t size() const { return bytes().size(); }
  constexpr bool empty() const { return bytes().empty(); }

  friend constexpr bool operator==(const Cp437Text& a, const Cp437Text& b) {
    return a.bytes() == b.bytes();
  }
  friend constexpr bool operator==(const Cp437Text& a, std::string_view cp437_bytes) {
    return a.bytes() == cp437_bytes;
  }

  template <cp437::detail::Utf8Literal S>
  friend constexpr Cp437Text operator""_cp();

 private:
  // The bytes of a literal live as long as the program: held, not copied.
  struct Literal {};
  constexpr Cp437Text(Literal, std::string_view static_bytes) : literal_(static_bytes) {}

  // Text made at run time, owned; null for a literal. A pointer rather than an
  // optional string keeps this a literal type where std::string has no
  // constexpr destructor (libc++ 13, the browser build).
  std::string* owned_ = nullptr;
  std::string_view literal_;
};

// "Strahlerlänge ="_cp is the CP437 text of the literal. The encoding is a
// constant (Encoded<S>::bytes), so an unmappable character never compiles.
template <cp437::detail::Utf8Literal S>
constexpr Cp437Text operator""_cp() {
  return {Cp437Text::Literal{},
          {cp437::detail::Encoded<S>::bytes.data(), cp437::detail::Encoded<S>::size}};
}
