// The real binary in an emulated terminal: the roads a user takes, the ends,
// piped input and outside signals.
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "program_fixture.h"
#include "utf8.h"

namespace e2e {
namespace {

class ProgramTest : public ProgramFixture {
 protected:
  static bool blank_screen(const VtermPty& t) {
    for (int r = 1; r <= 25; ++r)
      if (t.row_text(r).find_first_not_of(' ') != std::string::npos) return false;
    return true;
  }
};

TEST_F(ProgramTest, MenuIgnoresOtherKeysThenTwoOpensTheInfoPage) {
  VtermPty& t = start_program();
  const std::string title_row2 = t.row_text(2);
  t.type("40a\r");
  t.type("\x1bOP");  // F1
  t.type("\x1b[A");  // Up
  t.type("\x1b");    // Esc alone: a key following at once would make it Alt+key
  // A pause well past the decoder's Esc timeout (40 ms), as a user's lone Esc
  // has; the "2" after it is then a key of its own.
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  EXPECT_EQ(t.row_text(2), title_row2);
  t.type("2");
  EXPECT_TRUE(wait_for_info(t));
  EXPECT_FALSE(t.cursor().visible);
}

TEST_F(ProgramTest, OneCalculationAndTheNormalEnd) {
  VtermPty& t = terminal();
  t.feed_terminal("\x1b[3 q");  // the user's own cursor shape: blinking underline
  t.spawn(kBinary);
  ASSERT_TRUE(t.wait_for_text(15, 21, "3 - Programm beenden")) << t.dump();
  t.type("1");
  ASSERT_TRUE(shows(t, layout::kFrequencyPrompt));
  // The text cursor shows while the line editor waits: underline in overwrite mode.
  ASSERT_TRUE(t.wait_for([&] { return t.cursor().visible; }));
  EXPECT_EQ(t.cursor().shape, VtCursorShape::kUnderline);
  EXPECT_EQ(t.cursor().column, layout::kFrequencyPrompt.entry_column());
  t.type("14.2\r1\r");
  ASSERT_TRUE(t.wait_for_text(9, 21, "Strahlerlänge = 10.03 m")) << t.dump();
  t.type("100\r1\r");
  ASSERT_TRUE(shows(t, layout::kClosingQuestion));
  EXPECT_EQ(t.text(20, 1, 62), "    gewickelt, 16 Windungen und eine Induktivität von 1.25 uH.");
  EXPECT_EQ(t.cell(25, 27).bg, 7);
  EXPECT_EQ(t.cell(25, 27).fg, 0);
  EXPECT_TRUE(t.cell(25, 27).blink);
  EXPECT_FALSE(t.cursor().visible);
  t.type("n");
  ASSERT_TRUE(wait_for_farewell(t));
  t.type("x");
  EXPECT_EQ(exit_code(t.wait_exit()), 0);
  EXPECT_TRUE(blank_screen(t)) << t.dump();
  // Cleared in the terminal's own colours: a light theme gets its screen back.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(t.cell(r, c).bg, -1) << r << "," << c;
  EXPECT_EQ(t.cursor().row, 1);
  EXPECT_EQ(t.cursor().column, 1);
  EXPECT_TRUE(t.cursor().visible);
  EXPECT_EQ(t.cursor().shape, VtCursorShape::kUnderline);
  EXPECT_EQ(t.stty_now(), t.stty_before());
  EXPECT_TRUE(t.pen_is_default());
}

TEST_F(ProgramTest, CapacitanceZeroAndCoreElevenAreAskedAgain) {
  VtermPty& t = start_program();
  t.type("1");
  ASSERT_TRUE(shows(t, layout::kFrequencyPrompt));
  t.type("14.2\r1\r0\r");
  // Asked again in place: the reason below, the prompt empty on its own row.
  ASSERT_TRUE(t.wait_for_text(21, 1, "Korrigieren Sie die Eingabe: die Kapazität muss"))
      << t.dump();
  const layout::Prompt& capacitance = layout::kCapacitancePrompt;
  const std::string row = t.row_text(capacitance.row);
  EXPECT_EQ(row.substr(static_cast<std::size_t>(capacitance.column - 1)),
            std::string(capacitance.text) +
                std::string(static_cast<std::size_t>(81 - capacitance.entry_column()), ' '))
      << t.dump();
  EXPECT_EQ(t.row_text(22).find_first_not_of(' '), std::string::npos) << t.dump();
  t.type("100\r11\r");
  ASSERT_TRUE(t.wait_for_text(24, 1, std::string(layout::kCorePrompt.text))) << t.dump();
  t.type("10\r");
  ASSERT_TRUE(t.wait_for_text(21, 1, "  - Ein T 200-6a HF-Ringkern hat einen AL-Wert von 180"))
      << t.dump();
  t.type("j");
  EXPECT_TRUE(t.wait_for_text(13, 21, "1 - Antenne berechnen")) << t.dump();
  EXPECT_TRUE(
      t.wait_for([&] { return t.row_text(18).find_first_not_of(' ') == std::string::npos; }));
}

TEST_F(ProgramTest, InfoPageAndBackToTheTitle) {
  VtermPty& t = start_program();
  t.type("2");
  ASSERT_TRUE(wait_for_info(t));
  EXPECT_TRUE(press_until(t, "x", [&] { return t.text(2, 1, 18) == " DIE DROLM-ANTENNE"; }))
      << t.dump();
  t.type("3");
  ASSERT_TRUE(wait_for_farewell(t));
  t.type(" ");
  EXPECT_EQ(exit_code(t.wait_exit()), 0);
}

TEST_F(ProgramTest, WithTheKittyProtocolALoneShiftEndsTheInfoPage) {
  VtermPty& t = terminal();
  t.emulate_kitty_keyboard();
  t.spawn(kBinary);
  ASSERT_TRUE(t.wait_for_text(15, 21, "3 - Programm beenden")) << t.dump();
  // The first frame goes out before the terminal's answers are awaited.
  ASSERT_TRUE(t.wait_for([&] { return t.kitty_flags() != 0; })) << t.dump();
  t.type("\x1b[50u");  // "2" in the kitty form
  ASSERT_TRUE(wait_for_info(t));
  // Left Shift pressed and released: ends the wait, queues nothing for the menu.
  EXPECT_TRUE(press_until(t, "\x1b[57441;2u\x1b[57441;1:3u", [&] {
    return t.text(2, 1, 18) == " DIE DROLM-ANTENNE";
  })) << t.dump();
  t.type("\x1b[51u");  // "3"
  ASSERT_TRUE(wait_for_farewell(t));
  t.type("\x1b[120u");
  EXPECT_EQ(exit_code(t.wait_exit()), 0);
  EXPECT_EQ(t.kitty_depth(), 0);
}

TEST_F(ProgramTest, CtrlCInAPromptBreaksOffWithTheClosingPrompt) {
  VtermPty& t = start_program();
  t.type("\x03");  // at the menu Ctrl+C does nothing
  t.type("1");
  ASSERT_TRUE(shows(t, layout::kFrequencyPrompt));
  t.type("14.2\x03");
  ASSERT_TRUE(t.wait_for_text(18, 60, "14.2*Unterbrochen*")) << t.dump();
  ASSERT_TRUE(t.wait_for_text(19, 1, "Beliebige Taste zum Fortsetzen drücken")) << t.dump();
  ASSERT_TRUE(t.running());
  EXPECT_TRUE(press_until(t, "q", [&] { return !t.running(); }));
  EXPECT_EQ(exit_code(t.wait_exit()), 0);
  EXPECT_EQ(t.stty_now(), t.stty_before());
  EXPECT_TRUE(t.cursor().visible);
}

TEST_F(ProgramTest, PipedScriptOfOneCalculation) {
  VtermPty& t =
      start_shell("printf '1\\n14.2\\n1\\n100\\n1\\nn\\n' | exec " + shell_quote(kBinary));
  ASSERT_TRUE(wait_for_farewell(t));
  t.type("x");  // the farewell waits for the terminal's keyboard
  EXPECT_EQ(exit_code(t.wait_exit()), 0);
}

TEST_F(ProgramTest, PipedInputEndingInAPromptIsReported) {
  VtermPty& t = start_shell("printf '1\\n14.2\\n' | exec " + shell_quote(kBinary));
  const ExitResult r = t.wait_exit();
  EXPECT_EQ(exit_code(r), 1);
  EXPECT_TRUE(t.wait_for_text(20, 1, "Eingabe nach Dateiende in Modul RAVUDIVU an Adresse "))
      << t.dump();
  EXPECT_EQ(t.stty_now(), t.stty_before());
}

TEST_F(ProgramTest, ReportToRedirectedOutputGoesToTheFile) {
  char path[] = "/tmp/ravudivu-e2e-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  VtermPty& t = start_shell("printf '1\\n' | " + shell_quote(kBinary) + " > " + path);
  EXPECT_EQ(exit_code(t.wait_exit()), 1);
  std::ifstream file(path);
  std::stringstream content;
  content << file.rdbuf();
  ::unlink(path);
  EXPECT_EQ(content.str().rfind("\r\nEingabe nach Dateiende in Modul RAVUDIVU an Adresse ", 0), 0u)
      << content.str();
  EXPECT_EQ(content.str().substr(content.str().size() - 2), "\r\n");
}

TEST_F(ProgramTest, EveryByteValuePipedIntoAPromptIsShownAsAGlyph) {
  std::string bytes;
  for (int b = 1; b < 256; ++b)
    if (b != '\n' && b != '\r' && b != 3) bytes += static_cast<char>(b);
  char path[] = "/tmp/ravudivu-e2e-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string script = "1\n" + bytes + "\n";
  ASSERT_EQ(::write(fd, script.data(), script.size()), static_cast<ssize_t>(script.size()));
  ::close(fd);
  VtermPty& t = start_shell(shell_quote(kBinary) + " < " + path);
  EXPECT_EQ(exit_code(t.wait_exit()), 1);  // the input ends at the next prompt
  ::unlink(path);
  // Every escape the program wrote is one of its own: the output is valid
  // UTF-8 without C1 controls, and no C0 control but ESC, BEL, CR and LF.
  const std::string out = t.output();
  for (std::size_t i = 0; i < out.size();) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b < 0x20) {
      EXPECT_TRUE(b == 0x1B || b == 0x07 || b == '\r' || b == '\n') << "raw control " << int(b);
      ++i;
      continue;
    }
    if (b < 0x80) {
      ++i;
      continue;
    }
    const std::optional<utf8::Character> c = utf8::decode_front(std::string_view(out).substr(i));
    ASSERT_TRUE(c) << "a byte outside UTF-8 at " << i;
    EXPECT_FALSE(c->code >= 0x80 && c->code < 0xA0) << "a C1 control at " << i;
    i += c->length;
  }
  // After the last Esc the line held the codes 32-255 from column 60 of row 18 on.
  // The report's line end on row 25 scrolled the whole screen up by one.
  EXPECT_EQ(t.cell(17, 61).text, "!") << t.dump();
  EXPECT_EQ(t.cell(18, 75).text, "⌂") << t.dump();
  EXPECT_EQ(t.cell(18, 76).text, "Ç");
  EXPECT_EQ(t.cell(20, 26).text, "ε");
}

