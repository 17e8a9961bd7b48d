// The tune player: its tick thread, the release wait, stop and the speaker's
// schedule, on a clock the test moves tick by tick, and once on the real clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "errors.h"
#include "fake_clock.h"
#include "recording_speaker.h"
#include "speaker.h"
#include "timer.h"
#include "tune.h"
#include "tune_player.h"
#include "tunes.h"

namespace {

using namespace std::chrono_literals;
using fakes::RecordingSpeaker;
using Change = RecordingSpeaker::Change;
constexpr std::uint16_t kOff = RecordingSpeaker::kOff;
// The tones of the three tunes: C, E and G of octave 2 and the C above.
const std::uint16_t kC2 = tone_divisor(note_frequency(0, 2));
const std::uint16_t kE2 = tone_divisor(note_frequency(4, 2));
const std::uint16_t kG2 = tone_divisor(note_frequency(7, 2));
const std::uint16_t kC3 = tone_divisor(note_frequency(0, 3));

// Tick n of a playback that started at `start`: 2048 periods of 1193182 Hz each.
platform::Clock::time_point tick_time(platform::Clock::time_point start, std::int64_t n) {
  return start + std::chrono::nanoseconds(n * kTickPeriods * 1'000'000'000LL / kTimerHz);
}

class TunePlayerTest : public ::testing::Test {
 protected:
  TunePlayerTest() {
    auto speaker = std::make_unique<RecordingSpeaker>();
    log_ = speaker->log();
    player_ = std::make_unique<TunePlayer>(std::move(speaker), &clock_);
  }

  // play_tune on a thread of its own; the clock time at which it returned.
  std::future<platform::Clock::time_point> play_async(std::string_view tune) {
    return std::async(std::launch::async, [this, tune] {
      player_->play_tune(tune);
      return clock_.now();
    });
  }
  // Moves the clock to tick n of the playback that began at `start`, from one
  // deadline of the tick thread to the next (as time would pass: a tune being
  // queued keeps up); returns once the thread sleeps toward a later tick.
  void run_to(platform::Clock::time_point start, int n) {
    for (;;) {
      const auto deadline = clock_.next_deadline();
      ASSERT_TRUE(deadline) << "the tick stopped before tick " << n;
      if (*deadline > tick_time(start, n)) break;
      wait_until_queued();
      clock_.advance_to(*deadline);
    }
    clock_.advance_to(tick_time(start, n));
  }
  // The tune being queued has caught up with the playback, as it does while
  // real time passes: the queue is full again, or the whole tune is in it.
  void wait_until_queued() {
    const auto patience = std::chrono::steady_clock::now() + 5s;
    while (!player_->keeps_up() && std::chrono::steady_clock::now() < patience)
      std::this_thread::sleep_for(100us);
    ASSERT_TRUE(player_->keeps_up()) << "the tune is not queued as room comes";
  }
  // Every tick the tick thread wakes for until the player stops playing,
  // counted from `start`.
  std::vector<int> run_to_end(platform::Clock::time_point start) {
    std::vector<int> woke;
    while (const auto deadline =
               clock_.next_deadline_unless([this] { return !player_->playing(); })) {
      clock_.advance_to(*deadline);
      int n = 0;
      while (tick_time(start, n) < *deadline) ++n;
      EXPECT_EQ(tick_time(start, n), *deadline) << "a deadline between ticks";
      woke.push_back(n);
    }
    EXPECT_FALSE(player_->playing()) << "the tick thread neither sleeps nor stopped";
    return woke;
  }
  // The tick at which the tick thread stops; 0 if it was idle already.
  int end_tick(platform::Clock::time_point start) {
    const std::vector<int> woke = run_to_end(start);
    return woke.empty() ? 0 : woke.back();
  }
  // Runs the playback that began at `start` up to `release`, and checks that
  // play_tune returns at that tick and not before. The clock stands still while
  // the caller goes on, so the time it saw is the tick's.
  void expect_release_at(std::future<platform::Clock::time_point>& returned,
                         platform::Clock::time_point start, int release) {
    run_to(start, release - 1);
    EXPECT_EQ(returned.wait_for(20ms), std::future_status::timeout)
        << "returned before tick " << release;
    clock_.advance_to(tick_time(start, release));
    ASSERT_EQ(returned.wait_for(5s), std::future_status::ready)
        << "not released at tick " << release;
    EXPECT_EQ(returned.get(), tick_time(start, release));
  }

  std::vector<Change> changes() { return RecordingSpeaker::changes(*log_); }

  fakes::ManualClock clock_;
  std::shared_ptr<RecordingSpeaker::Log> log_;
  std::unique_ptr<TunePlayer> player_;
};

TEST_F(TunePlayerTest, HoldsTheCallerUpToTheReleasePointExactly) {
  const struct {
    std::string_view tune;
    int release;
  } cases[] = {{TUNE_INFO, 85}, {TUNE_RESULT, 85}, {TUNE_FAREWELL, 279}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tune);
    const auto start = clock_.now();
    auto returned = play_async(c.tune);
    expect_release_at(returned, start, c.release);
    // The rest plays on by itself, then the tick stops.
    EXPECT_EQ(end_tick(start), c.tune == TUNE_FAREWELL ? 439 : 245);
  }
}

TEST_F(TunePlayerTest, TheTickThreadWakesOnlyWhereSomethingChanges) {
  // The info tune: each entry taken, the first tick of each release point, the stop.
  const auto start = clock_.now();
  auto returned = play_async(TUNE_INFO);
  ASSERT_TRUE(clock_.next_deadline());  // playing
  EXPECT_EQ(run_to_end(start), (std::vector<int>{1, 85, 86, 97, 98, 226, 227, 244, 245}));
  returned.wait();
}

TEST_F(TunePlayerTest, AStopBetweenTwoChangesCutsAtTheTickOfTheClock) {
  const auto start = clock_.now();
  auto returned = play_async(TUNE_FAREWELL);
  run_to(start, 40);  // the first tone sounds from tick 1 to 85
  player_->stop_tune();
  EXPECT_EQ(changes(), (std::vector<Change>{{1, 1, 4554}, {1, 40, kOff}}));
  EXPECT_EQ(end_tick(start), 0);
  // The caller waiting for the release point is let go by the stop.
  EXPECT_EQ(returned.wait_for(5s), std::future_status::ready);
}

TEST_F(TunePlayerTest, TheSpeakerGetsTheWholeScheduleWhenTheTuneIsQueued) {
  const auto start = clock_.now();
  auto returned = play_async(TUNE_FAREWELL);
  clock_.next_deadline();  // queued and playing
  EXPECT_EQ(changes(), (std::vector<Change>{{1, 1, kC2},
                                            {1, 86, kSilenceDivisor},
                                            {1, 98, kE2},
                                            {1, 183, kSilenceDivisor},
                                            {1, 195, kG2},
                                            {1, 280, kSilenceDivisor},
                                            {1, 292, kC3},
                                            {1, 421, kSilenceDivisor},
                                            {1, 439, kOff}}));
  expect_release_at(returned, start, 279);
}

TEST_F(TunePlayerTest, ATuneStartedWhileAnotherSoundsIsQueuedBehindIt) {
  const auto start = clock_.now();
  auto first = play_async(TUNE_RESULT);
  expect_release_at(first, start, 85);
  auto second = play_async(TUNE_FAREWELL);
  ASSERT_TRUE(RecordingSpeaker::wait_for_changes(*log_, 13));
  // The farewell tune's third tone is in its last tick at 245 + 97 + 97 + 84.
  expect_release_at(second, start, 523);
  EXPECT_EQ(end_tick(start), 683);
  // One playback, the second tune right after the first one's last silence.
  const auto c = changes();
  ASSERT_EQ(c.size(), 13u);
  EXPECT_EQ(log_->playbacks, 1);
  EXPECT_EQ(c[3], (Change{1, 227, kSilenceDivisor}));
  EXPECT_EQ(c[4], (Change{1, 245, kC2}));
  EXPECT_EQ(c.back(), (Change{1, 683, kOff}));
}

TEST_F(TunePlayerTest, StopTuneSilencesAtOnceAndTheNextTuneStartsFromNothing) {
  const auto start = clock_.now();
  auto returned = play_async(TUNE_FAREWELL);
  expect_release_at(returned, start, 279);
  player_->stop_tune();
  // Cut in tick 279: the final C never comes.
  EXPECT_EQ(changes().back(), (Change{1, 279, kOff}));
  EXPECT_EQ(changes().size(), 6u);
  EXPECT_EQ(log_->stops, 1);
  // The tick thread is idle: it sleeps toward no tick any more.
  EXPECT_EQ(end_tick(start), 0);

  const auto restart = clock_.now();
  auto again = play_async(TUNE_INFO);
  expect_release_at(again, restart, 85);
  EXPECT_EQ(log_->playbacks, 2);
  EXPECT_EQ(changes()[6], (Change{2, 1, kC2}));
  // Stopping an idle player touches nothing.
  EXPECT_EQ(end_tick(restart), 245);
  player_->stop_tune();
  EXPECT_EQ(log_->stops, 1);
}

TEST_F(TunePlayerTest, AnInvalidTuneIsError5AndQueuesNothing) {
  try {
    player_->play_tune("L12O2CX");
    ADD_FAILURE() << "no error";
  } catch (const errors::RuntimeError& e) {
    EXPECT_EQ(e.number, errors::kIllegalFunctionCall);
  }
  EXPECT_EQ(log_->playbacks, 0);
  EXPECT_TRUE(changes().empty());
  EXPECT_EQ(player_->settings(), TuneSettings{});
  EXPECT_EQ(end_tick(clock_.now()), 0);
}

TEST_F(TunePlayerTest, TunesChangeTheSettingsUntilTheReset) {
  const auto start = clock_.now();
  auto returned = play_async(TUNE_INFO);
  expect_release_at(returned, start, 85);
  EXPECT_EQ(player_->settings().octave, 3);
  EXPECT_EQ(player_->settings().length, 12);
  player_->stop_tune();
  player_->reset_settings();
  const TuneSettings& s = player_->settings();
  EXPECT_EQ(s.tempo, 120);
  EXPECT_EQ(s.octave, 4);
  EXPECT_EQ(s.length, 4);
  EXPECT_EQ(s.articulation, 7);
  EXPECT_TRUE(s.foreground);
}

TEST_F(TunePlayerTest, ALongTuneWaitsForRoomInTheQueue) {
  // 40 notes are 80 entries: more than the queue holds, so playback starts
  // before the text is queued whole, and the schedule still has no gap.
  std::string tune = "L64";
  for (int i = 0; i < 40; ++i) tune += "C";
  const auto start = clock_.now();
  auto returned = play_async(tune);
  // Each note is 15 + 1 ticks; the release is in the last tick of the 39th tone.
  expect_release_at(returned, start, 38 * 16 + 15);
  const auto c = changes();
  ASSERT_EQ(c.size(), 81u);
  for (std::size_t i = 0; i + 1 < c.size(); ++i) {
    EXPECT_EQ(c[i].tick, 1 + (i / 2) * 16 + (i % 2) * 15) << i;
  }
}

TEST(TunePlayerDestruction, EndsAPlayingTuneEvenWhenTheClockNeverMoves) {
  fakes::ManualClock clock;
  {
    TunePlayer player(platform::make_silent_speaker(), &clock);
    player.play_tune("L12O2C");  // one note: released at once
    ASSERT_TRUE(clock.next_deadline());
  }  // must not hang in the tick thread's sleep
  // The thread has been joined, not left asleep.
  EXPECT_FALSE(clock.asleep());
}

TEST(TunePlayerInstant, PlaysTunesThroughWithoutWaiting) {
  fakes::InstantClock clock;
  auto speaker = std::make_unique<RecordingSpeaker>();
  auto log = speaker->log();
  TunePlayer player(std::move(speaker), &clock);
  player.play_tune(TUNE_RESULT);
  player.play_tune(TUNE_FAREWELL);
  player.play_tune(TUNE_INFO);
  std::vector<std::uint16_t> tones;
  for (const Change& c : RecordingSpeaker::changes(*log)) {
    if (c.divisor != kOff && c.divisor != kSilenceDivisor) tones.push_back(c.divisor);
  }
  // However far each one got before the next, every tone was handed over in order.
  EXPECT_EQ(tones, (std::vector<std::uint16_t>{kE2, kC3, kC2, kE2, kG2, kC3, kC2, kC3}));
}

// On the steady clock: the caller is held for the release time, never less
// and, in the middle of five runs, at most 2 ms more.
TEST(TunePlayerRealTime, HoldsTheCallerForTheReleaseTime) {
  TunePlayer player(platform::make_silent_speaker());
  const struct {
    std::string_view tune;
    int ticks;
  } cases[] = {{TUNE_INFO, 85}, {TUNE_FAREWELL, 279}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tune);
    const auto expected = std::chrono::nanoseconds(c.ticks * 2048 * 1'000'000'000LL / 1193182);
    std::vector<std::chrono::nanoseconds> over;
    for (int run = 0; run < 5; ++run) {
      const auto t0 = std::chrono::steady_clock::now();
      player.play_tune(c.tune);
      const auto held = std::chrono::steady_clock::now() - t0;
      player.stop_tune();
      EXPECT_GE(held, expected);
      over.push_back(held - expected);
    }
    std::sort(over.begin(), over.end());
    EXPECT_LE(over[2], 2ms) << "median excess " << over[2].count() << " ns";
  }
}

}  // namespace
