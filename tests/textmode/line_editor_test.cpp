#include "line_editor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cp437.h"
#include "fake_prompt_port.h"

namespace {

using namespace keys;

// Runs the scripted keys through an editor whose text starts at (row, column).
class LineEditorTest : public ::testing::Test {
 protected:
  LineEditor& start(int row, int column) {
    port_.screen().move_cursor(row, column);
    editor_.emplace(port_.screen());
    return *editor_;
  }
  void run() {
    while (port_.keys_left()) {
      const KeyCode key = port_.read_key();
      editor_->carry_out(key, port_);
      ASSERT_NE(port_.screen().column(), TextScreen::kLineFull);
    }
  }
  const InputLine& line() const { return editor_->line(); }
  const TextScreen& screen() { return port_.screen(); }

  FakePromptPort port_;
  std::optional<LineEditor> editor_;
};

struct EditCase {
  const char* name;
  KeyScript keys;
  std::string_view text;
  std::size_t cursor;
  bool insert;
  int bells;
};

// The text starts at row 5, column 11; what the row shows there is the text
// followed by blanks where earlier characters stood.
TEST_F(LineEditorTest, KeysTable) {
  const EditCase cases[] = {
      {"overwrite typing", {"abc"}, "abc", 3, false, 0},
      {"overwrite replaces", {"abcd", kHome, "XY"}, "XYcd", 2, false, 0},
      {"overwrite extends past the end", {"abcd", kLeft, "XYZ"}, "abcXYZ", 6, false, 0},
      {"insert moves the rest", {"abcd", kHome, kIns, "XY"}, "XYabcd", 2, true, 0},
      {"Ctrl+R toggles insert", {"ab", kHome, ctrl('R'), "X"}, "Xab", 1, true, 0},
      {"Ins twice", {kIns, kIns, "ab", kHome, "X"}, "Xb", 1, false, 0},
      {"Backspace", {"abc", kBackspace}, "ab", 2, false, 0},
      {"Backspace at index 0", {"abc", kHome, kBackspace}, "bc", 0, false, 0},
      {"Backspace on nothing", {kBackspace}, "", 0, false, 0},
      {"Backspace keeps insert", {"abc", kIns, kBackspace}, "ab", 2, true, 0},
      {"Del under the cursor", {"abc", kHome, kDel}, "bc", 0, false, 0},
      {"Del at the end", {"abc", kDel}, "abc", 3, false, 0},
      {"Del keeps insert", {"abc", kHome, kIns, kDel}, "bc", 0, true, 0},
      {"Left", {"abc", kLeft, kLeft}, "abc", 1, false, 0},
      {"Left at 0", {"a", kHome, kLeft}, "a", 0, false, 0},
      {"Ctrl+] is Left", {"abc", ctrl(']')}, "abc", 2, false, 0},
      {"Left ends insert", {"abc", kIns, kLeft}, "abc", 2, false, 0},
      {"Right inside", {"ab", kHome, kRight}, "ab", 1, false, 0},
      {"Right at the end types a blank", {"ab", kRight}, "ab ", 3, false, 0},
      {"Right ends insert", {"ab", kIns, kRight}, "ab ", 3, false, 0},
      {"Ctrl+\\ is Right", {"ab", ctrl('\\')}, "ab ", 3, false, 0},
      {"Home and End", {"abc", kHome, kEnd}, "abc", 3, false, 0},
      {"Ctrl+K and Ctrl+N", {"abc", ctrl('K'), "X", ctrl('N'), "Y"}, "XbcY", 4, false, 0},
      {"Home ends insert", {"abc", kIns, kHome}, "abc", 0, false, 0},
      {"Ctrl+End", {"abcdef", kHome, kRight, kRight, kCtrlEnd}, "ab", 2, false, 0},
      {"Ctrl+E ends insert", {"abcdef", kLeft, kIns, ctrl('E')}, "abcde", 5, false, 0},
      {"Esc", {"abc", kEsc}, "", 0, false, 0},
      {"Ctrl+U", {"abc", kIns, ctrl('U')}, "", 0, false, 0},
      {"Tab from 0", {kTab}, "        ", 8, false, 0},
      {"Tab to the next stop", {"abc", kTab, "x"}, "abc     x", 9, false, 0},
      {"Tab at a stop", {"abcdefgh", kTab}, "abcdefgh        ", 16, false, 0},
      {"Tab overwrites", {"abcdefghij", kHome, "x", kTab}, "x       ij", 8, false, 0},
      {"Tab inserts", {"ab", kHome, kIns, kTab}, "        ab", 8, true, 0},
      {"Ctrl+I is Tab", {"a", ctrl('I')}, "a       ", 8, false, 0},
      {"Ctrl+J does nothing but end insert", {"ab", kIns, ctrl('J')}, "ab", 2, false, 0},
      {"Ctrl+T does nothing", {"ab", kIns, ctrl('T')}, "ab", 2, true, 0},
      {"control codes are typed", {ctrl('A'), ctrl('D'), ctrl('Z')}, "\x01\x04\x1A", 3, false, 0},
      {"refused keys keep insert", {"ab", kIns, extended(Scan::kUp)}, "ab", 2, true, 1},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    port_ = FakePromptPort();
    start(5, 11);
    port_.type(c.keys);
    run();
    EXPECT_EQ(line().text, c.text);
    EXPECT_EQ(line().cursor, c.cursor);
    EXPECT_EQ(line().insert, c.insert);
    EXPECT_EQ(port_.bells, c.bells);
    EXPECT_TRUE(line().batch.empty());
    EXPECT_EQ(row_text(screen(), 5, 11, 10 + static_cast<int>(c.text.size())), std::string(c.text));
    EXPECT_EQ(row_text(screen(), 5, 11 + static_cast<int>(c.text.size())),
              std::string(70 - c.text.size(), ' '))
        << "cells after the text are blank";
    EXPECT_EQ(screen().row(), 5);
    EXPECT_EQ(screen().column(), 11 + static_cast<int>(c.cursor));
  }
}

TEST_F(LineEditorTest, WordMoves) {
  struct WordCase {
    KeyScript keys;
    std::size_t cursor;
  };
  // "ü" and "ß" separate words like a blank.
  const std::string text(std::string("Gr") + std::string("üße"_cp) + " aus,9x");
  const WordCase cases[] = {
      {{kCtrlLeft}, 10},
      {{kCtrlLeft, kCtrlLeft}, 6},
      {{kCtrlLeft, kCtrlLeft, kCtrlLeft}, 4},
      {{kCtrlLeft, kCtrlLeft, kCtrlLeft, kCtrlLeft}, 0},
      {{kCtrlLeft, kCtrlLeft, kCtrlLeft, kCtrlLeft, kCtrlLeft}, 0},
      {{kLeft, kCtrlLeft}, 10},  // inside a word: to its first character
      {{kLeft, kLeft, kLeft, kLeft, ctrl('B')}, 6},
      {{kHome, kCtrlRight}, 4},
      {{kHome, kCtrlRight, kCtrlRight}, 6},
      {{kHome, kCtrlRight, kCtrlRight, ctrl('F')}, 10},
      {{kHome, kCtrlRight, kCtrlRight, kCtrlRight, kCtrlRight}, 12},
      {{kIns, kHome, kRight, kCtrlRight}, 4},
  };
  for (const WordCase& c : cases) {
    port_ = FakePromptPort();
    start(5, 11);
    port_.type({KeyScript(text), kIns, c.keys});
    run();
    EXPECT_EQ(line().cursor, c.cursor);
    EXPECT_FALSE(line().insert);
    EXPECT_EQ(screen().column(), 11 + static_cast<int>(c.cursor));
  }
}

TEST_F(LineEditorTest, RefusedKeysBeepAndIgnoredKeysDoNot) {
  const KeyCode refused[] = {
      extended(Scan::kUp),
      extended(Scan::kDown),
      extended(Scan::kPgUp),
      extended(Scan::kPgDn),
      extended(Scan::kCtrlHome),
      extended(Scan::kCtrlPgUp),
      extended(Scan::kCtrlPgDn),
      extended(Scan::kTab),
      extended(Scan::kCtrlPrtSc),
      extended(Scan::kCtrl2),
      ctrl('G'),
      ctrl('L'),
      {30, 7},
      {31, 12},
      extended(Scan{16}),  // Alt+Q
      extended(Scan{30}),  // Alt+A
      extended(Scan{50}),  // Alt+M
      extended(Scan::kAlt1),
      extended(Scan::kAlt1 + 9),  // Alt+0
      extended(Scan::kAltMinus),
      extended(Scan::kAltEquals),
      extended(Scan::kShiftF1),
      extended(Scan::kCtrlF1 + 9),
      extended(Scan::kAltF1),
      extended(Scan::kAltF1 + 9),
      extended(Scan::kShiftF11),
      extended(Scan::kCtrlF12),
      extended(Scan::kAltF12),
  };
  const KeyCode ignored[] = {
      extended(Scan::kF1),     extended(Scan::kF1 + 9),  extended(Scan::kF11),
      extended(Scan::kF12),    extended(Scan::kCtrlTab), extended(Scan::kAltUp),
      extended(Scan::kCtrlUp), extended(Scan{200}),      extended(Scan{26}),
  };
  for (KeyCode k : refused) {
    port_ = FakePromptPort();
    start(5, 11);
    port_.type({"ab", kLeft, kIns, k});
    run();
    EXPECT_EQ(port_.bells, 1) << int(k.ch) << "/" << int(k.scan);
    EXPECT_EQ(line().text, "ab");
    EXPECT_EQ(line().cursor, 1u);
    EXPECT_TRUE(line().insert);
  }
  for (KeyCode k : ignored) {
    port_ = FakePromptPort();
    start(5, 11);
    port_.type({"ab", kLeft, kIns, k});
    run();
    EXPECT_EQ(port_.bells, 0) << int(k.ch) << "/" << int(k.scan);
    EXPECT_EQ(line().text, "ab");
    EXPECT_EQ(line().cursor, 1u);
    EXPECT_TRUE(line().insert);
  }
}

TEST_F(LineEditorTest, CharactersShowAsTheirGlyphsInTheCurrentColours) {
  port_.screen().set_colour(28, 7);
  start(5, 11);
  port_.type({ctrl('A'), "\x9a"});
  run();
  EXPECT_EQ(screen().cell(5, 11), (Cell{1, 12, 7, true}));
  EXPECT_EQ(screen().cell(5, 12), (Cell{0x9A, 12, 7, true}));
}

std::string filler(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + i % 26));
  return s;
}

