// One playback in time, as both tune players drive it: where each entry
// starts, the ticks a driver wakes at, the release point however far a step
// goes, and a stop at a time.
#include "tune_playback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tune.h"
#include "tunes.h"

namespace {

using time_point = TunePlayback::time_point;
constexpr time_point kStart{std::chrono::hours(1000)};

// Tick n of a playback that began at `start`: 2048 periods of 1193182 Hz each.
time_point tick_time(time_point start, std::int64_t n) {
  return start + std::chrono::nanoseconds(n * kTickPeriods * 1'000'000'000LL / kTimerHz);
}

// Queues a tune at `now` and starts the tick; the tick each entry starts at.
std::vector<std::uint64_t> queue(TunePlayback& p, std::string_view tune, time_point now) {
  TuneSettings settings;
  std::vector<std::uint64_t> starts;
  for (const ToneEntry& entry : read_tune(tune, settings)) {
    if (p.idle()) p.begin(now);
    starts.push_back(p.push(entry));
  }
  p.start();
  return starts;
}

struct TuneCase {
  std::string_view tune;
  std::uint64_t release;
  std::uint64_t end;  // the tick at which the playback ends
};
constexpr TuneCase kTunes[] = {
    {TUNE_INFO, 85, 245}, {TUNE_RESULT, 85, 245}, {TUNE_FAREWELL, 279, 439}};

TEST(TunePlayback, EachEntryStartsWhereTheOneBeforeEndsAndATuneQueuedBehindFollows) {
  TunePlayback p;
  EXPECT_TRUE(p.idle());
  EXPECT_EQ(queue(p, TUNE_RESULT, kStart), (std::vector<std::uint64_t>{1, 86, 98, 227}));
  ASSERT_TRUE(p.advance_to(85));
  // Queued while the first one sounds, later: still one playback, counted from its start.
  EXPECT_EQ(queue(p, TUNE_FAREWELL, tick_time(kStart, 85)),
            (std::vector<std::uint64_t>{245, 330, 342, 427, 439, 524, 536, 665}));
  EXPECT_EQ(p.time_of(245), tick_time(kStart, 245));
}

TEST(TunePlayback, ADriverThatSleepsToEachChangeWakesThereAndNowhereElse) {
  TunePlayback p;
  queue(p, TUNE_INFO, kStart);
  std::vector<std::uint64_t> woke;
  while (p.running()) {
    const std::uint64_t tick = p.next_change();
    EXPECT_TRUE(p.advance_to(tick)) << "nothing changed at " << tick;
    EXPECT_EQ(p.tick(), tick);
    woke.push_back(tick);
  }
  // Each entry taken, the first tick of each release point, the end.
  EXPECT_EQ(woke, (std::vector<std::uint64_t>{1, 85, 86, 97, 98, 226, 227, 244, 245}));
}

TEST(TunePlayback, TheReleasePointIsSeenHoweverFarOneStepGoes) {
  // A driver stepped late (the program looked again long after) steps over
  // the single tick at which the point holds; it must still see it passed,
  // and never before it came.
  for (const TuneCase& c : kTunes) {
    for (const std::uint64_t to : {c.release - 1, c.release, c.release + 1, c.release + 20,
                                   c.end - 1, c.end, c.end + 1000}) {
      SCOPED_TRACE(std::string(c.tune) + " stepped at once to " + std::to_string(to));
      TunePlayback p;
      queue(p, c.tune, kStart);
      const std::uint64_t mark = p.releases();
      p.advance_to(to);
      EXPECT_EQ(p.released_since(mark), to >= c.release);
      EXPECT_EQ(p.running(), to < c.end);
      EXPECT_EQ(p.tick(), std::min(to, c.end));
    }
  }
  // Twenty ticks past the info tune's point it no longer holds: only the count tells.
  TunePlayback p;
  queue(p, TUNE_INFO, kStart);
  p.advance_to(105);
  EXPECT_FALSE(p.released_since(p.releases()));
}

TEST(TunePlayback, PushingNeverBringsTheNextChangeCloser) {
  // A tick thread sleeps toward next_change() while the program pushes.
  for (std::uint64_t at = 0; at < 245; ++at) {
    TunePlayback p;
    queue(p, TUNE_RESULT, kStart);
    p.advance_to(at);
    const std::uint64_t before = p.next_change();
    queue(p, TUNE_FAREWELL, tick_time(kStart, static_cast<std::int64_t>(at)));
    EXPECT_GE(p.next_change(), before) << "pushed at tick " << at;
  }
}

TEST(TunePlayback, AStopCutsInTheTickOfItsTimeAndTheNextTuneBeginsAgain) {
  TunePlayback p;
  EXPECT_FALSE(p.stop(kStart)) << "nothing to cut";
  queue(p, TUNE_FAREWELL, kStart);
  p.advance_to(1);
  // Between two changes, a little into tick 40.
  EXPECT_EQ(p.stop(tick_time(kStart, 40) + std::chrono::microseconds(1)), 40u);
  EXPECT_TRUE(p.idle());
  EXPECT_FALSE(p.stop(tick_time(kStart, 50)));
  // The next entry begins a playback of its own at its time.
  const time_point later = tick_time(kStart, 1000);
  EXPECT_EQ(queue(p, TUNE_INFO, later).front(), 1u);
  EXPECT_EQ(p.time_of(1), tick_time(later, 1));
  EXPECT_EQ(p.tick_of(tick_time(later, 85) - std::chrono::nanoseconds(1)), 84u);
  EXPECT_EQ(p.tick_of(tick_time(later, 85)), 85u);
  // A playback that has ended by the time of the stop has nothing left to cut.
  EXPECT_FALSE(p.stop(tick_time(later, 245)));
}

}  // namespace
