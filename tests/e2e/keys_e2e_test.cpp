// Keys the PC has no code for, typed into the real binary: they end the
// waits of the info page and the farewell, and the menu never sees them.
#include <string>

#include "program_fixture.h"

namespace e2e {
namespace {

class UnmappedKeyTest : public ProgramFixture {};

TEST_F(UnmappedKeyTest, EndsTheInfoPageAndTheFarewell) {
  VtermPty& t = start_program();
  const std::string title_row2 = t.row_text(2);
  t.type("2");
  ASSERT_TRUE(t.wait_for_text(24, 1, "####")) << t.dump();
  // Ctrl+Alt+9 in the kitty form: no PC code, but a key press.
  EXPECT_TRUE(press_until(t, "\x1b[57;7u", [&] { return t.row_text(2) == title_row2; }))
      << t.dump();
  t.type("3");
  ASSERT_TRUE(t.wait_for_text(7, 35, "Das Programm")) << t.dump();
  // The euro sign has no glyph in code page 437: a bell, and the wait ends.
  t.type("\xe2\x82\xac");
  EXPECT_EQ(exit_code(t.wait_exit()), 0);
}

}  // namespace
}  // namespace e2e
