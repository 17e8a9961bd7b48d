// Time for the tone tick: now, and sleeping until a deadline. The tick sleeps
// against absolute deadlines, so sleep error never adds up.
#pragma once

#include <memory>
#include <stop_token>

#include "clock.h"

namespace platform {

class TickClock : public Clock {
 public:
  // Sleeps until `deadline`. Returns false at once, without waiting for the
  // deadline, when a stop is requested on `stop` (before or during the sleep).
  virtual bool sleep_until(time_point deadline, std::stop_token stop) = 0;
};

// On std::chrono::steady_clock.
std::unique_ptr<TickClock> make_steady_clock();

}  // namespace platform
