// The terminal's character set, as the locale names it: what bytes each code
// page 437 glyph goes out as, and what typed bytes mean.
//
// UTF-8 sends every glyph as it is. Any other set gets each glyph through
// iconv when the set has it as one printable byte, and otherwise the ASCII
// stand-in of codes/ascii_stand_ins.h. Bytes 0x80-0x9F are never sent: in the
// ISO 8859 sets they are C1 controls (0x90 starts a device control string,
// after which a terminal draws nothing).
#pragma once

#include <iconv.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "utf8.h"

namespace platform {

// Whether the locale's name says UTF-8 (or C/POSIX, or nothing), so that
// loading the locale, which costs a good part of the start-up, can be skipped.
bool locale_names_utf8();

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
  // A set whose characters take more than one byte (GB18030, EUC-JP, Big5):
  // typed bytes go through a TypedDecoder, character by character.
  bool is_multibyte() const { return multibyte_; }
  const std::string& name() const { return name_; }

  // The bytes of a code page 437 cell.
  std::string_view glyph(std::uint8_t code) const { return out_[code].view(); }
  // The program's own UTF-8 text (messages) for this terminal: characters
  // outside code page 437 become '?'.
  std::string encode(std::string_view utf8) const;
  // Typed bytes of an 8-bit set as UTF-8, for the key decoder. Bytes 0x80-0x9F
  // and bytes the set does not define are dropped.
  void decode_input(std::string_view bytes, std::string& utf8_out) const;

 private:
  bool utf8_ = true;
  bool multibyte_ = false;
  std::string name_ = "UTF-8";
  std::array<utf8::Encoded, 256> out_{};
  std::array<char32_t, 256> in_{};  // 0: nothing
};

// Typed bytes in the terminal's set as UTF-8 for the key decoder, one whole
// character at a time: the bytes of a character that come in two reads are
// kept until it is complete, so none of them is taken for a key of its own.
// A byte that begins no character of a multibyte set becomes U+FFFD, which no
// key has: it rings the bell. C1 controls are dropped, as decode_input does.
class TypedDecoder {
 public:
  explicit TypedDecoder(const Charset* set);  // null: UTF-8
  ~TypedDecoder();
  TypedDecoder(const TypedDecoder&) = delete;
  TypedDecoder& operator=(const TypedDecoder&) = delete;

  void decode(std::string_view bytes, std::string& utf8_out);
  // Forgets a character begun and not finished.
  void reset();

 private:
  const Charset* set_;
  iconv_t cd_ = nullptr;  // open for a multibyte set only
  std::string pending_;
};

}  // namespace platform
