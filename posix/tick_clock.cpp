#include "tick_clock.h"

#include <condition_variable>
#include <mutex>

namespace platform {
namespace {

class SteadyClock final : public TickClock {
 public:
  time_point now() override { return std::chrono::steady_clock::now(); }

  bool sleep_until(time_point deadline, std::stop_token stop) override {
    std::unique_lock lock(mutex_);
    // Nothing ever notifies but the stop, so the wait ends at the deadline or the stop.
    wake_.wait_until(lock, stop, deadline, [] { return false; });
    return !stop.stop_requested();
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any wake_;
};

}  // namespace

std::unique_ptr<TickClock> make_steady_clock() {
  return std::make_unique<SteadyClock>();
}

}  // namespace platform
