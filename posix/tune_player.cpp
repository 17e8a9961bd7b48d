#include "tune_player.h"

#include <algorithm>
#include <vector>

#include "signals.h"

TunePlayer::TunePlayer(std::unique_ptr<platform::Speaker> speaker, platform::TickClock* clock)
    : speaker_(std::move(speaker)),
      own_clock_(clock != nullptr ? nullptr : platform::make_steady_clock()),
      clock_(clock != nullptr ? clock : own_clock_.get()) {}

TunePlayer::~TunePlayer() {
  stop_tune();
}

void TunePlayer::play_tune(std::string_view text) {
  const std::vector<ToneEntry> entries = read_tune(text, settings_);
  std::unique_lock lock(mutex_);
  for (const ToneEntry& entry : entries) {
    if (queue_.full()) {
      if (!queue_.running()) start_playback();
      changed_.wait(lock, [&] { return !queue_.full(); });
    }
    if (!queue_.running() && queue_.empty()) {
      speaker_->begin();
      schedule_end_ = 1;  // the first entry starts with the first tick
    }
    speaker_->play(schedule_end_, entry.divisor, entry.ticks);
    schedule_end_ += entry.ticks;
    queue_.push(entry);
  }
  if (!queue_.running() && !queue_.empty()) start_playback();
  if (!settings_.foreground) return;
  const std::uint64_t seen = releases_;
  changed_.wait(lock, [&] { return queue_.released() || releases_ != seen; });
}

void TunePlayer::start_playback() {
  // The thread comes with the first tune, so that none runs before the first
  // frame is out.
  if (!ticker_.joinable())
    ticker_ = std::jthread([this](const std::stop_token& quit) { run_ticks(quit); });
  queue_.start();
  tick_ = 0;
  start_ = clock_->now();
  playback_ = std::stop_source();
  changed_.notify_all();
}

void TunePlayer::stop_tune() {
  std::lock_guard lock(mutex_);
  if (queue_.running() || !queue_.empty()) speaker_->stop(current_tick());
  queue_.stop();
  playback_.request_stop();
  changed_.notify_all();
}

std::uint64_t TunePlayer::current_tick() {
  // The tick thread sleeps over ticks without a change: where a stop cuts in
  // comes from the clock, between the last tick done and the next one due.
  if (!queue_.running()) return tick_;
  const std::uint64_t now = tick_at(clock_->now() - start_);
  return std::clamp(now, tick_, next_tick_ > tick_ ? next_tick_ - 1 : tick_);
}

bool TunePlayer::playing() {
  std::lock_guard lock(mutex_);
  return queue_.running();
}

void TunePlayer::reset_settings() {
  settings_ = TuneSettings{};
}

void TunePlayer::run_ticks(const std::stop_token& quit) {
  const platform::signals::AlternateStack crash_stack;
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, quit, [&] { return queue_.running(); });
    if (quit.stop_requested()) return;
    // Asleep over the ticks at which nothing changes: only the program thread
    // pushes meanwhile, and pushing never brings the next change closer.
    const std::uint16_t ticks = queue_.ticks_to_change();
    const std::uint64_t tick = tick_ + ticks;
    const auto deadline = start_ + tick_offset(tick);
    const std::stop_token playback = playback_.get_token();
    next_tick_ = tick;
    lock.unlock();
    clock_->sleep_until(deadline, playback);
    lock.lock();
    // Stopped while asleep; a new playback may have started since.
    if (playback.stop_requested() || !queue_.running()) continue;
    tick_ = tick;
    bool notify = queue_.advance(ticks);
    if (queue_.released()) {
      ++releases_;
      notify = true;
    }
    if (notify) changed_.notify_all();
  }
}
