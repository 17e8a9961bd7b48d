// One playback of the tone queue in time, as both tune players drive it: the
// POSIX host's, whose tick thread sleeps from one change to the next, and the
// one without a thread, which steps it to the clock whenever the program
// looks. Pure: the time comes in as a parameter.
//
// Tick 0 is the moment the playback began, when the first entry came into an
// idle queue (the speaker's begin()); the first entry sounds from tick 1.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "tune.h"

class TunePlayback {
 public:
  using time_point = std::chrono::steady_clock::time_point;

  bool full() const { return queue_.full(); }
  bool running() const { return queue_.running(); }
  // Nothing queued and nothing sounding: the next entry begins a playback.
  bool idle() const { return !queue_.running() && queue_.empty(); }

  // A playback begins: tick 0 is `now`. Before the first push into an idle
  // queue, where the speaker begins too.
  void begin(time_point now);
  // Queues an entry behind the others (not when full()). Returns the tick at
  // which it starts.
  std::uint64_t push(const ToneEntry& entry);
  // Starts the tick, unless it runs already or nothing is queued.
  void start();

  // The last tick done.
  std::uint64_t tick() const { return tick_; }
  // The next tick at which something may change: an entry is taken, the
  // playback ends or the release point comes. Pushes never bring it closer.
  std::uint64_t next_change() const { return tick_ + queue_.ticks_to_change(); }
  time_point time_of(std::uint64_t tick) const;
  // The last tick that has begun at `now`.
  std::uint64_t tick_of(time_point now) const { return tick_at(now - start_); }
  // Does every tick up to `tick`. True when any of them took an entry, ended
  // the playback or reached the release point.
  bool advance_to(std::uint64_t tick);

  // The release point (ToneQueue::released) holds now, or has held since
  // releases() was `mark`: it can hold for a single tick, so a waiter that
  // looks only at the changes counts it rather than hoping to see it.
  bool released_since(std::uint64_t mark) const { return queue_.released() || releases_ != mark; }
  std::uint64_t releases() const { return releases_; }

  // Silence at `now`: the ticks up to it done, then the queue emptied and the
  // tick stopped. The tick in which the speaker is cut off, if anything was
  // queued or sounding.
  std::optional<std::uint64_t> stop(time_point now);

 private:
  ToneQueue queue_;
  time_point start_{};
  std::uint64_t tick_ = 0;
  std::uint64_t schedule_end_ = 0;  // the tick at which the queued entries end
  std::uint64_t releases_ = 0;
};
