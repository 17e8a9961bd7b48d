#include "tune_player.h"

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
  to_queue_ = entries.size();
  for (const ToneEntry& entry : entries) {
    if (playback_.full()) {
      start_playback();
      changed_.wait(lock, [&] { return !playback_.full(); });
    }
    platform::queue_entry(playback_, *speaker_, entry, clock_->now());
    --to_queue_;
  }
  start_playback();
  if (!settings_.foreground) return;
  const std::uint64_t seen = playback_.releases();
  changed_.wait(lock, [&] { return playback_.released_since(seen); });
}

void TunePlayer::start_playback() {
  if (playback_.running() || playback_.idle()) return;
  // The thread comes with the first tune, so that none runs before the first
  // frame is out.
  if (!ticker_.joinable())
    ticker_ = platform::signals::start_thread<std::jthread>(
        [this](const std::stop_token& quit) { run_ticks(quit); });
  playback_.start();
  cut_ = std::stop_source();
  changed_.notify_all();
}

void TunePlayer::stop_tune() {
  std::lock_guard lock(mutex_);
  // The tick thread sleeps over ticks without a change: the stop comes in the
  // tick of the clock.
  if (const auto tick = playback_.stop(clock_->now())) speaker_->stop(*tick);
  cut_.request_stop();
  changed_.notify_all();
}

bool TunePlayer::playing() {
  std::lock_guard lock(mutex_);
  return playback_.running();
}

bool TunePlayer::keeps_up() {
  std::lock_guard lock(mutex_);
  return to_queue_ == 0 || playback_.full();
}

void TunePlayer::reset_settings() {
  settings_ = TuneSettings{};
}

void TunePlayer::run_ticks(const std::stop_token& quit) {
  const platform::signals::ThreadSignals thread_signals;
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, quit, [&] { return playback_.running(); });
    if (quit.stop_requested()) return;
    // Asleep over the ticks at which nothing changes: only the program thread
    // pushes meanwhile, and pushing never brings the next change closer.
    const std::uint64_t tick = playback_.next_change();
    const auto deadline = playback_.time_of(tick);
    const std::stop_token cut = cut_.get_token();
    lock.unlock();
    clock_->sleep_until(deadline, cut);
    lock.lock();
    // Stopped while asleep; a new playback may have started since.
    if (cut.stop_requested() || !playback_.running()) continue;
    if (playback_.advance_to(tick)) changed_.notify_all();
  }
}
