#include "app_fixture.h"
#include "goldens.h"

namespace {

TEST(TitleScreen, MatchesTheLayoutAndLeavesCursorAndColour) {
  AppRun app({});
  EXPECT_EQ(app.run(), -1);
  EXPECT_TRUE(title_golden().matches(app.screen()));
  EXPECT_EQ(app.screen().row(), 16);
  EXPECT_EQ(app.screen().column(), 1);
  EXPECT_EQ(app.screen().foreground(), 10);
  EXPECT_EQ(app.screen().background(), 0);
  // The junction of row 15 stands over the middle of row 16's foot.
  EXPECT_EQ(app.screen().cell(15, 64).ch, 0xD8);
  EXPECT_EQ(app.screen().cell(16, 64).ch, 0xC1);
  // The menu waits with the text cursor hidden, everything on the display.
  const platform::Frame shown = app.display().last();
  EXPECT_EQ(shown.cursor, platform::CursorShape::kHidden);
  EXPECT_EQ(shown.cells[1 * 80 + 1].ch, static_cast<std::uint8_t>('D'));
}

TEST(Menu, KeysOtherThanOneTwoThreeChangeNothing) {
  // 4, 0, a, Enter, F1, Esc, Up, Alt+N (code 0, key number 49), Ctrl+Break, Ctrl+C, "%".
  std::vector<KeyCode> noise = typed("40a\r");
  noise.push_back(KeyCode{0, 59});
  noise.push_back(KeyCode{27, 1});
  noise.push_back(KeyCode{0, 72});
  noise.push_back(KeyCode{0, 49});
  noise.push_back(KeyCode{0, 0});
  noise.push_back(KeyCode{3, 46});
  noise.push_back(KeyCode{'%', 6});
  AppRun app({noise});
  EXPECT_EQ(app.run(), -1);
  EXPECT_EQ(app.bursts_typed(), 1);
  EXPECT_TRUE(title_golden().matches(app.screen()));
  EXPECT_EQ(app.console().keyboard().presses(), noise.size());
  EXPECT_TRUE(app.console().keyboard().empty());
}

TEST(Menu, TwoAfterNoiseOpensTheInfoScreen) {
  std::vector<KeyCode> keys = typed("4a");
  keys.push_back(KeyCode{0, 59});
  keys.push_back(KeyCode{'2', 3});
  AppRun app({keys});
  EXPECT_EQ(app.run(), -1);
  // The info screen waits for its key: row 2 holds its upper separator.
  EXPECT_EQ(app.screen().cell(1, 1).ch, ' ');
  EXPECT_EQ(app.screen().cell(2, 1).ch, '#');
}

TEST(Menu, TitleAfterAnotherCalculationIsTheFirstTitleAgain) {
  AppRun app(
      {typed("1"), typed("14.2\r"), typed("1\r"), typed("100\r"), typed("1\r"), typed("xJ")});
  EXPECT_EQ(app.run(), -1);
  EXPECT_EQ(app.bursts_typed(), 6);
  EXPECT_TRUE(title_golden().matches(app.screen()));
  EXPECT_EQ(app.screen().row(), 16);
}

}  // namespace
