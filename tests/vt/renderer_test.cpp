// The renderer's bytes: what a frame costs on the wire and which sequences it uses.
#include "renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cp437_glyphs.h"
#include "model_terminal.h"
#include "utf8.h"

namespace platform {
namespace {

using model_terminal::ModelCell;
using model_terminal::ModelTerminal;

constexpr std::string_view kClearBlack = "\x1b[?25l\x1b[0;37;40m\x1b[2J";
constexpr TerminalSize kFull{25, 80};

Cell& at(Frame& frame, int row, int column) {
  return frame.cells[(row - 1) * Frame::kColumns + (column - 1)];
}
const Cell& at(const Frame& frame, int row, int column) {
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

// The text screen's palette in ANSI order, as the terminal shows it.
int ansi(std::uint8_t palette) {
  constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[palette & 7] + (palette & 8);
}

// Where the modelled terminal does not show the frame: glyph, background and
// blink of every cell, the foreground of those that are not blank. Empty if it
// shows the frame; sequences the model does not know count too.
std::string mismatches(const ModelTerminal& t, const Frame& frame) {
  std::string out;
  for (const std::string& s : t.unknown) out += "unknown sequence " + s + "; ";
  for (int row = 1; row <= Frame::kRows; ++row)
    for (int column = 1; column <= Frame::kColumns; ++column) {
      const Cell& want = at(frame, row, column);
      const ModelCell& got = t.at(row, column);
      const bool blank = want.ch == ' ' || want.ch == 0;
      const std::string glyph = blank ? " " : std::string(cp437::glyph_utf8(want.ch));
      if (got.text != glyph || got.bg != ansi(want.bg) || got.blink != want.blink ||
          (!blank && got.fg != ansi(want.fg)))
        out += std::to_string(row) + "," + std::to_string(column) + " shows \"" + got.text +
               "\" fg " + std::to_string(got.fg) + " bg " + std::to_string(got.bg) + "; ";
    }
  return out;
}

TEST(Renderer, FirstFrameClearsToBlackAndDrawsOnlyWhatIsNotBlank) {
  Renderer r;
  Frame frame;
  EXPECT_EQ(r.render(frame, kFull), kClearBlack);

  Renderer r2;
  put_text(frame, 1, 1, "AB", 12);
  put_text(frame, 2, 1, "C", 12);
  put_text(frame, 3, 79, "DE", 10);
  const std::string bytes = r2.render(frame, kFull);
  EXPECT_TRUE(bytes.starts_with(kClearBlack));
  ModelTerminal t(kFull, true);
  t.feed(bytes);
  EXPECT_EQ(mismatches(t, frame), "");
  // The clear, each colour once, two moves and the five cells.
  EXPECT_LE(bytes.size(), kClearBlack.size() + 27) << bytes;
}

TEST(Renderer, UnchangedFrameSendsNothingAndOneCellChangeIsSmall) {
  Renderer r;
  Frame frame;
  put_text(frame, 10, 1, "Strahlerl\x84nge =", 15);
  ModelTerminal t(kFull, true);
  t.feed(r.render(frame, kFull));
  EXPECT_EQ(r.render(frame, kFull), "");

  at(frame, 10, 40) = Cell{'7', 14, 0, false};
  const std::string bytes = r.render(frame, kFull);
  t.feed(bytes);
  EXPECT_EQ(mismatches(t, frame), "");
  // A move, the colour and the cell.
  EXPECT_LE(bytes.size(), 14u) << bytes;
}

TEST(Renderer, NearbyChangesRewriteTheCellsBetweenInsteadOfMoving) {
  Renderer r;
  Frame frame;
  put_text(frame, 5, 1, "abcdefgh", 7);
  ModelTerminal t(kFull, true);
  t.feed(r.render(frame, kFull));
  at(frame, 5, 2) = Cell{'X', 7, 0, false};
  at(frame, 5, 5) = Cell{'Y', 7, 0, false};
  const std::string bytes = r.render(frame, kFull);
  t.feed(bytes);
  EXPECT_EQ(mismatches(t, frame), "");
  // "\ra" and "cd" again are cheaper than cursor positions.
  EXPECT_LE(bytes.size(), 6u) << bytes;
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

TEST(Renderer, BlanksCarryTheirBackgroundAndBlinkButNotTheirForeground) {
  Renderer r;
  Frame frame;
  // The closing question's bar: blinking blanks on light grey, then text.
  put_text(frame, 25, 1, "  ", 16 - 16, 7, true);
  put_text(frame, 25, 3, "N", 0, 7, true);
  const std::string first = r.render(frame, kFull);
  EXPECT_EQ(first, std::string(kClearBlack) + "\x1b[25H\x1b[5;47m  \x1b[30mN");
  ModelTerminal t(kFull, true);
  t.feed(first);

  // A blank that changes only its foreground looks the same: nothing to send.
  at(frame, 25, 1).fg = 12;
  EXPECT_EQ(r.render(frame, kFull), "");
  // Code 0 shows as a blank too.
  at(frame, 25, 2).ch = 0;
  EXPECT_EQ(r.render(frame, kFull), "");
  // Its blink does show where blink is a brighter background (urxvt).
  at(frame, 25, 1).blink = false;
  const std::string bytes = r.render(frame, kFull);
  EXPECT_NE(bytes.find("\x1b[25m "), std::string::npos) << bytes;
  t.feed(bytes);
  EXPECT_EQ(mismatches(t, frame), "");
  EXPECT_LE(bytes.size(), 7u) << bytes;
}

TEST(Renderer, AClearedScreenIsOneEraseOnBlack) {
  Renderer r;
  Frame frame;
  put_text(frame, 1, 1, std::string(80, '#'), 9);
  put_text(frame, 25, 26, " Noch", 0, 7, true);
  r.render(frame, kFull);

  const Frame cleared;
  // The erase does not keep the question's blink.
  EXPECT_EQ(r.render(cleared, kFull), "\x1b[25;40m\x1b[2J");
  EXPECT_EQ(r.render(cleared, kFull), "");
  // What follows is drawn against the erased screen.
  Frame next;
  put_text(next, 1, 1, "#", 12);
  EXPECT_EQ(r.render(next, kFull), "\x1b[H\x1b[91m#");
}

TEST(Renderer, CursorShownOnlyWhenTheFrameSaysSo) {
  Renderer r;
  Frame frame;
  frame.cursor_row = 18;
  frame.cursor_column = 30;
  EXPECT_EQ(r.render(frame, kFull), kClearBlack);  // hidden: not even moved

  frame.cursor = CursorShape::kUnderline;
  EXPECT_EQ(r.render(frame, kFull), "\x1b[18;30H\x1b]12;rgb:aa/aa/aa\a\x1b[3 q\x1b[?25h");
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

// The rows of a size message as the renderer sends them: each after its own
// cursor position, from the first row on. Empty if the bytes are not of that form.
std::vector<std::string> message_rows(std::string_view bytes) {
  if (!bytes.starts_with(kClearBlack)) return {};
  bytes.remove_prefix(kClearBlack.size());
  std::vector<std::string> rows;
  while (!bytes.empty()) {
    const std::string cup =
        rows.empty() ? "\x1b[H" : "\x1b[" + std::to_string(rows.size() + 1) + "H";
    if (!bytes.starts_with(cup)) return {};
    bytes.remove_prefix(cup.size());
    const std::size_t end = std::min(bytes.find('\x1b'), bytes.size());
    rows.emplace_back(bytes.substr(0, end));
    bytes.remove_prefix(end);
  }
  return rows;
}

std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    words.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// The rows hold the paragraph's words in order, broken at blanks: each row as
// many words as fit in `width` columns, no row wider.
void expect_wrapped(const std::vector<std::string>& rows, std::string_view paragraph, int width) {
  const std::vector<std::string> words = words_of(paragraph);
  std::size_t next = 0;
  for (const std::string& row : rows) {
    SCOPED_TRACE(row);
    EXPECT_LE(static_cast<int>(utf8::characters(row)), width);
    for (const std::string& word : words_of(row)) {
      ASSERT_LT(next, words.size());
      EXPECT_EQ(word, words[next++]);
    }
    if (next < words.size()) {
      EXPECT_GT(static_cast<int>(utf8::characters(row + " " + words[next])), width)
          << "the next word would have fit";
    }
  }
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : " ") + line;
  return text;
}

TEST(Renderer, TooSmallShowsTheSizesInGermanUntilItFits) {
  EXPECT_EQ(size_message({24, 80}),
            (std::vector<std::string>{
                "Das Terminalfenster ist zu klein.", "Nötig sind 80 Spalten und 25 Zeilen,",
                "jetzt sind es 80 Spalten und 24 Zeilen.", "Bitte vergrößern Sie das Fenster.",
                "Strg+C beendet das Programm."}));
  EXPECT_EQ(size_message({1, 1})[2], "jetzt sind es 1 Spalte und 1 Zeile.");

  Renderer r;
  Frame frame;
  put_text(frame, 1, 1, "Titel", 12);
  // Wide enough: a line a row.
  EXPECT_EQ(message_rows(r.render(frame, {24, 80})), size_message({24, 80}));
  EXPECT_EQ(r.render(frame, {24, 80}), "");
  EXPECT_EQ(message_rows(r.render(frame, {24, 79})), size_message({24, 79}));
  // Narrow: each line broken at blanks, no row wider than the terminal (its own
  // wrap would be cut short by the next row's cursor move).
  {
    SCOPED_TRACE("30 columns");
    const std::vector<std::string> rows = message_rows(r.render(frame, {12, 30}));
    EXPECT_EQ(rows.size(), 9u);
    std::size_t row = 0;
    for (const std::string& line : size_message({12, 30})) {
      // Each line starts a row of its own.
      std::vector<std::string> its_rows;
      while (row < rows.size() && joined(its_rows).size() < line.size())
        its_rows.push_back(rows[row++]);
      ASSERT_FALSE(its_rows.empty()) << line;
      EXPECT_EQ(joined(its_rows), line);
      expect_wrapped(its_rows, line, 30);
    }
  }
  // Too few rows for that: one paragraph, as much as fits.
  {
    SCOPED_TRACE("3 rows");
    const std::vector<std::string> rows = message_rows(r.render(frame, {3, 40}));
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_TRUE(joined(size_message({3, 40})).starts_with(joined(rows)));
    expect_wrapped(rows, joined(size_message({3, 40})), 40);
  }
  // A word wider than the terminal is cut.
  const std::vector<std::string> words = words_of(size_message({2, 8})[0]);
  EXPECT_EQ(message_rows(r.render(frame, {2, 8})),
            (std::vector<std::string>{words[0], words[1].substr(0, 8)}));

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
  const std::string bytes = r.render(frame, kFull);
  const Scan s = scan(bytes);
  EXPECT_EQ(s.bad, "");
  EXPECT_NE(s.text.find("←"), std::string::npos);
  // And every cell arrives where it belongs, in its colours.
  ModelTerminal t(kFull, true);
  t.feed(bytes);
  EXPECT_EQ(mismatches(t, frame), "");
}

HandBack with_shape(int shape) {
  HandBack h;
  h.start_shape = shape;
  return h;
}

TEST(Renderer, HandBackPutsTheCursorAtTheScreensCursorAndShowsIt) {
  EXPECT_EQ(emergency_restore(HandBack{}), "\x1b[0m\x1b[0 q\x1b[?25h");
  EXPECT_EQ(emergency_restore(HandBack{4, true, "\x1b]112\a", std::nullopt}),
            "\x1b[0m\x1b[<u\x1b[4 q\x1b]112\a\x1b[?25h");

  Renderer r;
  EXPECT_EQ(r.hand_back(with_shape(2)), "\x1b[0m\x1b[2 q\x1b]112\a\x1b[?25h");
  Frame frame;
  put_text(frame, 3, 1, "Unterbrochen", 10);
  frame.cursor_row = 24;
  frame.cursor_column = 1;
  r.render(frame, kFull);
  EXPECT_EQ(r.hand_back(with_shape(2)), "\x1b[24H\x1b[0m\x1b[2 q\x1b]112\a\x1b[?25h");
  // Taken again (after a stop): everything is drawn anew.
  Renderer fresh;
  EXPECT_EQ(r.render(frame, kFull), fresh.render(frame, kFull));

  // The window size given back comes last.
  EXPECT_EQ(r.hand_back(HandBack{0, false, "", TerminalSize{24, 80}}),
            "\x1b[24H\x1b[0m\x1b[0 q\x1b]112\a\x1b[?25h\x1b[8;24;80t");
}

TEST(Renderer, AClearedLastScreenIsClearedAgainInTheTerminalsOwnColours) {
  Renderer r;
  Frame frame;
  put_text(frame, 12, 21, "Viel Spa\xE1", 15);
  r.render(frame, kFull);
  const Frame cleared;  // light grey on black, as the farewell leaves it
  r.render(cleared, kFull);
  EXPECT_EQ(r.hand_back(HandBack{}), "\x1b[0m\x1b[2J\x1b[H\x1b[0m\x1b[0 q\x1b]112\a\x1b[?25h");

  // Ended while the size message stood: that goes too.
  Renderer small;
  small.render(frame, {24, 80});
  EXPECT_EQ(small.hand_back(HandBack{}).substr(0, 11), "\x1b[0m\x1b[2J\x1b[H");
}

// --- What the bytes look like on a terminal ---------------------------------
//
// A small terminal model: cursor moves, SGR, erase, UTF-8 or single-byte text.
// It can erase with the current background (back-colour erase) or with the
// terminal's own, as GNU screen does. Colours are ANSI numbers, -1 default.
// The title's first rows and the closing question, enough to see every kind of cell.
Frame sample_frame() {
  Frame f;
  for (Cell& c : f.cells) c = Cell{' ', 10, 0, false};
  put_text(f, 1, 1, std::string(80, '#'), 9);
  put_text(f, 2, 1, " DIE DROLM-ANTENNE", 12);
  put_text(f, 10, 21, "\xC9\xCD\xCD\xBB \xED\xC4\xEC 50 \xEA \xDB", 15);
  put_text(f, 25, 26, " Noch eine Berechnung (J/N) ? ", 0, 7, true);
  return f;
}

int black_cells_missing(const ModelTerminal& t, TerminalSize size) {
  int missing = 0;
  for (int row = 1; row <= size.rows; ++row)
    for (int column = 1; column <= size.columns; ++column) {
      const int bg = t.at(row, column).bg;
      const bool bar = row == 25 && column >= 26 && column < 56;
      if (bg != (bar ? 7 : 0)) ++missing;
    }
  return missing;
}

// Cells whose blink on the terminal is not the frame's: where blink is a
// brighter background (urxvt), each of them is a grey or white blot.
int blink_wrong(const ModelTerminal& t, const Frame& frame) {
  int wrong = 0;
  for (int row = 1; row <= Frame::kRows; ++row)
    for (int column = 1; column <= Frame::kColumns; ++column)
      if (t.at(row, column).blink != at(frame, row, column).blink) ++wrong;
  return wrong;
}

TEST(Renderer, EveryCellBlinksExactlyWhenItsCellDoesBlanksToo) {
  for (bool bce : {true, false}) {
    SCOPED_TRACE(bce ? "back-colour erase" : "blanks for black");
    Renderer r(TerminalTraits{.back_colour_erase = bce});
    ModelTerminal t(kFull, bce);
    // The closing question, with blanks inside its bar, under the result lines.
    Frame question = sample_frame();
    put_text(question, 20, 1, "    gewickelt, 16 Windungen und eine Induktivit\x84t", 12);
    t.feed(r.render(question, kFull));
    EXPECT_EQ(blink_wrong(t, question), 0);

    // J: the title is drawn over it. Its blanks over the old texts come after
    // the question's blink was last sent.
    Frame title;
    for (Cell& c : title.cells) c = Cell{' ', 9, 0, false};
    put_text(title, 1, 1, std::string(80, '#'), 9);
    put_text(title, 15, 21, "3 - Programm beenden", 15);
    t.feed(r.render(title, kFull));
    EXPECT_EQ(blink_wrong(t, title), 0);

    // N: the farewell's cleared screen, and its blinking star.
    t.feed(r.render(question, kFull));
    const Frame cleared;
    t.feed(r.render(cleared, kFull));
    Frame farewell = cleared;
    at(farewell, 4, 40) = Cell{'*', 12, 0, true};
    put_text(farewell, 5, 39, "***", 9);
    t.feed(r.render(farewell, kFull));
    EXPECT_EQ(blink_wrong(t, farewell), 0);
  }
}

TEST(Renderer, WithoutBackColourEraseEveryCellIsBlackAsWithIt) {
  for (TerminalSize size : {kFull, TerminalSize{30, 100}}) {
    ModelTerminal with(size, true);
    Renderer erasing;
    with.feed(erasing.render(sample_frame(), size));
    EXPECT_EQ(black_cells_missing(with, size), 0) << "a terminal that erases in colour";

    // The same bytes on GNU screen: only the cells written are black.
    ModelTerminal screen(size, false);
    Renderer erasing_again;
    screen.feed(erasing_again.render(sample_frame(), size));
    EXPECT_GT(black_cells_missing(screen, size), 1000) << "the fault this form mends";

    ModelTerminal screen2(size, false);
    Renderer blanks(TerminalTraits{.back_colour_erase = false});
    Frame frame = sample_frame();
    screen2.feed(blanks.render(frame, size));
    EXPECT_EQ(black_cells_missing(screen2, size), 0) << size.rows << "x" << size.columns;
    EXPECT_EQ(screen2.text(2, 1, 18), " DIE DROLM-ANTENNE");

    // A cleared screen, then a resize: still black everywhere.
    const Frame cleared;
    frame = cleared;
    put_text(frame, 25, 26, " Noch eine Berechnung (J/N) ? ", 0, 7, true);
    screen2.feed(blanks.render(cleared, size));
    screen2.feed(blanks.render(frame, size));
    EXPECT_EQ(black_cells_missing(screen2, size), 0) << "after a clear";
    EXPECT_EQ(screen2.text(2, 1, 18), std::string(18, ' '));
    blanks.invalidate();
    screen2.feed(blanks.render(frame, size));
    EXPECT_EQ(black_cells_missing(screen2, size), 0) << "after a redraw";
  }
}

TEST(Renderer, WithoutBackColourEraseTheSizeMessageStandsOnBlack) {
  const TerminalSize small{24, 80};
  ModelTerminal screen(small, false);
  Renderer r(TerminalTraits{.back_colour_erase = false});
  screen.feed(r.render(sample_frame(), small));
  EXPECT_EQ(screen.text(1, 1, 33), "Das Terminalfenster ist zu klein.");
  for (int row = 1; row <= small.rows; ++row)
    for (int column = 1; column <= small.columns; ++column)
      ASSERT_EQ(screen.at(row, column).bg, 0) << row << "," << column;
}

TEST(Renderer, TheDeviceAttributesCanTakeBackColourEraseAwayLater) {
  Renderer r;
  const Frame frame = sample_frame();
  r.render(frame, kFull);
  r.set_back_colour_erase(false);
  ModelTerminal screen(kFull, false);
  screen.feed(r.render(frame, kFull));  // drawn whole again, with blanks
  EXPECT_EQ(black_cells_missing(screen, kFull), 0);
}

TEST(Renderer, MonochromeKeepsTheLayoutReversesTheBarAndKeepsBlink) {
  const Frame frame = sample_frame();
  ModelTerminal colour(kFull, true);
  Renderer coloured;
  colour.feed(coloured.render(frame, kFull));

  ModelTerminal mono(kFull, true);
  Renderer r(TerminalTraits{.colour = false, .back_colour_erase = false});
  mono.feed(r.render(frame, kFull));
  for (int code : mono.sgr_seen)
    EXPECT_TRUE(code == 0 || code == 5 || code == 25 || code == 7 || code == 27) << "SGR " << code;
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(mono.text(row, 1, 80), colour.text(row, 1, 80)) << "row " << row;
    for (int column = 1; column <= 80; ++column) {
      const ModelCell& c = mono.at(row, column);
      const bool bar = row == 25 && column >= 26 && column < 56;
      EXPECT_EQ(c.fg, -1);
      EXPECT_EQ(c.bg, -1);
      EXPECT_EQ(c.reverse, bar) << row << "," << column;
      if (c.text != " ") {
        EXPECT_EQ(c.blink, bar) << row << "," << column;
      }
    }
  }
  // The cursor keeps the terminal's colour: it shows on the terminal's own background.
  Frame prompt = frame;
  prompt.cursor = CursorShape::kUnderline;
  prompt.cursor_row = 18;
  prompt.cursor_column = 60;
  mono.feed(r.render(prompt, kFull));
  EXPECT_TRUE(mono.osc.empty());
  EXPECT_EQ(r.hand_back(HandBack{}).find("\x1b]"), std::string::npos);
}

TEST(Renderer, TheCursorTakesTheColourOfItsCellAsThePcsDoes) {
  Renderer r;
  Frame frame = sample_frame();
  frame.cursor = CursorShape::kUnderline;
  frame.cursor_row = 18;
  frame.cursor_column = 60;  // a light green blank
  ModelTerminal t(kFull, true);
  t.feed(r.render(frame, kFull));
  EXPECT_EQ(t.osc, (std::vector<std::string>{"12;rgb:55/ff/55"}));
  at(frame, 18, 60) = Cell{'1', 10, 0, false};
  frame.cursor_column = 61;
  t.feed(r.render(frame, kFull));
  EXPECT_EQ(t.osc.size(), 1u) << "same colour: not sent again";
  at(frame, 18, 62) = Cell{' ', 15, 0, false};
  frame.cursor_column = 62;
  t.feed(r.render(frame, kFull));
  EXPECT_EQ(t.osc.back(), "12;rgb:ff/ff/ff");

  // mlterm: its default foreground, and only where it told what that is.
  Renderer mlterm(TerminalTraits{.cursor_colour_by_foreground = true});
  ModelTerminal m(kFull, true);
  m.feed(mlterm.render(frame, kFull));
  EXPECT_TRUE(m.osc.empty());
  EXPECT_EQ(mlterm.hand_back({}).find("\x1b]"), std::string::npos) << "no OSC 110: it blanks text";
  mlterm.set_colours_found("rgb:0000/0000/0000", "");
  m.feed(mlterm.render(frame, kFull));
  EXPECT_EQ(m.osc, (std::vector<std::string>{"10;rgb:ff/ff/ff"}));
  EXPECT_EQ(mlterm.hand_back({}),
            "\x1b[18;62H\x1b[0m\x1b[0 q\x1b]10;rgb:0000/0000/0000\x1b\\\x1b[?25h");

  Renderer linux_console(TerminalTraits{.cursor_colour = false});
  const std::string bytes = linux_console.render(frame, kFull) + linux_console.hand_back({});
  EXPECT_EQ(bytes.find("\x1b]"), std::string::npos);
}

// The cursor colour a terminal is left with: the OSC 12 and OSC 112 in the
// bytes, taken as a terminal takes them that honours the reset or not.
std::string cursor_colour_after(std::string_view bytes, bool honours_reset, std::string colour) {
  for (std::size_t at = bytes.find("\x1b]"); at != std::string_view::npos;
       at = bytes.find("\x1b]", at + 2)) {
    const std::size_t end = std::min(bytes.find('\a', at), bytes.find("\x1b\\", at));
    const std::string_view osc = bytes.substr(at + 2, end - at - 2);
    if (osc.substr(0, 3) == "12;") colour = osc.substr(3);
    if (osc == "112" && honours_reset) colour = "its own";
  }
  return colour;
}

TEST(Renderer, TheCursorGetsItsOwnColourBackByResetWhereTheTerminalTakesIt) {
  struct Case {
    const char* terminal;
    TerminalTraits traits;
    const char* answered;  // to the cursor colour query; "" for none
    bool honours_reset;    // OSC 112
    const char* left;      // the cursor colour after the hand-back
  } cases[] = {
      {"xterm", {}, "rgb:ffff/ffff/ffff", true, "its own"},
      // Its inverted cursor (the cell's colours swapped) is answered as black.
      {"alacritty", {}, "rgb:0000/0000/0000", true, "its own"},
      {"no answer", {}, "", true, "its own"},
      {"without the reset", {}, "rgb:1234/5678/9abc", false, "rgb:1234/5678/9abc"},
      // urxvt: no answer and no reset, but its cursor is a palette colour.
      {"urxvt", {.cursor_palette_index = "0"}, "", false, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terminal);
    Renderer r(c.traits);
    r.set_colours_found("rgb:c5c5/c8c8/c6c6", c.answered);
    Frame frame = sample_frame();
    frame.cursor = CursorShape::kUnderline;
    frame.cursor_row = 18;
    frame.cursor_column = 60;
    const std::string shown = r.render(frame, kFull);
    const std::string during = cursor_colour_after(shown, c.honours_reset, c.left);
    EXPECT_EQ(during, "rgb:55/ff/55") << "the prompt's cursor in its cell's colour";
    EXPECT_EQ(cursor_colour_after(r.hand_back({}), c.honours_reset, during), c.left);
    // The same on a crash or a stop.
    EXPECT_EQ(cursor_colour_after(r.colour_restore(), c.honours_reset, during), c.left);
  }
}

TEST(Renderer, WithoutACursorColourTheBlankUnderTheCursorGetsItsForeground) {
  // mlterm and the Linux console draw the cursor in the colour of its cell.
  Renderer r(TerminalTraits{.cursor_colour = false});
  Frame frame = sample_frame();  // light green blanks
  frame.cursor = CursorShape::kUnderline;
  frame.cursor_row = 18;
  frame.cursor_column = 60;
  ModelTerminal t(kFull, true);
  t.feed(r.render(frame, kFull));
  EXPECT_EQ(t.at(18, 60).fg, 10) << "light green, ANSI 10";
  // Typed: the new blank under the cursor gets its colour too.
  at(frame, 18, 60) = Cell{'1', 14, 0, false};
  at(frame, 18, 61).fg = 12;
  frame.cursor_column = 61;
  const std::string typed = r.render(frame, kFull);
  EXPECT_EQ(typed, "\x1b[?25l\x1b[93m1\x1b[91m \x1b[18;61H\x1b[?25h");
  t.feed(typed);
  EXPECT_EQ(t.at(18, 60).text, "1");
  EXPECT_EQ(t.at(18, 61).fg, 9) << "light red, ANSI 9";
  EXPECT_EQ(r.render(frame, kFull), "") << "told once";
}

TEST(Renderer, ALatin1TerminalGetsItsOwnBytesAndStandInsButNoC1Control) {
  Renderer r(TerminalTraits{.charset = Charset("ISO-8859-1")});
  Frame frame = sample_frame();
  put_text(frame, 3, 1, "F\x9AR Spa\xE1 \x84\x94\x81", 7);
  const std::string bytes = r.render(frame, kFull);
  for (char b : bytes)
    EXPECT_FALSE(static_cast<unsigned char>(b) >= 0x80 && static_cast<unsigned char>(b) < 0xA0)
        << "byte " << int(static_cast<unsigned char>(b));
  ModelTerminal t(kFull, true);
  t.single_byte();
  t.feed(bytes);
  EXPECT_EQ(t.text(3, 1, 12), "F\xDCR Spa\xDF \xE4\xF6\xFC");
  EXPECT_EQ(t.text(10, 21, 15), "+==+ o-8 50 O #");

  // The size message too.
  const std::string message = r.render(frame, {24, 80});
  EXPECT_NE(message.find("N\xF6tig sind 80 Spalten"), std::string::npos);
  EXPECT_NE(message.find("vergr\xF6\xDF"
                         "ern"),
            std::string::npos);
}

TEST(Renderer, InTmuxTheSizeMessageTellsHowToGetTheStatusLinesRow) {
  // Before the way out, which stays the last line.
  EXPECT_EQ(size_message({24, 80}, true)[4],
            "In tmux gibt \"tmux set status off\" die fehlende Zeile frei.");
  EXPECT_EQ(size_message({24, 80}, true).size(), 6u);
  EXPECT_EQ(size_message({20, 80}, true).size(), 5u) << "a whole row more would not do";
  EXPECT_EQ(size_message({24, 80}, false).size(), 5u);
}

TEST(Renderer, ResizeRequestIsTheWindowOperation) {
  EXPECT_EQ(resize_request({25, 80}), "\x1b[8;25;80t");
}

}  // namespace
}  // namespace platform
