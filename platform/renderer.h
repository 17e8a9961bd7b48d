// The bytes for the terminal: a frame against what the terminal shows now, as
// cursor moves, SGR and UTF-8 glyphs. Pure, so the bytes can be tested.
//
// Colours are the palette numbers of the text screen, whose order is not ANSI's.
// Every cell gets an explicit background, so black is black on a light terminal
// too. A blank shows only its background: its foreground and blink are not sent.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display.h"

namespace platform {

struct TerminalSize {
  int rows = 0;
  int columns = 0;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// Whether the whole 80x25 screen fits.
bool fits(TerminalSize size);

// The German lines shown instead of the screen while the terminal is too small.
std::vector<std::string> size_message(TerminalSize now);

// DECSCUSR as found at start; kUnknownShape gives the terminal's default (0).
inline constexpr int kUnknownShape = -1;

// What hands the terminal back after a crash, at any moment: attributes reset,
// the cursor shape found at start, the cursor visible, the kitty keyboard
// protocol popped.
std::string emergency_restore(int start_shape, bool pop_kitty);

class Renderer {
 public:
  // The bytes that bring the terminal from what it shows to this frame, or to
  // the size message while it is too small. Empty when nothing changed.
  std::string render(const Frame& frame, TerminalSize size);

  // The terminal's contents are unknown (it was resized): the next render
  // draws everything.
  void invalidate();

  // The emergency restore, with the cursor first put where the last frame has
  // it, so what follows the program starts there.
  std::string hand_back(int start_shape, bool pop_kitty) const;

 private:
  enum class Shown { kNothing, kFrame, kMessage };

  // What the terminal's cursor and pen are known to be.
  struct Pen {
    std::uint8_t fg = 7;
    std::uint8_t bg = 0;
    bool blink = false;
    bool known = false;
  };
  struct Writer {
    Pen pen;
    int row = 0;     // 0: unknown
    int column = 0;  // 81: after column 80, a wrap pending
    void set_pen(std::string& out, const Cell& cell);
    void put(std::string& out, const Cell& cell);
    void move_to(std::string& out, const Frame& frame, int row, int column);
  };

  std::string render_message(TerminalSize size);
  bool echo_at_cursor(const Frame& frame, std::string& out);

  Shown shown_ = Shown::kNothing;
  TerminalSize message_size_{};
  Frame sent_{};
  Writer writer_{};
  bool cursor_visible_ = true;  // until we hide it
  CursorShape shape_sent_ = CursorShape::kHidden;
};

}  // namespace platform
