// A display that keeps the last frame it was shown and counts bells.
#pragma once

#include <mutex>

#include "display.h"

class FakeDisplay final : public platform::Display {
 public:
  void present(const platform::Frame& frame) override {
    std::lock_guard lock(mutex_);
    last_ = frame;
    ++presents_;
  }
  void bell() override {
    std::lock_guard lock(mutex_);
    ++bells_;
  }
  platform::Frame last() const {
    std::lock_guard lock(mutex_);
    return last_;
  }
  int bells() const {
    std::lock_guard lock(mutex_);
    return bells_;
  }
  int presents() const {
    std::lock_guard lock(mutex_);
    return presents_;
  }

 private:
  mutable std::mutex mutex_;
  platform::Frame last_;
  int presents_ = 0;
  int bells_ = 0;
};
