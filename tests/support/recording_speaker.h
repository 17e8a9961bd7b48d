// A speaker that writes down what would sound: each change of tone with the
// playback and tick it happens in. Thread-safe; a test keeps a pointer to it
// after handing the speaker to a player (the log is shared).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "speaker.h"

namespace fakes {

class RecordingSpeaker final : public platform::Speaker {
 public:
  static constexpr std::uint16_t kOff = 0;

  struct Change {
    int playback;           // 1 for the first begin(), 2 for the next ...
    std::uint64_t tick;     // from this tick on
    std::uint16_t divisor;  // kOff: the speaker is off
    friend bool operator==(const Change&, const Change&) = default;
  };

  struct Log {
    std::mutex mutex;
    std::condition_variable changed;
    int playbacks = 0;
    std::vector<Change> changes;  // a playback's changes end with kOff
    // Every entry handed over, in order, also those a stop dropped later.
    std::vector<std::uint16_t> queued;
    int stops = 0;
  };

  RecordingSpeaker() : log_(std::make_shared<Log>()) {}
  std::shared_ptr<Log> log() const { return log_; }

  // The changes so far, copied.
  static std::vector<Change> changes(Log& log) {
    std::lock_guard lock(log.mutex);
    return log.changes;
  }
  // Waits until at least `count` changes are written down (play_tune on another
  // thread has queued its tune); false if that does not happen within `patience`.
  static bool wait_for_changes(Log& log, std::size_t count,
                               std::chrono::milliseconds patience = std::chrono::seconds(5)) {
    std::unique_lock lock(log.mutex);
    return log.changed.wait_for(lock, patience, [&] { return log.changes.size() >= count; });
  }

  void begin() override {
    std::lock_guard lock(log_->mutex);
    ++log_->playbacks;
  }
  void play(std::uint64_t start_tick, std::uint16_t divisor, std::uint16_t ticks) override {
    std::lock_guard lock(log_->mutex);
    auto& c = log_->changes;
    // The entry follows the last one: it replaces that one's end.
    if (!c.empty() && c.back().playback == log_->playbacks && c.back().divisor == kOff) {
      c.pop_back();
    }
    c.push_back({log_->playbacks, start_tick, divisor});
    c.push_back({log_->playbacks, start_tick + ticks, kOff});
    log_->queued.push_back(divisor);
    log_->changed.notify_all();
  }
  void stop(std::uint64_t tick) override {
    std::lock_guard lock(log_->mutex);
    ++log_->stops;
    auto& c = log_->changes;
    while (!c.empty() && c.back().playback == log_->playbacks && c.back().tick > tick) {
      c.pop_back();
    }
    if (c.empty() || c.back().playback != log_->playbacks || c.back().divisor != kOff) {
      c.push_back({log_->playbacks, tick, kOff});
    }
    log_->changed.notify_all();
  }

 private:
  std::shared_ptr<Log> log_;
};

}  // namespace fakes
