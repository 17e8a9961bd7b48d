// The speaker port: the tone output. The player hands over each entry of the tone queue when it
// is queued, with the tick at which it will start (ticks of 2048 / 1193182 s,
// counted from the start of playback), so the output can put every change of
// tone on its exact sample instead of following the tick as it happens.
#pragma once

#include <cstdint>
#include <memory>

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

}  // namespace platform
