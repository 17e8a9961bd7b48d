// What the environment tells about the terminal, before a byte is sent to it:
// TERM, NO_COLOR, and whether GNU screen or tmux stands between. Pure.
#pragma once

#include <functional>
#include <string>

namespace platform {

struct TerminalProfile {
  // TERM=dumb: no cursor addressing at all. Start-up refuses with this German
  // line; empty otherwise.
  std::string refusal;
  // NO_COLOR, or a TERM without colours: the layout without colour.
  bool monochrome = false;
  // Whether erased cells take the current background. GNU screen fills them
  // with the terminal's own; the secondary device attributes settle it later.
  bool back_colour_erase = true;
  // Inside tmux, whose status line takes a row.
  bool tmux = false;
  // OSC 12 sets the cursor colour. The Linux console has no such sequence and
  // draws the cursor in the colour of its cell anyway.
  bool cursor_colour = true;
  // mlterm ignores OSC 12 and draws a non-block cursor in the default
  // foreground: that one (OSC 10) is set instead, and every cell has its own.
  bool cursor_colour_by_foreground = false;
  // urxvt neither answers the colour query nor takes OSC 112; its cursor is in
  // the foreground colour, whose palette number COLORFGBG gives ("0;default;15").
  std::string cursor_palette_index;
  // KONSOLE_VERSION: Konsole, which answers the device attributes as
  // qterminal does, but takes DECSCUSR 0 for its own cursor shape.
  bool konsole = false;
};

// name -> value, or null when unset.
using Environment = std::function<const char*(const char*)>;

TerminalProfile profile_from(const Environment& env);
TerminalProfile profile_from_process_environment();

// GNU screen names itself 83 in the first field of its secondary device
// attributes answer.
inline constexpr int kScreenDeviceType = 83;

}  // namespace platform
