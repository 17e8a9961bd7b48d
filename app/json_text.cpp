#include "json_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include "utf8.h"

namespace json {

std::string number(float value) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc{} && std::isfinite(value) ? std::string(buffer, end) : "null";
}

std::string number(double value) {
  if (!std::isfinite(value)) return "null";
  char buffer[32];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  return ec == std::errc{} ? std::string(buffer, end) : "null";
}

std::string number(std::optional<double> value) {
  return value ? number(*value) : "null";
}

std::string number(int value) {
  return std::to_string(value);
}

std::string string(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  while (!text.empty()) {
    const std::optional<utf8::Character> decoded = utf8::decode_front(text);
    if (!decoded) {
      out += "\xEF\xBF\xBD";
      text.remove_prefix(1);
      continue;
    }
    const char32_t c = decoded->code;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += text.substr(0, decoded->length);
    }
    text.remove_prefix(decoded->length);
  }
  return out + "\"";
}

}  // namespace json
