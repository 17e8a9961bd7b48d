// -q: the tunes never reach the sound server, and the program walks the same
// road as with sound. A private sound server's sink is recorded throughout.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "program_fixture.h"
#include "sound_capture.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;

class QuietOption : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string why = server_.start();
    REQUIRE_ON_HOST(why.empty() ? why : "This test needs a private sound server: " + why);
    ASSERT_TRUE(server_.keep_sink_busy());
    ASSERT_TRUE(recorder_.start(server_)) << "nothing recorded from the sound server";
  }
  void TearDown() override {
    term_.reset();
    recorder_.stop();
    server_.stop();
  }

  // The info page with its tune, back to the title, the farewell with its
  // tune, the end. Returns the exit code.
  int road(const std::vector<std::string>& arguments) {
    term_.reset();
    VtermPty& t = terminal();
    t.spawn(kBinary, arguments, server_.env());
    EXPECT_TRUE(t.wait_for_text(15, 21, "3 - Programm beenden")) << t.dump();
    t.type("2");
    EXPECT_TRUE(wait_for_info(t));
    EXPECT_TRUE(press_until(t, "x", [&] { return t.text(2, 1, 18) == " DIE DROLM-ANTENNE"; }))
        << t.dump();
    EXPECT_TRUE(t.wait_for_text(15, 21, "3 - Programm beenden")) << t.dump();
    t.type("3");
    EXPECT_TRUE(wait_for_farewell(t));
    EXPECT_TRUE(press_until(t, " ", [&] { return !t.running(); }));
    return exit_code(t.wait_exit());
  }

  sound_capture::PrivateSoundServer server_;
  sound_capture::MonitorRecorder recorder_;
};

TEST_F(QuietOption, NoTuneReachesTheSoundServer) {
  EXPECT_EQ(road({"-q"}), 0);
  // What the sink played meanwhile, and a little after: nothing but silence.
  EXPECT_FALSE(recorder_.wait_for_sound(milliseconds(1500))) << "-q played a tune";

  // Without it, the same road is heard: the recording would have caught it.
  EXPECT_EQ(road({}), 0);
  EXPECT_TRUE(recorder_.wait_for_sound(milliseconds(2000))) << "the tunes were never heard";
}

}  // namespace
}  // namespace e2e
