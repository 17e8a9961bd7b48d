// wait_key, poll_key and tunes on a console of fakes, with key events typed
// one at a time exactly when the program waits for them.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <utility>

#include "console.h"
#include "fake_display.h"
#include "fake_session.h"
#include "inline_tune_player.h"
#include "instant_wait_clock.h"
#include "keyboard.h"
#include "ports.h"
#include "recording_speaker.h"

namespace {

struct NoMoreKeys {};

// Instant time, with something done once at the tune's first wait, while it
// still holds the program.
class HookedClock final : public platform::WaitClock {
 public:
  time_point now() override { return instant_.now(); }
  void wait_until(time_point deadline) override {
    if (auto once = std::exchange(on_first_wait_, nullptr)) once();
    instant_.wait_until(deadline);
  }
  void on_first_wait(std::function<void()> action) { on_first_wait_ = std::move(action); }

 private:
  fakes::InstantWaitClock instant_;
  std::function<void()> on_first_wait_;
};

class KeyWaitTest : public ::testing::Test {
 protected:
  KeyWaitTest() {
    auto backend = std::make_unique<ConsoleBackend>();
    backend->display = &display_;
    auto speaker = std::make_unique<fakes::RecordingSpeaker>();
    sound_ = speaker->log();
    backend->clock = &clock_;
    backend->tunes = std::make_unique<InlineTunePlayer>(std::move(speaker), clock_);
    backend->session = std::make_unique<FakeSession>();
    console_ = std::make_unique<Console>(std::move(backend));
    keyboard().set_waiter([this] {
      if (events_.empty()) throw NoMoreKeys{};
      auto event = std::move(events_.front());
      events_.pop_front();
      event();
    });
  }

  KeyboardQueue& keyboard() { return console_->keyboard(); }
  void type(KeyCode key) {
    events_.emplace_back([this, key] { keyboard().push(key); });
  }
  void type_unmapped() {
    events_.emplace_back([this] { keyboard().press(); });
  }
  void type_pause() {
    events_.emplace_back([this] { keyboard().request_pause(); });
  }
  // A key typed while the program is held, noting whether a tune had started.
  void type_noting_sound(KeyCode key, bool& sounding) {
    events_.emplace_back([this, key, &sounding] {
      sounding = !fakes::RecordingSpeaker::changes(*sound_).empty();
      keyboard().push(key);
    });
  }

  FakeDisplay display_;
  HookedClock clock_;
  std::shared_ptr<fakes::RecordingSpeaker::Log> sound_;
  std::unique_ptr<Console> console_;
  std::deque<std::function<void()>> events_;
};

TEST_F(KeyWaitTest, AKeyWithoutACodeEndsTheWaitAndThePollFindsNothing) {
  type_unmapped();
  console_->wait_key();
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(console_->poll_key(), "");
}

TEST_F(KeyWaitTest, PauseDuringAWaitLeavesItToTheNextKeyAndHoldsTheNextTune) {
  type_pause();
  type({'a', 30});  // ends the wait, and stays queued
  console_->wait_key();
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(console_->poll_key(), "a");
  bool sounding_during_pause = true;
  type_noting_sound({'x', 45}, sounding_during_pause);  // ends the pause, consumed
  console_->play_tune("L8O5C");
  EXPECT_TRUE(events_.empty());
  EXPECT_FALSE(sounding_during_pause);
  EXPECT_EQ(console_->poll_key(), "");
}

TEST_F(KeyWaitTest, PauseAtTheMenuTakesHoldAtTheNextTune) {
  keyboard().request_pause();
  keyboard().push({'2', 3});
  EXPECT_EQ(console_->poll_key(), "2");  // polling goes on: no event was needed
  bool sounding_during_pause = true;
  type_noting_sound({'x', 45}, sounding_during_pause);
  console_->play_tune("L8O5C");
  EXPECT_TRUE(events_.empty());
  EXPECT_FALSE(sounding_during_pause);
  EXPECT_TRUE(fakes::RecordingSpeaker::wait_for_changes(*sound_, 1));
  EXPECT_EQ(console_->poll_key(), "");  // the key that ended the pause was consumed
}

TEST_F(KeyWaitTest, PauseWhileATuneHoldsTheProgramTakesHoldBeforeItGoesOn) {
  clock_.on_first_wait([this] { keyboard().request_pause(); });
  type({'3', 4});  // ends the pause and is gone
  console_->play_tune("L8O5CDE");
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(console_->poll_key(), "");
}

}  // namespace
