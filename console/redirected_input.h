// Standard input when it is a file or a pipe, read as keys. Both rules for
// its line ends live here:
//   - at the menu and the closing question a line of the file is one answer:
//     the key takes the line end behind it (LF, CR LF or CR);
//   - in a prompt each byte is the typed character of that code: CR and LF
//     are Enter, the LF of CR LF is no key, and neither is a NUL byte (code 0
//     would be Ctrl+Break).
// A key is given as soon as its byte is there: a line end that belongs to it
// is dropped when it comes, by the next read, and never waited for, so that a
// pipe that stays open after an answer does not hold the answer back.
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
  // The line end that may follow the last key and is no key itself.
  enum class Drop : std::uint8_t { kNothing, kLineEnd, kLf };

  // The next byte that is not a dropped line end.
  std::optional<std::uint8_t> next_byte();
  // Whether `byte` is the line end to drop, and what may be dropped after it.
  bool dropped(std::uint8_t byte);

  platform::ByteInput& bytes_;
  Drop drop_ = Drop::kNothing;
  std::optional<std::uint8_t> lookahead_;  // read by key_waiting(), not dropped
  bool ended_ = false;                     // the end, seen by key_waiting()
};
