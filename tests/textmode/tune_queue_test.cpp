// The music language, the tone queue and its tick, driven by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "errors.h"
#include "tune.h"
#include "tunes.h"

namespace {

using Kind = ToneEntry::Kind;

constexpr ToneEntry tone(std::uint16_t ticks, std::uint16_t divisor) {
  return {Kind::kTone, ticks, divisor};
}
constexpr ToneEntry silence(std::uint16_t ticks) {
  return {Kind::kSilence, ticks, 18};
}

struct TuneCase {
  std::string_view text;
  std::vector<ToneEntry> entries;
  int release_tick;
  int last_tick;  // the last tick with something queued; the tick after it stops
};

const TuneCase kTunes[] = {
    {TUNE_INFO, {tone(85, 4554), silence(12), tone(129, 2281), silence(18)}, 85, 244},
    {TUNE_RESULT, {tone(85, 3615), silence(12), tone(129, 2281), silence(18)}, 85, 244},
    {TUNE_FAREWELL,
     {tone(85, 4554), silence(12), tone(85, 3615), silence(12), tone(85, 3043), silence(12),
      tone(129, 2281), silence(18)},
     279,
     438},
};

// A queue with its tick, counting ticks from the start of playback.
struct Playback {
  ToneQueue queue;
  int tick = 0;
  struct Load {
    int tick;
    std::uint16_t divisor;
    friend bool operator==(const Load&, const Load&) = default;
  };
  std::vector<Load> loads;
  int stopped_at = 0;

