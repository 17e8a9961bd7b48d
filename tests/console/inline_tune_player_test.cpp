// The tune player without a thread: the hold up to the release point, waits
// only for the ticks where something changes, however often a key cuts a wait
// short, a stop in the tick of the clock, and tunes queued behind each other.
#include "inline_tune_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "instant_wait_clock.h"
#include "recording_speaker.h"
#include "timer.h"
#include "tune.h"
#include "tunes.h"

namespace {

using namespace std::chrono_literals;
using fakes::RecordingSpeaker;
using Change = RecordingSpeaker::Change;
using time_point = platform::Clock::time_point;
constexpr std::uint16_t kOff = RecordingSpeaker::kOff;
const std::uint16_t kC2 = tone_divisor(note_frequency(0, 2));
const std::uint16_t kC3 = tone_divisor(note_frequency(0, 3));

time_point tick_time(time_point start, std::int64_t n) {
  return start + std::chrono::nanoseconds(n * kTickPeriods * 1'000'000'000LL / kTimerHz);
}

// Time moves in the player's waits only, and by `stride` at most in one: a
// key typed meanwhile ends a wait early. Each deadline waited for is noted.
class StridingClock final : public platform::WaitClock {
 public:
  time_point now() override { return now_; }
  void wait_until(time_point deadline) override {
    deadlines.push_back(deadline);
    now_ = std::max(now_, std::min(deadline, now_ + stride));
  }
  // The program works on between tunes.
  void move_to(time_point t) { now_ = std::max(now_, t); }

  std::chrono::nanoseconds stride = 1h;
  std::vector<time_point> deadlines;

 private:
  time_point now_ = fakes::kClockStart;
};

class InlineTunePlayerTest : public ::testing::Test {
 protected:
  InlineTunePlayerTest() {
    auto speaker = std::make_unique<RecordingSpeaker>();
    log_ = speaker->log();
    player_ = std::make_unique<InlineTunePlayer>(std::move(speaker), clock_);
  }
  std::vector<Change> changes() { return RecordingSpeaker::changes(*log_); }
  // The ticks of the playback that began at `start` the player waited for.
  std::vector<std::int64_t> waited_ticks(time_point start) {
    std::vector<std::int64_t> ticks;
    for (const time_point d : clock_.deadlines) {
      std::int64_t n = 0;
      while (tick_time(start, n) < d) ++n;
      EXPECT_EQ(tick_time(start, n), d) << "a deadline between ticks";
      ticks.push_back(n);
    }
    return ticks;
  }

  StridingClock clock_;
  std::shared_ptr<RecordingSpeaker::Log> log_;
  std::unique_ptr<InlineTunePlayer> player_;
};

TEST_F(InlineTunePlayerTest, HoldsUpToTheReleasePointExactlyWaitingOnlyForTheChanges) {
  const struct {
    std::string_view tune;
    std::int64_t release;
    std::vector<std::int64_t> waits;
  } cases[] = {{TUNE_INFO, 85, {1, 85}},
               {TUNE_RESULT, 85, {1, 85}},
               {TUNE_FAREWELL, 279, {1, 86, 98, 183, 195, 279}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tune);
    player_->stop_tune();
    clock_.move_to(clock_.now() + 1s);
    clock_.deadlines.clear();
    const time_point start = clock_.now();
    player_->play_tune(c.tune);
    EXPECT_EQ(clock_.now(), tick_time(start, c.release));
    EXPECT_EQ(waited_ticks(start), c.waits);
  }
}

TEST_F(InlineTunePlayerTest, KeysThatCutTheWaitsShortDoNotMoveTheRelease) {
  // Every wait ends early, after a millisecond or less (a tick is 1.7 ms).
  for (const std::chrono::nanoseconds stride : {1000us, 700us, 10us}) {
    SCOPED_TRACE(std::to_string(stride.count()) + " ns");
    clock_.stride = stride;
    player_->stop_tune();
    clock_.move_to(clock_.now() + 1s);
    const time_point start = clock_.now();
    player_->play_tune(TUNE_FAREWELL);
    EXPECT_EQ(clock_.now(), tick_time(start, 279));
  }
}

TEST_F(InlineTunePlayerTest, AStopCutsInTheTickOfTheClockAndOnlyOnce) {
  const time_point start = clock_.now();
  player_->play_tune(TUNE_FAREWELL);
  clock_.move_to(tick_time(start, 300) + 500us);  // into the final C
  player_->stop_tune();
  const std::vector<Change> c = changes();
  ASSERT_EQ(c.size(), 8u);
  EXPECT_EQ(c[6], (Change{1, 292, kC3}));
  EXPECT_EQ(c[7], (Change{1, 300, kOff}));
  player_->stop_tune();
  EXPECT_EQ(log_->stops, 1);
}

TEST_F(InlineTunePlayerTest, ATuneStartedWhileAnotherSoundsIsQueuedBehindIt) {
  const time_point start = clock_.now();
  player_->play_tune(TUNE_RESULT);
  clock_.move_to(tick_time(start, 150));  // the result tune's C still sounds
  player_->play_tune(TUNE_FAREWELL);
  EXPECT_EQ(clock_.now(), tick_time(start, 523));
  EXPECT_EQ(log_->playbacks, 1);
  EXPECT_EQ(changes()[4], (Change{1, 245, kC2}));
}

TEST_F(InlineTunePlayerTest, ATuneAfterTheLastOneEndedBeginsAPlaybackOfItsOwn) {
  const time_point start = clock_.now();
  player_->play_tune(TUNE_RESULT);
  const time_point later = tick_time(start, 300);  // ended at 245
  clock_.move_to(later);
  player_->play_tune(TUNE_INFO);
  EXPECT_EQ(clock_.now(), tick_time(later, 85));
  EXPECT_EQ(log_->playbacks, 2);
  EXPECT_EQ(changes()[5], (Change{2, 1, kC2}));
  EXPECT_EQ(log_->stops, 0);
}

TEST_F(InlineTunePlayerTest, ALongTuneWaitsForRoomInTheQueue) {
  // 40 notes are 80 entries, more than the queue holds: the wait for room
  // comes before the text is queued whole, and the schedule has no gap.
  std::string tune = "L64";
  for (int i = 0; i < 40; ++i) tune += "C";
  const time_point start = clock_.now();
  player_->play_tune(tune);
  EXPECT_EQ(clock_.now(), tick_time(start, 38 * 16 + 15));
  const std::vector<Change> c = changes();
  ASSERT_EQ(c.size(), 81u);
  for (std::size_t i = 0; i + 1 < c.size(); ++i)
    EXPECT_EQ(c[i].tick, 1 + (i / 2) * 16 + (i % 2) * 15) << i;
}

}  // namespace
