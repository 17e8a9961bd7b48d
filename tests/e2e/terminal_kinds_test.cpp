// The real binary on the kinds of terminal people use: GNU screen (no
// back-colour erase), a Latin-1 locale, TERM=dumb or unset, monochrome, and a
// window of 80x24 that can be asked to grow.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "farewell_layout.h"
#include "host_needs.h"
#include "program_fixture.h"

namespace e2e {
namespace {

// Row and column of the closing question's bar.
constexpr int kBarRow = layout::kClosingQuestion.row;
constexpr int kBarFrom = layout::kClosingQuestion.column;
constexpr int kBarLength = static_cast<int>(layout::kClosingQuestion.text.size());

::testing::AssertionResult shows_farewell(VtermPty& t) {
  const layout::Run& g = layout::kFarewellGreeting;
  if (t.wait_for_text(g.row, g.column, std::string(g.text))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "never showed the farewell" << t.dump();
}

class TerminalKinds : public ProgramFixture {
 protected:
  // Cells of the top 25 rows whose background is not black: the shredded
  // screen of a renderer that relies on erasing in colour.
  static int not_black(const VtermPty& t) {
    int n = 0;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) n += t.cell(r, c).bg != 0;
    return n;
  }
  void run_to_the_closing_question(VtermPty& t) {
    t.type("1");
    ASSERT_TRUE(shows(t, layout::kFrequencyPrompt));
    t.type("14.2\r1\r100\r1\r");
    ASSERT_TRUE(shows(t, layout::kClosingQuestion));
  }
};

// --- GNU screen -------------------------------------------------------------

std::string make_screen_dir() {
  char dir[] = "/tmp/ravudivu-screen-XXXXXX";
  if (!::mkdtemp(dir)) return {};
  ::chmod(dir, 0700);
  std::ofstream(std::string(dir) + "/screenrc") << "startup_message off\ndeflogin off\n";
  return dir;
}

TEST_F(TerminalKinds, InGnuScreenEveryCellIsBlackAsInAnXterm) {
  REQUIRE_ON_HOST(host_needs::gnu_screen());
  struct Case {
    const char* name;
    std::string inside;  // what screen runs
  } cases[] = {
      {"as screen starts it", kBinary},
      // Known from the terminal's type alone: screen's DA2 answer.
      {"TERM and STY hidden", "env -u STY TERM=xterm-256color " + kBinary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    term_.reset();
    const std::string dir = make_screen_dir();
    ASSERT_FALSE(dir.empty());
    VtermPty& t = terminal();
    t.spawn("/bin/sh", {"-c", "exec screen -c " + dir + "/screenrc sh -c " + shell_quote(c.inside)},
            {"SCREENDIR=" + dir, "LANG=C.UTF-8", "STY", "TMUX"});
    ASSERT_TRUE(t.wait_for_text(15, 21, "3 - Programm beenden")) << t.dump();
    EXPECT_TRUE(t.wait_for([&] { return not_black(t) == 0; })) << not_black(t) << t.dump();
    EXPECT_EQ(t.text(8, 56, 14), "╔════════════╗");
    run_to_the_closing_question(t);
    for (int i = 0; i < kBarLength; ++i) EXPECT_EQ(t.cell(kBarRow, kBarFrom + i).bg, 7) << i;
    // Rows 18 to 24 were blanked and rewritten: black too.
    EXPECT_TRUE(t.wait_for([&] {
      for (int r = 1; r <= 24; ++r)
        for (int col = 1; col <= 80; ++col)
          if (t.cell(r, col).bg != 0) return false;
      return true;
    })) << t.dump();
    t.type("n");
    ASSERT_TRUE(shows_farewell(t));
    EXPECT_TRUE(t.wait_for([&] { return not_black(t) == 0; })) << not_black(t) << t.dump();
    EXPECT_TRUE(press_until(t, "x", [&] { return !t.running(); }));
    EXPECT_FALSE(t.wait_exit().timed_out);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
}

// --- Latin-1 ----------------------------------------------------------------

TEST_F(TerminalKinds, ALatin1LocaleGetsLatin1StandInsAndNoC1Byte) {
  REQUIRE_ON_HOST(host_needs::latin1_locale());

  VtermPty& t = terminal();
  t.speak_latin1();
  t.spawn(kBinary, {}, {"LANG=de_DE.ISO-8859-1", "LC_ALL", "LC_CTYPE"});
  ASSERT_TRUE(t.wait_for_text(15, 21, "3 - Programm beenden")) << t.dump();
  EXPECT_EQ(t.text(2, 1, 79),
            " DIE DROLM-ANTENNE  (EINE INTERESSANTE ANTENNE FÜR OUTDOOR- UND QRP-AKTIVISTEN)");
  EXPECT_EQ(t.text(8, 56, 14), "+============+");
  EXPECT_EQ(t.text(10, 1, 12), "  o---8-8-8-");
  EXPECT_EQ(t.text(11, 56, 22), "| -+- # | #  |    50 O");
  EXPECT_EQ(t.text(5, 14, 54).find("Drahtlänge"), 10u) << t.text(5, 14, 54);

  // Typed in Latin-1: ä is 0xE4, and the core prompt shows it back as such.
  t.type("1");
  ASSERT_TRUE(shows(t, layout::kFrequencyPrompt));
  t.type("14.2\r1\r100\r");
  ASSERT_TRUE(shows(t, layout::kCorePrompt));
  t.type("\xE4");
  EXPECT_TRUE(t.wait_for_text(layout::kCorePrompt.row, layout::kCorePrompt.entry_column(), "ä"))
      << t.dump();

  const std::string out = t.output();
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<unsigned char>(out[i]);
    ASSERT_FALSE(b >= 0x80 && b < 0xA0) << "a C1 byte " << int(b) << " at " << i;
  }
}

// --- A multibyte locale -------------------------------------------------------

TEST_F(TerminalKinds, AGb18030LocaleTakesEachTypedCharacterAsOneKey) {
  std::FILE* locales = ::popen("locale -a", "r");
  ASSERT_NE(locales, nullptr);
  std::string names;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, locales)) names += buffer;
  ::pclose(locales);
  ASSERT_NE(names.find("zh_CN.gb18030"), std::string::npos)
      << "the locale zh_CN.GB18030 is missing: scripts/deps.sh generates it "
         "(localedef -i zh_CN -f GB18030 zh_CN.GB18030)";

