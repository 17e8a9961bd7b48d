// The real binary when the world around it misbehaves: the terminal resized at
// any moment, the sound server killed in the middle of a tune, standard input
// ending inside a prompt, SIGTERM on every screen, every signal from outside,
// at the first moment too and ignored from the start, stops while the terminal
// reads nothing, a terminal that goes away under a job in the background, the
// screen on another terminal, a terminal far larger than the screen. Every road
// either goes on or ends with its report, and hands the terminal back as it
// found it.
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "calculation_layout.h"
#include "farewell_layout.h"
#include "program_fixture.h"
#include "sound_capture.h"
#include "title_expectations.h"

namespace e2e {
namespace {

std::string blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

// A key to type, then the text that shows the program has got there.
struct Step {
  std::string keys;
  int row;
  int column;
  std::string text;  // UTF-8; blanks wait for blank cells
};

// From the menu on: the keys of each step and the text that shows its screen.
const Step kMenu{"", 15, 21, "3 - Programm beenden"};
Step prompted(std::string keys, const layout::Prompt& p) {
  return {std::move(keys), p.row, p.column, std::string(p.text)};
}
const Step kFrequency = prompted("1", layout::kFrequencyPrompt);
const Step kHalfWaves = prompted("14.2\r", layout::kHalfWavesPrompt);
const Step kCapacitance = prompted("1\r", layout::kCapacitancePrompt);
const Step kCore = prompted("100\r", layout::kCorePrompt);
const Step kClosingQuestion = prompted("1\r", layout::kClosingQuestion);
const Step kInfoPage{"2", 24, 1, "####"};
const Step kFarewell{"3", layout::kFarewellGreeting.row, layout::kFarewellGreeting.column,
                     std::string(layout::kFarewellGreeting.text)};

class Robustness : public ProgramFixture {
 protected:
  static bool walk(VtermPty& t, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      t.type(s.keys);
      if (!t.wait_for_text(s.row, s.column, s.text)) {
        ADD_FAILURE() << "never showed \"" << s.text << "\" at " << s.row << "," << s.column
                      << t.dump();
        return false;
      }
    }
    return true;
  }
  static bool shows_at(const VtermPty& t, const Step& s) {
    const std::string shown = t.text(s.row, s.column, t.columns() - s.column + 1);
    return shown.compare(0, s.text.size(), s.text) == 0;
  }
  static bool shows_anywhere(const VtermPty& t, std::string_view utf8) {
    for (int r = 1; r <= t.rows(); ++r)
      if (t.row_text(r).find(utf8) != std::string::npos) return true;
    return false;
  }
  // The rows as text, for comparing two runs.
  static std::vector<std::string> rows_of(const VtermPty& t) {
    std::vector<std::string> rows;
    for (int r = 1; r <= t.rows(); ++r) rows.push_back(t.row_text(r));
    return rows;
  }
};

// --- Resizing -----------------------------------------------------------------

TEST_F(Robustness, ResizedSmallerInAPromptTheTypedTextAndTheScreenComeBack) {
  VtermPty& t = start_program();
  ASSERT_TRUE(walk(t, {kFrequency}));
  t.type("14");
  ASSERT_TRUE(t.wait_for_text(18, 60, "14"));
  const std::vector<std::string> title_rows = [&] {
    std::vector<std::string> r = rows_of(t);
    return std::vector<std::string>(r.begin(), r.begin() + 16);
  }();

  // Narrower and shorter, then one column short: the message follows the size.
  t.resize(20, 60);
  ASSERT_TRUE(wait_for_size_message(t));
  EXPECT_FALSE(t.cursor().visible);
  t.resize(25, 79);
  ASSERT_TRUE(wait_for_size_message(t));
  t.resize(25, 80);
  ASSERT_TRUE(t.wait_for_text(kFrequency.row, kFrequency.column, kFrequency.text + "14"))
      << t.dump();
  t.type(".2");
  ASSERT_TRUE(t.wait_for_text(kFrequency.row, kFrequency.column, kFrequency.text + "14.2"))
      << t.dump();
  const std::vector<std::string> now = rows_of(t);
  EXPECT_EQ(std::vector<std::string>(now.begin(), now.begin() + 16), title_rows) << t.dump();
  ASSERT_TRUE(t.wait_for([&] { return t.cursor().visible; })) << t.dump();
  EXPECT_EQ(t.cursor().row, 18);
  EXPECT_EQ(t.cursor().column, 64);
  EXPECT_EQ(t.cursor().shape, VtCursorShape::kUnderline);

  // The road goes on as if nothing had happened.
  t.type("\r1\r");
  EXPECT_TRUE(t.wait_for_text(9, 21, "Strahlerlänge = 10.03 m")) << t.dump();
  EXPECT_TRUE(t.wait_for_text(kCapacitance.row, kCapacitance.column, kCapacitance.text))
      << t.dump();
  t.type("\x03");
  ASSERT_TRUE(t.wait_for_text(21, 1, "Beliebige Taste zum Fortsetzen drücken")) << t.dump();
  EXPECT_TRUE(press_until(t, "q", [&] { return !t.running(); }));
  EXPECT_EQ(exit_code(t.wait_exit()), 0);
  expect_handed_back(t);
}

TEST_F(Robustness, ResizedWhileTheInfoTuneHoldsThePageComesBackWhole) {
  // The page as it stands when nothing disturbs it.
  std::vector<std::string> undisturbed;
  {
    VtermPty& t = start_program();
    ASSERT_TRUE(walk(t, {kInfoPage}));
    ASSERT_TRUE(t.wait_for([&] { return info_mismatches(t).empty(); })) << info_mismatches(t);
    undisturbed = rows_of(t);
  }
  term_.reset();
  VtermPty& t = start_program();
  t.type(kInfoPage.keys);
  // The page is drawn just before its tune starts: the tune holds from here.
  ASSERT_TRUE(t.wait_for_text(kInfoPage.row, kInfoPage.column, kInfoPage.text)) << t.dump();
  t.resize(24, 80);
  ASSERT_TRUE(wait_for_size_message(t));
  t.resize(25, 80);
  EXPECT_TRUE(t.wait_for([&] { return rows_of(t) == undisturbed; })) << t.dump();
  EXPECT_FALSE(t.cursor().visible);
  // The page still waits for its key, then the title comes back.
  EXPECT_TRUE(press_until(t, "x", [&] { return t.text(2, 1, 18) == " DIE DROLM-ANTENNE"; }))
      << t.dump();
  ASSERT_TRUE(walk(t, {kFarewell}));
  t.type(" ");
  EXPECT_EQ(exit_code(t.wait_exit()), 0);
  expect_handed_back(t);
}

TEST_F(Robustness, ANarrowTerminalShowsTheWholeSizeMessage) {
  VtermPty& t = start_program();
  t.resize(12, 30);
  // Broken into rows that fit; nothing written over by the next row.
  auto shown = [&] {
    std::string text;
    for (int r = 1; r <= t.rows(); ++r) {
      std::string row = t.row_text(r);
      row.erase(row.find_last_not_of(' ') + 1);
      if (!row.empty()) text += (text.empty() ? "" : " ") + row;
    }
    return text;
  };
  std::string message;
  for (const std::string& line : platform::size_message({12, 30}))
    message += (message.empty() ? "" : " ") + line;
  EXPECT_TRUE(t.wait_for([&] { return shown() == message; })) << t.dump();
  t.resize(25, 80);
  EXPECT_TRUE(t.wait_for_text(kMenu.row, kMenu.column, kMenu.text)) << t.dump();
}

// While the size message stands, a key typed blind would act on the hidden
// screen: it is refused with the bell, and the program is where it was.
TEST_F(Robustness, WhileTheSizeMessageShowsKeysAreRefusedWithTheBell) {
  struct Case {
    const char* where;
    bool start_small;  // 80x24 from the start, no grow
    std::vector<Step> road;
    std::string blind;  // typed while the message shows
    Step after;         // what shows once it fits again
  } cases[] = {
      {"menu, started too small", true, {}, "3x", kMenu},
      {"menu", false, {}, "3x", kMenu},
      {"prompt",
       false,
       {kFrequency},
       "7\r",
       {"", kFrequency.row, kFrequency.column, kFrequency.text + " "}},
      {"closing question",
       false,
       {kFrequency, kHalfWaves, kCapacitance, kCore, kClosingQuestion},
       "n",
       kClosingQuestion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    term_.reset();
    VtermPty& t = c.start_small ? start(kBinary, 24, 80) : start_program();
    if (!c.start_small) {
      ASSERT_TRUE(walk(t, c.road));
      t.resize(24, 80);
    }
    ASSERT_TRUE(wait_for_size_message(t));
    const std::size_t before = t.output_bytes();
    t.type(c.blind);
    EXPECT_TRUE(t.wait_for([&] { return t.output().find('\a', before) != std::string::npos; }))
        << "no bell";
    t.resize(25, 80);
    ASSERT_TRUE(t.wait_for_text(c.after.row, c.after.column, c.after.text)) << t.dump();
    EXPECT_TRUE(t.running());
    EXPECT_FALSE(shows_anywhere(t, kFarewell.text)) << t.dump();
  }
  // The closing question still waits for its answer.
  VtermPty& t = *term_;
  t.type("n");
  EXPECT_TRUE(t.wait_for_text(kFarewell.row, kFarewell.column, kFarewell.text)) << t.dump();
}

// Ctrl+C or Ctrl+Break is the way out of the size message: the terminal is
// handed back and the program ends with code 0.
TEST_F(Robustness, CtrlCOrCtrlBreakEndsTheSizeMessage) {
  struct Case {
    const char* key;
    bool kitty;
    std::string bytes;
  } cases[] = {
      {"Ctrl+C", false, "\x03"},
      {"Ctrl+C, kitty protocol", true, "\x1b[99;5u"},
      {"Ctrl+Break, kitty protocol", true, "\x1b[57362;5u"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    term_.reset();
    VtermPty& t = terminal(24, 80);
    if (c.kitty) t.emulate_kitty_keyboard();
    t.spawn(kBinary);
    ASSERT_TRUE(wait_for_size_message(t));
    t.type(c.bytes);
    EXPECT_EQ(exit_code(t.wait_exit()), 0);
    expect_handed_back(t);
    EXPECT_EQ(t.kitty_depth(), 0);
    for (int r = 1; r <= 24; ++r) EXPECT_EQ(t.row_text(r), blanks(80)) << r;
  }
}

// --- A terminal larger than the screen ------------------------------------------

TEST_F(Robustness, InALargeTerminalTheScreenIsAtTheTopLeftAndTheRestBlack) {
  VtermPty& t = start_program(60, 200);
  auto rest_is_black = [&] {
    for (int r = 1; r <= 60; ++r)
      for (int c = r <= 25 ? 81 : 1; c <= 200; ++c) {
        const VtCell cell = t.cell(r, c);
        if (cell.text != " " || cell.bg != 0) {
          ADD_FAILURE() << "cell " << r << "," << c << " is \"" << cell.text << "\" on " << cell.bg;
          return false;
        }
      }
    return true;
  };
  EXPECT_EQ(t.row_text(1), std::string(80, '#') + blanks(120));
  EXPECT_EQ(t.cell(2, 2).fg, 12);
  EXPECT_TRUE(rest_is_black());

  // One calculation: the dialog stays inside the 80 columns, even the blanked
  // rows and the line of 80 blanks on row 24.
  ASSERT_TRUE(walk(t, {kFrequency, kHalfWaves, kCapacitance, kCore, kClosingQuestion}));
  EXPECT_EQ(t.text(20, 1, 62), "    gewickelt, 16 Windungen und eine Induktivität von 1.25 uH.");
  EXPECT_TRUE(t.cell(25, 27).blink);
  EXPECT_TRUE(rest_is_black()) << t.dump();
  t.type("n");
  ASSERT_TRUE(t.wait_for_text(kFarewell.row, kFarewell.column, kFarewell.text)) << t.dump();
  EXPECT_TRUE(rest_is_black());
  t.type("x");
  EXPECT_EQ(exit_code(t.wait_exit()), 0);
  for (int r = 1; r <= 60; ++r) EXPECT_EQ(t.row_text(r), blanks(200)) << r;
  EXPECT_EQ(t.cursor().row, 1);
  EXPECT_EQ(t.cursor().column, 1);
  expect_handed_back(t);
}

// --- Standard input ending inside a prompt --------------------------------------

TEST_F(Robustness, PipedInputEndingInEachPromptIsReportedWithoutTheClosingPrompt) {
  const struct {
    const char* prompt;
    std::string feed;  // a shell command whose output is the program's input
    int report_row;
  } cases[] = {
      {"frequency", "printf '1\\n'", 19},
      {"frequency, in the middle of a line", "printf '1\\n14.'", 19},
      {"frequency, the writer closing later", "{ printf '1\\n'; sleep 0.3; }", 19},
      {"half waves", "printf '1\\n14.2\\n'", 20},
      {"capacitance", "printf '1\\n14.2\\n1\\n'", 21},
      {"core", "printf '1\\n14.2\\n1\\n100\\n'", 23},
  };
  // Plain console text at the cursor: what it does not cover stays.
  const std::regex report(
      "^Eingabe nach Dateiende in Modul RAVUDIVU an Adresse [0-9A-F]{4}:[0-9A-F]{4}(?![0-9A-F:])");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prompt);
    term_.reset();
    VtermPty& t = start_shell(c.feed + " | exec " + shell_quote(kBinary));
    EXPECT_EQ(exit_code(t.wait_exit()), 1);
    EXPECT_TRUE(std::regex_search(t.row_text(c.report_row), report)) << t.dump();
    EXPECT_FALSE(shows_anywhere(t, "Beliebige Taste")) << t.dump();
    EXPECT_EQ(t.cursor().row, c.report_row + 1);
    EXPECT_EQ(t.cursor().column, 1);
    expect_handed_back(t);
  }
}

TEST_F(Robustness, StandardInputClosedOutrightIsAnInputThatHasEnded) {
  // Not a pipe at all: descriptor 0 is closed. Nothing the program opens may
  // take its place and be read as typed input.
  VtermPty& t = start_shell("exec " + shell_quote(kBinary) + " <&-");
  EXPECT_EQ(exit_code(t.wait_exit()), 0);
  EXPECT_EQ(t.text(kMenu.row, kMenu.column, 20), kMenu.text) << t.dump();
  expect_handed_back(t);
}

// --- Standard input that stalls ---------------------------------------------------

TEST_F(Robustness, CtrlCAtTheKeyboardBreaksOffAWaitForStalledInput) {
  const struct {
    const char* name;
    std::string feed;  // commands whose output is the program's input; they never end it
    std::string key;   // typed at the keyboard
    int row;           // where "*Unterbrochen*" lands, 0 wherever the cursor is
    int column;
  } cases[] = {
      {"Ctrl+C at the menu", "sleep 30", "\x03", 0, 0},
      {"Ctrl+C in a prompt", "printf '1\\n'; sleep 30", "\x03", 18, 60},
      {"kitty Ctrl+C in a prompt", "printf '1\\n'; sleep 30", "\x1b[99;5u", 18, 60},
      {"kitty Ctrl+Break at the menu", "sleep 30", "\x1b[57362;5u", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    term_.reset();
    VtermPty& t = terminal();
    t.emulate_kitty_keyboard();
    t.spawn("/bin/bash", {"--norc", "--noprofile", "-c",
                          "exec " + shell_quote(kBinary) + " < <(" + c.feed + ")"});
    ASSERT_TRUE(t.wait_for_text(kMenu.row, kMenu.column, kMenu.text)) << t.dump();
    if (c.row != 0) {
      ASSERT_TRUE(t.wait_for_text(kFrequency.row, kFrequency.column, kFrequency.text)) << t.dump();
    }
    // Keys before the protocol is on would come in the legacy form.
    ASSERT_TRUE(t.wait_for([&] { return t.kitty_depth() == 1; }));
    t.type(c.key);
    EXPECT_EQ(exit_code(t.wait_exit()), 0);
    if (c.row != 0) {
      EXPECT_EQ(t.text(c.row, c.column, 14), "*Unterbrochen*") << t.dump();
    } else {
      EXPECT_TRUE(shows_anywhere(t, "*Unterbrochen*")) << t.dump();
    }
    EXPECT_FALSE(shows_anywhere(t, "Beliebige Taste")) << t.dump();
    expect_handed_back(t);
  }
}

// An answer acts as soon as its byte is in the pipe, whatever the pipe sends
// after it; the writer here keeps it open far longer than any wait below.
TEST_F(Robustness, APipedAnswerActsBeforeThePipeSendsMore) {
  const struct {
    const char* name;
    std::string feed;
    Step shown;
    std::string end_key;  // typed at the keyboard until the program has ended
  } cases[] = {
      {"2 at the menu", "printf 2", kInfoPage, "\x03"},
      {"2 and CR at the menu", "printf '2\\r'", kInfoPage, "\x03"},
      {"n at the closing question", "printf '1\\n14.2\\n1\\n100\\n1\\nn'", kFarewell, "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    term_.reset();
    VtermPty& t = terminal();
    t.spawn("/bin/bash", {"--norc", "--noprofile", "-c",
                          "exec " + shell_quote(kBinary) + " -q < <(" + c.feed + "; sleep 60)"});
    ASSERT_TRUE(t.wait_for_text(c.shown.row, c.shown.column, c.shown.text)) << t.dump();
    EXPECT_TRUE(press_until(t, c.end_key, [&] { return !t.running(); }));
    EXPECT_EQ(exit_code(t.wait_exit()), 0);
    expect_handed_back(t);
  }
}

// --- SIGTERM on every screen ----------------------------------------------------

TEST_F(Robustness, SigtermOnEveryScreenEndsByTheSignalAndHandsTheTerminalBack) {
  const Step kFarewellTune{"3", 1, 1, blanks(80)};  // cleared; the figure comes after the tune
  const struct {
    const char* screen;
    std::vector<Step> road;
  } cases[] = {
      {"title and menu", {}},
      {"frequency prompt", {kFrequency}},
      {"half-waves prompt", {kFrequency, kHalfWaves}},
      {"capacitance prompt", {kFrequency, kHalfWaves, kCapacitance}},
      {"core prompt", {kFrequency, kHalfWaves, kCapacitance, kCore}},
      {"closing question", {kFrequency, kHalfWaves, kCapacitance, kCore, kClosingQuestion}},
      {"info page, its tune", {kInfoPage}},
      {"farewell, its tune", {kFarewellTune}},
      {"farewell, its wait", {kFarewell}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    term_.reset();
    VtermPty& t = start_program();
    ASSERT_TRUE(walk(t, c.road));
    t.send_signal(SIGTERM);
    const ExitResult r = t.wait_exit();
    ASSERT_FALSE(r.timed_out) << t.dump();
    ASSERT_TRUE(WIFSIGNALED(r.status)) << r.status << t.dump();
    EXPECT_EQ(WTERMSIG(r.status), SIGTERM);
    // The screen stays as the signal found it: during the farewell tune, before
    // the figure.
    EXPECT_TRUE(shows_at(t, c.road.empty() ? kMenu : c.road.back())) << t.dump();
    expect_handed_back(t);
  }
}

// --- With a private sound server ------------------------------------------------

class WithSoundServer : public Robustness {
 protected:
  void SetUp() override {
    Robustness::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string why = server_.start();
    REQUIRE_ON_HOST(why.empty() ? why : "This test needs a private sound server: " + why);
    ASSERT_TRUE(server_.keep_sink_busy());
  }
  void TearDown() override {
    term_.reset();
    server_.stop();
  }

  sound_capture::PrivateSoundServer server_;
};

// Nothing on the screen marks the end of the info tune's hold; the sound does.
// The hold ends with the first note, so once the second sounds the page waits
// for its key.
TEST_F(WithSoundServer, SigtermDuringTheInfoPagesWaitEndsByTheSignal) {
  sound_capture::MonitorRecorder recorder;
  ASSERT_TRUE(recorder.start(server_)) << "nothing recorded from the sound server";
  VtermPty& t = start_program(25, 80, server_.env());
  ASSERT_TRUE(walk(t, {kInfoPage}));
  ASSERT_TRUE(recorder.wait_for_tones(2, kTimeout)) << "the info tune's second note never sounded";
  t.send_signal(SIGTERM);
  const ExitResult r = t.wait_exit();
  ASSERT_FALSE(r.timed_out) << t.dump();
  ASSERT_TRUE(WIFSIGNALED(r.status)) << r.status << t.dump();
  EXPECT_EQ(WTERMSIG(r.status), SIGTERM);
  EXPECT_TRUE(shows_at(t, kInfoPage)) << t.dump();
  expect_handed_back(t);
}

// --- The sound server dying in the middle of a tune -----------------------------

class SoundServerKilled : public WithSoundServer {
 protected:
  // Info page, back to the title, info page again, farewell, end. Returns the
  // screens on the way; `during_first_tune` runs while the first tune holds.
  std::vector<std::vector<std::string>> road(const std::vector<std::string>& env,
                                             const std::function<void()>& during_first_tune) {
    std::vector<std::vector<std::string>> screens;
    VtermPty& t = start_program(25, 80, env);
    t.type(kInfoPage.keys);
    EXPECT_TRUE(t.wait_for_text(kInfoPage.row, kInfoPage.column, kInfoPage.text)) << t.dump();
    if (during_first_tune) during_first_tune();
    // Each screen whole before it is taken: its last rows may still be on their way.
    const auto whole = [&](std::string (*mismatches)(const VtermPty&)) {
      EXPECT_TRUE(t.wait_for([&] { return mismatches(t).empty(); })) << mismatches(t) << t.dump();
    };
    auto back_to_title = [&] {
      EXPECT_TRUE(press_until(t, "x", [&] { return t.text(2, 1, 18) == " DIE DROLM-ANTENNE"; }))
          << t.dump();
      whole(title_mismatches);
    };
    whole(info_mismatches);
    screens.push_back(rows_of(t));
    back_to_title();
    screens.push_back(rows_of(t));
    EXPECT_TRUE(walk(t, {kInfoPage}));
    whole(info_mismatches);
    screens.push_back(rows_of(t));
    back_to_title();
    EXPECT_TRUE(walk(t, {kFarewell}));
    whole(farewell_mismatches);
    screens.push_back(rows_of(t));
    t.type(" ");
    EXPECT_EQ(exit_code(t.wait_exit()), 0);
    screens.push_back(rows_of(t));
    expect_handed_back(t);
    return screens;
  }
};

TEST_F(SoundServerKilled, AHungServerDoesNotHoldUpTheEndNorRaceIt) {
  sound_capture::MonitorRecorder recorder;
  ASSERT_TRUE(recorder.start(server_)) << "nothing recorded from the sound server";
  // The end waits a moment for the sound thread, stuck inside the sound
  // library, then ends without unloading that library under it. A SIGTERM
  // in that moment, after the hand-back, still ends the program by itself.
  for (const bool terminated : {false, true}) {
    SCOPED_TRACE(terminated ? "SIGTERM while the end waits" : "the end undisturbed");
    term_.reset();
    VtermPty& t = start_program(25, 80, server_.env());
    t.type(kInfoPage.keys);
    ASSERT_TRUE(t.wait_for_text(kInfoPage.row, kInfoPage.column, kInfoPage.text)) << t.dump();
    EXPECT_TRUE(recorder.wait_for_sound(std::chrono::seconds(5)));
    server_.signal_server(SIGSTOP);
    EXPECT_TRUE(press_until(t, "x", [&] { return t.text(2, 1, 18) == " DIE DROLM-ANTENNE"; }))
        << t.dump();
    ASSERT_TRUE(walk(t, {kFarewell}));
    t.type(" ");
    if (terminated) {
      ASSERT_TRUE(t.wait_for([&] { return t.cursor().visible; })) << t.dump();
      t.send_signal(SIGTERM);
      const ExitResult r = t.wait_exit(std::chrono::seconds(5));
      ASSERT_TRUE(WIFSIGNALED(r.status)) << r.status;
      EXPECT_EQ(WTERMSIG(r.status), SIGTERM);
    } else {
      EXPECT_EQ(exit_code(t.wait_exit(std::chrono::seconds(5))), 0);
    }
    server_.signal_server(SIGCONT);
    expect_handed_back(t);
  }
}

TEST_F(SoundServerKilled, InTheMiddleOfTheInfoTuneTheProgramGoesOnSilently) {
  const auto silent = road({}, nullptr);
  term_.reset();

  sound_capture::MonitorRecorder recorder;
  ASSERT_TRUE(recorder.start(server_)) << "nothing recorded from the sound server";
  bool heard = false;
  const auto killed = road(server_.env(), [&] {
    heard = recorder.wait_for_sound(std::chrono::seconds(5));
    server_.kill_server();
  });
  EXPECT_TRUE(heard) << "the info tune never reached the sound server";
  // Same screens, and nothing written over them by anyone.
  ASSERT_EQ(killed.size(), silent.size());
  for (std::size_t i = 0; i < silent.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(killed[i], silent[i]);
  }
}

// --- Keys typed before the start -------------------------------------------------

TEST_F(Robustness, KeysTypedBeforeTheStartAreTakenWithEnterAsEnter) {
  VtermPty& t = terminal();
  // The terminal is still cooked: it makes LF of each Enter.
  t.type_ahead("114.2\r1\r");
  t.spawn(kBinary);
  EXPECT_TRUE(t.wait_for_text(9, 21, "Strahlerlänge = 10.03 m")) << t.dump();
  ASSERT_TRUE(walk(t, {{"", kCapacitance.row, kCapacitance.column, kCapacitance.text}}));
  t.type("\x03");
  EXPECT_TRUE(press_until(t, "q", [&] { return !t.running(); }));
  EXPECT_EQ(exit_code(t.wait_exit()), 0);
  expect_handed_back(t);
}

// --- A signal in the first moments ------------------------------------------------

TEST_F(Robustness, ASignalTheMomentTheTerminalGoesRawFindsItsHandler) {
  // The sanitizers would refuse a library loaded before their own runtime.
  std::string asan = "ASAN_OPTIONS=verify_asan_link_order=0";
  if (const char* options = std::getenv("ASAN_OPTIONS")) asan += std::string(":") + options;
  const std::string preload = "LD_PRELOAD=" + shell_quote(E2E_RAISE_AT_RAW_MODE) + " " + asan;
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    term_.reset();
    VtermPty& t = terminal();
    t.emulate_kitty_keyboard();
    t.spawn("/bin/sh", {"-c", "exec env " + preload + " RAISE_AT_RAW_MODE=" + std::to_string(sig) +
                                  " " + shell_quote(kBinary)});
    const ExitResult r = t.wait_exit();
    ASSERT_FALSE(r.timed_out) << t.dump();
    ASSERT_TRUE(WIFSIGNALED(r.status)) << r.status << t.dump();
    EXPECT_EQ(WTERMSIG(r.status), sig);
    expect_handed_back(t);
    EXPECT_EQ(t.kitty_depth(), 0);
  }
  {
    SCOPED_TRACE("Terminal stop");
    term_.reset();
    VtermPty& t = terminal();
    const std::string script =
        "set -m; env " + preload + " RAISE_AT_RAW_MODE=" + std::to_string(SIGTSTP) + " " +
        shell_quote(kBinary) + "; echo \"stopped $?\"; read line; fg; echo \"ended $?\"";
    t.spawn("/bin/bash", {"--norc", "--noprofile", "-c", script});
    ASSERT_TRUE(t.wait_for([&] { return shows_anywhere(t, "stopped 148"); })) << t.dump();
    EXPECT_EQ(t.stty_now(), t.stty_before());
    EXPECT_TRUE(t.cursor().visible);
    t.type("\n");  // fg
    ASSERT_TRUE(walk(t, {kMenu, kFarewell}));
    EXPECT_TRUE(press_until(t, "x", [&] { return shows_anywhere(t, "ended 0"); })) << t.dump();
    EXPECT_EQ(exit_code(t.wait_exit()), 0);
    expect_handed_back(t);
  }
}

// --- Job control ------------------------------------------------------------------

// The program's process, a child of the shell that runs it.
pid_t child_of(pid_t parent) {
  std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                         "/children");
  pid_t pid = 0;
  children >> pid;
  return pid;
}

TEST_F(Robustness, StoppedAndResumedInAPromptTheEntryGoesOnWhereItWas) {
  const struct {
    int signal;
    bool handed_back;  // SIGSTOP cannot be caught: nothing is handed back for it
  } cases[] = {{SIGTSTP, true}, {SIGTTIN, true}, {SIGTTOU, true}, {SIGSTOP, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    term_.reset();
    VtermPty& t = terminal();
    t.emulate_kitty_keyboard();
    // A shell with job control, as at an interactive prompt: it stops, reports,
    // waits for a line, and brings the program back with fg.
    const std::string script = "set -m; " + shell_quote(kBinary) +
                               "; echo \"stopped $?\"; read line; fg; echo \"ended $?\"";
    t.spawn("/bin/bash", {"--norc", "--noprofile", "-c", script});
    ASSERT_TRUE(t.wait_for_text(kMenu.row, kMenu.column, kMenu.text)) << t.dump();
    ASSERT_TRUE(walk(t, {kFrequency}));
    t.type("14\x1b[2~");  // and insert mode on
    ASSERT_TRUE(t.wait_for([&] {
      return t.text(18, 60, 2) == "14" && t.cursor().visible &&
             t.cursor().shape == VtCursorShape::kBlock;
    })) << t.dump();
    const std::vector<std::string> before = rows_of(t);
    const std::string raw = t.stty_now();
    const pid_t program = child_of(t.pid());
    ASSERT_GT(program, 0);

    ::kill(program, c.signal);
    const std::string stopped = "stopped " + std::to_string(128 + c.signal);
    ASSERT_TRUE(t.wait_for([&] { return shows_anywhere(t, stopped); })) << t.dump();
    if (c.handed_back) {
      EXPECT_EQ(t.stty_now(), t.stty_before());
      EXPECT_TRUE(t.cursor().visible);
      EXPECT_EQ(t.cursor().shape, VtCursorShape::kBlock);  // as the terminal had it
      EXPECT_TRUE(t.pen_is_default());
      EXPECT_EQ(t.kitty_depth(), 0);
    }

    t.type("\n");  // the line the shell waits for, then fg
    ASSERT_TRUE(t.wait_for([&] { return rows_of(t) == before; })) << t.dump();
    EXPECT_EQ(t.stty_now(), raw);
    EXPECT_EQ(t.kitty_depth(), 1);
    ASSERT_TRUE(t.wait_for([&] {
      const VtCursor cursor = t.cursor();
      return cursor.visible && cursor.row == 18 && cursor.column == 62 &&
             cursor.shape == VtCursorShape::kBlock;
    })) << t.dump();
    // Still in insert mode, at the end of the text: Enter ends the entry.
    t.type(".2\r");
    ASSERT_TRUE(
        walk(t, {{"", 18, 60, "14.2"}, {"", kHalfWaves.row, kHalfWaves.column, kHalfWaves.text}}));
    t.type("\x03");
    ASSERT_TRUE(t.wait_for([&] { return shows_anywhere(t, "Beliebige Taste"); })) << t.dump();
    EXPECT_TRUE(press_until(t, "q", [&] { return shows_anywhere(t, "ended 0"); })) << t.dump();
    EXPECT_EQ(exit_code(t.wait_exit()), 0);
    // After a stop that nobody handed back for, the shell puts back the
    // modes it saw then, whatever the program restored at its end.
    if (c.handed_back) {
      EXPECT_EQ(t.stty_now(), t.stty_before());
    }
    EXPECT_EQ(t.kitty_depth(), 0);
    EXPECT_TRUE(t.cursor().visible);
  }
}

// The state letter of a process in /proc (R, S, T, ...), or 0 when it is gone.
char process_state(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t name_end = line.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= line.size() ? 0 : line[name_end + 2];
}

TEST_F(Robustness, KeysTypedWhileStoppedFromOutsideKeepTheirEnters) {
  VtermPty& t = terminal();
  // A wrapper script in a job of its own: a stop of the program alone goes
  // unnoticed by the shell, which leaves the cooked terminal to whoever types.
  const std::string script =
      "set -m; sh -c " + shell_quote(shell_quote(kBinary) + "; echo wrapper done") + "; exit $?";
  t.spawn("/bin/bash", {"--norc", "--noprofile", "-c", script});
  ASSERT_TRUE(walk(t, {kMenu, kFrequency}));
  const pid_t program = child_of(child_of(t.pid()));
  ASSERT_GT(program, 0);
  ::kill(program, SIGTSTP);
  ASSERT_TRUE(t.wait_for([&] { return process_state(program) == 'T'; }, 5s));
  EXPECT_EQ(t.stty_now(), t.stty_before());
  // Typed into the cooked terminal, which echoes each Enter as a line end.
  const std::size_t mark = t.output_bytes();
  t.type("14.2\r1\r");
  ASSERT_TRUE(t.wait_for([&] { return t.output().find("1\r\n", mark) != std::string::npos; }))
      << t.dump();
  ::kill(program, SIGCONT);
  EXPECT_TRUE(t.wait_for_text(9, 21, "Strahlerlänge = 10.03 m")) << t.dump();
  ASSERT_TRUE(walk(t, {{"", kCapacitance.row, kCapacitance.column, kCapacitance.text}}));
  t.type("\x03");
  ASSERT_TRUE(t.wait_for([&] { return shows_anywhere(t, "Beliebige Taste"); })) << t.dump();
  EXPECT_TRUE(press_until(t, "q", [&] { return shows_anywhere(t, "wrapper done"); })) << t.dump();
  EXPECT_EQ(exit_code(t.wait_exit()), 0);
  expect_handed_back(t);
}

// Whether one of the process's threads sleeps in a write().
bool blocked_writing(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::ifstream syscall(task.path() / "syscall");
    long number = -1;
    if (syscall >> number && number == SYS_write) return true;
  }
  return false;
}

TEST_F(Robustness, AStopIsCarriedOutWhileTheTerminalReadsNothing) {
  VtermPty& t = terminal();
  t.emulate_kitty_keyboard();
  const std::string script =
      "set -m; " + shell_quote(kBinary) + "; echo \"stopped $?\"; read line; fg; echo \"ended $?\"";
  t.spawn("/bin/bash", {"--norc", "--noprofile", "-c", script});
  ASSERT_TRUE(walk(t, {kMenu, kFrequency}));
  ASSERT_TRUE(t.wait_for([&] { return t.kitty_depth() == 1; }));
  const std::vector<std::string> before = rows_of(t);
  const pid_t program = child_of(t.pid());
  ASSERT_GT(program, 0);

  // Every resize redraws the whole screen: soon a write blocks.
  t.stop_reading();
  bool blocked = false;
  for (int i = 1; i <= 2000 && !blocked; ++i) {
    t.resize(25, 80 + i % 2);
    blocked = t.wait_for([&] { return blocked_writing(program); }, 2ms);
  }
  ASSERT_TRUE(blocked);
  if (t.columns() != 80) t.resize(25, 80);
  ::kill(program, SIGTSTP);
  bool stopped = false;
  for (auto waited = 0ms; waited < kTimeout && !stopped; waited += 10ms)
    stopped = t.wait_for([&] { return process_state(program) == 'T'; }, 10ms);
  ASSERT_TRUE(stopped) << "never stopped";
  EXPECT_EQ(t.stty_now(), t.stty_before());

  // The terminal reads again: what was on its way is drawn, then the shell's line.
  t.resume_reading();
  ASSERT_TRUE(t.wait_for([&] { return shows_anywhere(t, "stopped 148"); })) << t.dump();
  t.type("\n");  // fg: the whole screen comes back, the entry goes on
  ASSERT_TRUE(t.wait_for([&] { return rows_of(t) == before; })) << t.dump();
  EXPECT_EQ(t.kitty_depth(), 1);
  t.type("14.2\r");
  ASSERT_TRUE(
      walk(t, {{"", 18, 60, "14.2"}, {"", kHalfWaves.row, kHalfWaves.column, kHalfWaves.text}}));
  t.type("\x03");
  ASSERT_TRUE(t.wait_for([&] { return shows_anywhere(t, "Beliebige Taste"); })) << t.dump();
  EXPECT_TRUE(press_until(t, "q", [&] { return shows_anywhere(t, "ended 0"); })) << t.dump();
  EXPECT_EQ(exit_code(t.wait_exit()), 0);
  expect_handed_back(t);
  EXPECT_EQ(t.kitty_depth(), 0);
}

TEST_F(Robustness, RunningInTheBackgroundLeavesTheTerminalAloneUntilFg) {
  VtermPty& t = terminal();
  t.emulate_kitty_keyboard();
  // Stopped, sent on in the background, brought back with fg (no SIGCONT then).
  const std::string script = "set -m; " + shell_quote(kBinary) +
                             "; echo \"stopped $?\"; read line; bg; echo \"sent on\"; read line; "
                             "echo back; fg";
  t.spawn("/bin/bash", {"--norc", "--noprofile", "-c", script});
  ASSERT_TRUE(walk(t, {kMenu, kFrequency}));
  const std::vector<std::string> before = rows_of(t);
  const pid_t program = child_of(t.pid());
  ASSERT_GT(program, 0);
  ::kill(program, SIGTSTP);
  ASSERT_TRUE(t.wait_for([&] { return shows_anywhere(t, "stopped 148"); })) << t.dump();
  t.type("\n");  // bg; what bg says wraps where the program's path is long
  ASSERT_TRUE(t.wait_for([&] { return shows_anywhere(t, "sent on"); })) << t.dump();
  const std::size_t written = t.output_bytes();
  t.type("x\n");  // for the shell, not for the program in the background
  ASSERT_TRUE(t.wait_for([&] { return shows_anywhere(t, "back"); })) << t.dump();
  // Not drawn over while in the background.
  EXPECT_TRUE(shows_anywhere(t, "stopped 148")) << t.dump();
  EXPECT_EQ(t.stty_now(), t.stty_before());
  ASSERT_TRUE(t.wait_for([&] { return rows_of(t) == before; })) << t.dump();
  EXPECT_GT(t.output_bytes(), written);
  EXPECT_EQ(t.kitty_depth(), 1);
  t.type("14.2\r");
  ASSERT_TRUE(walk(t, {{"", kHalfWaves.row, kHalfWaves.column, kHalfWaves.text}}));
  t.type("\x03");
  EXPECT_TRUE(press_until(t, "q", [&] { return !t.running(); }));
  EXPECT_EQ(exit_code(t.wait_exit()), 0);
  expect_handed_back(t);
}

TEST_F(Robustness, OnAnotherTerminalTheScreenComesBackAfterFg) {
  // `ravudivu >/dev/pts/N`: it draws and reads keys there, while job control
  // is the controlling terminal's, where the shell runs.
  VtermPty display;
  const std::string display_modes = display.stty_now();
  VtermPty& t = terminal();
  const std::string script = "set -m; " + shell_quote(kBinary) + " >" + display.slave_name() +
                             "; echo \"stopped $?\"; read line; fg; echo \"ended $?\"";
  t.spawn("/bin/bash", {"--norc", "--noprofile", "-c", script});
  ASSERT_TRUE(walk(display, {kMenu, kFrequency}));
  display.type("14");
  ASSERT_TRUE(display.wait_for_text(18, 60, "14")) << display.dump();
  const std::vector<std::string> before = rows_of(display);
  const pid_t program = child_of(t.pid());
  ASSERT_GT(program, 0);

  ::kill(program, SIGTSTP);
  ASSERT_TRUE(t.wait_for([&] { return shows_anywhere(t, "stopped 148"); })) << t.dump();
  EXPECT_EQ(display.stty_now(), display_modes);
  EXPECT_TRUE(display.cursor().visible);
  const std::size_t written = display.output_bytes();

  t.type("\n");  // fg: the whole screen is drawn again
  ASSERT_TRUE(display.wait_for([&] { return display.output_bytes() > written; })) << display.dump();
  ASSERT_TRUE(display.wait_for([&] { return rows_of(display) == before; })) << display.dump();
  EXPECT_NE(display.stty_now(), display_modes);
  display.type(".2\r");
  ASSERT_TRUE(walk(display, {{"", kHalfWaves.row, kHalfWaves.column, kHalfWaves.text}}));
  display.type("\x03");
  ASSERT_TRUE(display.wait_for([&] { return shows_anywhere(display, "Beliebige Taste"); }))
      << display.dump();
  EXPECT_TRUE(press_until(display, "q", [&] { return shows_anywhere(t, "ended 0"); })) << t.dump();
  EXPECT_EQ(exit_code(t.wait_exit()), 0);
  EXPECT_EQ(display.stty_now(), display_modes);
  EXPECT_EQ(t.stty_now(), t.stty_before());
}

TEST_F(Robustness, AJobInTheBackgroundWhoseTerminalWentAwayEndsAsOnAHangUp) {
  // The shell ends without a hang-up for its jobs (bash without huponexit);
  // the window may stay open or close too. The program, no child of ours any
  // more, comes to us when its shell is gone: its end can be seen.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  for (const bool window_closes : {false, true}) {
    SCOPED_TRACE(window_closes ? "the window closes as well" : "the window stays");
    term_.reset();
    VtermPty& t = terminal();
    const std::string script = "set -m; " + shell_quote(kBinary) +
                               "; echo \"stopped $?\"; read line; bg; echo \"sent on\"; read line; "
                               "exit 0";
    t.spawn("/bin/bash", {"--norc", "--noprofile", "-c", script});
    ASSERT_TRUE(walk(t, {kMenu, kFrequency}));
    const pid_t program = child_of(t.pid());
    ASSERT_GT(program, 0);
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, program, 0));
    ASSERT_GE(pidfd, 0);
    ::kill(program, SIGTSTP);
    ASSERT_TRUE(t.wait_for([&] { return shows_anywhere(t, "stopped 148"); })) << t.dump();
    t.type("\n");  // bg; what bg says wraps where the program's path is long
    ASSERT_TRUE(t.wait_for([&] { return shows_anywhere(t, "sent on"); })) << t.dump();
    t.type("\n");  // the shell ends
    EXPECT_EQ(exit_code(t.wait_exit()), 0);
    if (window_closes) t.hang_up();

