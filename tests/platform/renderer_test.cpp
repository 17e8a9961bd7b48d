// The renderer's bytes: what a frame costs on the wire and which sequences it uses.
#include "renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "cp437_glyphs.h"

namespace platform {
namespace {

constexpr std::string_view kClearBlack = "\x1b[?25l\x1b[0;37;40m\x1b[2J";
constexpr TerminalSize kFull{25, 80};

Cell& at(Frame& frame, int row, int column) {
  return frame.cells[(row - 1) * Frame::kColumns + (column - 1)];
}

void put_text(Frame& frame, int row, int column, std::string_view cp437, std::uint8_t fg,
              std::uint8_t bg = 0, bool blink = false) {
  for (char ch : cp437)
    at(frame, row, column++) = Cell{static_cast<std::uint8_t>(ch), fg, bg, blink};
}

// Printable text between the escape sequences: every control byte in the
// output must belong to a sequence of ours.
struct Scan {
  std::string text;
  int sequences = 0;
  std::string bad;  // what does not belong
};

Scan scan(std::string_view bytes) {
  Scan s;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1B) {
      std::size_t j = i + 1;
      if (j >= bytes.size() || bytes[j] != '[') {
        s.bad += "ESC not followed by [";
        continue;
      }
      ++j;
      while (j < bytes.size() &&
             std::string_view("0123456789;?< ").find(bytes[j]) != std::string_view::npos)
        ++j;
      if (j >= bytes.size() ||
          std::string_view("HJmhlqu").find(bytes[j]) == std::string_view::npos) {
        s.bad += "unknown sequence";
      }
      ++s.sequences;
      i = j;
    } else if (b == '\r' || b == '\n') {
      s.text += static_cast<char>(b);
    } else if (b < 0x20 || b == 0x7F) {
      s.bad += "control byte " + std::to_string(b) + "; ";
    } else {
      s.text += static_cast<char>(b);
    }
  }
  // C1 controls in UTF-8 are C2 80 - C2 9F.
  for (std::size_t i = 0; i + 1 < s.text.size(); ++i) {
    if (static_cast<unsigned char>(s.text[i]) == 0xC2 &&
        static_cast<unsigned char>(s.text[i + 1]) < 0xA0)
      s.bad += "C1 control; ";
  }
  return s;
}

TEST(Renderer, FirstFrameClearsToBlackAndDrawsOnlyWhatIsNotBlank) {
  Renderer r;
  Frame frame;
  EXPECT_EQ(r.render(frame, kFull), kClearBlack);

  Renderer r2;
  put_text(frame, 1, 1, "AB", 12);
  put_text(frame, 2, 1, "C", 12);
  put_text(frame, 3, 79, "DE", 10);
  EXPECT_EQ(r2.render(frame, kFull),
            std::string(kClearBlack) + "\x1b[H\x1b[91mAB\r\nC\x1b[3;79H\x1b[92mDE");
}

TEST(Renderer, UnchangedFrameSendsNothingAndOneCellChangeIsSmall) {
  Renderer r;
  Frame frame;
  put_text(frame, 10, 1, "Strahlerl\x84nge =", 15);
  r.render(frame, kFull);
  EXPECT_EQ(r.render(frame, kFull), "");

  at(frame, 10, 40) = Cell{'7', 14, 0, false};
  const std::string bytes = r.render(frame, kFull);
  EXPECT_EQ(bytes, "\x1b[10;40H\x1b[93m7");
}

TEST(Renderer, NearbyChangesRewriteTheCellsBetweenInsteadOfMoving) {
  Renderer r;
  Frame frame;
  put_text(frame, 5, 1, "abcdefgh", 7);
  r.render(frame, kFull);
  at(frame, 5, 2) = Cell{'X', 7, 0, false};
  at(frame, 5, 5) = Cell{'Y', 7, 0, false};
  // "\ra" and "cd" again are cheaper than cursor positions.
  EXPECT_EQ(r.render(frame, kFull), "\raXcdY");
}

TEST(Renderer, ColoursInPaletteOrderWithBrightBlinkAndBackground) {
  struct Case {
    std::uint8_t fg, bg;
    bool blink;
    std::string_view sgr;  // after the black clear (37 on 40)
  } cases[] = {
      {0, 0, false, "30"},     {1, 0, false, "34"},   {2, 0, false, "32"},  {3, 0, false, "36"},
      {4, 0, false, "31"},     {5, 0, false, "35"},   {6, 0, false, "33"},  {7, 0, false, ""},
      {8, 0, false, "90"},     {9, 0, false, "94"},   {10, 0, false, "92"}, {11, 0, false, "96"},
      {12, 0, false, "91"},    {13, 0, false, "95"},  {14, 0, false, "93"}, {15, 0, false, "97"},
      {15, 1, false, "97;44"}, {7, 4, false, "41"},   {7, 6, false, "43"},  {0, 7, false, "30;47"},
      {0, 7, true, "5;30;47"}, {12, 0, true, "5;91"},
  };
  for (const Case& c : cases) {
    Renderer r;
    Frame frame;
    at(frame, 1, 1) = Cell{'X', c.fg, c.bg, c.blink};
    std::string expected(kClearBlack);
    expected += "\x1b[H";
    if (!c.sgr.empty()) expected += "\x1b[" + std::string(c.sgr) + "m";
    expected += "X";
    EXPECT_EQ(r.render(frame, kFull), expected)
        << "fg " << int(c.fg) << " bg " << int(c.bg) << " blink " << c.blink;
  }
}