TEST_F(ProgramTest, OutsideSignalsEndWithoutPromptAndHandTheTerminalBack) {
  const int signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
  for (int sig : signals) {
    SCOPED_TRACE(sig);
    term_.reset();
    VtermPty& t = start_program();
    t.type("1");
    ASSERT_TRUE(shows(t, layout::kFrequencyPrompt));
    t.send_signal(sig);
    const ExitResult r = t.wait_exit();
    EXPECT_FALSE(r.timed_out);
    ASSERT_TRUE(WIFSIGNALED(r.status));
    EXPECT_EQ(WTERMSIG(r.status), sig);
    EXPECT_EQ(t.stty_now(), t.stty_before());
    EXPECT_TRUE(t.cursor().visible);
  }
}

TEST_F(ProgramTest, SigtermDuringTheFarewellTune) {
  VtermPty& t = start_program();
  t.type("3");
  t.send_signal(SIGTERM);
  const ExitResult r = t.wait_exit();
  ASSERT_TRUE(WIFSIGNALED(r.status));
  EXPECT_EQ(t.stty_now(), t.stty_before());
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST(ProgramStart, WithoutATerminalFailsWithTheStartUpMessage) {
  const std::string command =
      "setsid " + shell_quote(kBinary) + " </dev/null 2>/dev/null; echo \"exit=$?\"";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  ::pclose(pipe);
  EXPECT_EQ(out, "\r\nFehler während der Laufzeitinitialisierung\r\nexit=1\n");
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST_F(VtermTest, SigtermEndsEvenWhenTheTerminalStopsReading) {
  VtermPty& t = start(kBinary);
  ASSERT_TRUE(t.wait_for_text(15, 21, "3 - Programm beenden")) << t.dump();
  t.stop_reading();
  // Every resize redraws the whole screen; soon the program's writes block.
  // Spaced out, so that the signals are not merged into one.
  for (int i = 0; i < 400; ++i) {
    t.resize(25, 80 + i % 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  t.send_signal(SIGTERM);
  const ExitResult r = t.wait_exit(std::chrono::seconds(10));
  EXPECT_FALSE(r.timed_out);
  ASSERT_TRUE(WIFSIGNALED(r.status));
  EXPECT_EQ(WTERMSIG(r.status), SIGTERM);
  EXPECT_EQ(t.stty_now(), t.stty_before());
  EXPECT_EQ(t.file_flags_now(), t.file_flags_before());
}

}  // namespace
}  // namespace e2e