TEST_F(LineEditorTest, TheLengthLimitRefusesAWholeBatchWithOneBell) {
  start(1, 1);
  port_.type_slowly(filler(255));
  port_.type_slowly({"x", kRight});
  run();
  EXPECT_EQ(line().text, filler(255));
  EXPECT_EQ(port_.bells, 2);
  EXPECT_EQ(line().cursor, 255u);
  // Overwriting inside the full text still works.
  port_.type({kHome, "Z"});
  run();
  EXPECT_EQ(line().text, "Z" + filler(255).substr(1));
  EXPECT_EQ(port_.bells, 2);
  EXPECT_EQ(screen().cell(1, 1).ch, 'Z');
}

TEST_F(LineEditorTest, TheLengthLimitCountsOnlyWhatPassesTheEndInOverwrite) {
  struct LimitCase {
    KeyScript before;
    std::string burst;
    bool fast;
    std::size_t length;
    int bells;
  };
  const LimitCase cases[] = {
      {{}, "0123456789", true, 250, 1},   // one batch of ten: all refused
      {{}, "0123456789", false, 255, 5},  // one by one: five fit
      {{kLeft, kLeft, kLeft}, "01234567", true, 255, 0},
      {{kLeft, kLeft, kLeft}, "012345678", true, 250, 1},
      {{kHome, kIns}, "012345", true, 250, 1},
      {{kHome, kIns}, "01234", true, 255, 0},
      {{}, "\t", true, 250, 1},  // a tab of six blanks
  };
  for (const LimitCase& c : cases) {
    port_ = FakePromptPort();
    start(3, 1);
    port_.type_slowly(filler(250));
    port_.type_slowly(c.before);
    if (c.fast) {
      port_.type_slowly(c.burst.substr(0, 1));
      port_.type(c.burst.substr(1));
    } else {
      port_.type_slowly(c.burst);
    }
    run();
    EXPECT_EQ(line().text.size(), c.length) << c.burst;
    EXPECT_EQ(port_.bells, c.bells) << c.burst;
  }
}

