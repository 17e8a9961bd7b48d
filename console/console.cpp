#include "console.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

#include "cp437.h"
#include "keyboard.h"
#include "number_format.h"
#include "ports.h"
#include "redirected_input.h"

// Ctrl+C or Ctrl+Break typed at the keyboard while redirected input was awaited.
struct Console::KeyboardBreak {};

// Redirected input that gives way to the keyboard: the keys typed there wake
// its wait (the key sink interrupts it), and a break key among them ends it.
// Nothing else reads the keyboard's keys meanwhile, so they are taken here.
class Console::BreakableInput final : public platform::ByteInput {
 public:
  BreakableInput(platform::ByteInput& bytes, KeyboardQueue& keys) : bytes_(bytes), keys_(keys) {}
  std::optional<std::uint8_t> read_byte() override {
    for (;;) {
      while (const std::optional<KeyCode> key = keys_.take())
        if (is_break_key(*key)) throw KeyboardBreak{};
      if (bytes_.wait_ready()) return bytes_.read_byte();
    }
  }
  bool ready() override { return bytes_.ready(); }

 private:
  platform::ByteInput& bytes_;
  KeyboardQueue& keys_;
};

// The keys the host delivers, on its input thread, into the keyboard queue.
class Console::KeyInput final : public platform::KeySink {
 public:
  // redirected: standard input when it is not the terminal; a typed key wakes
  // a wait for it, so that Ctrl+C can break that wait off.
  KeyInput(KeyboardQueue& queue, platform::ByteInput* redirected)
      : queue_(queue), redirected_(redirected) {}
  void on_key(const platform::KeyEvent& event) override {
    switch (event.kind) {
      case platform::KeyEvent::Kind::kKey:
        queue_.push(event.key);
        if (redirected_) redirected_->interrupt();
        break;
      case platform::KeyEvent::Kind::kModifier:
        queue_.modifier_press();
        break;
      case platform::KeyEvent::Kind::kUnmapped:
        queue_.press();
        break;
      case platform::KeyEvent::Kind::kPause:
        queue_.request_pause();
        break;
    }
  }

 private:
  KeyboardQueue& queue_;
  platform::ByteInput* redirected_;
};

Console::Console(std::unique_ptr<ConsoleBackend> backend)
    : keyboard_(std::make_unique<KeyboardQueue>()),
      key_input_(std::make_unique<KeyInput>(*keyboard_, backend->redirected_input.get())),
      backend_(std::move(backend)),
      // The tone queue's memory, obtained by the host; without it check_startup
      // reports error 7.
      tunes_(std::move(backend_->tunes)) {
  if (backend_->redirected_input) {
    breakable_ = std::make_unique<BreakableInput>(*backend_->redirected_input, *keyboard_);
    redirected_ = std::make_unique<RedirectedInput>(*breakable_);
  }
}

Console::~Console() {
  finish();
}

KeyboardQueue& Console::keyboard() {
  return *keyboard_;
}
Tunes& Console::tunes() {
  return *tunes_;
}

void Console::write_number(float value) {
  ::write_number(screen_, value);
}

void Console::write_number_line(float value) {
  ::write_number_line(screen_, value);
}

float Console::prompt_number(const Cp437Text& prompt, const NumberCheck& accept) {
  return ::prompt_number(*this, prompt, accept);
}

std::string Console::prompt_text(const Cp437Text& prompt, const TextCheck& accept) {
  return ::prompt_text(*this, prompt, accept);
}

void Console::discard_typed_keys() {
  // Bytes the terminal holds that the input thread has not read yet count as typed.
  backend_->session->discard_typed();
  keyboard_->clear();
}

void Console::start_input() {
  if (std::exchange(input_started_, true)) return;
  no_keyboard_ = true;
  backend_->session->start_input(*key_input_);  // std::system_error when no thread can be made
  no_keyboard_ = false;
}

void Console::flush() {
  ring_due_bell();
  platform::Frame frame;
  static_assert(platform::Frame::kRows == TextScreen::kRows &&
                platform::Frame::kColumns == TextScreen::kColumns);
  frame.cells = screen_.cells();
  frame.cursor_row = screen_.row();
  frame.cursor_column = std::min(screen_.column(), TextScreen::kColumns);
  frame.cursor = screen_.cursor_shape();
  backend_->display->present(frame);
}

