#include "message_text.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "number_format.h"
#include "utf8.h"

namespace {

// The text of a float as the screen writes it, without the sign blank.
std::string number_text(float value) {
  std::string text(format_number(value));
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

}  // namespace

std::string limits_text(antenna::Limits limits) {
  return number_text(limits.lowest) + " bis " + number_text(limits.highest);
}

std::string printable(std::string_view outside) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  while (!outside.empty()) {
    const std::optional<utf8::Character> decoded = utf8::decode_front(outside);
    const char32_t c = decoded ? decoded->code : 0;
    if (decoded && c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F)) {
      out += outside.substr(0, decoded->length);
      outside.remove_prefix(decoded->length);
      continue;
    }
    const std::size_t length = decoded ? decoded->length : 1;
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
