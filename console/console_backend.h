// The parts a Console runs on: the real terminal and sound card, or fakes in
// tests. Only the console library and tests see this header.
#pragma once

#include <memory>
#include <string_view>

#include "byte_input.h"
#include "clock.h"
#include "display.h"
#include "speaker.h"

// Standard output when it is not the terminal: the reports go there.
class ReportOutput {
 public:
  virtual ~ReportOutput() = default;
  virtual void write(std::string_view bytes) = 0;
};

// The terminal's keyboard side and its hand-back.
class TerminalSession {
 public:
  virtual ~TerminalSession() = default;
  // Starts reading keys, once: after the first frame has gone out, since the
  // reader first takes in the terminal's answers to the start-up questions.
  // std::system_error when no thread can be made.
  virtual void start_input() = 0;
  // Drops what was typed and not read yet (the end sequences discard typed keys).
  virtual void discard_typed() = 0;
  // The short pause before the closing prompt waits for its key.
  virtual void pause() = 0;
  // Hands the terminal back for good and stops reading it.
  virtual void hand_back() = 0;
};

struct ConsoleBackend {
  // Required.
  platform::Display* display = nullptr;
  platform::Clock* clock = nullptr;
  std::unique_ptr<platform::Speaker> speaker;
  std::unique_ptr<TerminalSession> session;
  // Standard input when it is not the terminal; null when it is.
  std::unique_ptr<platform::ByteInput> redirected_input;
  // Standard output when it is not the terminal; null when it is.
  std::unique_ptr<ReportOutput> report_output;
};
