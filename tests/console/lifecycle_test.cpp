#include "lifecycle.h"

#include <gtest/gtest.h>

#include <deque>

#include "cp437.h"
#include "fake_display.h"
#include "fake_session.h"
#include "inline_tune_player.h"
#include "instant_wait_clock.h"
#include "keyboard.h"
#include "ports.h"
#include "recording_speaker.h"
#include "string_input.h"

namespace {

struct NoMoreKeys {};

// A console on fakes. Keys are typed from `keys` one burst at a time whenever
// the program waits; an empty script ends the test run with NoMoreKeys.
class LifecycleTest : public ::testing::Test {
 protected:
  void make(std::unique_ptr<platform::ByteInput> input = nullptr, bool stdout_terminal = true) {
    auto backend = std::make_unique<ConsoleBackend>();
    backend->display = &display;
    backend->clock = &clock;
    backend->tunes =
        std::make_unique<InlineTunePlayer>(std::make_unique<fakes::RecordingSpeaker>(), clock);
    backend->redirected_input = std::move(input);
    if (!stdout_terminal) backend->report_output = std::make_unique<StringReport>(stdout_text);
    backend->session = std::make_unique<FakeSession>([this] {
      ++pauses;
      for (KeyCode k : typed_during_pause) console->keyboard().push(k);
    });
    console = std::make_unique<Console>(std::move(backend));
    console->keyboard().set_waiter([this] {
      if (bursts.empty()) throw NoMoreKeys{};
      for (KeyCode k : bursts.front()) console->keyboard().push(k);
      bursts.pop_front();
    });
  }

  int run(void (*body)(Console&)) { return run_program(*console, body); }

  std::string row(int r) {
    std::string out;
    for (int c = 1; c <= 80; ++c) out += static_cast<char>(console->screen().cell(r, c).ch);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }

