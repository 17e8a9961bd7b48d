// The console as the screens use it: the text screen, prompted input, keys,
// tunes and the program's life cycle. The ends are [[noreturn]]: they do their
// own part (the report, "*Unterbrochen*") and unwind to main with a ProgramEnd,
// where the common end sequence runs once (lifecycle.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bell_rate.h"
#include "cp437.h"
#include "errors.h"
#include "prompt.h"
#include "text_screen.h"

class KeyboardQueue;
class RedirectedInput;
class Tunes;
struct ConsoleBackend;

// Unwinds to main. The exit code is decided by the end that threw it.
struct ProgramEnd {
  int exit_code;
};

// The start-up failure: no terminal, or one that cannot be set up, or what
// the program needs besides (descriptors, a thread, memory) cannot be had, or
// a terminal the program refuses (TERM=dumb).
struct StartupFailure {
  enum class Cause { kNoTerminal, kResources, kMemory, kRefused };
  Cause cause;
  std::string why = {};  // kRefused: the German line for standard error
};

// Why the program ends: the closing prompt follows a fatal report and a break.
enum class EndReason { kNormal, kFatalError, kBreak };

class Console final : public PromptPort {
 public:
  // On the parts a host gives it (ports.h): a terminal, a browser, or fakes.
  explicit Console(std::unique_ptr<ConsoleBackend> backend);
  ~Console() override;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Text screen. Texts are CP437 ("…"_cp); a plain literal does not compile.
  // The writes return the console, so that a row of a picture reads as one chain.
  Console& set_colour(int foreground) {
    screen_.set_colour(foreground);
    return *this;
  }
  Console& set_colour(int foreground, int background) {
    screen_.set_colour(foreground, background);
    return *this;
  }
  void clear_screen() { screen_.clear_screen(); }
  void move_cursor(int row, int column) { screen_.move_cursor(row, column); }
  Console& write_text(const Cp437Text& text) {
    screen_.write_text(text);
    return *this;
  }
  Console& write_line(const Cp437Text& text) {
    screen_.write_line(text);
    return *this;
  }
  // set_colour, then the write.
  Console& write_text(int foreground, const Cp437Text& text) {
    return set_colour(foreground).write_text(text);
  }
  Console& write_line(int foreground, const Cp437Text& text) {
    return set_colour(foreground).write_line(text);
  }
  Console& pad_to_column(int n) {
    screen_.pad_to_column(n);
    return *this;
  }
  // The text of the number and one blank; the second one adds a line end.
  void write_number(float value);
  void write_number_line(float value);

  // Prompted input.
  float prompt_number(const Cp437Text& prompt, const NumberCheck& accept = {});
  std::string prompt_text(const Cp437Text& prompt, const TextCheck& accept = {});

  // Keys. poll_key never waits; idle() blocks until poll_key has something to
  // give (a queued key, or redirected input), so polling loops use no CPU.
  std::string poll_key();
  void idle();
  void wait_key();

  // Tunes.
  void play_tune(std::string_view tune);

  // Life cycle.
  void reset_program_state();
  [[noreturn]] void end_program();
  [[noreturn]] void report_fatal_error(int error_number, errors::Location where);
  [[noreturn]] void break_program() override;
  // Start-up checks that end through the fatal report (no tone queue memory).
  void check_startup();
  // The common end sequence: the tune stopped, the closing prompt when the end
  // reason asks for it, the terminal handed back, the threads joined.
  void finish();

  // Shows the screen now.
  void flush();
  // After finish(): a thread that could not be joined (a hung sound server)
  // still runs, so the process must end without its teardown.
  bool threads_left_running() const;

  // PromptPort.
  TextScreen& screen() override { return screen_; }
  KeyCode read_key() override;
  bool key_waiting() override;
  void bell() override;
  [[noreturn]] void input_ended() override;

  KeyboardQueue& keyboard();
  Tunes& tunes();

 private:
  void closing_prompt();
  // The bells asked for since the last frame ring once with it, at the bell's rate.
  void ring_due_bell();
  void start_input();
  void discard_typed_keys();
  // A report as the operating system writes it: into the screen when
  // standard output is the terminal, else to standard output as UTF-8.
  void write_report(std::string_view text, bool line_end_first, bool line_end_after);

  class KeyInput;

  TextScreen screen_;
  // The host's input thread writes into these two: they are declared before
  // the backend that owns it, so they outlive it.
  std::unique_ptr<KeyboardQueue> keyboard_;
  std::unique_ptr<KeyInput> key_input_;
  std::unique_ptr<ConsoleBackend> backend_;
  std::unique_ptr<Tunes> tunes_;
  EndReason end_reason_ = EndReason::kNormal;
  bool finished_ = false;
  bool input_started_ = false;
  bool no_keyboard_ = false;  // the input thread could not be started
  bool bell_due_ = false;
  BellRate bell_rate_;
  struct KeyboardBreak;
  class BreakableInput;
  std::unique_ptr<BreakableInput> breakable_;    // redirected input, or null
  std::unique_ptr<RedirectedInput> redirected_;  // on breakable_
  bool keyboard_break_ = false;                  // found by key_waiting(), for the next read_key()
};
