#include "tune_playback.h"

#include <algorithm>

void TunePlayback::begin(time_point now) {
  start_ = now;
  tick_ = 0;
  schedule_end_ = 1;
}

std::uint64_t TunePlayback::push(const ToneEntry& entry) {
  const std::uint64_t start_tick = schedule_end_;
  if (queue_.push(entry)) schedule_end_ += entry.ticks;
  return start_tick;
}

void TunePlayback::start() {
  if (!queue_.empty()) queue_.start();
}

TunePlayback::time_point TunePlayback::time_of(std::uint64_t tick) const {
  return start_ + std::chrono::duration_cast<time_point::duration>(tick_offset(tick));
}

bool TunePlayback::advance_to(std::uint64_t tick) {
  bool changed = false;
  while (queue_.running() && tick_ < tick) {
    // In steps that end at a change at the latest, as the tick would have gone.
    const auto n =
        static_cast<std::uint16_t>(std::min<std::uint64_t>(queue_.ticks_to_change(), tick - tick_));
    changed = queue_.advance(n) || changed;
    tick_ += n;
    if (queue_.released()) {
      ++releases_;
      changed = true;
    }
  }
  return changed;
}

std::optional<std::uint64_t> TunePlayback::stop(time_point now) {
  if (queue_.running()) advance_to(tick_of(now));
  const bool sounding = !idle();
  queue_.stop();
  if (!sounding) return std::nullopt;
  return tick_;
}