    pollfd ended{pidfd, POLLIN, 0};
    EXPECT_EQ(::poll(&ended, 1, static_cast<int>(kTimeout.count())), 1) << "still running";
    int status = 0;
    if (ended.revents == 0) ::kill(program, SIGKILL);
    ASSERT_EQ(::waitpid(program, &status, 0), program);
    ::close(pidfd);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGHUP);
    if (!window_closes) {
      EXPECT_EQ(t.stty_now(), t.stty_before());
      EXPECT_EQ(t.file_flags_now(), t.file_flags_before());
    }
  }
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// --- Every other signal ---------------------------------------------------------

TEST_F(Robustness, EverySignalThatEndsByDefaultEndsByItselfAfterTheHandBack) {
  // The crash signals last: from outside they take the emergency hand-back.
  const int ending[] = {SIGHUP,    SIGINT,   SIGQUIT,      SIGUSR1,   SIGUSR2, SIGPIPE, SIGALRM,
                        SIGTERM,   SIGXCPU,  SIGXFSZ,      SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,
                        SIGSTKFLT, SIGRTMIN, SIGRTMIN + 7, SIGRTMAX,  SIGSEGV, SIGABRT, SIGBUS,
                        SIGFPE,    SIGILL,   SIGSYS,       SIGTRAP};
  const struct {
    const char* place;
    Step step;
  } places[] = {{"a prompt", kFrequency}, {"the wait of the info page", kInfoPage}};
  for (const auto& place : places) {
    for (int sig : ending) {
      SCOPED_TRACE(std::string(strsignal(sig)) + " at " + place.place);
      term_.reset();
      VtermPty& t = terminal();
      t.emulate_kitty_keyboard();
      t.spawn(kBinary);
      ASSERT_TRUE(walk(t, {kMenu, place.step}));
      t.send_signal(sig);
      const ExitResult r = t.wait_exit();
      ASSERT_FALSE(r.timed_out) << t.dump();
      ASSERT_TRUE(WIFSIGNALED(r.status)) << r.status << t.dump();
      EXPECT_EQ(WTERMSIG(r.status), sig) << t.dump();
      EXPECT_TRUE(shows_at(t, place.step)) << t.dump();
      expect_handed_back(t);
      EXPECT_EQ(t.kitty_depth(), 0);
    }
  }
}

