// The tunes on a real sound server: a private one with a null sink, whose
// monitor is recorded and measured. Without the server's packages these tests
// fail and say what to install.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host_needs.h"
#include "sound_capture.h"
#include "speaker.h"
#include "system_speaker.h"
#include "tune_player.h"
#include "tunes.h"

namespace {

using namespace std::chrono_literals;
using sound_capture::Stretch;
using Clock = std::chrono::steady_clock;

constexpr double kTickMs = 2048.0 * 1000.0 / 1193182.0;
// How much longer than its release time a tune may hold the caller here. The
// faults sought are stalls on the sound server, which last a buffer (30 ms) or
// a timeout; the release's precision is measured by the tune benchmark, on a
// quiet machine, not by these tests next to a busy test run.
constexpr double kStallMs = 25.0;

// Everything the code under test writes to standard output and error, while
// the test holds them.
class CapturedOutput {
 public:
  CapturedOutput() {
    std::fflush(stdout);
    std::fflush(stderr);
    char name[] = "/tmp/ravudivu-output-XXXXXX";
    file_ = ::mkstemp(name);
    ::unlink(name);
    saved_out_ = ::dup(1);
    saved_err_ = ::dup(2);
    ::dup2(file_, 1);
    ::dup2(file_, 2);
  }
  ~CapturedOutput() { release(); }
  // Gives the streams back; what was written meanwhile.
  std::string release() {
    if (saved_out_ < 0) return text_;
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(saved_out_, 1);
    ::dup2(saved_err_, 2);
    ::close(saved_out_);
    ::close(saved_err_);
    saved_out_ = saved_err_ = -1;
    char buffer[4096];
    ::lseek(file_, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(file_, buffer, sizeof buffer)) > 0;) text_.append(buffer, n);
    ::close(file_);
    return text_;
  }

 private:
  int file_ = -1, saved_out_ = -1, saved_err_ = -1;
  std::string text_;
};

// The sound library's log at its most talkative, as a user may have set it:
// none of it may reach the terminal. (It reads this once, at its first message.)
void chatty_sound_library() {
  ::setenv("PULSE_LOG", "4", 1);
}

double hold_ms(TunePlayer& player, std::string_view tune) {
  const auto t0 = Clock::now();
  player.play_tune(tune);
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

std::string describe(const std::vector<Stretch>& runs) {
  std::string text;
  for (const Stretch& r : runs) {
    char line[96];
    std::snprintf(line, sizeof line, "  %s %8.2f ticks %8.1f Hz at sample %zu\n",
                  r.tone ? "tone   " : "silence", r.ticks(), r.hz, r.begin);
    text += line;
  }
  return text;
}

class TuneSound : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = server_.start();
    REQUIRE_ON_HOST(why.empty() ? why : "The sound tests need a private sound server: " + why);
    server_.use_from_this_process();
    chatty_sound_library();
  }
  void TearDown() override {
    server_.stop();
    sound_capture::PrivateSoundServer::forget_in_this_process();
  }

  // Records while `play` runs, until the sink has played everything.
  std::vector<Stretch> record(const std::function<void(TunePlayer&)>& play) {
    EXPECT_TRUE(server_.keep_sink_busy());
    auto player = std::make_unique<TunePlayer>(platform::open_system_speaker());
    // Connected before the recording: on a busy machine the connection can take
    // longer than the speaker waits for a tune, and that tune is then dropped.
    player->play_tune(TUNE_RESULT);
    std::this_thread::sleep_for(2500ms);
    sound_capture::MonitorRecorder recorder;
    EXPECT_TRUE(recorder.start(server_)) << "parec gave no samples";
    play(*player);
    std::this_thread::sleep_for(1s);
    player.reset();
    recorder.stop();
    return sound_capture::split_runs(recorder.samples());
  }

  sound_capture::PrivateSoundServer server_;
};

