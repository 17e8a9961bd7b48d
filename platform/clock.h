// Time for the tone tick: now, and sleeping until a deadline. The tick sleeps
// against absolute deadlines, so sleep error never adds up.
#pragma once

#include <chrono>
#include <memory>
#include <stop_token>

namespace platform {

class Clock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  virtual ~Clock() = default;
  virtual time_point now() = 0;
  // Sleeps until `deadline`. Returns false at once, without waiting for the
  // deadline, when a stop is requested on `stop` (before or during the sleep).
  virtual bool sleep_until(time_point deadline, std::stop_token stop) = 0;
};

// On std::chrono::steady_clock.
std::unique_ptr<Clock> make_steady_clock();

}  // namespace platform