  VtermPty& t = terminal();
  t.spawn(kBinary, {}, {"LANG=zh_CN.GB18030", "LC_ALL", "LC_CTYPE"});
  ASSERT_TRUE(t.wait_for_text(15, 21, "3 - Programm beenden")) << t.dump();
  t.type("1");
  ASSERT_TRUE(shows(t, layout::kFrequencyPrompt));
  // µ is 81 30 85 38 there: one key, shown by its stand-in, and no digit of the number.
  t.type("14.2\x81\x30\x85\x38");
  EXPECT_TRUE(t.wait_for_text(layout::kFrequencyPrompt.row, layout::kFrequencyPrompt.entry_column(),
                              "14.2u "))
      << t.dump();
  t.type("\r");
  ASSERT_TRUE(t.wait_for_text(20, 1, "Korrigieren Sie die Eingabe")) << t.dump();
  // Asked again on the row below the refusal, from the row's start.
  ASSERT_TRUE(t.wait_for_text(21, 1, std::string(layout::kFrequencyPrompt.text))) << t.dump();
  // A character that code page 437 lacks rings the bell, and typing goes on.
  const std::size_t mark = t.output_bytes();
  t.type("\xD6\xD0");
  EXPECT_TRUE(t.wait_for([&] { return t.output().find('\a', mark) != std::string::npos; }))
      << t.dump();
  t.type("14.2\r");
  ASSERT_TRUE(t.wait_for_text(19, 21, "Antennenl")) << t.dump();
  EXPECT_EQ(t.text(21, 40, 5), "14.2 ");
  t.type("\x03");
  EXPECT_TRUE(press_until(t, "q", [&] { return !t.running(); }));
  EXPECT_EQ(exit_code(t.wait_exit()), 0);
  expect_handed_back(t);
}

// --- TERM -------------------------------------------------------------------

TEST_F(TerminalKinds, TermDumbIsRefusedWithoutAnEscapeSequence) {
  VtermPty& t = terminal();
  t.spawn(kBinary, {}, {"TERM=dumb"});
  EXPECT_EQ(exit_code(t.wait_exit()), 1);
  const std::string out = t.output();
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
  EXPECT_NE(out.find("Fehler während der Laufzeitinitialisierung"), std::string::npos) << out;
  EXPECT_NE(out.find("ohne Cursorsteuerung (TERM=dumb)"), std::string::npos) << out;
  EXPECT_EQ(t.stty_now(), t.stty_before());
}

TEST_F(TerminalKinds, WithoutTermItRunsAsOnAnXterm) {
  VtermPty& t = start_program(25, 80, {"TERM"});
  EXPECT_EQ(t.cell(2, 2).fg, 12);
  EXPECT_EQ(t.cell(2, 2).bg, 0);
  t.type("3");
  ASSERT_TRUE(t.wait_for_text(7, 35, "Das Programm")) << t.dump();
  EXPECT_TRUE(press_until(t, "x", [&] { return !t.running(); }));
  EXPECT_EQ(exit_code(t.wait_exit()), 0);
}

TEST_F(TerminalKinds, MonochromeKeepsTheLayoutWithTheBarInReverseVideo) {
  for (const char* env : {"NO_COLOR=1", "TERM=vt220", "TERM=xterm-mono"}) {
    SCOPED_TRACE(env);
    term_.reset();
    VtermPty& t = start_program(25, 80, {env});
    EXPECT_EQ(t.text(2, 1, 79),
              " DIE DROLM-ANTENNE  (EINE INTERESSANTE ANTENNE FÜR OUTDOOR- UND QRP-AKTIVISTEN)");
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c)
        ASSERT_TRUE(t.cell(r, c).fg == -1 && t.cell(r, c).bg == -1) << r << "," << c << t.dump();
    run_to_the_closing_question(t);
    for (int i = 0; i < kBarLength; ++i) {
      const VtCell cell = t.cell(kBarRow, kBarFrom + i);
      EXPECT_TRUE(cell.reverse) << i;
      if (cell.text != " ") {
        EXPECT_TRUE(cell.blink) << i;
      }
    }
    EXPECT_FALSE(t.cell(kBarRow, kBarFrom - 1).reverse);
    t.type("n");
    ASSERT_TRUE(shows_farewell(t));
    EXPECT_TRUE(press_until(t, "x", [&] { return !t.running(); }));
    EXPECT_EQ(exit_code(t.wait_exit()), 0);
    for (const char* osc : {"\x1b]12;r", "\x1b]10;r", "\x1b]112"})
      EXPECT_EQ(t.output().find(osc), std::string::npos) << "no cursor colour";
  }
}