TEST_F(TuneSound, TheFarewellTuneSoundsWithItsScheduledTonesAndSilences) {
  const auto runs = record([](TunePlayer& player) {
    player.play_tune(TUNE_FAREWELL);
    // Queued behind the last note, it marks where the last silence ends.
    player.play_tune(TUNE_INFO);
  });
  SCOPED_TRACE("recorded:\n" + describe(runs));
  struct {
    double hz, ticks, silence;
  } expected[] = {{262, 85, 12}, {330, 85, 12}, {392, 85, 12}, {523, 129, 18}, {262, 85, 12}};
  ASSERT_GE(runs.size(), 2 * std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE("note " + std::to_string(i + 1));
    const Stretch& tone = runs[2 * i];
    const Stretch& rest = runs[2 * i + 1];
    ASSERT_TRUE(tone.tone);
    EXPECT_NEAR(tone.hz, expected[i].hz, expected[i].hz * 0.01);
    EXPECT_NEAR(tone.ticks(), expected[i].ticks, 1.0);
    EXPECT_NEAR(rest.ticks(), expected[i].silence, 1.0);
  }
}

TEST_F(TuneSound, StopTuneSilencesTheSoundCardAtOnce) {
  const auto runs = record([](TunePlayer& player) {
    // Connected first, so the sound follows the program by its small constant latency.
    player.play_tune(TUNE_INFO);
    std::this_thread::sleep_for(500ms);
    player.play_tune(TUNE_FAREWELL);
    // The release is 13 ticks before the final C; stop 45 ticks into it.
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int>(58 * kTickMs * 1000)));
    player.stop_tune();
  });
  SCOPED_TRACE("recorded:\n" + describe(runs));
  // The info tune, then C, E, G, and the final C cut off: nothing sounds after it.
  ASSERT_EQ(runs.size(), 4u + 7u);
  EXPECT_NEAR(runs[8].ticks(), 85, 1.0);
  EXPECT_NEAR(runs[10].hz, 523, 5.23);
  EXPECT_LT(runs[10].ticks(), 65);
}

TEST_F(TuneSound, AServerThatDiesMidTuneChangesNothingForTheProgram) {
  CapturedOutput output;
  std::vector<double> holds;
  {
    TunePlayer player(platform::open_system_speaker());
    holds.push_back(hold_ms(player, TUNE_INFO));  // connects
    player.stop_tune();
    std::thread killer([&] {
      std::this_thread::sleep_for(100ms);
      server_.kill_server();
    });
    holds.push_back(hold_ms(player, TUNE_FAREWELL));
    killer.join();
    player.stop_tune();
    holds.push_back(hold_ms(player, TUNE_RESULT));
    player.stop_tune();
  }
  const std::string written = output.release();
  EXPECT_EQ(written, "");
  const double expected[] = {85 * kTickMs, 279 * kTickMs, 85 * kTickMs};
  for (std::size_t i = 0; i < holds.size(); ++i) {
    EXPECT_GE(holds[i], expected[i]) << "tune " << i;
    EXPECT_LT(holds[i], expected[i] + kStallMs) << "tune " << i;
  }
}

TEST(TuneSoundWithoutServer, IsSilentWithTheSameTimingAndWritesNothing) {
  ::setenv("PULSE_SERVER", "unix:/nonexistent/ravudivu/native", 1);
  chatty_sound_library();
  CapturedOutput output;
  std::vector<double> holds;
  {
    TunePlayer player(platform::open_system_speaker());
    for (std::string_view tune : {TUNE_INFO, TUNE_FAREWELL}) {
      holds.push_back(hold_ms(player, tune));
      player.stop_tune();
    }
  }
  const std::string written = output.release();
  ::unsetenv("PULSE_SERVER");
  EXPECT_EQ(written, "");
  EXPECT_GE(holds[0], 85 * kTickMs - 0.05);
  EXPECT_LT(holds[0], 85 * kTickMs + kStallMs);
  EXPECT_GE(holds[1], 279 * kTickMs - 0.05);
  EXPECT_LT(holds[1], 279 * kTickMs + kStallMs);
}

}  // namespace