  void queue_tune(std::string_view text, TuneSettings& settings) {
    for (const ToneEntry& e : read_tune(text, settings)) ASSERT_TRUE(queue.push(e));
    if (!queue.running()) queue.start();
  }
  void step() {
    const ToneEntry next = upcoming();
    ++tick;
    if (queue.tone_tick()) took(next);
  }
  // Straight to the next tick at which something may change.
  void leap() {
    const ToneEntry next = upcoming();
    const std::uint16_t n = queue.ticks_to_change();
    tick += n;
    if (queue.advance(n)) took(next);
  }
  ToneEntry upcoming() const { return queue.empty() ? ToneEntry{} : queue.waiting(0); }
  void took(const ToneEntry& next) {
    if (queue.running())
      loads.push_back({tick, next.divisor});
    else
      stopped_at = tick;
  }
  // Ticks until the release point holds; the tick at which it did.
  int run_to_release() {
    while (!queue.released()) step();
    return tick;
  }
};

TEST(TuneText, TheThreeTunesQueueTheirEntries) {
  for (const TuneCase& c : kTunes) {
    SCOPED_TRACE(c.text);
    TuneSettings settings;
    EXPECT_EQ(read_tune(c.text, settings), c.entries);
    // Each tune sets length and octave itself, so this is where every one ends.
    EXPECT_EQ(settings.octave, 3);
    EXPECT_EQ(settings.length, 12);
    // Played again with the settings it left behind, it sounds the same.
    EXPECT_EQ(read_tune(c.text, settings), c.entries);
  }
}

TEST(TuneText, BlanksAreSkippedAndLowerCaseCountsAsUpper) {
  TuneSettings a, b;
  EXPECT_EQ(read_tune(" l1 2o 2c > c . ", a), read_tune(TUNE_INFO, b));
  EXPECT_EQ(a, b);
}

TEST(TuneText, NoteFrequencies) {
  struct {
    int note, octave, hz;
  } cases[] = {
      {0, 2, 262}, {4, 2, 330},  {7, 2, 392},  {0, 3, 523},  // rounded up
      {5, 2, 349},                                           // 349.25: rounded down
      {9, 1, 220},                                           // exact
      {0, 0, 65},  {11, 0, 123}, {9, 6, 7040}, {11, 6, 7902}, {1, 6, 4435},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(note_frequency(c.note, c.octave), c.hz)
        << "note " << c.note << " octave " << c.octave;
  }
  EXPECT_EQ(tone_divisor(262), 4554);
  EXPECT_EQ(tone_divisor(65), 18356);
}

TEST(TuneText, LengthsDotsAndArticulation) {
  EXPECT_EQ(note_units(120, 12, 0), 66);
  EXPECT_EQ(note_units(120, 12, 1), 99);
  EXPECT_EQ(note_units(120, 4, 2), 350);  // 200 + 100 + 50
  EXPECT_EQ(note_units(120, 64, 3), 12 + 6 + 3 + 1);
  EXPECT_EQ(note_units(120, 1, 0), 800);

  TuneSettings settings;
  // Quarter with two dots: 350 units sound 306 (459 ticks) and rest 43 (64 ticks).
  EXPECT_EQ(read_tune("L4C..", settings),
            (std::vector<ToneEntry>{tone(459, 1193180 / 1047), silence(64)}));
  // L64: 12 units, 10 sound (15 ticks), 1 rests (1 tick).
  EXPECT_EQ(read_tune("L64C", settings), (std::vector<ToneEntry>{tone(15, 1139), silence(1)}));
  // Full length: no silence entry at all.
  settings.articulation = 8;
  EXPECT_EQ(read_tune("L12O2C", settings), (std::vector<ToneEntry>{tone(99, 4554)}));
}

TEST(TuneText, OctaveSixWithUpStaysSix) {
  TuneSettings settings;
  const auto entries = read_tune("O6C>C O5>>C", settings);
  ASSERT_EQ(entries.size(), 6u);
  for (std::size_t i = 0; i < entries.size(); i += 2) EXPECT_EQ(entries[i].divisor, 1193180 / 4186);
  EXPECT_EQ(settings.octave, 6);
}

TEST(TuneText, AnythingOutsideTheLanguageIsError5BeforeAnythingChanges) {
  const std::string_view bad[] = {"L12O2C>C.X", "C#", "C+", "C4",  "P4", "T150", "MS",   "<C",
                                  ".C",         "L",  "L0", "L65", "O7", "O",    "L12,C"};
  for (std::string_view text : bad) {
    SCOPED_TRACE(text);
    TuneSettings settings;
    settings.octave = 5;
    const TuneSettings before = settings;
    try {
      read_tune(text, settings);
      ADD_FAILURE() << "no error";
    } catch (const errors::RuntimeError& e) {
      EXPECT_EQ(e.number, errors::kIllegalFunctionCall);
      EXPECT_EQ(e.location.segment, errors::at::kTuneText.segment);
      EXPECT_EQ(e.location.offset, errors::at::kTuneText.offset);
    }
    EXPECT_EQ(settings, before);
  }
}

TEST(ToneQueue, EachTunePlaysItsScheduleAndReleasesOneTickBeforeTheSecondToLastToneEnds) {
  for (const TuneCase& c : kTunes) {
    SCOPED_TRACE(c.text);
    Playback p;
    TuneSettings settings;
    p.queue_tune(c.text, settings);
    EXPECT_EQ(p.run_to_release(), c.release_tick);
    // One tick before the tone ends: it is still sounding, in its last tick.
    EXPECT_EQ(p.queue.remaining_ticks(), 1);
    EXPECT_EQ(p.queue.pending_tones(), 1);
    while (p.queue.running()) p.step();
    EXPECT_EQ(p.stopped_at, c.last_tick + 1);
    // Every entry starts at the tick after the previous one ends; the first at tick 1.
    ASSERT_EQ(p.loads.size(), c.entries.size());
    int start = 1;
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(p.loads[i], (Playback::Load{start, c.entries[i].divisor})) << "entry " << i;
      start += c.entries[i].ticks;
    }
    EXPECT_TRUE(p.queue.released());
  }
}

TEST(ToneQueue, ATuneStartedWhileAnotherSoundsFollowsIt) {
  Playback p;
  TuneSettings settings;
  p.queue_tune(TUNE_RESULT, settings);
  ASSERT_EQ(p.run_to_release(), 85);
  p.queue_tune(TUNE_FAREWELL, settings);
  EXPECT_FALSE(p.queue.released());
  // The result tune's last note and silence end at tick 244; the farewell tune
  // starts at 245 and its third tone is in its last tick at 245 + 2 * 97 + 84.
  EXPECT_EQ(p.run_to_release(), 523);
  while (p.queue.running()) p.step();
  EXPECT_EQ(p.stopped_at, 245 + 438);
  ASSERT_EQ(p.loads.size(), 12u);
  EXPECT_EQ(p.loads[3], (Playback::Load{227, 18}));
  EXPECT_EQ(p.loads[4], (Playback::Load{245, 4554}));
}

TEST(ToneQueue, TheReleasePointHoldsOnlyInTheLastTickOfATone) {
  // Between two release points it does not hold: a waiter has to catch the tick.
  Playback p;
  TuneSettings settings;
  p.queue_tune(TUNE_FAREWELL, settings);
  std::vector<int> holds;
  while (p.queue.running()) {
    p.step();
    if (p.queue.released()) holds.push_back(p.tick);
  }
  // The third tone's last tick and that of the silence after it, with one tone
  // waiting; then, with none, the last tick of the final tone and silence, and the stop.
  EXPECT_EQ(holds, (std::vector<int>{279, 291, 420, 438, 439}));
}

