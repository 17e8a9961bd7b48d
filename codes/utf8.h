// UTF-8 of one code point, at compile time too: the terminal output, the dumps
// and the test terminal all encode the same way.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

struct Encoded {
  std::array<char, 4> bytes{};
  std::size_t size = 0;
  constexpr std::string_view view() const { return {bytes.data(), size}; }
};

constexpr Encoded encode(char32_t c) {
  Encoded e;
  auto put = [&e](char32_t v) { e.bytes[e.size++] = static_cast<char>(v); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
  return e;
}

inline void append(std::string& out, char32_t c) {
  out += encode(c).view();
}

}  // namespace utf8