TEST_F(Robustness, AnOverlongColourAnswerIsNeitherTypedNorSentBack) {
  // Nothing real answers like this. Whatever a terminal answers, none of it is
  // taken for keys (a 2 would open the info page), and a crash still shows the
  // cursor again.
  const std::string overlong = "rgb:" + std::string(300, '2');
  const struct {
    const char* name;
    std::string foreground, cursor;
  } cases[] = {
      {"the cursor colour", "rgb:0000/0000/0000", overlong},
      {"both colours", overlong, overlong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    term_.reset();
    VtermPty& t = terminal();
    t.emulate_kitty_keyboard();
    t.answer_colours(c.foreground, c.cursor);
    t.spawn(kBinary);
    ASSERT_TRUE(walk(t, {kMenu, kFrequency}));
    ASSERT_TRUE(t.wait_for([&] { return t.cursor().visible; })) << t.dump();
    EXPECT_EQ(t.text(18, 60, 4), "    ") << t.dump();
    EXPECT_EQ(t.output().find("22222222"), std::string::npos);
    t.send_signal(SIGSEGV);
    const ExitResult r = t.wait_exit();
    ASSERT_TRUE(WIFSIGNALED(r.status)) << r.status << t.dump();
    EXPECT_EQ(WTERMSIG(r.status), SIGSEGV);
    expect_handed_back(t);
    EXPECT_EQ(t.kitty_depth(), 0);
  }
}

// Whether the process has this signal ignored.
bool ignores(pid_t pid, int sig) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (status >> key) {
    if (key == "SigIgn:") {
      std::string mask;
      status >> mask;
      return (std::stoull(mask, nullptr, 16) >> (sig - 1)) & 1;
    }
    status.ignore(4096, '\n');
  }
  return false;
}

