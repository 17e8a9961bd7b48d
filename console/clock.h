// The clock port: the time the console reads (the bell's rate).
#pragma once

#include <chrono>

namespace platform {

class Clock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  virtual ~Clock() = default;
  virtual time_point now() = 0;
};

}  // namespace platform
