// A small program on the real terminal code, for the harness's own tests: it
// shows a fixed frame and obeys single keys.
//   q  hand the terminal back, then try to draw once more (nothing may
//      appear) and hand back again, and exit 0
//   u  underline cursor at row 18, column 30;  b  block cursor at row 18, column 31
//   h  cursor hidden;  x  one cell changes (row 12, column 40: yellow "X")
//   g  the bell;  s  crash (SIGSEGV)
// Any other byte is shown on row 10 from column 8; bytes typed before the start
// are shown on row 9 from column 7.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string_view>

#include "signals.h"
#include "terminal.h"

namespace {

using platform::Cell;
using platform::CursorShape;
using platform::Frame;

Cell& at(Frame& f, int row, int column) {
  return f.cells[(row - 1) * Frame::kColumns + (column - 1)];
}

void put(Frame& f, int row, int column, std::string_view text, std::uint8_t fg, std::uint8_t bg = 0,
         bool blink = false) {
  for (char ch : text) at(f, row, column++) = Cell{static_cast<std::uint8_t>(ch), fg, bg, blink};
}

Frame make_frame(bool kitty) {
  Frame f;
  for (int p = 0; p < 16; ++p)
    put(f, 1, 1 + p, std::string_view("ABCDEFGHIJKLMNOP").substr(p, 1), p);
  for (int b = 0; b < 8; ++b) put(f, 1, 21 + b, "#", 15, b);
  put(f, 2, 1, "Blink", 12, 0, true);
  put(f, 2, 7, "N", 0, 7, true);
  put(f, 2, 9, "   ", 0, 7);
  for (int code = 0; code < 256; ++code)
    at(f, 4 + code / 80, 1 + code % 80) = Cell{static_cast<std::uint8_t>(code), 7, 0, false};
  put(f, 9, 1, "Fr\x81h:", 7);
  put(f, 10, 1, "Taste:", 7);
  if (kitty) put(f, 11, 1, "kitty", 7);
  put(f, 24, 80, "E", 14);
  put(f, 25, 1, "Zeile 25", 10);
  put(f, 25, 80, "Z", 13);
  return f;
}

}  // namespace

int main() {
  auto terminal = platform::Terminal::open();
  if (!terminal) {
    std::fputs("\r\nFehler w\xC3\xA4hrend der Laufzeitinitialisierung\r\n", stdout);
    return 1;
  }
  platform::Display& display = terminal->display();
  terminal->await_answers();
  Frame frame = make_frame(terminal->kitty_keyboard());
  int early_column = 7;
  for (char ch : terminal->take_early_input())
    if (early_column <= 80) at(frame, 9, early_column++) = Cell{static_cast<std::uint8_t>(ch), 11};
  int typed_column = 8;
  display.present(frame);

  for (;;) {
    pollfd fds[2] = {{terminal->fd(), POLLIN, 0}, {platform::signals::wake_fd(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return 2;
    }
    if (fds[1].revents) {
      const platform::signals::Pending pending = platform::signals::take_pending();
      if (pending.terminate) {
        terminal->restore();
        platform::signals::die_by(pending.terminate);
      }
      if (pending.resized) terminal->resized();
    }
    if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char bytes[64];
    const ssize_t n = ::read(terminal->fd(), bytes, sizeof bytes);
    if (n <= 0) {
      terminal->restore();
      return 3;
    }
    for (ssize_t i = 0; i < n; ++i) {
      switch (bytes[i]) {
        case 'q':
          terminal->restore();
          at(frame, 12, 1) = Cell{'!', 15, 4, false};
          display.present(frame);
          display.bell();
          terminal->restore();
          return 0;
        case 'g':
          display.bell();
          break;
        case 'u':
          frame.cursor = CursorShape::kUnderline;
          frame.cursor_row = 18;
          frame.cursor_column = 30;
          break;
        case 'b':
          frame.cursor = CursorShape::kBlock;
          frame.cursor_row = 18;
          frame.cursor_column = 31;
          break;
        case 'h':
          frame.cursor = CursorShape::kHidden;
          break;
        case 'x':
          at(frame, 12, 40) = Cell{'X', 14, 0, false};
          break;
        case 's':
          std::raise(SIGSEGV);
          break;
        default:
          if (typed_column <= 80)
            at(frame, 10, typed_column++) = Cell{static_cast<std::uint8_t>(bytes[i]), 15};
      }
    }
    display.present(frame);
  }
}