TEST_F(Robustness, ASignalIgnoredAtTheStartStaysIgnored) {
  const std::string program = shell_quote(kBinary);
  const struct {
    int sig;
    std::string command;
    // SIGALRM is the program's own clock too: it keeps a handler, which
    // ignores the signal from outside.
    bool left_ignored = true;
  } cases[] = {
      {SIGHUP, "trap '' HUP; exec " + program},  // as under nohup
      // A script's job in the background has SIGINT and SIGQUIT ignored.
      {SIGINT, program + " </dev/tty & wait"},
      {SIGQUIT, program + " </dev/tty & wait"},
      {SIGTERM, "trap '' TERM; exec " + program},
      {SIGUSR1, "trap '' USR1; exec " + program},
      {SIGPIPE, "trap '' PIPE; exec " + program},
      {SIGALRM, "trap '' ALRM; exec " + program, false},
      // With job control, so that a stop not ignored would stop it.
      {SIGTSTP, "set -m; trap '' TSTP; " + program + "; echo \"ended $?\""},
      {SIGTTIN, "set -m; trap '' TTIN; " + program + "; echo \"ended $?\""},
      {SIGTTOU, "set -m; trap '' TTOU; " + program + "; echo \"ended $?\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    term_.reset();
    VtermPty& t = terminal();
    t.spawn("/bin/bash", {"--norc", "--noprofile", "-c", c.command});
    ASSERT_TRUE(walk(t, {kMenu, kFrequency}));
    const pid_t child = child_of(t.pid());
    const pid_t pid = child > 0 ? child : t.pid();
    EXPECT_EQ(ignores(pid, c.sig), c.left_ignored);
    ::kill(pid, c.sig);
    t.type("14.2\r");
    ASSERT_TRUE(walk(t, {{"", kHalfWaves.row, kHalfWaves.column, kHalfWaves.text}}));
    EXPECT_EQ(ignores(pid, c.sig), c.left_ignored);
    t.type("\x03");
    EXPECT_TRUE(press_until(t, "q", [&] { return !t.running(); }));
    EXPECT_EQ(exit_code(t.wait_exit()), 0);
    expect_handed_back(t);
  }
}

TEST_F(Robustness, SignalsIgnoredByDefaultChangeNothing) {
  VtermPty& t = start_program();
  ASSERT_TRUE(walk(t, {kFrequency}));
  for (int sig : {SIGCHLD, SIGURG, SIGWINCH, SIGCONT}) t.send_signal(sig);
  t.type("14.2\r");
  ASSERT_TRUE(walk(t, {{"", kHalfWaves.row, kHalfWaves.column, kHalfWaves.text}}));
  EXPECT_TRUE(t.running());
  t.type("\x03");
  EXPECT_TRUE(press_until(t, "q", [&] { return !t.running(); }));
  EXPECT_EQ(exit_code(t.wait_exit()), 0);
  expect_handed_back(t);
}

// --- Resource limits --------------------------------------------------------------

class ResourceLimits : public Robustness {
 protected:
  // A program that ends writes nothing more to wake a wait: look again now and then.
  static bool until(VtermPty& t, const std::function<bool()>& condition) {
    for (auto waited = std::chrono::milliseconds(0); waited < kTimeout; waited += 100ms)
      if (t.wait_for(condition, 100ms)) return true;
    return false;
  }
  // Whatever the limit, the program either runs or ends with exit code 1,
  // having handed the terminal back once and read the terminal's answers.
  // On a small stack it may also crash, and then ends by SIGSEGV after the
  // emergency restore.
  void expect_runs_or_fails_cleanly(const std::string& limit, bool may_crash = false) {
    SCOPED_TRACE(limit);
    term_.reset();
    VtermPty& t = terminal();
    t.emulate_kitty_keyboard();
    // Descriptors the test runner may have left open would count against the limit.
    t.spawn("/bin/sh", {"-c", "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; " + limit + "; exec " +
                                  shell_quote(kBinary)});
    const bool menu =
        until(t, [&] { return !t.running() || t.text(kMenu.row, kMenu.column, 20) == kMenu.text; });
    ASSERT_TRUE(menu) << t.dump();
    if (t.running()) {
      // Far enough to need every thread: a tune, then the end.
      t.type("3");
      EXPECT_TRUE(until(t, [&] {
        return !t.running() || shows_anywhere(t, kFarewell.text) ||
               shows_anywhere(t, "Beliebige Taste");
      })) << t.dump();
      press_until(t, " ", [&] { return !t.running(); });
    }
    const ExitResult r = t.wait_exit();
    ASSERT_FALSE(r.timed_out) << t.dump();
    if (may_crash && WIFSIGNALED(r.status)) {
      EXPECT_EQ(WTERMSIG(r.status), SIGSEGV);
    } else {
      ASSERT_TRUE(WIFEXITED(r.status)) << "ended by signal " << WTERMSIG(r.status) << t.dump();
    }
    const int code = WIFEXITED(r.status) ? WEXITSTATUS(r.status) : 0;
    EXPECT_TRUE(code == 0 || code == 1) << code;
    if (code == 1) {
      const bool reported = shows_anywhere(t, "Fehler während der Laufzeitinitialisierung") ||
                            shows_anywhere(t, "Speicherkapazität reicht nicht aus");
      EXPECT_TRUE(reported) << t.dump();
    }
    EXPECT_FALSE(shows_anywhere(t, "terminate called")) << t.dump();
    expect_handed_back(t);
    EXPECT_EQ(t.kitty_depth(), 0);
    // One pop at most: a second would take the entry of the program around us.
    const std::string output = t.output();
    int pops = 0;
    for (std::size_t at = output.find("\x1b[<u"); at != std::string::npos;
         at = output.find("\x1b[<u", at + 1))
      ++pops;
    EXPECT_LE(pops, 1);
    // Keys typed to end the program may be left, never an answer of the terminal.
    EXPECT_EQ(t.take_unread_input().find('\x1b'), std::string::npos);
  }
};

TEST_F(ResourceLimits, TooFewDescriptorsOrTooLittleMemoryFailCleanly) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer reserves more address space and descriptors than these limits allow";
#endif
  const std::string limits[] = {"ulimit -n 4",     "ulimit -n 5",     "ulimit -n 6",
                                "ulimit -n 7",     "ulimit -n 8",     "ulimit -v 10000",
                                "ulimit -v 20000", "ulimit -v 30000", "ulimit -v 40000",
                                "ulimit -v 60000"};
  for (const std::string& limit : limits) expect_runs_or_fails_cleanly(limit);
}

TEST_F(ResourceLimits, OnASmallStackACrashHandsTheTerminalBack) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer needs more stack than these limits allow";
#endif
  for (const char* limit : {"ulimit -s 12", "ulimit -s 16", "ulimit -s 20", "ulimit -s 24"})
    expect_runs_or_fails_cleanly(limit, /*may_crash=*/true);
}

}  // namespace
}  // namespace e2e
