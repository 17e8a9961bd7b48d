#include "console.h"

#include <algorithm>
#include <utility>

#include "console_backend.h"
#include "keyboard.h"
#include "number_format.h"
#include "tune_player.h"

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
  if (!backend_->start_input) return;
  const std::function<void()> start = std::exchange(backend_->start_input, nullptr);
  no_keyboard_ = true;
  start();  // std::system_error when no thread can be made: a fatal report
  no_keyboard_ = false;
}

void Console::flush() {
  platform::Frame frame;
  for (int r = 1; r <= TextScreen::kRows; ++r)
    for (int c = 1; c <= TextScreen::kColumns; ++c)
      frame.cells[static_cast<std::size_t>((r - 1) * TextScreen::kColumns + (c - 1))] =
          screen_.cell(r, c);
  frame.cursor_row = screen_.row();
  frame.cursor_column = std::min(screen_.column(), TextScreen::kColumns);
  frame.cursor = screen_.cursor_shape();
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
