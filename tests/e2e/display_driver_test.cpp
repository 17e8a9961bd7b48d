// The terminal code in a real terminal emulator, through the display driver:
// cells, colours and cursor as drawn, the size message, and the terminal handed
// back on every way out.
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>

#include "cp437_glyphs.h"
#include "vterm_fixture.h"

namespace e2e {
namespace {

struct Expected {
  std::string text = " ";
  int fg = -1;  // -1: a blank, whose foreground is not drawn
  int bg = 0;
  bool blink = false;
};

// The driver's frame, as its head comment describes it; rows 9 to 11 hold
// what was typed and are checked by the tests that type.
std::optional<Expected> expected_cell(int row, int column, bool x_typed) {
  if (row >= 9 && row <= 11) return std::nullopt;
  if (x_typed && row == 12 && column == 40) return Expected{"X", 14};
  auto run = [&](int r, int from, std::string_view s, int fg, int bg = 0,
                 bool blink = false) -> std::optional<Expected> {
    if (row != r || column < from || column >= from + static_cast<int>(s.size()))
      return std::nullopt;
    const char ch = s[static_cast<std::size_t>(column - from)];
    if (ch == ' ') return Expected{" ", -1, bg, false};
    return Expected{std::string(1, ch), fg, bg, blink};
  };
  if (row == 1 && column <= 16) return Expected{std::string(1, char('A' + column - 1)), column - 1};
  if (row == 1 && column >= 21 && column <= 28) return Expected{"#", 15, column - 21};
  if (auto e = run(2, 1, "Blink", 12, 0, true)) return e;
  if (auto e = run(2, 7, "N", 0, 7, true)) return e;
  if (auto e = run(2, 9, "   ", 0, 7)) return e;
  if (row >= 4 && row <= 7) {
    const int code = (row - 4) * 80 + column - 1;
    if (code == 0 || code == ' ') return Expected{};
    if (code < 256) return Expected{std::string(cp437::glyph_utf8(code)), 7};
  }
  if (auto e = run(24, 80, "E", 14)) return e;
  if (auto e = run(25, 1, "Zeile 25", 10)) return e;
  if (auto e = run(25, 80, "Z", 13)) return e;
  return Expected{};
}

// Every cell against the description; empty when all match.
std::string frame_mismatches(const VtermPty& t, bool x_typed = false) {
  std::string out;
  int count = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const std::optional<Expected> want = expected_cell(row, column, x_typed);
      if (!want) continue;
      const VtCell got = t.cell(row, column);
      const bool same = got.text == want->text && got.bg == want->bg &&
                        (want->fg < 0 || (got.fg == want->fg && got.blink == want->blink));
      if (!same && ++count <= 10) {
        out += std::to_string(row) + "," + std::to_string(column) + ": want '" + want->text +
               "' fg " + std::to_string(want->fg) + " bg " + std::to_string(want->bg) +
               (want->blink ? " blink" : "") + ", got '" + got.text + "' fg " +
               std::to_string(got.fg) + " bg " + std::to_string(got.bg) +
               (got.blink ? " blink" : "") + "\n";
      }
    }
  }
  if (count > 10) out += "... " + std::to_string(count) + " cells differ\n";
  return out;
}

class DisplayDriver : public VtermTest {
 protected:
  VtermPty& start_driver(int rows = 25, int columns = 80) {
    return start(E2E_DISPLAY_DRIVER, rows, columns);
  }
  // The frame goes out in one write and its last cell last.
  bool wait_for_frame() {
    return term_->wait_for([this] { return term_->cell(25, 80).text == "Z"; });
  }
};

TEST_F(DisplayDriver, DrawsEveryCellWithPaletteColoursAndTheCursorHidden) {
  VtermPty& t = start_driver();
  ASSERT_TRUE(wait_for_frame()) << t.dump();
  EXPECT_EQ(frame_mismatches(t), "");
  EXPECT_FALSE(t.cursor().visible);
  // Nothing scrolled: the last row is still the last row.
  EXPECT_EQ(t.text(25, 1, 8), "Zeile 25");
  t.type("q");
  EXPECT_EQ(t.wait_exit().status, 0);
}

TEST_F(DisplayDriver, OneChangedCellIsOneSmallUpdate) {
  VtermPty& t = start_driver();
  ASSERT_TRUE(wait_for_frame()) << t.dump();
  const std::size_t before = t.output_bytes();
  t.type("x");
  ASSERT_TRUE(t.wait_for([&] { return t.cell(12, 40).text == "X"; })) << t.dump();
  EXPECT_EQ(t.cell(12, 40).fg, 14);
  EXPECT_EQ(t.output().substr(before), "\x1b[12;40H\x1b[93mX");

  const std::size_t before_bell = t.output_bytes();
  t.type("g");
  ASSERT_TRUE(t.wait_for([&] { return t.output_bytes() > before_bell; }));
  EXPECT_EQ(t.output().substr(before_bell), "\a");
}

