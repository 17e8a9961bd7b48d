#include "text_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "errors.h"

namespace {

std::string row_text(const TextScreen& s, int row) {
  std::string out;
  for (int c = 1; c <= TextScreen::kColumns; ++c) out += static_cast<char>(s.cell(row, c).ch);
  return out;
}

// A screen whose rows 1-25 start with the letters A-Y, for watching scrolls.
TextScreen lettered() {
  TextScreen s;
  s.clear_screen();
  for (int r = 1; r <= 25; ++r) {
    s.move_cursor(r, 1);
    s.write_chars(std::string(1, static_cast<char>('A' + r - 1)));
  }
  return s;
}

struct Case {
  const char* name;
  std::function<void(TextScreen&)> run;
  int row;
  int column;
  std::function<void(const TextScreen&)> check = [](const TextScreen&) {};
};

TEST(TextScreen, CursorRules) {
  const std::string eighty(80, 'x');
  const Case cases[] = {
      {"80 characters and a line end leave no empty row",
       [&](TextScreen& s) { s.move_cursor(5, 1), s.write_line(eighty); }, 6, 1},
      {"empty write_line moves to the next row",
       [](TextScreen& s) { s.move_cursor(5, 9), s.write_line(""); }, 6, 1},
      {"80 characters on row 24 without a line end: line-full, no scroll",
       [&](TextScreen& s) { s.move_cursor(24, 1), s.write_text(eighty); }, 24, 81,
       [](const TextScreen& s) { EXPECT_EQ(s.cell(23, 1).ch, 'W'); }},
      {"the next character after line-full on row 24 scrolls and lands on column 1",
       [&](TextScreen& s) { s.move_cursor(24, 1), s.write_text(eighty), s.write_chars("z"); }, 24,
       2,
       [](const TextScreen& s) {
         EXPECT_EQ(s.cell(24, 1).ch, 'z');
         EXPECT_EQ(s.cell(23, 1).ch, 'x');
         EXPECT_EQ(s.cell(22, 1).ch, 'W');
       }},
      {"480 blanks from row 18 and a line end: rows 18-23 blank, no scroll",
       [](TextScreen& s) { s.move_cursor(18, 1), s.write_line(repeat_char(480, 32)); }, 24, 1,
       [](const TextScreen& s) {
         for (int r = 18; r <= 23; ++r) EXPECT_EQ(s.cell(r, 1).ch, ' ');
         EXPECT_EQ(s.cell(24, 1).ch, 'X');
         EXPECT_EQ(s.cell(17, 1).ch, 'Q');
       }},
      {"fit rule at column 70: 19 characters go to the next row",
       [](TextScreen& s) { s.move_cursor(3, 70), s.write_text(std::string(19, 'f')); }, 4, 20,
       [](const TextScreen& s) {
         EXPECT_EQ(s.cell(3, 70).ch, ' ');
         EXPECT_EQ(s.cell(4, 1).ch, 'f');
       }},
      {"fit rule at column 70: 11 characters fit and end line-full",
       [](TextScreen& s) { s.move_cursor(3, 70), s.write_text(std::string(11, 'f')); }, 3, 81,
       [](const TextScreen& s) { EXPECT_EQ(s.cell(3, 80).ch, 'f'); }},
      {"in the line-full state every non-empty text starts on the next row",
       [&](TextScreen& s) { s.move_cursor(3, 1), s.write_text(eighty), s.write_text("a"); }, 4, 2},
      {"a text longer than 80 wraps from column 1 without a line end first",
       [](TextScreen& s) { s.move_cursor(3, 1), s.write_text(std::string(100, 'w')); }, 4, 21},
      {"the empty text in the line-full state leaves the cursor",
       [&](TextScreen& s) { s.move_cursor(3, 1), s.write_text(eighty), s.write_text(""); }, 3, 81},
      {"pad to 63 from column 70 continues on the next row with 62 blanks",
       [](TextScreen& s) { s.move_cursor(15, 70), s.pad_to_column(63); }, 16, 63,
       [](const TextScreen& s) {
         EXPECT_EQ(s.cell(16, 1).ch, ' ');
         EXPECT_EQ(s.cell(16, 62).ch, ' ');
       }},
      {"pad to 14 in the line-full state: a line end and 13 blanks",
       [&](TextScreen& s) { s.move_cursor(4, 1), s.write_text(eighty), s.pad_to_column(14); }, 5,
       14, [](const TextScreen& s) { EXPECT_EQ(s.cell(5, 1).ch, ' '); }},
      {"pad to the cursor's own column writes nothing",
       [](TextScreen& s) { s.move_cursor(6, 9), s.pad_to_column(9); }, 6, 9,
       [](const TextScreen& s) { EXPECT_EQ(s.cell(6, 1).ch, 'F'); }},
      {"pad targets wrap modulo 80 and below 1 count as 1",
       [](TextScreen& s) { s.move_cursor(6, 5), s.pad_to_column(83), s.pad_to_column(-4); }, 8, 1},
      {"a line end on row 24 scrolls rows 1-24; row 25 stays",
       [](TextScreen& s) { s.move_cursor(24, 7), s.new_line(); }, 24, 1,
       [](const TextScreen& s) {
         EXPECT_EQ(s.cell(1, 1).ch, 'B');
         EXPECT_EQ(s.cell(23, 1).ch, 'X');
         EXPECT_EQ(s.cell(24, 1).ch, ' ');
         EXPECT_EQ(s.cell(25, 1).ch, 'Y');
       }},
      {"a line end on row 25 scrolls the same way and goes to row 24",
       [](TextScreen& s) { s.move_cursor(25, 3), s.new_line(); }, 24, 1,
       [](const TextScreen& s) {
         EXPECT_EQ(s.cell(23, 1).ch, 'X');
         EXPECT_EQ(s.cell(25, 1).ch, 'Y');
       }},
      {"write_chars ignores the fit rule",
       [](TextScreen& s) { s.move_cursor(2, 75), s.write_chars("abcdefgh"); }, 3, 3,
       [](const TextScreen& s) { EXPECT_EQ(s.cell(2, 75).ch, 'a'); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextScreen s = lettered();
    c.run(s);
    EXPECT_EQ(s.row(), c.row);
    EXPECT_EQ(s.column(), c.column);
    c.check(s);
  }
}

TEST(TextScreen, ColoursOfWritesPadsScrollsAndClears) {
  TextScreen s;
  s.set_colour(28, 15);
  s.clear_screen();
  EXPECT_EQ(s.cell(25, 80), (Cell{' ', 12, 7, true}));
  s.set_colour(9);  // the background stays
  EXPECT_EQ(s.background(), 15);
  s.move_cursor(24, 70);
  s.pad_to_column(72);
  EXPECT_EQ(s.cell(24, 71), (Cell{' ', 9, 7, false}));
  s.set_colour(16, 0);
  s.new_line();  // the new row 24 is blank in the current colour
  EXPECT_EQ(s.cell(24, 5), (Cell{' ', 0, 0, true}));
  EXPECT_EQ(s.cell(23, 71), (Cell{' ', 9, 7, false}));
}

TEST(TextScreen, InvalidCallsAreRunTimeError5) {
  const std::function<void(TextScreen&)> calls[] = {
      [](TextScreen& s) { s.set_colour(32); },     [](TextScreen& s) { s.set_colour(-1); },
      [](TextScreen& s) { s.set_colour(7, 16); },  [](TextScreen& s) { s.move_cursor(0, 1); },
      [](TextScreen& s) { s.move_cursor(26, 1); }, [](TextScreen& s) { s.move_cursor(1, 81); },
      [](TextScreen& s) { s.move_cursor(1, 0); },  [](TextScreen&) { repeat_char(-1, 32); },
  };
  for (const auto& call : calls) {
    TextScreen s;
    try {
      call(s);
      ADD_FAILURE() << "no error";
    } catch (const errors::RuntimeError& e) {
      EXPECT_EQ(e.number, 5);
    }
  }
  EXPECT_EQ(repeat_char(0, 35), "");
  EXPECT_EQ(repeat_char(3, 196), "\xC4\xC4\xC4");
}

TEST(TextScreen, ConsoleTextKeepsCellColoursAndScrollsAllRows) {
  TextScreen s = lettered();
  s.set_colour(14, 1);
  s.move_cursor(25, 78);
  s.write_report_text("abc");
  EXPECT_EQ(s.cell(25, 78).fg, 7);  // the colour the cell already had
  EXPECT_EQ(s.cell(25, 1).ch, 'Y');
  s.report_new_line();
  EXPECT_EQ(s.cell(1, 1).ch, 'B');
  EXPECT_EQ(s.cell(24, 1).ch, 'Y');
  EXPECT_EQ(s.row(), 25);
  EXPECT_EQ(s.column(), 1);
  EXPECT_EQ(row_text(s, 24).substr(77), "abc");
}

}  // namespace
