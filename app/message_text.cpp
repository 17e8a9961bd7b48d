#include "message_text.h"

#include <cstdint>

#include "number_format.h"

namespace {

// The text of a float as the screen writes it, without the sign blank.
std::string number_text(float value) {
  std::string text(format_number(value));
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

}  // namespace

std::optional<std::pair<char32_t, std::size_t>> decode_utf8(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return std::pair{char32_t{lead}, std::size_t{1}};
  std::size_t length = 0;
  char32_t c = 0;
  char32_t lowest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, lowest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return std::pair{c, length};
}

std::string limits_text(antenna::Limits limits) {
  return number_text(limits.lowest) + " bis " + number_text(limits.highest);
}

std::string printable(std::string_view outside) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  while (!outside.empty()) {
    const auto decoded = decode_utf8(outside);
    const char32_t c = decoded ? decoded->first : 0;
    if (decoded && c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F)) {
      out += outside.substr(0, decoded->second);
      outside.remove_prefix(decoded->second);
      continue;
    }
    const std::size_t length = decoded ? decoded->second : 1;
    for (std::size_t i = 0; i < length; ++i) {
      const auto byte = static_cast<std::uint8_t>(outside[i]);
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
    outside.remove_prefix(length);
  }
  return out;
}
