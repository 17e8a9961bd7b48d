// The terminal's character set, as the locale names it: what bytes each code
// page 437 glyph goes out as, and what typed bytes mean.
//
// UTF-8 sends every glyph as it is. Any other set gets each glyph through
// iconv when the set has it as one printable byte, and otherwise the ASCII
// stand-in of codes/ascii_stand_ins.h. Bytes 0x80-0x9F are never sent: in the
// ISO 8859 sets they are C1 controls (0x90 starts a device control string,
// after which a terminal draws nothing).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "utf8.h"

namespace platform {

class Charset {
 public:
  // UTF-8.
  Charset();
  // The set of this name (as nl_langinfo(CODESET) gives it). UTF-8 for "UTF-8"
  // and for the C/POSIX locale's ASCII, since terminals there speak UTF-8 today.
  // A set iconv does not know is taken as plain ASCII.
  explicit Charset(std::string_view codeset);
  // setlocale(LC_CTYPE, "") and the set of that locale.
  static Charset from_locale();

  bool is_utf8() const { return utf8_; }

  // The bytes of a code page 437 cell.
  std::string_view glyph(std::uint8_t code) const { return out_[code].view(); }
  // The program's own UTF-8 text (messages) for this terminal: characters
  // outside code page 437 become '?'.
  std::string encode(std::string_view utf8) const;
  // Typed bytes as UTF-8, for the key decoder. Bytes 0x80-0x9F and bytes the
  // set does not define are dropped.
  void decode_input(std::string_view bytes, std::string& utf8_out) const;

 private:
  bool utf8_ = true;
  std::array<utf8::Encoded, 256> out_{};
  std::array<char32_t, 256> in_{};  // 0: nothing
};

}  // namespace platform
