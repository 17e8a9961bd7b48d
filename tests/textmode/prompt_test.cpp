#include "prompt.h"

#include <gtest/gtest.h>

#include <string>

#include "cp437.h"
#include "fake_prompt_port.h"

namespace {

using keys::kEnter;

constexpr std::string_view kFrequencyPrompt = "Resonanzfrequenz in MHz   (z.B. 14.2)  ";
constexpr std::string_view kCorrect = "Korrigieren Sie die Eingabe";

std::string padded(std::string_view text, std::size_t width = 80) {
  std::string s(text);
  s.resize(width, ' ');
  return s;
}

// Every row shows its own letter, so that what moved and what was passed over
// can be seen.
void mark_rows(TextScreen& s) {
  for (int r = 1; r <= 25; ++r) {
    s.move_cursor(r, 1);
    s.write_chars(std::string(80, static_cast<char>('A' + r - 1)));
  }
}

class PromptTest : public ::testing::Test {
 protected:
  TextScreen& screen() { return port_.screen(); }
  FakePromptPort port_;
};

TEST_F(PromptTest, FrequencyEntryIsEchoedAfterThePrompt) {
  ASSERT_EQ(kFrequencyPrompt.size(), 39u);
  screen().move_cursor(18, 21);
  port_.type_slowly({"14.2", kEnter});
  EXPECT_EQ(prompt_number(port_, kFrequencyPrompt), 14.19999980926513671875f);
  ASSERT_FALSE(port_.waits.empty());
  EXPECT_EQ(port_.waits[0].screen.column(), 60);
  EXPECT_EQ(row_text(screen(), 18, 21, 63), std::string(kFrequencyPrompt) + "14.2");
  EXPECT_EQ(screen().row(), 19);
  EXPECT_EQ(screen().column(), 1);
  EXPECT_EQ(screen().cursor_shape(), CursorShape::kHidden);
}

TEST_F(PromptTest, ARefusedEntryIsAnsweredBelowAndAskedAgain) {
  mark_rows(screen());
  screen().set_colour(10);
  screen().move_cursor(18, 21);
  port_.type({"14,2", kEnter, "14.2", kEnter});
  EXPECT_EQ(prompt_number(port_, kFrequencyPrompt), 14.2f);
  const TextScreen& s = screen();
  EXPECT_EQ(row_text(s, 18),
            std::string(20, 'R') + std::string(kFrequencyPrompt) + "14,2" + std::string(17, 'R'));
  EXPECT_EQ(row_text(s, 19), std::string(80, 'S')) << "passed over untouched";
  EXPECT_EQ(row_text(s, 20), std::string(kCorrect) + std::string(80 - kCorrect.size(), 'T'));
  EXPECT_EQ(row_text(s, 21), std::string(kFrequencyPrompt) + "14.2" + std::string(37, 'U'));
  EXPECT_EQ(s.cell(20, 1).fg, 10) << "messages in the current colours";
  EXPECT_EQ(s.row(), 22);
  EXPECT_EQ(s.column(), 1);
}

TEST_F(PromptTest, AConversionErrorShowsItsTextFirst) {
  struct ErrorCase {
    const char* entry;
    std::string_view message;
  };
  const ErrorCase cases[] = {
      {"1E39", "Überlauf"_cp},
      {"5.5%", "Unverträgliche Datentypen"_cp},
      {"40000%", "Unverträgliche Datentypen"_cp},
      {"%", "Unverträgliche Datentypen"_cp},
  };
  for (const ErrorCase& c : cases) {
    port_ = FakePromptPort();
    screen().move_cursor(18, 21);
    port_.type({c.entry, kEnter, "5", kEnter});
    EXPECT_EQ(prompt_number(port_, kFrequencyPrompt), 5.0f);
    const TextScreen& s = screen();
    EXPECT_EQ(row_text(s, 19), padded(""));
    EXPECT_EQ(row_text(s, 20), padded(c.message)) << c.entry;
    EXPECT_EQ(row_text(s, 21), padded(kCorrect));
    EXPECT_EQ(row_text(s, 22), padded(std::string(kFrequencyPrompt) + "5"));
  }
}

TEST_F(PromptTest, ARefusalAtTheCorePromptScrollsAndLeavesRowTwentyFiveAlone) {
  const std::string_view core_prompt = "Wählen sie einen Ringkerntyp (1 - 10)  "_cp;
  mark_rows(screen());
  screen().move_cursor(22, 21);
  port_.type({"5,6", kEnter, "5", kEnter});
  EXPECT_EQ(prompt_text(port_, core_prompt), "5");

  // While the second entry waited.
  ASSERT_EQ(port_.waits.size(), 6u);
  const TextScreen& s = port_.waits[4].screen;
  EXPECT_EQ(row_text(s, 1), std::string(80, 'B'));
  EXPECT_EQ(row_text(s, 21),
            std::string(20, 'V') + std::string(core_prompt) + "5,6" + std::string(18, 'V'));
  EXPECT_EQ(row_text(s, 22), std::string(80, 'W'));
  EXPECT_EQ(row_text(s, 23), std::string(kCorrect) + std::string(80 - kCorrect.size(), 'X'));
  EXPECT_EQ(row_text(s, 24), padded(core_prompt));
  EXPECT_EQ(row_text(s, 25), std::string(80, 'Y'));
  EXPECT_EQ(s.row(), 24);
  EXPECT_EQ(s.column(), 40);

  // The accepted entry's line end scrolls once more.
  EXPECT_EQ(row_text(screen(), 23), padded(std::string(core_prompt) + "5"));
  EXPECT_EQ(row_text(screen(), 24), padded(""));
  EXPECT_EQ(row_text(screen(), 25), std::string(80, 'Y'));
  EXPECT_EQ(screen().row(), 24);
  EXPECT_EQ(screen().column(), 1);
}

TEST_F(PromptTest, TheLineEndFollowsTheRowOfTheCursorAtEnter) {
  // The text starts at column 60 of row 10 and goes on to row 11.
  const std::string answer(30, 'x');
  screen().move_cursor(10, 41);
  port_.type({answer, keys::kHome, kEnter});
  EXPECT_EQ(prompt_text(port_, "abcdefghijklmnopqrs"), answer);
  EXPECT_EQ(screen().row(), 11);
  EXPECT_EQ(screen().column(), 1);
  EXPECT_EQ(row_text(screen(), 11, 1, 9), std::string(9, 'x'));
}

TEST_F(PromptTest, ThePromptWrapsCharacterByCharacter) {
  screen().move_cursor(5, 71);
  port_.type({"7", kEnter});
  EXPECT_EQ(prompt_number(port_, "0123456789abcde"), 7.0f);
  EXPECT_EQ(row_text(screen(), 5, 71), "0123456789");
  EXPECT_EQ(row_text(screen(), 6, 1, 6), "abcde7");
}

TEST_F(PromptTest, TheCheckRefusesWithoutAnErrorText) {
  screen().move_cursor(18, 21);
  port_.type({"0", kEnter, "2", kEnter});
  int asked = 0;
  const float v = prompt_number(port_, kFrequencyPrompt, [&](float x) {
    ++asked;
    return x > 1.0f;
  });
  EXPECT_EQ(v, 2.0f);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(row_text(screen(), 20), padded(kCorrect));
  EXPECT_EQ(row_text(screen(), 21), padded(std::string(kFrequencyPrompt) + "2"));
}

TEST_F(PromptTest, TextAnswers) {
  struct TextCase {
    KeyScript keys;
    std::string answer;
    int refusals;
  };
  const TextCase cases[] = {
      {{" 5 ", kEnter}, "5", 0},
      {{"\"5\"", kEnter}, "5", 0},
      {{"5,6", kEnter, "6", kEnter}, "6", 1},
      {{kEnter}, "", 0},
      {{"01", kEnter}, "01", 0},
      {{"\"a\"b", kEnter, "\"a,b\"", kEnter}, "a,b", 1},
  };
  for (const TextCase& c : cases) {
    port_ = FakePromptPort();
    screen().move_cursor(10, 21);
    port_.type(c.keys);
    EXPECT_EQ(prompt_text(port_, "> "), c.answer);
    EXPECT_EQ(screen().row(), 11 + 3 * c.refusals);
  }
  port_ = FakePromptPort();
  screen().move_cursor(10, 1);
  port_.type({"no", kEnter, "yes", kEnter});
  EXPECT_EQ(prompt_text(port_, "> ", [](std::string_view t) { return t == "yes"; }), "yes");
  EXPECT_EQ(row_text(screen(), 12), padded(kCorrect));
}

TEST_F(PromptTest, TheEndOfInputIsLeftToThePort) {
  screen().move_cursor(10, 1);
  port_.type("12");
  EXPECT_THROW(prompt_number(port_, "> "), InputEnded);
}

}  // namespace
