// The bytes for the terminal: a frame against what the terminal shows now, as
// cursor moves, SGR and UTF-8 glyphs. Pure, so the bytes can be tested.
//
// Colours are the palette numbers of the text screen, whose order is not ANSI's.
// Every cell gets an explicit background, so black is black on a light terminal
// too. A blank shows only its background and blink: its foreground is not sent.
// Where erasing does not fill with the current background (GNU screen), black
// areas are written as blanks. A monochrome terminal gets no colour at all:
// cells on a light background are shown in reverse video.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame.h"
#include "terminal_replies.h"
#include "terminal_traits.h"

namespace platform {

struct TerminalSize {
  int rows = 0;
  int columns = 0;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// Whether the whole 80x25 screen fits.
bool fits(TerminalSize size);

// The German lines shown instead of the screen while the terminal is too small.
// In tmux, one row short: how to get it from the status line. The last line
// names the way out (Ctrl+C).
std::vector<std::string> size_message(TerminalSize now, bool tmux = false);

// Asks the terminal to make its window this size (xterm's window operation 8).
std::string resize_request(TerminalSize size);

// What hands the terminal back, at any moment: attributes reset, the cursor
// shape found at start and its default colour, the cursor visible, the kitty
// keyboard protocol popped. The crash path sends it as it is.
struct HandBack {
  int start_shape = kUnknownShape;
  bool pop_kitty = false;
  std::string colours;  // what gives the cursor (or foreground) colour back
  // The window size to give back (only at the end, and only one we changed).
  std::optional<TerminalSize> window;
};
std::string emergency_restore(const HandBack& what);

class Renderer {
 public:
  explicit Renderer(const TerminalTraits& traits = {});
  Renderer(const Renderer&) = delete;  // its writer points at its traits
  Renderer& operator=(const Renderer&) = delete;

  // The secondary device attributes have told: the next frame is drawn whole
  // when the screen now needs blanks where it had erases.
  void set_back_colour_erase(bool erase);
  const TerminalTraits& traits() const { return traits_; }
  // The terminal's own colours, as it answered OSC 10 and 12 queries (empty:
  // no answer). mlterm's foreground is used for the cursor only when it can be
  // given back this way: its OSC 110 and 112 leave text undrawn.
  void set_colours_found(std::string foreground, std::string cursor);
  // The bytes that give the terminal its own cursor colour back.
  std::string colour_restore() const;

  // The bytes that bring the terminal from what it shows to this frame, or to
  // the size message while it is too small. Empty when nothing changed.
  std::string render(const Frame& frame, TerminalSize size);

  // The terminal's contents are unknown (it was resized): the next render
  // draws everything.
  void invalidate();

  // The hand-back, with the cursor first put where the last frame has it, so
  // what follows the program starts there. A cleared screen is cleared again
  // in the terminal's own colours, cursor at the top left. After it the
  // terminal's contents count as unknown: a later render draws everything.
  std::string hand_back(const HandBack& what);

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
    const TerminalTraits* traits = nullptr;
    Pen pen;
    int row = 0;     // 0: unknown
    int column = 0;  // 81: after column 80, a wrap pending
    // A blank's foreground is sent only when with_fg says so.
    void set_pen(std::string& out, const Cell& cell, bool with_fg = false);
    void change_pen(std::string& out, const Cell& cell, bool shows_fg);
    void put(std::string& out, const Cell& cell, bool with_fg = false);
    void move_to(std::string& out, const Frame& frame, int row, int column);
  };

  std::string render_message(TerminalSize size);
  // The cells that differ from what was sent; whether there were any.
  bool render_cells(const Frame& frame, std::string& out);
  // The cursor of the frame: hidden, or its place, colour and shape shown.
  void render_cursor(const Frame& frame, bool cells_sent, std::string& out);
  // OSC 12 (or 10) where the colour under the cursor is not the one sent.
  void send_cursor_colour(int colour, std::string& out);
  bool echo_at_cursor(const Frame& frame, std::string& out);
  // Every cell of the terminal black, by an erase or by blanks.
  void erase(std::string& out, TerminalSize size);
  Writer fresh_writer() const;

  TerminalTraits traits_;

  Shown shown_ = Shown::kNothing;
  TerminalSize message_size_{};
  Frame sent_{};
  Writer writer_{};
  bool cursor_visible_ = true;  // until we hide it
  CursorShape shape_sent_ = CursorShape::kHidden;
  int cursor_colour_sent_ = -1;  // palette colour set by OSC 12, -1 none
  std::string foreground_found_;
  std::string cursor_found_;
  int cursor_cell_fg_ = -1;  // foreground sent for the blank under the cursor
};

}  // namespace platform
