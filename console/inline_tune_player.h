// The tune player without a thread of its own, for a host that has none (the
// browser) and for the flow tests: the playback is stepped to the clock
// whenever the program looks, and play_tune waits on the clock until the tick
// at which something changes. Between the program's calls nothing runs; the
// speaker, which has the whole schedule, plays on by itself.
#pragma once

#include <memory>
#include <string_view>

#include "clock.h"
#include "ports.h"
#include "speaker.h"
#include "tune.h"
#include "tune_playback.h"

class InlineTunePlayer final : public Tunes {
 public:
  // The clock must outlive the player.
  InlineTunePlayer(std::unique_ptr<platform::Speaker> speaker, platform::WaitClock& clock)
      : speaker_(std::move(speaker)), clock_(clock) {}

  void play_tune(std::string_view text) override;
  void stop_tune() override;
  void reset_settings() override { settings_ = TuneSettings{}; }
  const TuneSettings& settings() const override { return settings_; }

 private:
  // The playback brought to the tick that has begun now.
  void catch_up();
  // Waits until the next tick at which the playback changes, or for less.
  void wait_for_change();

  std::unique_ptr<platform::Speaker> speaker_;
  platform::WaitClock& clock_;
  TuneSettings settings_;
  TunePlayback playback_;
};
