// The parts a Console runs on: the real terminal and sound card, or fakes in
// tests. Only the console library and tests see this header.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "byte_input.h"
#include "display.h"
#include "key_input.h"
#include "speaker.h"
#include "terminal.h"
#include "tty_input.h"

namespace platform {
class Clock;
}

struct ConsoleBackend {
  platform::Display* display = nullptr;
  // Standard input when it is not the terminal; null when it is.
  std::unique_ptr<platform::ByteInput> redirected_input;
  bool stdout_is_terminal = true;
  // Writes to standard output when it is not the terminal (the reports go there).
  std::function<void(std::string_view)> write_stdout;
  std::unique_ptr<platform::Speaker> speaker;
  platform::Clock* clock = nullptr;  // null: the steady clock
  // Tests only: replaces the pause before the closing prompt's key.
  std::function<void()> pause;

  // The real terminal; null in tests.
  std::unique_ptr<platform::Terminal> terminal;
  std::unique_ptr<platform::KeySink> key_sink;
  std::unique_ptr<platform::TtyInput> input;
  // Starts the input thread; run once, after the first frame has gone out,
  // since the thread first waits for the terminal's answers to the start-up
  // questions.
  std::function<void()> start_input;
};
