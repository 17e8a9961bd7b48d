// Clocks for the tick thread of the POSIX host's tune player.
//   InstantClock: every sleep returns at once and moves the time on to its
//     deadline, so a tune plays through without real waiting.
//   ManualClock: time moves only when the test says so; a sleeper waits until
//     then, and the test can see which deadline it waits for, to step tick by tick.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>

#include "instant_wait_clock.h"  // kClockStart
#include "tick_clock.h"

namespace fakes {

class InstantClock final : public platform::TickClock {
 public:
  time_point now() override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  bool sleep_until(time_point deadline, std::stop_token stop) override {
    std::lock_guard lock(mutex_);
    if (stop.stop_requested()) return false;
    now_ = std::max(now_, deadline);
    return true;
  }

 private:
  std::mutex mutex_;
  time_point now_ = kClockStart;
};

class ManualClock final : public platform::TickClock {
 public:
  time_point now() override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  bool sleep_until(time_point deadline, std::stop_token stop) override {
    std::unique_lock lock(mutex_);
    sleeping_ = Sleeper{deadline, stop};
    changed_.notify_all();
    const bool reached = changed_.wait(lock, stop, [&] { return now_ >= deadline; });
    sleeping_.reset();
    changed_.notify_all();
    return reached;
  }

  // Waits until a thread sleeps toward a deadline not yet reached, and returns
  // that deadline; nothing if no thread does so within `patience`. One sleeper
  // at a time (the tick thread).
  std::optional<time_point> next_deadline(
      std::chrono::milliseconds patience = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    // A sleeper whose stop has been requested is as good as awake.
    if (!changed_.wait_for(lock, patience, [&] {
          return sleeping_ && sleeping_->deadline > now_ && !sleeping_->stop.stop_requested();
        })) {
      return std::nullopt;
    }
    return sleeping_->deadline;
  }
  // As next_deadline, but nothing as soon as done() holds: the sleeper's owner
  // has stopped for good. Nothing tells the clock of that, so done() is asked
  // every millisecond, with the clock's lock released (done may take locks that
  // are held while now() is called).
  template <class Done>
  std::optional<time_point> next_deadline_unless(
      Done done, std::chrono::milliseconds patience = std::chrono::seconds(5)) {
    const auto give_up = std::chrono::steady_clock::now() + patience;
    for (;;) {
      if (auto deadline = next_deadline(std::chrono::milliseconds(1))) return deadline;
      if (done() || std::chrono::steady_clock::now() >= give_up) return std::nullopt;
    }
  }
  // Whether a thread is inside sleep_until now, woken or not.
  bool asleep() {
    std::lock_guard lock(mutex_);
    return sleeping_.has_value();
  }
  void advance_to(time_point t) {
    std::lock_guard lock(mutex_);
    now_ = std::max(now_, t);
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any changed_;
  time_point now_ = kClockStart;
  struct Sleeper {
    time_point deadline;
    std::stop_token stop;
  };
  std::optional<Sleeper> sleeping_;
};

}  // namespace fakes