TEST_F(LineEditorTest, TheBatchIsPlacedWhenNoKeyWaitsOrAtTheSeventeenth) {
  start(5, 11);
  port_.type({filler(17), kEnter});
  run();
  ASSERT_EQ(port_.waits.size(), 18u);
  // While the first 16 were read, nothing was placed yet.
  EXPECT_EQ(row_text(port_.waits[16].screen, 5, 11, 30), std::string(20, ' '));
  // The 17th placed the 16 before it; it waited itself until Enter.
  EXPECT_EQ(row_text(port_.waits[17].screen, 5, 11, 30), filler(16) + "    ");
  EXPECT_EQ(port_.waits[17].screen.column(), 27);
  EXPECT_EQ(row_text(screen(), 5, 11, 30), filler(17) + "   ");
}

TEST_F(LineEditorTest, TheBatchIsPlacedBeforeAnyOtherKey) {
  start(5, 11);
  port_.type({"abc", kHome, "X"});
  run();
  EXPECT_EQ(line().text, "Xbc");
  port_.type({"de", kLeft});
  run();
  EXPECT_EQ(line().text, "Xde");
  EXPECT_EQ(line().cursor, 2u);
}

TEST_F(LineEditorTest, TextWrapsPastColumnEighty) {
  start(10, 60);
  port_.type(filler(30));
  run();
  EXPECT_EQ(row_text(screen(), 10, 60), filler(21));
  EXPECT_EQ(row_text(screen(), 11, 1, 9), filler(30).substr(21));
  EXPECT_EQ(screen().row(), 11);
  EXPECT_EQ(screen().column(), 10);
  // Moving goes from column 1 to column 80 of the row above and back.
  for (int i = 0; i < 9; ++i) port_.type(kLeft);
  run();
  EXPECT_EQ(screen().row(), 11);
  EXPECT_EQ(screen().column(), 1);
  port_.type(kLeft);
  run();
  EXPECT_EQ(screen().row(), 10);
  EXPECT_EQ(screen().column(), 80);
  // Deleting pulls the next row's first character up to column 80.
  port_.type(kDel);
  run();
  EXPECT_EQ(screen().cell(10, 80).ch, filler(30)[21]);
  EXPECT_EQ(row_text(screen(), 11, 1, 9), filler(30).substr(22) + " ");
  port_.type(kRight);
  run();
  EXPECT_EQ(screen().row(), 11);
  EXPECT_EQ(screen().column(), 1);
}

