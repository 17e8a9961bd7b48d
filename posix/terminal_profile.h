// What the environment tells about the terminal, before a byte is sent to it:
// TERM, NO_COLOR, and whether GNU screen or tmux stands between. Pure.
#pragma once

#include <functional>
#include <string>

#include "terminal_traits.h"

namespace platform {

struct TerminalProfile {
  // TERM=dumb: no cursor addressing at all. Start-up refuses with this German
  // line; empty otherwise.
  std::string refusal;
  // All but the character set, which the locale gives.
  TerminalTraits traits;
};

// name -> value, or null when unset.
using Environment = std::function<const char*(const char*)>;

TerminalProfile profile_from(const Environment& env);
TerminalProfile profile_from_process_environment();

// GNU screen names itself 83 in the first field of its secondary device
// attributes answer.
inline constexpr int kScreenDeviceType = 83;

}  // namespace platform