TEST_F(DisplayDriver, CursorShowsWhereAndAsTheFrameSays) {
  VtermPty& t = start_driver();
  ASSERT_TRUE(wait_for_frame()) << t.dump();
  t.type("u");
  ASSERT_TRUE(t.wait_for([&] { return t.cursor().visible; })) << t.dump();
  EXPECT_EQ(t.cursor().row, 18);
  EXPECT_EQ(t.cursor().column, 30);
  EXPECT_EQ(t.cursor().shape, VtCursorShape::kUnderline);
  t.type("b");
  ASSERT_TRUE(t.wait_for([&] { return t.cursor().shape == VtCursorShape::kBlock; })) << t.dump();
  EXPECT_EQ(t.cursor().column, 31);
  EXPECT_TRUE(t.cursor().visible);
  t.type("h");
  ASSERT_TRUE(t.wait_for([&] { return !t.cursor().visible; })) << t.dump();
}

TEST_F(DisplayDriver, TooSmallShowsTheSizesThenTheWholeFrameOnceEnlarged) {
  VtermPty& t = start_driver(24, 80);
  ASSERT_TRUE(wait_for_size_message(t));
  EXPECT_FALSE(t.cursor().visible);

  t.resize(20, 60);
  ASSERT_TRUE(wait_for_size_message(t));

  // The program goes on meanwhile; its changes appear once there is room.
  const std::size_t before = t.output_bytes();
  t.type("x");
  t.type("g");
  ASSERT_TRUE(t.wait_for([&] { return t.output().find('\a', before) != std::string::npos; }));
  EXPECT_EQ(t.output().substr(before), "\a");

  t.resize(25, 80);
  ASSERT_TRUE(wait_for_frame()) << t.dump();
  EXPECT_EQ(frame_mismatches(t, true), "");
  EXPECT_FALSE(t.cursor().visible);
}

TEST_F(DisplayDriver, LargerTerminalHasTheScreenTopLeftAndTheRestBlack) {
  VtermPty& t = terminal(30, 100);
  t.feed_terminal("\x1b[28;5Hwhat the shell left\x1b[1;90Hxyz");
  t.spawn(E2E_DISPLAY_DRIVER);
  ASSERT_TRUE(wait_for_frame()) << t.dump();
  EXPECT_EQ(frame_mismatches(t), "");
  for (auto [row, column] :
       {std::pair{1, 81}, {1, 90}, {1, 100}, {25, 81}, {26, 1}, {28, 5}, {30, 100}}) {
    const VtCell c = t.cell(row, column);
    EXPECT_EQ(c.text, " ") << row << "," << column;
    EXPECT_EQ(c.bg, 0) << row << "," << column << ": black, not the terminal's default";
  }
}

TEST_F(DisplayDriver, RawModeLetsControlKeysThroughAsBytes) {
  VtermPty& t = start_driver();
  ASSERT_TRUE(wait_for_frame()) << t.dump();
  const termios modes = t.modes_now();
  EXPECT_EQ(modes.c_lflag & (ISIG | ICANON | ECHO), 0u);
  EXPECT_EQ(modes.c_iflag & (IXON | ICRNL), 0u);
  // Ctrl+C, Ctrl+S, Ctrl+Z, Enter, Esc: as their codes, shown as their glyphs.
  t.type("\x03\x13\x1a\r\x1b");
  ASSERT_TRUE(t.wait_for_text(10, 8, "♥‼→♪←")) << t.dump();
  EXPECT_TRUE(t.running());
}

TEST_F(DisplayDriver, KeysTypedBeforeTheStartAreKeptAndAnswersAreNot) {
  VtermPty& t = terminal();
  t.type_ahead("ab");
  t.spawn(E2E_DISPLAY_DRIVER);
  ASSERT_TRUE(wait_for_frame()) << t.dump();
  EXPECT_EQ(t.text(9, 1, 10), "Früh: ab  ");
  t.type("c");
  ASSERT_TRUE(t.wait_for_text(10, 8, "c")) << t.dump();
  EXPECT_EQ(t.text(10, 8, 3), "c  ");
}