TEST_F(LineEditorTest, TheCursorNeverRestsBehindColumnEighty) {
  start(5, 71);
  port_.type_slowly({filler(10), kEnter});
  run();
  // Typing up to column 80 makes the next row at once.
  EXPECT_EQ(port_.waits.back().screen.row(), 6);
  EXPECT_EQ(port_.waits.back().screen.column(), 1);
}

TEST_F(LineEditorTest, APromptEndingInColumnEightyStartsTheTextOnTheNextRow) {
  port_.screen().move_cursor(5, 61);
  port_.screen().write_chars(std::string(20, 'p'));
  ASSERT_EQ(port_.screen().column(), TextScreen::kLineFull);
  editor_.emplace(port_.screen());
  EXPECT_EQ(editor_->view().start_row(), 6);
  EXPECT_EQ(editor_->view().start_column(), 1);
  port_.type("x");
  run();
  EXPECT_EQ(screen().cell(6, 1).ch, 'x');
}

TEST_F(LineEditorTest, OnRowTwentyFourTheTextScrollsRowsOneToTwentyFour) {
  TextScreen& s = port_.screen();
  s.move_cursor(23, 1);
  s.write_chars("above");
  s.move_cursor(25, 1);
  s.write_chars("row 25");
  start(24, 71);
  port_.type(filler(15));
  run();
  EXPECT_EQ(row_text(s, 22, 1, 5), "above");
  EXPECT_EQ(row_text(s, 23, 71), filler(10));
  EXPECT_EQ(row_text(s, 24, 1, 6), filler(15).substr(10) + " ");
  EXPECT_EQ(row_text(s, 25, 1, 6), "row 25");
  EXPECT_EQ(editor_->view().start_row(), 23);
  EXPECT_EQ(s.row(), 24);
  EXPECT_EQ(s.column(), 6);
  // The moved rows are where the text is drawn and the cursor goes.
  port_.type({kHome, "Z", kEnd, kBackspace});
  run();
  EXPECT_EQ(s.cell(23, 71).ch, 'Z');
  EXPECT_EQ(row_text(s, 24, 1, 6), filler(14).substr(10) + "  ");
  EXPECT_EQ(s.row(), 24);
  EXPECT_EQ(s.column(), 5);
  port_.type({kHome, kEnter});
  run();
  EXPECT_EQ(s.row(), 23);
  EXPECT_EQ(s.column(), 71);
  EXPECT_EQ(row_text(s, 25, 1, 6), "row 25");
}