TEST(ToneQueue, LeapingFromChangeToChangeLandsOnEveryChangeAndNothingElse) {
  // The farewell tune: the tick of each entry taken, the first tick of each
  // release point (279, 291, 420, 438) and the stop, and no other.
  Playback p;
  TuneSettings settings;
  p.queue_tune(TUNE_FAREWELL, settings);
  std::vector<int> landed;
  while (p.queue.running()) {
    p.leap();
    landed.push_back(p.tick);
  }
  EXPECT_EQ(landed,
            (std::vector<int>{1, 86, 98, 183, 195, 279, 280, 291, 292, 420, 421, 438, 439}));
}

TEST(ToneQueue, LeapingPlaysTheSameAsTickingWithTunesQueuedOnTheWay) {
  // Each tune, and the farewell tune queued behind the result tune at the
  // release point, played once tick by tick and once leaping: the same entries
  // at the same ticks, the same stop, and every release point reached.
  auto play = [](bool leaping, std::string_view first, std::string_view second) {
    Playback p;
    TuneSettings settings;
    p.queue_tune(first, settings);
    std::vector<int> releases;
    bool queued_second = second.empty();
    bool was_released = p.queue.released();
    while (p.queue.running()) {
      if (leaping)
        p.leap();
      else
        p.step();
      const bool released = p.queue.released();
      // Where a release point begins: the waiter sees it there.
      if (released && !was_released) releases.push_back(p.tick);
      was_released = released;
      if (released && !queued_second) {
        p.queue_tune(second, settings);
        queued_second = true;
        was_released = p.queue.released();
      }
    }
    return std::tuple(p.loads, p.stopped_at, releases);
  };
  const std::pair<std::string_view, std::string_view> cases[] = {
      {TUNE_INFO, ""},
      {TUNE_RESULT, ""},
      {TUNE_FAREWELL, ""},
      {TUNE_RESULT, TUNE_FAREWELL},
      {"L64CCCCCCCCCCCC", "L32O2C.D..E"}};
  for (const auto& [first, second] : cases) {
    SCOPED_TRACE(std::string(first) + " then " + std::string(second));
    EXPECT_EQ(play(true, first, second), play(false, first, second));
  }
}

TEST(ToneQueue, ASingleNoteReleasesAtOnce) {
  Playback p;
  TuneSettings settings;
  p.queue_tune("L12O2C", settings);
  EXPECT_EQ(p.run_to_release(), 0);
}

TEST(ToneQueue, StopSilencesAndEmptiesEverything) {
  Playback p;
  TuneSettings settings;
  p.queue_tune(TUNE_FAREWELL, settings);
  for (int i = 0; i < 100; ++i) p.step();
  ASSERT_EQ(p.queue.pending_tones(), 2);
  ASSERT_GT(p.queue.remaining_ticks(), 0);
  p.queue.stop();
  EXPECT_FALSE(p.queue.running());
  EXPECT_TRUE(p.queue.empty());
  EXPECT_EQ(p.queue.pending_tones(), 0);
  EXPECT_EQ(p.queue.remaining_ticks(), 0);
  EXPECT_TRUE(p.queue.released());
  // A tune after the stop starts from nothing.
  p.tick = 0;
  p.loads.clear();
  p.queue_tune(TUNE_INFO, settings);
  EXPECT_EQ(p.run_to_release(), 85);
  EXPECT_EQ(p.loads.front(), (Playback::Load{1, 4554}));
}

TEST(ToneQueue, HoldsAtMost38Entries) {
  ToneQueue q;
  for (std::size_t i = 0; i < ToneQueue::kCapacity; ++i) {
    ASSERT_TRUE(q.push(i % 2 == 0 ? tone(3, 1000) : silence(1)));
  }
  EXPECT_TRUE(q.full());
  EXPECT_FALSE(q.push(tone(3, 2000)));
  EXPECT_EQ(q.pending_tones(), 19);
  q.start();
  q.tone_tick();  // takes one: room again, in ring order
  EXPECT_TRUE(q.push(tone(4, 2000)));
  EXPECT_EQ(q.waiting(ToneQueue::kCapacity - 1), tone(4, 2000));
  EXPECT_EQ(q.waiting(0), silence(1));
}

}  // namespace
