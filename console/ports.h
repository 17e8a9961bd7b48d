// The ports a host fills for the console: display, clock, keys and session,
// the tunes, redirected standard input and report output. Real parts on a
// terminal or in a browser, fakes in tests. Only hosts and tests see this.
#pragma once

#include <memory>
#include <string_view>

#include "byte_input.h"
#include "clock.h"
#include "display.h"
#include "key_event.h"
#include "tune.h"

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
  // Starts delivering keys to `keys`, once: after the first frame has gone
  // out, since the reader first takes in the terminal's answers to the
  // start-up questions. std::system_error when no thread can be made.
  virtual void start_input(platform::KeySink& keys) = 0;
  // Drops what was typed and not read yet (the end sequences discard typed keys).
  virtual void discard_typed() = 0;
  // The short pause before the closing prompt waits for its key.
  virtual void pause() = 0;
  // Hands the terminal back for good and stops reading it.
  virtual void hand_back() = 0;
  // After the end: a thread of the host that could not be joined (a hung
  // sound server) still runs, so the process must end without its teardown.
  virtual bool threads_left_running() const { return false; }
};

// Plays the tunes: reads a tune, queues it, and holds the caller until the
// release point while the queue plays on in time.
class Tunes {
 public:
  virtual ~Tunes() = default;
  // Reads the whole text (run-time error 5 for a character outside the music
  // language, before anything is queued), queues it behind whatever still
  // sounds, and returns at the release point (at once in the background).
  virtual void play_tune(std::string_view text) = 0;
  // Silence at once: the queue emptied, the counts zero.
  virtual void stop_tune() = 0;
  // Tempo 120, octave 4, length 4, normal articulation, foreground.
  virtual void reset_settings() = 0;
  virtual const TuneSettings& settings() const = 0;
};

struct ConsoleBackend {
  // Required.
  platform::Display* display = nullptr;
  platform::Clock* clock = nullptr;
  std::unique_ptr<TerminalSession> session;
  // Null when there was no memory for the tone queue: the start-up check
  // reports it.
  std::unique_ptr<Tunes> tunes;
  // Standard input when it is not the terminal; null when it is.
  std::unique_ptr<platform::ByteInput> redirected_input;
  // Standard output when it is not the terminal; null when it is.
  std::unique_ptr<ReportOutput> report_output;
};
