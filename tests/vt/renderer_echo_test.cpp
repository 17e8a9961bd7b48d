// Typed text at the cursor: the cells alone, without hiding and showing the
// cursor, wherever writing them leaves the terminal's cursor where it belongs.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "renderer.h"

namespace platform {
namespace {

constexpr TerminalSize kFull{25, 80};
constexpr std::uint8_t kYellow = 14;

Cell& at(Frame& frame, int row, int column) {
  return frame.cells[(row - 1) * Frame::kColumns + (column - 1)];
}

// A prompt on row 18: the text "14" in yellow from column 60, the cursor after it.
Frame prompt() {
  Frame frame;
  at(frame, 18, 60) = Cell{'1', kYellow, 0, false};
  at(frame, 18, 61) = Cell{'4', kYellow, 0, false};
  frame.cursor_row = 18;
  frame.cursor_column = 62;
  frame.cursor = CursorShape::kUnderline;
  return frame;
}

struct EchoCase {
  const char* what;
  void (*change)(Frame&);
  std::string bytes;
};

const std::vector<EchoCase> kCases = {
    {"one digit at the end of the entry",
     [](Frame& f) {
       at(f, 18, 62) = Cell{'2', kYellow, 0, false};
       f.cursor_column = 63;
     },
     "2"},
    {"keys that came together",
     [](Frame& f) {
       at(f, 18, 62) = Cell{'.', kYellow, 0, false};
       at(f, 18, 63) = Cell{'5', kYellow, 0, false};
       f.cursor_column = 64;
     },
     ".5"},
    {"a digit in another colour",
     [](Frame& f) {
       at(f, 18, 62) = Cell{'2', 12, 0, false};
       f.cursor_column = 63;
     },
     "\x1b[91m2"},
    {"a digit and a change elsewhere",
     [](Frame& f) {
       at(f, 18, 62) = Cell{'2', kYellow, 0, false};
       at(f, 1, 1) = Cell{'#', kYellow, 0, false};
       f.cursor_column = 63;
     },
     "\x1b[?25l\x1b[H#\x1b[18;62H2\x1b[?25h"},
    {"Backspace: the cursor goes back",
     [](Frame& f) {
       at(f, 18, 61) = Cell{' ', 7, 0, false};
       f.cursor_column = 61;
     },
     "\x1b[?25l\x1b[18;61H \x1b[18;61H\x1b[?25h"},
    {"inserted before the text: cells after the cursor move",
     [](Frame& f) {
       at(f, 18, 59) = Cell{'3', kYellow, 0, false};
     },
     "\x1b[?25l\x1b[18;59H314\x1b[?25h"},
};

TEST(RendererEcho, TypedCellsAloneWhereTheCursorEndsRightAfterThem) {
  for (const EchoCase& c : kCases) {
    SCOPED_TRACE(c.what);
    Renderer r;
    Frame frame = prompt();
    r.render(frame, kFull);
    c.change(frame);
    const std::string bytes = r.render(frame, kFull);
    EXPECT_EQ(bytes, c.bytes);
    // Whatever way it went, the renderer knows what the terminal shows now.
    EXPECT_EQ(r.render(frame, kFull), "");
  }
}

TEST(RendererEcho, AfterAnEchoTheNextChangesAreMeasuredFromTheEchoedCells) {
  Renderer r;
  Frame frame = prompt();
  r.render(frame, kFull);
  std::string typed;
  for (int i = 0; i < 5; ++i) {
    at(frame, 18, 62 + i) = Cell{static_cast<std::uint8_t>('5' + i), kYellow, 0, false};
    frame.cursor_column = 63 + i;
    typed += r.render(frame, kFull);
  }
  EXPECT_EQ(typed, "56789");
  // Then the cursor hidden: one sequence, no move.
  frame.cursor = CursorShape::kHidden;
  EXPECT_EQ(r.render(frame, kFull), "\x1b[?25l");
}

TEST(RendererEcho, TheLastColumnKeepsTheHideAndShow) {
  // Column 80 leaves the terminal's cursor in a pending wrap, not at 80.
  Renderer r;
  Frame frame = prompt();
  frame.cursor_column = 80;
  r.render(frame, kFull);
  at(frame, 18, 80) = Cell{'9', kYellow, 0, false};
  const std::string bytes = r.render(frame, kFull);
  EXPECT_EQ(bytes.substr(0, 6), "\x1b[?25l");
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "\x1b[?25h");
}

}  // namespace
}  // namespace platform