  FakeDisplay display;
  fakes::InstantWaitClock clock;
  std::unique_ptr<Console> console;
  std::deque<std::vector<KeyCode>> bursts;
  std::vector<KeyCode> typed_during_pause;
  std::string stdout_text;
  int pauses = 0;
};

TEST(FatalReport, TextOfTheLine) {
  EXPECT_EQ(cp437::to_utf8(errors::report_text(11, {0x2E10, 0x0042})),
            "Division durch Null in Modul RAVUDIVU an Adresse 2E10:0042");
  EXPECT_EQ(cp437::to_utf8(errors::report_text(99, {0xABCD, 0x00F0})),
            "Fehler kann nicht ausgegeben werden in Modul RAVUDIVU an Adresse ABCD:00F0");
  EXPECT_EQ(cp437::to_utf8(errors::report_text(62, {0x0001, 0x0A00})),
            "Eingabe nach Dateiende in Modul RAVUDIVU an Adresse 0001:0A00");
}

TEST_F(LifecycleTest, ReportOnTheScreenKeepsCellColoursThenClosingPrompt) {
  make();
  bursts = {{KeyCode{'q', 16}}};
  typed_during_pause = {KeyCode{'z', 44}};  // discarded: typed before the prompt's key
  const int code = run([](Console& c) {
    c.set_colour(14, 1);
    c.clear_screen();
    c.move_cursor(10, 5);
    c.report_fatal_error(11, {0x2E10, 0x0042});
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(row(10), "");
  EXPECT_EQ(row(11), "Division durch Null in Modul RAVUDIVU an Adresse 2E10:0042");
  EXPECT_EQ(row(12), "");
  EXPECT_EQ(cp437::to_utf8(row(13)), "Beliebige Taste zum Fortsetzen drücken");
  EXPECT_EQ(console->screen().cell(11, 1).fg, 14);
  EXPECT_EQ(console->screen().cell(11, 1).bg, 1);
  EXPECT_EQ(console->screen().row(), 14);
  EXPECT_EQ(pauses, 1);
  EXPECT_TRUE(console->keyboard().empty());
  EXPECT_TRUE(stdout_text.empty());
}

TEST_F(LifecycleTest, ReportFromRowTwentyFiveScrollsAllRows) {
  make();
  bursts = {{KeyCode{'q', 16}}};
  run([](Console& c) {
    c.clear_screen();
    c.move_cursor(1, 1);
    c.write_text("top"_cp);
    c.move_cursor(25, 1);
    c.write_text("bottom"_cp);
    c.report_fatal_error(5, {0x1A2B, 0x0010});
  });
  // Line end, report, line end, line end, prompt, line end: four scrolls of all 25 rows.
  EXPECT_EQ(row(21), "bottom");
  EXPECT_EQ(row(22), "Unzul\x84ssiger Funktionsaufruf in Modul RAVUDIVU an Adresse 1A2B:0010");
  EXPECT_EQ(row(23), "");
  EXPECT_EQ(row(24),
            "Beliebige Taste zum Fortsetzen dr\x81"
            "cken");
  EXPECT_EQ(row(25), "");
}

TEST_F(LifecycleTest, ReportToRedirectedOutputEndsAtOnce) {
  make(nullptr, /*stdout_terminal=*/false);
  const int code = run([](Console& c) {
    c.write_text("screen stays"_cp);
    c.report_fatal_error(62, {0x1D07, 0x01A6});
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(stdout_text, "\r\nEingabe nach Dateiende in Modul RAVUDIVU an Adresse 1D07:01A6\r\n");
  EXPECT_EQ(pauses, 0);
  EXPECT_EQ(row(1), "screen stays");
  EXPECT_EQ(row(2), "");
}

TEST_F(LifecycleTest, RuntimeErrorEscapingTheBodyIsReported) {
  make(nullptr, false);
  const int code = run([](Console& c) { c.set_colour(40); });
  EXPECT_EQ(code, 1);
  EXPECT_NE(stdout_text.find("Unzul\xC3\xA4ssiger Funktionsaufruf in Modul RAVUDIVU an Adresse "),
            std::string::npos);
}

TEST_F(LifecycleTest, NormalEndHasNoClosingPrompt) {
  make();
  EXPECT_EQ(run([](Console& c) {
              c.clear_screen();
              c.end_program();
            }),
            0);
  EXPECT_EQ(pauses, 0);
  EXPECT_EQ(row(1), "");
}

TEST_F(LifecycleTest, ResetStopsTheTuneAndLeavesScreenCursorAndKeys) {
  make();
  console->set_colour(13, 2);
  console->move_cursor(7, 9);
  console->write_text("abc"_cp);
  console->keyboard().push(KeyCode{'1', 2});
  console->tunes().play_tune("L8O5C>C");
  const std::string before = console->screen().text_dump() + console->screen().colour_dump();
  console->reset_program_state();
  EXPECT_EQ(console->screen().text_dump() + console->screen().colour_dump(), before);
  EXPECT_EQ(console->screen().row(), 7);
  EXPECT_EQ(console->screen().column(), 12);
  EXPECT_EQ(console->screen().foreground(), 13);
  EXPECT_EQ(console->keyboard().take(), (KeyCode{'1', 2}));
  EXPECT_EQ(console->tunes().settings(), TuneSettings{});
}

TEST_F(LifecycleTest, RedirectedInputKeysTakeTheirLineEnds) {
  make(std::make_unique<StringInput>("1\r\n2\n\n3\r4x"));
  EXPECT_EQ(console->poll_key(), "1");
  EXPECT_EQ(console->poll_key(), "2");
  EXPECT_EQ(console->poll_key(), "\n");
  EXPECT_EQ(console->poll_key(), "3");
  EXPECT_EQ(console->poll_key(), "4");
  EXPECT_EQ(console->poll_key(), "x");
  EXPECT_EQ(run([](Console& c) { c.poll_key(); }), 0);  // the end of the input ends the program
}

TEST_F(LifecycleTest, RedirectedInputAsTypedKeys) {
  make(std::make_unique<StringInput>(std::string("a\r\nb\nc\rd\0e", 11)));
  std::vector<KeyCode> keys;
  for (int i = 0; i < 8; ++i) keys.push_back(console->read_key());
  const std::vector<KeyCode> want = {{'a', 0}, {'\r', 0}, {'b', 0}, {'\r', Scan::kEnter},
                                     {'c', 0}, {'\r', 0}, {'d', 0}, {'e', 0}};
  EXPECT_EQ(keys, want);
  const int code = run([](Console& c) { c.read_key(); });
  EXPECT_EQ(code, 1);
  EXPECT_NE(cp437::to_utf8(row(2)).find("Eingabe nach Dateiende"), std::string::npos);
  EXPECT_EQ(pauses, 0);  // no closing prompt when standard input is not the terminal
}

TEST_F(LifecycleTest, ABreakKeyFoundWhileLookingPastALineEndBreaksOffThePrompt) {
  make(std::make_unique<StringInput>("1\n14.2\n"));
  EXPECT_EQ(console->poll_key(), "1");
  // Typed at the keyboard while the menu answer's LF still waits in the pipe.
  console->keyboard().push(KeyCode{3, 46});
  const int code = run([](Console& c) {
    c.move_cursor(18, 21);
    c.prompt_number("Frequenz  "_cp);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(row(18), std::string(20, ' ') + "Frequenz  *Unterbrochen*");
}

TEST_F(LifecycleTest, BreakWritesUnterbrochenAtTheCursorThenThePrompt) {
  make();
  console->keyboard().push(KeyCode{'9', 10});  // typed ahead: discarded
  bursts = {{KeyCode{'k', 37}}};
  const int code = run([](Console& c) {
    c.clear_screen();
    c.move_cursor(18, 21);
    c.write_text("Eingabe  14.2"_cp);
    c.break_program();
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(row(18), std::string(20, ' ') + "Eingabe  14.2*Unterbrochen*");
  EXPECT_EQ(cp437::to_utf8(row(19)), "Beliebige Taste zum Fortsetzen drücken");
  EXPECT_TRUE(bursts.empty());
}

TEST_F(LifecycleTest, WaitKeyEndsOnlyOnAPressAfterTheCall) {
  make();
  console->keyboard().push(KeyCode{'a', 30});
  bursts = {{KeyCode{'b', 48}}};
  console->wait_key();
  EXPECT_TRUE(bursts.empty());  // 'a' did not end it; 'b' did
  EXPECT_EQ(console->poll_key(), "a");
  EXPECT_EQ(console->poll_key(), "b");
  EXPECT_EQ(console->poll_key(), "");
}

TEST_F(LifecycleTest, APasteIntoAPromptIsDrawnOnceAndRingsOnce) {
  make();
  // Far more than the line holds: 15 batches of 16 fit, every later full one is
  // refused, and the 8 left for Enter to place fit again.
  std::vector<KeyCode> paste(5000, KeyCode{'7', 8});
  paste.push_back(KeyCode{'\r', Scan::kEnter});
  bursts = {paste};
  console->move_cursor(18, 1);
  const std::string text = console->prompt_text("Text  "_cp);
  EXPECT_EQ(text, std::string(15 * 16 + 5000 % 16, '7'));
  const int presents = display.presents();
  console->flush();
  EXPECT_EQ(display.bells(), 1);
  // The frame before the paste came, and the one after it.
  EXPECT_EQ(presents, 1);
  EXPECT_EQ(row(18), "Text  " + std::string(74, '7'));
  EXPECT_EQ(row(21), std::string(6 + 248 - 3 * 80, '7'));
}

}  // namespace
