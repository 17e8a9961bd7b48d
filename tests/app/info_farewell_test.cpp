#include "app_fixture.h"
#include "goldens.h"

namespace {

TEST(InfoScreen, PageWaitsUnscrolledWithCursorOnRow24) {
  AppRun app({typed("2")});
  EXPECT_EQ(app.run(), -1);
  EXPECT_TRUE(info_golden().matches(app.screen()));
  // The last separator is written without a line end: nothing scrolled.
  EXPECT_EQ(app.screen().row(), 24);
  EXPECT_EQ(app.screen().column(), TextScreen::kLineFull);
  EXPECT_EQ(app.screen().foreground(), 9);
}

TEST(InfoScreen, KeyEndingTheWaitIsReadByTheMenu) {
  // The "1" that ends the wait stays queued: the menu reads it after the title
  // is redrawn and the calculation starts at once.
  AppRun app({typed("2"), typed("1")});
  EXPECT_EQ(app.run(), -1);
  EXPECT_EQ(app.bursts_typed(), 2);
  ScreenGolden g = title_golden();
  g.put(18, 21, 10, "Resonanzfrequenz in MHz   (z.B. 14.2)  ");
  EXPECT_TRUE(g.matches(app.screen()));
}

TEST(InfoScreen, TwoEndingTheWaitOpensThePageAgain) {
  AppRun app({typed("2"), typed("2")});
  EXPECT_EQ(app.run(), -1);
  EXPECT_TRUE(info_golden().matches(app.screen()));
  EXPECT_EQ(app.tunes_played(), 2);
}

TEST(InfoScreen, PauseThenThreeEndsTheWaitAndOpensTheFarewell) {
  // The wait is no pause point: the 3 ends it as any key does and the menu
  // reads it. The pause takes hold at the farewell tune, on the cleared screen.
  AppRun held({typed("2"), {kPauseKey, KeyCode{'3', 4}}});
  EXPECT_EQ(held.run(), -1);
  EXPECT_EQ(held.bursts_typed(), 2);
  EXPECT_TRUE(ScreenGolden().matches(held.screen()));
  EXPECT_EQ(held.screen().foreground(), 12);
  EXPECT_EQ(held.tunes_played(), 1);

  AppRun shown({typed("2"), {kPauseKey, KeyCode{'3', 4}}, typed("x")});
  EXPECT_EQ(shown.run(), -1);
  EXPECT_EQ(shown.bursts_typed(), 3);
  EXPECT_TRUE(farewell_golden().matches(shown.screen()));
  EXPECT_EQ(shown.tunes_played(), 2);
}

TEST(FarewellScreen, FromTheMenuDrawsTheFigureThenEndsBlank) {
  AppRun shown({typed("3")});
  EXPECT_EQ(shown.run(), -1);
  EXPECT_TRUE(farewell_golden().matches(shown.screen()));
  EXPECT_EQ(shown.screen().foreground(), 7);
  EXPECT_TRUE(shown.screen().cell(4, 40).blink);
  EXPECT_EQ(shown.screen().row(), 18);

  AppRun ended({typed("3"), typed("x")});
  EXPECT_EQ(ended.run(), 0);
  EXPECT_TRUE(ScreenGolden().matches(ended.screen()));
  EXPECT_EQ(ended.screen().cell(12, 40).fg, 7);
  EXPECT_EQ(ended.screen().row(), 1);
  EXPECT_EQ(ended.screen().column(), 1);
}

}  // namespace