TEST_F(LineEditorTest, EnterLeavesTheCursorWhereItStood) {
  start(10, 60);
  port_.type({filler(30), kHome, kRight, kEnter});
  run();
  EXPECT_EQ(screen().row(), 10);
  EXPECT_EQ(screen().column(), 61);
  EXPECT_EQ(line().text, filler(30));
}

TEST_F(LineEditorTest, TheBreakPlacesTheBatchAndGoesToTheEnd) {
  for (KeyCode brk : {kCtrlC, kCtrlBreak}) {
    port_ = FakePromptPort();
    start(5, 11);
    port_.type({"abc", kHome, kIns, "xy", brk});
    EXPECT_THROW(run(), Broken);
    EXPECT_EQ(line().text, "xyabc");
    EXPECT_EQ(row_text(screen(), 5, 11, 15), "xyabc");
    EXPECT_EQ(screen().row(), 5);
    EXPECT_EQ(screen().column(), 16);
    EXPECT_EQ(screen().cursor_shape(), CursorShape::kHidden);
  }
}

TEST(EditLine, CursorShapeShowsTheModeOnlyWhileWaiting) {
  FakePromptPort port;
  port.screen().move_cursor(5, 11);
  port.type({"a", kIns, "b", kLeft, kEnter});
  EXPECT_EQ(edit_line(port), "ab");
  ASSERT_EQ(port.waits.size(), 5u);
  const CursorShape expected[] = {CursorShape::kUnderline, CursorShape::kUnderline,
                                  CursorShape::kBlock, CursorShape::kBlock,
                                  CursorShape::kUnderline};
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_EQ(port.waits[i].screen.cursor_shape(), expected[i]) << i;
  EXPECT_EQ(port.screen().cursor_shape(), CursorShape::kHidden);
  EXPECT_EQ(port.screen().column(), 12);
}

TEST(EditLine, EveryTypableByteFillsAFullLine) {
  std::string typable;
  for (int b = 1; b < 256; ++b) {
    const KeyScript one(std::string(1, static_cast<char>(b)));
    FakePromptPort probe;
    probe.type({one});
    LineEditor ed(probe.screen());
    try {
      ed.carry_out(probe.read_key(), probe);
    } catch (const Broken&) {
    }
    if (ed.line().text == std::string(1, static_cast<char>(b)))
      typable.push_back(static_cast<char>(b));
  }
  ASSERT_EQ(typable.size(), 224u + 11u);
  std::string line = typable;
  while (line.size() < 255) line.push_back(typable[line.size() % typable.size()]);

  FakePromptPort port;
  port.screen().move_cursor(22, 41);
  port.type(line);
  port.type_slowly({"more", kEnter});
  EXPECT_EQ(edit_line(port), line);
  EXPECT_EQ(port.bells, 4);
  // 40 cells on the first row, then 80 a row; rows 1-24 scrolled once for the
  // fourth row.
  const TextScreen& s = port.screen();
  std::string shown = row_text(s, 21, 41);
  for (int r = 22; r <= 23; ++r) shown += row_text(s, r);
  shown += row_text(s, 24, 1, 255 - 40 - 160);
  EXPECT_EQ(shown, line);
}

}  // namespace