std::string Console::poll_key() {
  flush();
  start_input();
  if (redirected_) {
    std::optional<std::uint8_t> byte;
    try {
      byte = redirected_->menu_key();
    } catch (const KeyboardBreak&) {
      break_program();
    }
    if (!byte) end_program();
    return std::string(1, static_cast<char>(*byte));
  }
  while (auto key = keyboard_->take()) {
    std::string text = key_text(*key);
    if (!text.empty()) return text;
  }
  return {};
}

void Console::idle() {
  if (redirected_) return;  // the next poll waits for the pipe itself
  flush();
  start_input();
  keyboard_->wait_not_empty();
}

void Console::wait_key() {
  const std::uint64_t mark = keyboard_->presses();
  flush();
  start_input();
  keyboard_->wait_press_after(mark);
  // Nothing reads the keyboard's keys while standard input is redirected; a
  // Ctrl+C that ended this wait must not break off the next read.
  if (redirected_) keyboard_->clear();
}

void Console::play_tune(std::string_view tune) {
  flush();
  // A Pause key takes hold at a tune's start, and one pressed while the tune
  // holds us when the hold ends.
  keyboard_->pause_point();
  tunes_->play_tune(tune);
  keyboard_->pause_point();
}

KeyCode Console::read_key() {
  start_input();
  // Keys that wait already (a paste, typing ahead) are carried out first and
  // drawn together, once none is left.
  if (!key_waiting()) flush();
  if (redirected_) {
    if (std::exchange(keyboard_break_, false)) return KeyCode{kCtrlCChar, 0};
    try {
      const std::optional<KeyCode> key = redirected_->prompt_key();
      if (!key) input_ended();
      return *key;
    } catch (const KeyboardBreak&) {
      return KeyCode{kCtrlCChar, 0};  // the line editor breaks off as for a typed one
    }
  }
  return keyboard_->wait_take();
}

bool Console::key_waiting() {
  if (redirected_) {
    // Looking may read a line end to drop, and find a break key on the way.
    try {
      return keyboard_break_ || redirected_->key_waiting();
    } catch (const KeyboardBreak&) {
      keyboard_break_ = true;
      return true;
    }
  }
  start_input();
  return !keyboard_->empty();
}

void Console::bell() {
  bell_due_ = true;
}

void Console::ring_due_bell() {
  if (!std::exchange(bell_due_, false)) return;
  if (bell_rate_.rings(backend_->clock->now())) backend_->display->bell();
}

// The life cycle: the start-up checks, the reset between passes, the three ends
// and the common end sequence that runs once after any of them.

void Console::check_startup() {
  if (!tunes_) report_fatal_error(errors::kOutOfMemory, errors::at::kToneQueueMemory);
}

void Console::reset_program_state() {
  tunes_->stop_tune();
  tunes_->reset_settings();
}

void Console::input_ended() {
  report_fatal_error(errors::kInputPastEnd, errors::at::kPromptInputEnded);
}

void Console::write_report(std::string_view text, bool line_end_first, bool line_end_after) {
  if (!backend_->report_output) {
    if (line_end_first) screen_.report_new_line();
    screen_.write_report_text(text);
    if (line_end_after) screen_.report_new_line();
    return;
  }
  std::string out;
  if (line_end_first) out += "\r\n";
  out += cp437::to_utf8(text);
  if (line_end_after) out += "\r\n";
  backend_->report_output->write(out);
}

void Console::end_program() {
  throw ProgramEnd{0};
}

void Console::report_fatal_error(int error_number, errors::Location where) {
  end_reason_ = EndReason::kFatalError;
  write_report(errors::report_text(error_number, where), true, true);
  throw ProgramEnd{1};
}

void Console::break_program() {
  discard_typed_keys();
  write_report("*Unterbrochen*", false, false);
  end_reason_ = EndReason::kBreak;
  throw ProgramEnd{0};
}

void Console::closing_prompt() {
  write_report("Beliebige Taste zum Fortsetzen drücken"_cp, true, false);
  flush();
  backend_->session->pause();
  start_input();
  discard_typed_keys();
  keyboard_->wait_take();
  screen_.report_new_line();
}

void Console::finish() {
  if (finished_) return;
  finished_ = true;
  if (tunes_) tunes_->stop_tune();
  if (end_reason_ != EndReason::kNormal && !redirected_ && !backend_->report_output &&
      !no_keyboard_) {
    try {
      closing_prompt();
    } catch (const std::system_error&) {
      // No keyboard to wait for: the report stands, and the end goes on.
    }
  }
  flush();
  backend_->session->hand_back();
  tunes_.reset();
}

bool Console::threads_left_running() const {
  return backend_->session->threads_left_running();
}
