// The life cycle: the start-up checks, the reset between passes, the three ends
// and the common end sequence that runs once after any of them.
#include "lifecycle.h"

#include <new>
#include <system_error>

#include "cp437.h"
#include "keyboard.h"
#include "ports.h"

namespace {

constexpr std::string_view kModule = "RAVUDIVU";

std::string hex4(std::uint16_t value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out(4, '0');
  for (int i = 3; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = kHex[value & 0xF];
  return out;
}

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
  write_report(fatal_report_text(error_number, where), true, true);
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
    } catch (const std::system_error&) {
      // A thread or a descriptor that cannot be had.
      console.report_fatal_error(errors::kOutOfMemory, errors::at::kSystemResources);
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