// --- Blink ------------------------------------------------------------------

// urxvt shows blink as a brighter background, so a blank's blink is seen
// there: the question's bar is whole, and nothing of its blink stays behind.
TEST_F(TerminalKinds, BlinkIsOnTheWholeBarAndNowhereAfterIt) {
  VtermPty& t = start_program();
  run_to_the_closing_question(t);
  for (int i = 0; i < kBarLength; ++i) EXPECT_TRUE(t.cell(kBarRow, kBarFrom + i).blink) << i;
  auto blinking = [&] {
    std::string where;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c)
        if (t.cell(r, c).blink) where += " " + std::to_string(r) + "," + std::to_string(c);
    return where;
  };
  t.type("j");
  ASSERT_TRUE(t.wait_for_text(15, 21, "3 - Programm beenden")) << t.dump();
  ASSERT_TRUE(t.wait_for_text(25, 1, std::string(80, ' '))) << t.dump();
  EXPECT_EQ(blinking(), "");
}

// --- Cursor shape -------------------------------------------------------------

// The last cursor shape (DECSCUSR) in the bytes, or "" for none.
std::string last_shape(const std::string& out) {
  for (std::size_t at = out.rfind(" q"); at != std::string::npos && at > 0;
       at = out.rfind(" q", at - 1)) {
    const std::size_t csi = out.rfind("\x1b[", at);
    if (csi != std::string::npos && at - csi <= 3) return out.substr(csi, at + 2 - csi);
  }
  return "";
}