TEST(Renderer, PenChangesAreIncrementalAndBlinkIsSwitchedOff) {
  Renderer r;
  Frame frame;
  at(frame, 1, 1) = Cell{'a', 0, 7, true};
  at(frame, 1, 2) = Cell{'b', 0, 7, false};
  at(frame, 1, 3) = Cell{'c', 9, 7, false};
  at(frame, 1, 4) = Cell{'d', 9, 0, false};
  EXPECT_EQ(r.render(frame, kFull),
            std::string(kClearBlack) + "\x1b[H\x1b[5;30;47ma\x1b[25mb\x1b[94mc\x1b[40md");
}

TEST(Renderer, BlanksCarryTheirBackgroundButNotTheirForeground) {
  Renderer r;
  Frame frame;
  // The closing question's bar: blanks on light grey, then text.
  put_text(frame, 25, 1, "  ", 16 - 16, 7, true);
  put_text(frame, 25, 3, "N", 0, 7, true);
  EXPECT_EQ(r.render(frame, kFull), std::string(kClearBlack) + "\x1b[25H\x1b[47m  \x1b[5;30mN");

  // A blank that changes only its foreground looks the same: nothing to send.
  at(frame, 25, 1).fg = 12;
  at(frame, 25, 1).blink = false;
  EXPECT_EQ(r.render(frame, kFull), "");
  // Code 0 shows as a blank too.
  at(frame, 25, 2).ch = 0;
  EXPECT_EQ(r.render(frame, kFull), "");
}

TEST(Renderer, AClearedScreenIsOneEraseOnBlack) {
  Renderer r;
  Frame frame;
  put_text(frame, 1, 1, std::string(80, '#'), 9);
  put_text(frame, 25, 26, " Noch", 0, 7, true);
  r.render(frame, kFull);

  const Frame cleared;
  EXPECT_EQ(r.render(cleared, kFull), "\x1b[40m\x1b[2J");
  EXPECT_EQ(r.render(cleared, kFull), "");
  // What follows is drawn against the erased screen.
  Frame next;
  put_text(next, 1, 1, "#", 12);
  EXPECT_EQ(r.render(next, kFull), "\x1b[H\x1b[25;91m#");
}

TEST(Renderer, CursorShownOnlyWhenTheFrameSaysSo) {
  Renderer r;
  Frame frame;
  frame.cursor_row = 18;
  frame.cursor_column = 30;
  EXPECT_EQ(r.render(frame, kFull), kClearBlack);  // hidden: not even moved

  frame.cursor = CursorShape::kUnderline;
  EXPECT_EQ(r.render(frame, kFull), "\x1b[18;30H\x1b[3 q\x1b[?25h");
  frame.cursor = CursorShape::kBlock;
  EXPECT_EQ(r.render(frame, kFull), "\x1b[1 q");

  // Typing: the cell alone moves the cursor on (more in renderer_echo_test.cpp).
  at(frame, 18, 30) = Cell{'1', 10, 0, false};
  frame.cursor_column = 31;
  EXPECT_EQ(r.render(frame, kFull), "\x1b[92m1");

  frame.cursor = CursorShape::kHidden;
  EXPECT_EQ(r.render(frame, kFull), "\x1b[?25l");
  EXPECT_EQ(r.render(frame, kFull), "");
}

