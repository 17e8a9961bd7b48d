// The speaker port: the tone output. The player hands over each entry of the tone queue when it
// is queued, with the tick at which it will start (ticks of 2048 / 1193182 s,
// counted from the start of playback), so the output can put every change of
// tone on its exact sample instead of following the tick as it happens.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "tune_playback.h"

namespace platform {

class Speaker {
 public:
  virtual ~Speaker() = default;
  // Playback starts: this moment is tick 0. The entries that follow belong to it.
  virtual void begin() = 0;
  // From `start_tick` on, for `ticks` ticks, the square wave of 1193182 / divisor
  // Hz; divisor 18 is silence. Entries come in playing order and follow each
  // other without a gap; after the last one the speaker is off.
  virtual void play(std::uint64_t start_tick, std::uint16_t divisor, std::uint16_t ticks) = 0;
  // Silence at once, in tick `tick`: whatever has not sounded yet is dropped.
  virtual void stop(std::uint64_t tick) = 0;
};

// Plays nothing.
std::unique_ptr<Speaker> make_silent_speaker();

// Queues one entry (not when the playback is full) and hands it to the speaker
// with its start tick; the first entry into an idle queue begins a playback,
// at `now`. Both tune players queue this way.
inline void queue_entry(TunePlayback& playback, Speaker& speaker, const ToneEntry& entry,
                        std::chrono::steady_clock::time_point now) {
  if (playback.idle()) {
    speaker.begin();
    playback.begin(now);
  }
  speaker.play(playback.push(entry), entry.divisor, entry.ticks);
}

}  // namespace platform
