#include "cp437.h"

namespace cp437 {

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

namespace {
struct GlyphTable {
  std::array<std::string, 256> utf8;
  GlyphTable() {
    for (std::size_t i = 0; i < 256; ++i) append_utf8(utf8[i], kToUnicode[i]);
  }
};
const GlyphTable& glyphs() {
  static const GlyphTable table;
  return table;
}
}  // namespace

std::string_view glyph_utf8(std::uint8_t code) {
  return glyphs().utf8[code];
}

std::string to_utf8(std::string_view cp437_text) {
  std::string out;
  out.reserve(cp437_text.size());
  for (char ch : cp437_text) out += glyph_utf8(static_cast<std::uint8_t>(ch));
  return out;
}

}  // namespace cp437
