// How a terminal draws and what it takes, as far as the bytes depend on it:
// one description, which the environment fills before a byte is sent
// (posix/terminal_profile.h) and the terminal's answers correct.
#pragma once

#include <string>

#include "charset.h"

namespace platform {

struct TerminalTraits {
  // Colours at all. NO_COLOR, or a TERM without colours: the layout without
  // colour, cells on a light background in reverse video.
  bool colour = true;
  // Whether erased cells take the current background. GNU screen fills them
  // with the terminal's own; the secondary device attributes settle it later.
  bool back_colour_erase = true;
  // OSC 12 sets the cursor colour while the cursor shows. The Linux console
  // has no such sequence and draws the cursor in the colour of its cell anyway.
  bool cursor_colour = true;
  // mlterm ignores OSC 12 and draws a non-block cursor in the default
  // foreground: that one (OSC 10) is set instead, and every cell has its own.
  bool cursor_colour_by_foreground = false;
  // urxvt neither answers the colour query nor takes OSC 112; its cursor is in
  // the foreground colour, whose palette number COLORFGBG gives ("0;default;15"),
  // and which OSC 12 gives back as well.
  std::string cursor_palette_index{};
  // Inside tmux, whose status line takes a row.
  bool tmux = false;
  // KONSOLE_VERSION: Konsole, which answers the device attributes as
  // qterminal does, but takes DECSCUSR 0 for its own cursor shape.
  bool konsole = false;
  // The character set cells are sent in and typed bytes come in.
  Charset charset{};
};

}  // namespace platform
