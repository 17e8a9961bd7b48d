// UTF-8, both ways, at compile time too: the one encoder and the one decoder
// of the program. The terminal output, the dumps and the test terminal encode
// the same way; screen-text literals, typed keys, the command line's values and
// the character sets' tables decode the same way.
//
// Decoding takes valid UTF-8 only: no overlong forms, no surrogates, nothing
// above U+10FFFF. The second byte's range rules them out, so a sequence is
// known to be broken at the byte that breaks it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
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

// Bytes as they come, one at a time: for the key decoder, whose characters
// may arrive split over several reads.
class Decoder {
 public:
  enum class Step : std::uint8_t {
    kPending,    // the byte began or continued a character
    kCharacter,  // the byte ended a character: character() holds it
    kInvalid,    // the byte begins no character; it is taken
    kBroken,     // the character begun before ends unfinished; the byte is not taken
  };

  constexpr Step take(std::uint8_t byte) {
    if (needed_ > 0) {
      if (byte < low_ || byte > high_) {
        reset();
        return Step::kBroken;
      }
      value_ = (value_ << 6) | (byte & 0x3F);
      low_ = 0x80;
      high_ = 0xBF;
      return --needed_ == 0 ? Step::kCharacter : Step::kPending;
    }
    if (byte < 0x80) {
      value_ = byte;
      return Step::kCharacter;
    }
    if (byte >= 0xC2 && byte <= 0xDF) {
      needed_ = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      needed_ = 2;
      if (byte == 0xE0) low_ = 0xA0;   // overlong below U+0800
      if (byte == 0xED) high_ = 0x9F;  // the surrogates
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      needed_ = 3;
      if (byte == 0xF0) low_ = 0x90;   // overlong below U+10000
      if (byte == 0xF4) high_ = 0x8F;  // above U+10FFFF
    } else {
      return Step::kInvalid;
    }
    value_ = byte & (0x3F >> needed_);
    return Step::kPending;
  }

  constexpr char32_t character() const { return value_; }
  // Inside a character.
  constexpr bool pending() const { return needed_ > 0; }
  constexpr void reset() {
    needed_ = 0;
    low_ = 0x80;
    high_ = 0xBF;
  }

 private:
  int needed_ = 0;  // continuation bytes still to come
  char32_t value_ = 0;
  std::uint8_t low_ = 0x80;  // the range of the next continuation byte
  std::uint8_t high_ = 0xBF;
};

struct Character {
  char32_t code = 0;
  std::size_t length = 0;  // its bytes
};

// The character at the front of text; nothing when the front is not valid
// UTF-8 (or text is empty).
constexpr std::optional<Character> decode_front(std::string_view text) {
  Decoder decoder;
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (decoder.take(static_cast<std::uint8_t>(text[i]))) {
      case Decoder::Step::kPending:
        continue;
      case Decoder::Step::kCharacter:
        return Character{decoder.character(), i + 1};
      case Decoder::Step::kInvalid:
      case Decoder::Step::kBroken:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

// The bytes of the character at the front of non-empty text: one for a byte
// that is not part of valid UTF-8 there.
constexpr std::size_t front_length(std::string_view text) {
  const std::optional<Character> c = decode_front(text);
  return c ? c->length : 1;
}

// Characters in text, as cells or columns count them; each byte that is not
// part of valid UTF-8 counts as one.
constexpr std::size_t characters(std::string_view text) {
  std::size_t n = 0;
  for (; !text.empty(); ++n) text.remove_prefix(front_length(text));
  return n;
}

}  // namespace utf8
