#include "cp437.h"

namespace cp437 {

std::string to_utf8(std::string_view cp437_text) {
  std::string out;
  out.reserve(cp437_text.size());
  for (char ch : cp437_text) out += glyph_utf8(static_cast<std::uint8_t>(ch));
  return out;
}

}  // namespace cp437