// A terminal that does not report its cursor shape gets its own back: urxvt
// and qterminal take DECSCUSR 0 for a blinking block, but theirs is steady.
TEST_F(TerminalKinds, ACursorShapeNeverReportedComesBackAsTheTerminalsOwn) {
  struct Case {
    const char* terminal;
    const char* attributes;  // the answer to DA2
    std::vector<std::string> env;
    const char* sent;  // the shape given back
  } cases[] = {
      {"urxvt",
       "\x1b[>85;95;0c",
       {"TERM=rxvt-unicode-256color", "COLORFGBG=0;default;15"},
       "\x1b[2 q"},
      {"qterminal", "\x1b[>0;115;0c", {}, "\x1b[2 q"},
      // 0 is the terminal's own shape there.
      {"Konsole", "\x1b[>0;115;0c", {"KONSOLE_VERSION=230804"}, "\x1b[0 q"},
      {"alacritty", "\x1b[>0;1700;1c", {}, "\x1b[0 q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terminal);
    term_.reset();
    VtermPty& t = terminal();
    t.answer_as(c.attributes);
    t.feed_terminal("\x1b[2 q");  // a steady block, as these terminals have it
    t.spawn(kBinary, {}, c.env);
    ASSERT_TRUE(t.wait_for_text(15, 21, "3 - Programm beenden")) << t.dump();
    t.type("1");
    ASSERT_TRUE(t.wait_for([&] { return t.cursor().visible; })) << t.dump();
    EXPECT_EQ(t.cursor().shape, VtCursorShape::kUnderline);
    EXPECT_TRUE(t.cursor().blinking);
    t.type("\x03");
    ASSERT_TRUE(t.wait_for_text(19, 1, "Beliebige Taste zum Fortsetzen drücken")) << t.dump();
    EXPECT_TRUE(press_until(t, "q", [&] { return !t.running(); }));
    EXPECT_EQ(exit_code(t.wait_exit()), 0);
    EXPECT_EQ(last_shape(t.output()), c.sent);
    if (std::string_view(c.sent) == "\x1b[2 q") {
      EXPECT_EQ(t.cursor().shape, VtCursorShape::kBlock);
      EXPECT_FALSE(t.cursor().blinking);
    }
    expect_handed_back(t);
  }
}

// --- 80x24 ------------------------------------------------------------------

TEST_F(TerminalKinds, An80x24WindowIsAskedToGrowAndGetsItsSizeBack) {
  VtermPty& t = terminal(24, 80);
  t.obey_window_operations();
  t.spawn(kBinary);
  ASSERT_TRUE(t.wait_for_text(15, 21, "3 - Programm beenden")) << t.dump();
  EXPECT_EQ(t.rows(), 25);
  EXPECT_EQ(t.output().find(platform::size_message({24, 80})[0]), std::string::npos)
      << "no message on the way";
  t.type("3");
  ASSERT_TRUE(t.wait_for_text(7, 35, "Das Programm")) << t.dump();
  EXPECT_TRUE(press_until(t, "x", [&] { return !t.running(); }));
  EXPECT_EQ(exit_code(t.wait_exit()), 0);
  EXPECT_EQ(t.rows(), 24);
  const std::string out = t.output();
  EXPECT_EQ(out.find("\x1b[8;25;80t"), out.rfind("\x1b[8;25;80t")) << "asked once";
}

TEST_F(TerminalKinds, AWindowTheUserResizedKeepsItsSize) {
  VtermPty& t = terminal(24, 80);
  t.obey_window_operations();
  t.spawn(kBinary);
  ASSERT_TRUE(t.wait_for_text(15, 21, "3 - Programm beenden")) << t.dump();
  t.resize(30, 100);
  t.type("3");
  ASSERT_TRUE(t.wait_for_text(7, 35, "Das Programm")) << t.dump();
  EXPECT_TRUE(press_until(t, "x", [&] { return !t.running(); }));
  EXPECT_EQ(exit_code(t.wait_exit()), 0);
  EXPECT_EQ(t.rows(), 30);
  EXPECT_EQ(t.output().find("\x1b[8;24;80t"), std::string::npos);
}

TEST_F(TerminalKinds, AWindowThatDoesNotGrowShowsTheSizeMessage) {
  VtermPty& t = start(kBinary, 24, 80, {"TMUX=/tmp/tmux-0/default,1,0"});
  ASSERT_TRUE(wait_for_size_message(t, /*tmux=*/true));
  t.resize(25, 80);
  EXPECT_TRUE(t.wait_for_text(15, 21, "3 - Programm beenden")) << t.dump();
}

}  // namespace
}  // namespace e2e
