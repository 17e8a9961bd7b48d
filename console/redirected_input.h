// Standard input when it is a file or a pipe, read as keys. Both rules for
// its line ends live here:
//   - at the menu and the closing question a line of the file is one answer:
//     the key takes the line end behind it (LF, CR LF or CR);
//   - in a prompt each byte is the typed character of that code: CR and LF
//     are Enter, the LF of CR LF is no key, and neither is a NUL byte (code 0
//     would be Ctrl+Break).
#pragma once

#include <cstdint>
#include <optional>

#include "byte_input.h"
#include "key_code.h"

class RedirectedInput {
 public:
  explicit RedirectedInput(platform::ByteInput& bytes) : bytes_(bytes) {}

  // The byte of the next answer at the menu; nothing at the end of the input.
  std::optional<std::uint8_t> menu_key();
  // The next key of a prompt; nothing at the end of the input.
  std::optional<KeyCode> prompt_key();
  // Whether a key (or the end) can be had without waiting.
  bool key_waiting();

 private:
  std::optional<std::uint8_t> next_byte();

  platform::ByteInput& bytes_;
  std::optional<std::uint8_t> lookahead_;
  bool cr_seen_ = false;  // the LF of a CR LF is no key
};
