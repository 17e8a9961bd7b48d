#include "tty_input.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <future>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "cp437.h"
#include "host_needs.h"
#include "key_code.h"
#include "signals.h"

namespace {

using namespace std::chrono_literals;
using platform::KeyEvent;
using platform::TtyInput;

// Only a guard against a hang: every wait ends as soon as its condition holds.
constexpr auto kPatience = 10s;

KeyEvent key(std::uint8_t ch, Scan scan_code) {
  return KeyEvent{KeyEvent::Kind::kKey, {ch, scan_code}};
}
KeyEvent key(std::uint8_t ch, std::uint8_t key_number) {
  return KeyEvent{KeyEvent::Kind::kKey, {ch, key_number}};
}

// Records everything the input thread reports.
class Recorder : public platform::KeySink {
 public:
  void on_key(const KeyEvent& event) override {
    std::lock_guard lock(mutex_);
    keys_.push_back(event);
    changed_.notify_all();
  }

  platform::InputCallbacks callbacks() {
    return {
        [this] { count(bells_); },
        [this] { count(resizes_); },
        [this](int sig) {
          std::lock_guard lock(mutex_);
          terminations_.push_back(sig);
          changed_.notify_all();
        },
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
  }

  std::vector<KeyEvent> wait_for_keys(std::size_t n) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kPatience, [&] { return keys_.size() >= n; });
    return keys_;
  }
  int wait_for_bells(int n) { return wait_for(bells_, n); }
  int wait_for_resizes(int n) { return wait_for(resizes_, n); }
  std::vector<int> wait_for_terminations(std::size_t n) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kPatience, [&] { return terminations_.size() >= n; });
    return terminations_;
  }
  std::vector<int> terminations() {
    std::lock_guard lock(mutex_);
    return terminations_;
  }

 private:
  void count(int& counter) {
    std::lock_guard lock(mutex_);
    ++counter;
    changed_.notify_all();
  }
  int wait_for(int& counter, int n) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kPatience, [&] { return counter >= n; });
    return counter;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<KeyEvent> keys_;
  int bells_ = 0;
  int resizes_ = 0;
  std::vector<int> terminations_;
};

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    ASSERT_GT(n, 0);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// A pseudo-terminal in raw mode, as the program's terminal would be.
class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_ON_HOST(host_needs::pty());
    ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    termios modes{};
    ASSERT_EQ(::tcgetattr(slave_, &modes), 0);
    ::cfmakeraw(&modes);
    ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &modes), 0);
  }
  void TearDown() override {
    input_.reset();
    if (master_ >= 0) ::close(master_);
    ::close(slave_);
  }
  void start(std::string early_input = {}) {
    input_ = std::make_unique<TtyInput>(&cp437::from_unicode, recorder_, recorder_.callbacks());
    input_->start(slave_, false, std::move(early_input));
  }
  void close_master() {
    ::close(master_);
    master_ = -1;
  }

  int master_ = -1;
  int slave_ = -1;
  Recorder recorder_;
  std::unique_ptr<TtyInput> input_;
};

TEST_F(PtyTest, KeysArriveInTheOrderTyped) {
  start("x");
  write_all(master_, "ab\x1b[A\xc3\xa4\r\x1b[1;5D");
  write_all(master_, "\x03");
  const std::vector<KeyEvent> expected = {
      key('x', 45),
      key('a', 30),
      key('b', 48),
      key(0, Scan::kUp),
      key(0x84, 0),
      key(13, Scan::kEnter),
      key(0, Scan::kCtrlLeft),
      key(3, 46),
  };
  EXPECT_EQ(recorder_.wait_for_keys(expected.size()), expected);
}

TEST_F(PtyTest, ALoneEscArrivesAfterItsTimeout) {
  start();
  write_all(master_, "\x1b");
  EXPECT_EQ(recorder_.wait_for_keys(1), std::vector<KeyEvent>{key(27, Scan::kEsc)});
  write_all(master_, "z");
  EXPECT_EQ(recorder_.wait_for_keys(2), (std::vector<KeyEvent>{key(27, Scan::kEsc), key('z', 44)}));
}

