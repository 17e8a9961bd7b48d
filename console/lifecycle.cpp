#include "lifecycle.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <new>
#include <thread>
#include <utility>

#include "console_backend.h"
#include "cp437.h"
#include "keyboard.h"
#include "number_format.h"
#include "signals.h"
#include "tune_player.h"

namespace {

constexpr std::string_view kModule = "RAVUDIVU";

std::string hex4(std::uint16_t value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out(4, '0');
  for (int i = 3; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = kHex[value & 0xF];
  return out;
}

class QueueSink final : public platform::KeySink {
 public:
  explicit QueueSink(KeyboardQueue& queue) : queue_(queue) {}
  void on_key(const platform::KeyEvent& event) override {
    if (event.kind == platform::KeyEvent::Kind::kModifier)
      queue_.press();
    else
      queue_.push(KeyCode{event.ch, event.scan});
  }

 private:
  KeyboardQueue& queue_;
};

constexpr int kBreakMarker = -1;

}  // namespace

std::string fatal_report_text(int error_number, errors::Location where) {
  std::string text(errors::error_message(error_number));
  text += " in ";
  text += "Modul ";
  text += kModule;
  text += " an Adresse ";
  text += hex4(where.segment) + ":" + hex4(where.offset);
  return text;
}

Console::Console(std::unique_ptr<ConsoleBackend> backend)
    : backend_(std::move(backend)), keyboard_(std::make_unique<KeyboardQueue>()) {
  // The tone queue's memory: obtained once here, given back at the end. Without
  // it tunes_ stays empty, and check_startup reports error 7.
  try {
    tunes_ = std::make_unique<TunePlayer>(std::move(backend_->speaker), backend_->clock);
  } catch (const std::bad_alloc&) {
  }
}

Console::~Console() {
  finish();
}

std::unique_ptr<Console> Console::start(bool quiet) {
  // A closed standard descriptor would be taken by the next file we open (the
  // signal pipe, say) and then read or written as if it were the stream.
  for (int fd = 0; fd <= 2; ++fd)
    if (::fcntl(fd, F_GETFD) < 0) ::open("/dev/null", O_RDWR);
  auto backend = std::make_unique<ConsoleBackend>();
  backend->terminal = platform::Terminal::open();
  if (!backend->terminal) throw StartupFailure{};
  backend->display = &backend->terminal->display();
  if (!::isatty(0)) backend->redirected_input = platform::open_stdin_bytes();
  backend->stdout_is_terminal = ::isatty(1) != 0;
  backend->write_stdout = [](std::string_view text) {
    while (!text.empty()) {
      ssize_t n = ::write(1, text.data(), text.size());
      if (n <= 0) return;
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  };
  backend->speaker = quiet ? platform::make_silent_speaker() : platform::open_system_speaker();

  ConsoleBackend& parts = *backend;
  auto console = std::make_unique<Console>(std::move(backend));

  parts.key_sink = std::make_unique<QueueSink>(console->keyboard());
  parts.start_input = [&parts] {
    platform::Terminal& terminal = *parts.terminal;
    platform::InputCallbacks callbacks;
    callbacks.bell = [&terminal] { terminal.display().bell(); };
    callbacks.resized = [&terminal] { terminal.resized(); };
    callbacks.terminate = [&terminal](int sig) {
      // From the input thread: the main thread may be anywhere. The terminal
      // is handed back under the display's lock, then the signal ends the process.
      terminal.restore();
      platform::signals::die_by(sig);
    };
    parts.input = std::make_unique<platform::TtyInput>(
        terminal.fd(), terminal.kitty_keyboard(), terminal.take_early_input(), &cp437::from_unicode,
        *parts.key_sink, std::move(callbacks));
  };
  return console;
}

void Console::check_startup() {
  if (!tunes_) report_fatal_error(errors::kOutOfMemory, errors::at::kToneQueueMemory);
}

KeyboardQueue& Console::keyboard() {
  return *keyboard_;
}
TunePlayer& Console::tunes() {
  return *tunes_;
}

void Console::write_number(float value, bool line_end) {
  ::write_number(screen_, value, line_end);
}

float Console::prompt_number(std::string_view prompt, const NumberCheck& accept) {
  return ::prompt_number(*this, prompt, accept);
}

std::string Console::prompt_text(std::string_view prompt, const TextCheck& accept) {
  return ::prompt_text(*this, prompt, accept);
}

void Console::discard_typed_keys() {
  // Bytes the terminal holds that the input thread has not read yet count as typed.
  if (backend_->input) backend_->input->discard_pending();
  keyboard_->clear();
}

void Console::start_input() {
  if (backend_->start_input) std::exchange(backend_->start_input, nullptr)();
}

void Console::flush() {
  platform::Frame frame;
  for (int r = 1; r <= TextScreen::kRows; ++r)
    for (int c = 1; c <= TextScreen::kColumns; ++c) {
      const Cell& from = screen_.cell(r, c);
      frame.cells[static_cast<std::size_t>((r - 1) * TextScreen::kColumns + (c - 1))] =
          platform::Cell{from.ch, from.fg, from.bg, from.blink};
    }
  frame.cursor_row = screen_.row();
  frame.cursor_column = std::min(screen_.column(), TextScreen::kColumns);
  switch (screen_.cursor_shape()) {
    case CursorShape::kHidden:
      frame.cursor = platform::CursorShape::kHidden;
      break;
    case CursorShape::kUnderline:
      frame.cursor = platform::CursorShape::kUnderline;
      break;
    case CursorShape::kBlock:
      frame.cursor = platform::CursorShape::kBlock;
      break;
  }
  backend_->display->present(frame);
}

std::optional<std::uint8_t> Console::next_byte() {
  if (lookahead_) return std::exchange(lookahead_, std::nullopt);
  return backend_->redirected_input->read_byte();
}

std::string Console::poll_key() {
  flush();
  start_input();
  if (backend_->redirected_input) {
    // A line of a file is one answer: the key takes the line end behind it.
    auto byte = next_byte();
    if (!byte) end_program();
    if (*byte != '\n') {
      auto next = next_byte();
      if (next && *next == '\r' && *byte != '\r') next = next_byte();
      if (next && *next != '\n') lookahead_ = next;
    }
    return std::string(1, static_cast<char>(*byte));
  }
  while (auto key = keyboard_->take()) {
    std::string text = key_text(*key);
    if (!text.empty()) return text;
  }
  return {};
}

void Console::idle() {
  if (backend_->redirected_input) return;  // the next poll waits for the pipe itself
  flush();
  start_input();
  keyboard_->wait_not_empty();
}

void Console::wait_key() {
  const std::uint64_t mark = keyboard_->presses();
  flush();
  start_input();
  keyboard_->wait_press_after(mark);
}

void Console::play_tune(std::string_view tune) {
  flush();
  tunes_->play_tune(tune);
}

void Console::reset_program_state() {
  tunes_->stop_tune();
  tunes_->reset_settings();
}

KeyCode Console::read_key() {
  flush();
  start_input();
  if (backend_->redirected_input) {
    for (;;) {
      auto byte = next_byte();
      if (!byte) input_ended();
      const bool after_cr = std::exchange(cr_seen_, *byte == '\r');
      if (*byte == '\n') {
        if (after_cr) continue;  // the LF of CR LF
        return KeyCode{'\r', scan::kEnter};
      }
      if (*byte == 0) continue;  // a NUL byte is no key (code 0 would be Ctrl+Break)
      return KeyCode{*byte, 0};
    }
  }
  return keyboard_->wait_take();
}

bool Console::key_waiting() {
  if (backend_->redirected_input) return lookahead_ || backend_->redirected_input->ready();
  start_input();
  return !keyboard_->empty();
}

void Console::bell() {
  backend_->display->bell();
}

void Console::input_ended() {
  report_fatal_error(errors::kInputPastEnd, errors::at::kPromptInputEnded);
}

void Console::write_console(std::string_view text, bool line_end_first, bool line_end_after) {
  if (backend_->stdout_is_terminal) {
    if (line_end_first) screen_.console_new_line();
    screen_.write_console_text(text);
    if (line_end_after) screen_.console_new_line();
    return;
  }
  std::string out;
  if (line_end_first) out += "\r\n";
  out += cp437::to_utf8(text);
  if (line_end_after) out += "\r\n";
  backend_->write_stdout(out);
}

void Console::end_program() {
  throw ProgramEnd{0};
}

void Console::report_fatal_error(int error_number, errors::Location where) {
  end_reason_ = error_number;
  write_console(fatal_report_text(error_number, where), true, true);
  throw ProgramEnd{1};
}

void Console::break_program() {
  discard_typed_keys();
  write_console("*Unterbrochen*", false, false);
  end_reason_ = kBreakMarker;
  throw ProgramEnd{0};
}

void Console::closing_prompt() {
  write_console("Beliebige Taste zum Fortsetzen drücken"_cp, true, false);
  flush();
  if (backend_->pause)
    backend_->pause();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  start_input();
  discard_typed_keys();
  keyboard_->wait_take();
  screen_.console_new_line();
}

void Console::finish() {
  if (finished_) return;
  finished_ = true;
  if (tunes_) tunes_->stop_tune();
  if (end_reason_ != 0 && !backend_->redirected_input && backend_->stdout_is_terminal)
    closing_prompt();
  flush();
  if (backend_->terminal) backend_->terminal->restore();
  backend_->input.reset();
  tunes_.reset();
}

int run_program(Console& console, void (*body)(Console&)) {
  int code = 0;
  try {
    try {
      console.check_startup();
      body(console);
      console.end_program();
    } catch (const errors::RuntimeError& error) {
      console.report_fatal_error(error.number, error.location);
    } catch (const std::bad_alloc&) {
      console.report_fatal_error(errors::kOutOfMemory, errors::at::kTextMemory);
    }
  } catch (const ProgramEnd& end) {
    code = end.exit_code;
  } catch (...) {
    console.finish();
    throw;
  }
  console.finish();
  return code;
}
