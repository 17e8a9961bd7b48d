// The console as the screens use it: the text screen, prompted input, keys,
// tunes and the program's life cycle. The ends are [[noreturn]]: they do their
// own part (the report, "*Unterbrochen*") and unwind to main with a ProgramEnd,
// where the common end sequence runs once (lifecycle.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "errors.h"
#include "prompt.h"
#include "text_screen.h"

class KeyboardQueue;
class TunePlayer;
struct ConsoleBackend;

// Unwinds to main. The exit code is decided by the end that threw it.
struct ProgramEnd {
  int exit_code;
};

// No terminal, or one that cannot be set up: the start-up failure.
struct StartupFailure {
  std::string why;  // the German line for standard error; empty: no terminal at all
};

class Console final : public PromptPort {
 public:
  // Start-up on the real terminal, sound card and standard streams.
  // Throws StartupFailure when there is no usable terminal.
  static std::unique_ptr<Console> start();
  // On given parts (fakes in tests).
  explicit Console(std::unique_ptr<ConsoleBackend> backend);
  ~Console() override;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Text screen.
  void set_colour(int foreground) { screen_.set_colour(foreground); }
  void set_colour(int foreground, int background) { screen_.set_colour(foreground, background); }
  void clear_screen() { screen_.clear_screen(); }
  void move_cursor(int row, int column) { screen_.move_cursor(row, column); }
  void write_chars(std::string_view text) { screen_.write_chars(text); }
  void write_text(std::string_view text) { screen_.write_text(text); }
  void write_line(std::string_view text) { screen_.write_line(text); }
  void new_line() { screen_.new_line(); }
  void pad_to_column(int n) { screen_.pad_to_column(n); }
  void write_number(float value, bool line_end = false);

  // Prompted input.
  float prompt_number(std::string_view prompt, const NumberCheck& accept = {});
  std::string prompt_text(std::string_view prompt, const TextCheck& accept = {});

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

  // PromptPort.
  TextScreen& screen() override { return screen_; }
  KeyCode read_key() override;
  bool key_waiting() override;
  void bell() override;
  [[noreturn]] void input_ended() override;

  KeyboardQueue& keyboard();
  TunePlayer& tunes();

 private:
  void closing_prompt();
  void start_input();
  void discard_typed_keys();
  std::optional<std::uint8_t> next_byte();
  // A report as the operating system writes it: into the screen when
  // standard output is the terminal, else to standard output as UTF-8.
  void write_report(std::string_view text, bool line_end_first, bool line_end_after);

  TextScreen screen_;
  std::unique_ptr<ConsoleBackend> backend_;
  std::unique_ptr<KeyboardQueue> keyboard_;
  std::unique_ptr<TunePlayer> tunes_;
  int end_reason_ = 0;
  bool finished_ = false;
  bool cr_seen_ = false;  // redirected input: the LF of a CR LF is no key
  std::optional<std::uint8_t> lookahead_;
};
