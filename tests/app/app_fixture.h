// Runs the real screens on a Console of fakes. Keys come from a script of
// bursts: each burst is typed the moment the program next waits for a key, so
// a road through the screens is exact and needs no timing. When the script
// runs out, the program is stopped there and the screen can be inspected.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "fake_display.h"
#include "fake_session.h"
#include "inline_tune_player.h"
#include "instant_wait_clock.h"
#include "keyboard.h"
#include "lifecycle.h"
#include "ports.h"
#include "recording_speaker.h"
#include "screens.h"
#include "timer.h"
#include "tune.h"

// The script ran out: the program waits for a key nobody types.
struct ScriptEnded {};

// Key codes for the characters of a CP437 text (Enter is "\r").
inline std::vector<KeyCode> typed(std::string_view text) {
  std::vector<KeyCode> keys;
  for (char ch : text) keys.push_back(KeyCode{static_cast<std::uint8_t>(ch), 0});
  return keys;
}

// The Pause key in a burst: it queues nothing and asks for a pause.
inline constexpr KeyCode kPauseKey{0, 0xFF};

class AppRun {
 public:
  explicit AppRun(std::vector<std::vector<KeyCode>> bursts)
      : script_(bursts.begin(), bursts.end()) {
    auto backend = std::make_unique<ConsoleBackend>();
    backend->display = &display_;
    auto speaker = std::make_unique<fakes::RecordingSpeaker>();
    sound_ = speaker->log();
    backend->clock = &clock_;
    backend->tunes = std::make_unique<InlineTunePlayer>(std::move(speaker), clock_);
    backend->session = std::make_unique<FakeSession>();
    console_ = std::make_unique<Console>(std::move(backend));
    console_->keyboard().set_waiter([this] { next_burst(); });
  }

  // Runs the main loop until the program ends (returns its exit code) or the
  // script runs out (returns -1).
  int run() {
    try {
      exit_code_ = run_program(*console_, main_loop);
    } catch (const ScriptEnded&) {
      exit_code_ = -1;
    }
    return exit_code_;
  }

  // How many bursts were typed.
  int bursts_typed() const { return typed_; }
  const TextScreen& screen() { return console_->screen(); }
  Console& console() { return *console_; }
  // The speaker's divisors in the order they sound, silences and the off left out.
  std::vector<std::uint16_t> tones() const {
    std::vector<std::uint16_t> out;
    for (const auto& change : fakes::RecordingSpeaker::changes(*sound_))
      if (change.divisor != fakes::RecordingSpeaker::kOff && change.divisor != kSilenceDivisor)
        out.push_back(change.divisor);
    return out;
  }
  // Every tune ends on the octave-3 C. Counted as queued: a key that stops a
  // tune may come before or after its last note sounds.
  int tunes_played() const {
    const std::uint16_t last_note = tone_divisor(note_frequency(0, 3));
    std::lock_guard lock(sound_->mutex);
    int count = 0;
    for (std::uint16_t divisor : sound_->queued) count += divisor == last_note;
    return count;
  }
  FakeDisplay& display() { return display_; }

 private:
  void next_burst() {
    if (script_.empty()) throw ScriptEnded{};
    for (KeyCode key : script_.front()) {
      if (key == kPauseKey)
        console_->keyboard().request_pause();
      else
        console_->keyboard().push(key);
    }
    script_.pop_front();
    ++typed_;
  }

  FakeDisplay display_;
  fakes::InstantWaitClock clock_;
  std::shared_ptr<fakes::RecordingSpeaker::Log> sound_;
  std::unique_ptr<Console> console_;
  std::deque<std::vector<KeyCode>> script_;
  int typed_ = 0;
  int exit_code_ = 0;
};
