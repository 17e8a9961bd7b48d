// Keys the PC has no code for, typed into the real binary: they end the
// waits of the info page and the farewell, and the menu never sees them. And
// the Pause key, which the kitty protocol reports.
#include <string>

#include "program_fixture.h"

namespace e2e {
namespace {

class KeyPressTest : public ProgramFixture {};

TEST_F(KeyPressTest, EndsTheInfoPageAndTheFarewell) {
  VtermPty& t = start_program();
  const std::string title_row2 = t.row_text(2);
  t.type("2");
  ASSERT_TRUE(wait_for_info(t));
  // Ctrl+Alt+9 in the kitty form: no PC code, but a key press.
  EXPECT_TRUE(press_until(t, "\x1b[57;7u", [&] { return t.row_text(2) == title_row2; }))
      << t.dump();
  t.type("3");
  ASSERT_TRUE(wait_for_farewell(t));
  // The euro sign has no glyph in code page 437: a bell, and the wait ends.
  t.type("\xe2\x82\xac");
  EXPECT_EQ(exit_code(t.wait_exit()), 0);
}

// Pause at the menu: the info page draws, then holds at its tune until the
// next key, which is consumed; so a "3" typed then does not reach the menu.
TEST_F(KeyPressTest, PauseHoldsTheInfoPageAndConsumesTheKeyThatEndsIt) {
  VtermPty& t = terminal();
  t.emulate_kitty_keyboard();
  t.spawn(kBinary);
  ASSERT_TRUE(t.wait_for_text(15, 21, "3 - Programm beenden")) << t.dump();
  ASSERT_TRUE(t.wait_for([&] { return t.kitty_flags() != 0; })) << t.dump();
  const std::string title_row2 = t.row_text(2);
  t.type("\x1b[57362u\x1b[57362;1:3u");  // Pause pressed and released
  t.type("\x1b[50u");                    // "2"
  ASSERT_TRUE(wait_for_info(t));
  t.type("\x1b[51u");  // "3": ends the pause and is gone
  EXPECT_TRUE(press_until(t, "\x1b[121u", [&] { return t.row_text(2) == title_row2; })) << t.dump();
  // The menu reads keys in the order typed: had the "3" been queued, the "2"
  // typed now would find the farewell in its place.
  t.type("\x1b[50u");
  ASSERT_TRUE(t.wait_for([&] {
    return info_mismatches(t).empty() || farewell_mismatches(t).empty();
  })) << t.dump();
  EXPECT_TRUE(info_mismatches(t).empty()) << t.dump();
  EXPECT_TRUE(press_until(t, "\x1b[51u", [&] { return farewell_mismatches(t).empty(); }))
      << t.dump();
  t.type("\x1b[120u");
  EXPECT_EQ(exit_code(t.wait_exit()), 0);
}

}  // namespace
}  // namespace e2e