TEST(Renderer, TooSmallShowsTheSizesInGermanUntilItFits) {
  EXPECT_EQ(size_message({24, 80}),
            (std::vector<std::string>{
                "Das Terminalfenster ist zu klein.", "Nötig sind 80 Spalten und 25 Zeilen,",
                "jetzt sind es 80 Spalten und 24 Zeilen.", "Bitte vergrößern Sie das Fenster."}));
  EXPECT_EQ(size_message({1, 1})[2], "jetzt sind es 1 Spalte und 1 Zeile.");

  Renderer r;
  Frame frame;
  put_text(frame, 1, 1, "Titel", 12);
  const std::string message = r.render(frame, {24, 80});
  EXPECT_EQ(message, std::string(kClearBlack) +
                         "\x1b[HDas Terminalfenster ist zu klein."
                         "\x1b[2HNötig sind 80 Spalten und 25 Zeilen,"
                         "\x1b[3Hjetzt sind es 80 Spalten und 24 Zeilen."
                         "\x1b[4HBitte vergrößern Sie das Fenster.");
  EXPECT_EQ(r.render(frame, {24, 80}), "");
  EXPECT_NE(r.render(frame, {24, 79}).find("jetzt sind es 79 Spalten und 24 Zeilen."),
            std::string::npos);
  // Narrow: each line broken at blanks, no row wider than the terminal (its own
  // wrap would be cut short by the next row's cursor move).
  EXPECT_EQ(r.render(frame, {12, 30}), std::string(kClearBlack) +
                                           "\x1b[HDas Terminalfenster ist zu"
                                           "\x1b[2Hklein."
                                           "\x1b[3HNötig sind 80 Spalten und 25"
                                           "\x1b[4HZeilen,"
                                           "\x1b[5Hjetzt sind es 30 Spalten und"
                                           "\x1b[6H12 Zeilen."
                                           "\x1b[7HBitte vergrößern Sie das"
                                           "\x1b[8HFenster.");
  // Too few rows for that: one paragraph, as much as fits; a word wider than
  // the terminal is cut.
  EXPECT_EQ(r.render(frame, {3, 40}), std::string(kClearBlack) +
                                          "\x1b[HDas Terminalfenster ist zu klein. Nötig"
                                          "\x1b[2Hsind 80 Spalten und 25 Zeilen, jetzt"
                                          "\x1b[3Hsind es 40 Spalten und 3 Zeilen. Bitte");
  EXPECT_EQ(r.render(frame, {2, 8}), std::string(kClearBlack) +
                                         "\x1b[HDas"
                                         "\x1b[2HTerminal");

  // Big enough again: the whole frame, from a black screen.
  EXPECT_EQ(r.render(frame, {30, 100}), std::string(kClearBlack) + "\x1b[H\x1b[91mTitel");
}

TEST(Renderer, InvalidateDrawsEverythingAgain) {
  Renderer r;
  Frame frame;
  put_text(frame, 2, 2, "x", 15);
  const std::string first = r.render(frame, kFull);
  r.invalidate();
  EXPECT_EQ(r.render(frame, kFull), first);
}

TEST(Renderer, GlyphsAreTheirUnicodeShapes) {
  struct Case {
    std::uint8_t code;
    std::string_view utf8;
  } cases[] = {
      {0x00, " "}, {0x01, "☺"}, {0x02, "☻"}, {0x10, "►"}, {0x11, "◄"}, {0x1B, "←"},
      {0x7F, "⌂"}, {0x84, "ä"}, {0x8E, "Ä"}, {0x94, "ö"}, {0x99, "Ö"}, {0x81, "ü"},
      {0x9A, "Ü"}, {0xE1, "ß"}, {0x9B, "¢"}, {0xC9, "╔"}, {0xCD, "═"}, {0xBB, "╗"},
      {0xBA, "║"}, {0xC8, "╚"}, {0xBC, "╝"}, {0xD8, "╪"}, {0xC4, "─"}, {0xC2, "┬"},
      {0xC1, "┴"}, {0xBF, "┐"}, {0xDA, "┌"}, {0xB3, "│"}, {0xC0, "└"}, {0xD9, "┘"},
      {0xDB, "█"}, {0xED, "φ"}, {0xEC, "∞"}, {0xEA, "Ω"}, {0xE6, "µ"}, {0xFF, "\u00A0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cp437::glyph_utf8(c.code), c.utf8) << "code " << int(c.code);
}

TEST(Renderer, NoCellCanSendAControl) {
  // Every code once per row, so ESC (0x1B), CSI (0x9B), BEL, CR and LF are among them.
  Renderer r;
  Frame frame;
  for (int i = 0; i < Frame::kRows * Frame::kColumns; ++i)
    frame.cells[i] = Cell{static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>(i % 16),
                          static_cast<std::uint8_t>(i % 8), i % 3 == 0};
  const Scan s = scan(r.render(frame, kFull));
  EXPECT_EQ(s.bad, "");
  EXPECT_NE(s.text.find("←"), std::string::npos);
}

TEST(Renderer, HandBackPutsTheCursorAtTheScreensCursorAndShowsIt) {
  EXPECT_EQ(emergency_restore(kUnknownShape, false), "\x1b[0m\x1b[0 q\x1b[?25h");
  EXPECT_EQ(emergency_restore(4, true), "\x1b[0m\x1b[<u\x1b[4 q\x1b[?25h");

  Renderer r;
  EXPECT_EQ(r.hand_back(2, false), "\x1b[0m\x1b[2 q\x1b[?25h");
  Frame frame;
  frame.cursor_row = 24;
  frame.cursor_column = 1;
  r.render(frame, kFull);
  EXPECT_EQ(r.hand_back(2, false), "\x1b[24H\x1b[0m\x1b[2 q\x1b[?25h");
}

}  // namespace
}  // namespace platform