TEST_F(PtyTest, AnUnshowableCharacterRingsTheBellAndTypingGoesOn) {
  start();
  write_all(master_, "\xe4\xb8\xad");
  EXPECT_EQ(recorder_.wait_for_bells(1), 1);
  write_all(master_, "k");
  EXPECT_EQ(recorder_.wait_for_keys(1), std::vector<KeyEvent>{key('k', 37)});
}

TEST_F(PtyTest, AHangUpEndsTheProgramOnce) {
  start();
  write_all(master_, "q");
  ASSERT_EQ(recorder_.wait_for_keys(1).size(), 1u);
  close_master();
  EXPECT_EQ(recorder_.wait_for_terminations(1), std::vector<int>{SIGHUP});
  // The dead terminal must not wake the thread again and again; destroying
  // the input must still stop it.
  input_.reset();
  EXPECT_EQ(recorder_.terminations(), std::vector<int>{SIGHUP});
}

TEST_F(PtyTest, TheDestructorStopsAWaitingThread) {
  start();
  write_all(master_, "\x1b[1;");  // pending: the thread waits with a timeout
  std::promise<void> stopped;
  std::future<void> done = stopped.get_future();
  std::thread stopper([&] {
    input_.reset();
    stopped.set_value();
  });
  const bool joined = done.wait_for(kPatience) == std::future_status::ready;
  if (joined) {
    stopper.join();
  } else {
    stopper.detach();  // the test has failed; do not hang with it
  }
  EXPECT_TRUE(joined);
}

// A pipe: written bytes are readable at once, so discarding is deterministic.
class PipeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::pipe2(pipe_, O_CLOEXEC), 0); }
  void TearDown() override {
    input_.reset();
    ::close(pipe_[0]);
    if (pipe_[1] >= 0) ::close(pipe_[1]);
  }
  void start() {
    input_ = std::make_unique<TtyInput>(&cp437::from_unicode, recorder_, recorder_.callbacks());
    input_->start(pipe_[0], false, std::string{});
  }

  int pipe_[2] = {-1, -1};
  Recorder recorder_;
  std::unique_ptr<TtyInput> input_;
};

TEST_F(PipeTest, DiscardDropsReadyBytesAndAHalfSequence) {
  start();
  write_all(pipe_[1], "\x1b[1;5");  // read by the thread or by the discard: dropped either way
  input_->discard_pending();
  write_all(pipe_[1], "A");
  EXPECT_EQ(recorder_.wait_for_keys(1), std::vector<KeyEvent>{key('A', 30)});
}

TEST_F(PipeTest, TheEndOfTheInputEndsTheProgram) {
  start();
  write_all(pipe_[1], "n");
  ::close(pipe_[1]);
  pipe_[1] = -1;
  EXPECT_EQ(recorder_.wait_for_keys(1), std::vector<KeyEvent>{key('n', 49)});
  EXPECT_EQ(recorder_.wait_for_terminations(1), std::vector<int>{SIGHUP});
}

TEST_F(PipeTest, SignalsReachTheCallbacks) {
  platform::signals::install(-1, nullptr, nullptr);
  start();
  ::raise(SIGWINCH);
  EXPECT_EQ(recorder_.wait_for_resizes(1), 1);
  ::raise(SIGTERM);
  EXPECT_EQ(recorder_.wait_for_terminations(1), std::vector<int>{SIGTERM});
  // A second signal does not ask for the end again.
  ::raise(SIGINT);
  ::raise(SIGWINCH);
  EXPECT_EQ(recorder_.wait_for_resizes(2), 2);
  EXPECT_EQ(recorder_.terminations(), std::vector<int>{SIGTERM});
}

}  // namespace
