// The tune player of the POSIX host: reads a tune, queues it, and holds the
// caller until the release point while a tick thread steps the playback,
// waking only at the ticks where something changes.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string_view>
#include <thread>

#include "ports.h"
#include "speaker.h"
#include "tick_clock.h"
#include "tune.h"
#include "tune_playback.h"

class TunePlayer final : public Tunes {
 public:
  // Without a clock, the steady clock. The clock must outlive the player.
  explicit TunePlayer(std::unique_ptr<platform::Speaker> speaker,
                      platform::TickClock* clock = nullptr);
  // Stops the tune and joins the tick thread.
  ~TunePlayer() override;
  TunePlayer(const TunePlayer&) = delete;
  TunePlayer& operator=(const TunePlayer&) = delete;

  // Reads the whole text (run-time error 5 for a character outside the music
  // language, before anything is queued), queues it behind whatever still
  // sounds, starts playback if it is idle and returns at the release point.
  void play_tune(std::string_view text) override;
  // Silence at once: the queue emptied, the counts zero, the tick stopped.
  void stop_tune() override;
  // Tempo 120, octave 4, length 4, normal articulation, foreground.
  void reset_settings() override;
  const TuneSettings& settings() const override { return settings_; }
  // Whether a tune is being played: false once the queue has run out or was
  // stopped, from when on the tick thread sleeps toward no tick.
  bool playing();
  // Whether the tune being queued has queued all it can now: every entry, or
  // up to a full queue. A clock moved on in a test keeps to real time only
  // from such a moment, since time that really passes lets the caller queue.
  bool keeps_up();

 private:
  void start_playback();
  void run_ticks(const std::stop_token& quit);

  std::unique_ptr<platform::Speaker> speaker_;
  std::unique_ptr<platform::TickClock> own_clock_;
  platform::TickClock* clock_;
  TuneSettings settings_;  // only the program thread touches these

  std::mutex mutex_;  // guards everything below; the tick thread takes it once per change
  std::condition_variable_any changed_;
  TunePlayback playback_;
  std::size_t to_queue_ = 0;  // entries of the tune being queued, not queued yet
  std::stop_source cut_;      // a stop cuts the tick thread's sleep short
  std::jthread ticker_;       // last member: joined before the others go
};
