// Tunes: the small music language, the tone queue and its tick. Pure logic; a
// player hands each tune's schedule to the speaker and steps the queue in time
// (tune_playback.h), which only keeps the queue and the release point.
//
// Time is counted in ticks of 2048 periods of the 1,193,182 Hz timer clock
// (1.71642 ms). Note durations are first computed in units of 1.5 ticks.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "timer.h"

struct TuneSettings {
  int tempo = 120;         // quarter notes per minute
  int octave = 4;          // 0-6
  int length = 4;          // default note length, 1-64: 4 = quarter, 12 = twelfth
  int articulation = 7;    // eighths of a note's duration that sound: 7 = normal
  bool foreground = true;  // play_tune holds its caller until the release point
  friend bool operator==(const TuneSettings&, const TuneSettings&) = default;
};

struct ToneEntry {
  enum class Kind : std::uint8_t { kTone, kSilence };
  Kind kind = Kind::kSilence;
  std::uint16_t ticks = 0;
  std::uint16_t divisor = kSilenceDivisor;
  friend bool operator==(const ToneEntry&, const ToneEntry&) = default;
};

// Frequency in Hz of note 0-11 (C to B) in octave 0-6.
int note_frequency(int note, int octave);
// Timer divisor that sounds this frequency.
std::uint16_t tone_divisor(int frequency);
// Duration in units of a note of the given length with this many dots.
int note_units(int tempo, int length, int dots);
// Ticks of a part of x units.
inline constexpr int units_to_ticks(int units) {
  return units + units / 2;
}

// Time from tick 0 to tick n. 1193182 ticks are exactly 2048 s.
std::chrono::nanoseconds tick_offset(std::uint64_t n);
// The last tick that has begun `elapsed` after tick 0.
std::uint64_t tick_at(std::chrono::nanoseconds elapsed);

// Reads a whole tune text into its entries, in playing order. Blanks are
// skipped, lower case counts as upper case. Commands: L n (1-64), O n (0-6),
// the notes C D E F G A B with dots after them, ">" (octave up, at most 6).
// Anything else is run-time error 5 (errors::RuntimeError), raised before any
// entry is returned; the settings then stay as they were. On success they take
// the changes the text makes.
std::vector<ToneEntry> read_tune(std::string_view text, TuneSettings& settings);

// The entries waiting to be played, and the state of the one sounding now.
// The tick is its only reader; fixed capacity, no allocation after construction.
class ToneQueue {
 public:
  static constexpr std::size_t kCapacity = 38;

  bool full() const { return size_ == kCapacity; }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  // Adds an entry at the end; false, and nothing changes, when the queue is full.
  bool push(const ToneEntry& entry);
  // The i-th waiting entry, 0 = the next to be taken.
  const ToneEntry& waiting(std::size_t i) const { return entries_[(head_ + i) % kCapacity]; }

  void start() { running_ = true; }
  bool running() const { return running_; }
  std::uint16_t pending_tones() const { return pending_; }
  std::uint16_t remaining_ticks() const { return remaining_; }

  // One tick while running: counts the sounding entry down and takes the next
  // one when it has ended; stops when nothing is left. True when it took an
  // entry or stopped.
  bool tone_tick();
  // Ticks from now to the next one at which something may change: an entry is
  // taken, the queue stops or the release point comes. At least 1. Entries
  // pushed meanwhile never bring that tick closer.
  std::uint16_t ticks_to_change() const;
  // `n` ticks at once, n <= ticks_to_change(): the same as n tone_tick()s.
  // Returns what the last one did.
  bool advance(std::uint16_t n);
  // Where play_tune lets its caller go on: at most one tone waits and the entry
  // sounding now is in its last tick (or nothing sounds).
  bool released() const { return (pending_ | remaining_) < 2; }
  // Silence: empty, counts zero, not running.
  void stop();

 private:
  std::array<ToneEntry, kCapacity> entries_{};
  std::size_t head_ = 0;
  std::size_t size_ = 0;
  std::uint16_t pending_ = 0;    // tone entries not yet started
  std::uint16_t remaining_ = 0;  // ticks left of the entry sounding now
  bool running_ = false;
};
