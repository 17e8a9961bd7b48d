// The clock port: the time the console reads (the bell's rate), and a clock
// the program's own thread can wait on where no thread ticks for it.
#pragma once

#include <chrono>

namespace platform {

class Clock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  virtual ~Clock() = default;
  virtual time_point now() = 0;
};

class WaitClock : public Clock {
 public:
  // Returns at `deadline`, or earlier when the host has news for the program
  // (a key typed): the caller looks again.
  virtual void wait_until(time_point deadline) = 0;
};

}  // namespace platform
