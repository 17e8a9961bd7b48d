#include "inline_tune_player.h"

#include <vector>

void InlineTunePlayer::catch_up() {
  playback_.advance_to(playback_.tick_of(clock_.now()));
}

void InlineTunePlayer::wait_for_change() {
  clock_.wait_until(playback_.time_of(playback_.next_change()));
}

void InlineTunePlayer::play_tune(std::string_view text) {
  const std::vector<ToneEntry> entries = read_tune(text, settings_);
  catch_up();
  for (const ToneEntry& entry : entries) {
    while (playback_.full()) {
      playback_.start();
      wait_for_change();
      catch_up();
    }
    platform::queue_entry(playback_, *speaker_, entry, clock_.now());
  }
  playback_.start();
  if (!settings_.foreground) return;
  const std::uint64_t seen = playback_.releases();
  for (;;) {
    catch_up();
    if (playback_.released_since(seen)) return;
    wait_for_change();
  }
}

void InlineTunePlayer::stop_tune() {
  if (const auto tick = playback_.stop(clock_.now())) speaker_->stop(*tick);
}
