// The bell rings a few times a second at most: a paste that overflows the line,
// or one of characters the screen cannot show, would ring for every batch of it.
// One per ringer: the console's refusals, and a host's unshowable keys.
#pragma once

#include <chrono>

class BellRate {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  static constexpr std::chrono::milliseconds kInterval{250};

  // Whether a bell asked for at `now` rings.
  bool rings(time_point now) {
    if (rung_ && now - last_ < kInterval) return false;
    rung_ = true;
    last_ = now;
    return true;
  }

 private:
  bool rung_ = false;
  time_point last_{};
};