TEST_F(DisplayDriver, HandsBackTheCursorShapeFoundAtStartAndTheModes) {
  VtermPty& t = terminal();
  t.feed_terminal("\x1b[4 q");  // a steady underline before the start
  t.spawn(E2E_DISPLAY_DRIVER);
  ASSERT_TRUE(wait_for_frame()) << t.dump();
  t.type("b");  // the program's own block cursor
  ASSERT_TRUE(t.wait_for([&] { return t.cursor().visible; })) << t.dump();
  EXPECT_NE(t.stty_now(), t.stty_before());
  t.type("q");
  const ExitResult end = t.wait_exit();
  ASSERT_FALSE(end.timed_out);
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(t.stty_now(), t.stty_before());
  EXPECT_EQ(t.file_flags_now(), t.file_flags_before());
  const VtCursor c = t.cursor();
  EXPECT_TRUE(c.visible);
  EXPECT_EQ(c.shape, VtCursorShape::kUnderline);
  EXPECT_FALSE(c.blinking);
  EXPECT_TRUE(t.pen_is_default());
  // Handed back once, at the screen's cursor; nothing drawn after that.
  const std::string hand_back = "\x1b[18;31H\x1b[0m\x1b[4 q\x1b]112\a\x1b[?25h";
  const std::string out = t.output();
  ASSERT_GE(out.size(), hand_back.size());
  EXPECT_EQ(out.substr(out.size() - hand_back.size()), hand_back);
  EXPECT_EQ(out.find(hand_back), out.size() - hand_back.size());
}

TEST_F(DisplayDriver, KittyKeyboardIsPushedWhenOfferedAndPoppedAtTheEnd) {
  VtermPty& t = terminal();
  t.emulate_kitty_keyboard();
  t.spawn(E2E_DISPLAY_DRIVER);
  ASSERT_TRUE(wait_for_frame()) << t.dump();
  EXPECT_EQ(t.text(11, 1, 5), "kitty");
  EXPECT_EQ(t.kitty_flags(), 1 | 2 | 8 | 16);
  t.type("q");
  EXPECT_EQ(t.wait_exit().status, 0);
  EXPECT_EQ(t.kitty_depth(), 0);
}

TEST_F(DisplayDriver, NoKittyKeyboardWhereTheTerminalDoesNotAnswer) {
  VtermPty& t = start_driver();
  ASSERT_TRUE(wait_for_frame()) << t.dump();
  EXPECT_EQ(t.text(11, 1, 5), "     ");
  // The only sequence with ">" is the question for the terminal's type, no push.
  const std::string out = t.output();
  for (std::size_t at = out.find("\x1b[>"); at != std::string::npos;
       at = out.find("\x1b[>", at + 1))
    EXPECT_EQ(out.substr(at, 4), "\x1b[>c") << at;
}

TEST_F(DisplayDriver, OutsideSignalsAndACrashHandTheTerminalBack) {
  struct Case {
    const char* name;
    int sig;
    bool from_inside;
  } cases[] = {
      {"SIGTERM", SIGTERM, false},
      {"SIGHUP", SIGHUP, false},
      {"SIGINT", SIGINT, false},
      {"SIGSEGV raised by the program", SIGSEGV, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    term_.reset();
    VtermPty& t = terminal();
    t.emulate_kitty_keyboard();
    t.spawn(E2E_DISPLAY_DRIVER);
    ASSERT_TRUE(wait_for_frame()) << t.dump();
    ASSERT_NE(t.stty_now(), t.stty_before());
    if (c.from_inside)
      t.type("s");
    else
      t.send_signal(c.sig);
    const ExitResult end = t.wait_exit();
    ASSERT_FALSE(end.timed_out);
    EXPECT_TRUE(WIFSIGNALED(end.status));
    EXPECT_EQ(WTERMSIG(end.status), c.sig);
    EXPECT_EQ(t.stty_now(), t.stty_before());
    EXPECT_EQ(t.file_flags_now(), t.file_flags_before());
    EXPECT_TRUE(t.cursor().visible);
    EXPECT_TRUE(t.pen_is_default());
    EXPECT_EQ(t.kitty_depth(), 0);
  }
}

TEST_F(DisplayDriver, StandardOutputElsewhereStillDrawsOnTheControllingTerminal) {
  VtermPty& t = terminal();
  t.spawn("/bin/sh", {"-c", "exec \"$0\" > /dev/null", E2E_DISPLAY_DRIVER});
  ASSERT_TRUE(wait_for_frame()) << t.dump();
  EXPECT_EQ(frame_mismatches(t), "");
  t.type("q");
  EXPECT_EQ(t.wait_exit().status, 0);
  EXPECT_EQ(t.stty_now(), t.stty_before());
}

// Without any terminal (a new session, standard streams not a tty) the start fails.
TEST(DisplayDriverWithoutTerminal, StartFailsWithTheGermanMessage) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setsid();
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(out[1], 1);
    ::dup2(null, 2);
    ::close(out[0]);
    ::execl(E2E_DISPLAY_DRIVER, E2E_DISPLAY_DRIVER, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(text, "\r\nFehler während der Laufzeitinitialisierung\r\n");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

}  // namespace
}  // namespace e2e
