// A clock for the console on fakes: every wait returns at once with the time
// moved on to its deadline, so a tune plays through without real waiting, and
// time stands still in between. No thread; it builds for the browser too.
#pragma once

#include <algorithm>
#include <chrono>

#include "clock.h"

namespace fakes {

// An arbitrary start, far from the steady clock's zero.
inline constexpr platform::Clock::time_point kClockStart{std::chrono::hours(1000)};

class InstantWaitClock final : public platform::WaitClock {
 public:
  time_point now() override { return now_; }
  void wait_until(time_point deadline) override { now_ = std::max(now_, deadline); }

 private:
  time_point now_ = kClockStart;
};

}  // namespace fakes
