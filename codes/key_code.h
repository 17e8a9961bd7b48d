// Key codes as the keyboard queue holds them: a CP437 character code and the PC
// scan code ("key number"). Character code 0 marks an extended key, identified by
// its scan code alone.
#pragma once

#include <cstdint>

#include "scan_codes.h"

struct KeyCode {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
  friend bool operator==(const KeyCode&, const KeyCode&) = default;
};

// Ctrl+Break reaches the queue as code 0, key number 0.
inline constexpr KeyCode kCtrlBreak{0, 0};
