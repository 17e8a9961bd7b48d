// The real program in a real terminal emulator: the title screen as drawn, the
// size message, and the terminal handed back when it is told to end.
#include <sys/wait.h>

#include <csignal>

#include "title_expectations.h"
#include "vterm_fixture.h"

namespace e2e {
namespace {

class Ravudivu : public VtermTest {
 protected:
  bool wait_for_title() {
    return term_->wait_for([this] { return title_mismatches(*term_).empty(); });
  }
};

TEST_F(Ravudivu, TitleScreenCellByCellWithTheCursorHidden) {
  VtermPty& t = start(RAVUDIVU_BINARY);
  ASSERT_TRUE(wait_for_title()) << title_mismatches(t) << t.dump();
  EXPECT_FALSE(t.cursor().visible);
  EXPECT_TRUE(t.running());
}

TEST_F(Ravudivu, TooSmallShowsTheMessageThenTheTitleOnceEnlarged) {
  VtermPty& t = start(RAVUDIVU_BINARY, 24, 80);
  ASSERT_TRUE(wait_for_size_message(t));
  t.resize(25, 80);
  ASSERT_TRUE(wait_for_title()) << title_mismatches(t) << t.dump();
  EXPECT_FALSE(t.cursor().visible);
}

TEST_F(Ravudivu, SigtermHandsTheTerminalBackAsFound) {
  VtermPty& t = start(RAVUDIVU_BINARY);
  ASSERT_TRUE(wait_for_title()) << title_mismatches(t) << t.dump();
  ASSERT_NE(t.stty_now(), t.stty_before());
  t.send_signal(SIGTERM);
  const ExitResult end = t.wait_exit();
  ASSERT_FALSE(end.timed_out);
  EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == SIGTERM) << end.status;
  EXPECT_EQ(t.stty_now(), t.stty_before());
  EXPECT_TRUE(t.cursor().visible);
  EXPECT_TRUE(t.pen_is_default());
}

}  // namespace
}  // namespace e2e
