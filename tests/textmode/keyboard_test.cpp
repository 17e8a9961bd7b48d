#include "keyboard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(KeyText, PollTextsOfKeys) {
  struct Case {
    KeyCode key;
    std::string text;
  } cases[] = {
      {{'1', 2}, "1"},
      {{0, 59}, std::string{'\0', 59}},       // F1
      {{0, 72}, std::string{'\0', 72}},       // Up
      {{3, 46}, "\x03"},                      // Ctrl+C
      {{0, 0}, ""},                           // Ctrl+Break is dropped
      {{0, 49}, std::string{'\0', 49}},       // Alt+N
      {{0, 15}, std::string{'\0', 15}},       // Shift+Tab
      {{0, 3}, std::string{'\0', 3}},         // Ctrl+2
      {{0, 140}, std::string{'\0', '\x8C'}},  // Alt+F12
      {{0, 141}, ""},                         // Ctrl+Up is not reported
      {{0, 76}, ""},                          // keypad 5
      {{0x84, 40}, "\x84"},                   // ä
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key.scan));
    EXPECT_EQ(key_text(c.key), c.text);
  }
}

TEST(KeyText, NumbersAndEquality) {
  EXPECT_EQ(number_from_text("1"), 1);
  EXPECT_EQ(number_from_text("9"), 9);
  EXPECT_EQ(number_from_text(""), 0);
  EXPECT_EQ(number_from_text("%"), 0);
  EXPECT_EQ(number_from_text("a"), 0);
  EXPECT_EQ(number_from_text(std::string{'\0', '1'}), 0);  // Alt+N's text selects nothing
  EXPECT_FALSE(text_equals("j", "J"));
  EXPECT_FALSE(text_equals("1", "1 "));
  EXPECT_TRUE(text_equals("10", "10"));
}

TEST(KeyboardQueue, KeysWaitInOrderAndPressesCount) {
  KeyboardQueue q;
  q.push({'a', 30});
  q.press();
  q.push({'b', 48});
  EXPECT_EQ(q.presses(), 3u);
  EXPECT_EQ(q.take(), (KeyCode{'a', 30}));
  EXPECT_EQ(q.take(), (KeyCode{'b', 48}));
  EXPECT_FALSE(q.take());
}

TEST(KeyboardQueue, WaitForPressIgnoresKeysTypedBefore) {
  KeyboardQueue q;
  q.push({'x', 45});  // typed before the wait
  const auto mark = q.presses();
  // The waiter runs each time the wait finds nothing: the key typed before does
  // not end it, and a lone Shift, which queues nothing, does.
  int waits = 0;
  q.set_waiter([&] {
    ++waits;
    q.press();
  });
  q.wait_press_after(mark);
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(q.presses(), mark + 1);
  EXPECT_EQ(q.take(), (KeyCode{'x', 45}));
  EXPECT_FALSE(q.take());
}

TEST(KeyboardQueue, BlockingTakeWakesOnPush) {
  KeyboardQueue q;
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    q.push({'7', 8});
  });
  EXPECT_EQ(q.wait_take(), (KeyCode{'7', 8}));
  typist.join();
}

// Events typed one at a time, each when the waiting side finds nothing to do;
// a wait that outlives the script fails the test instead of hanging.
class Typist {
 public:
  explicit Typist(KeyboardQueue& q) : q_(q) {
    q.set_waiter([this] {
      if (events_.empty()) throw std::runtime_error("the wait outlived the typed keys");
      auto event = std::move(events_.front());
      events_.pop_front();
      event();
    });
  }
  void key(KeyCode k) {
    events_.emplace_back([this, k] { q_.push(k); });
  }
  void press() {
    events_.emplace_back([this] { q_.press(); });
  }
  void modifier() {
    events_.emplace_back([this] { q_.modifier_press(); });
  }
  void pause() {
    events_.emplace_back([this] { q_.request_pause(); });
  }
  bool done() const { return events_.empty(); }

 private:
  KeyboardQueue& q_;
  std::deque<std::function<void()>> events_;
};

TEST(KeyboardQueue, AKeyWithoutACodeEndsAWaitAndLeavesNothingQueued) {
  KeyboardQueue q;
  Typist typist(q);
  typist.press();
  q.wait_press_after(q.presses());
  EXPECT_TRUE(typist.done());
  EXPECT_FALSE(q.take());
}

TEST(KeyboardQueue, PauseHoldsAPromptUntilTheNextKeyWhichIsConsumed) {
  KeyboardQueue q;
  Typist typist(q);
  q.request_pause();
  typist.modifier();      // Shift does not end the pause
  typist.key({'a', 30});  // ends it and is consumed
  typist.key({'b', 48});
  EXPECT_EQ(q.wait_take(), (KeyCode{'b', 48}));
  EXPECT_TRUE(typist.done());
  EXPECT_FALSE(q.take());
}

// A wait for a press is no pause point: the key after the Pause key ends the
// wait and stays queued, and the pause takes hold at the next pause point.
TEST(KeyboardQueue, AWaitForAPressIsNoPausePoint) {
  const struct {
    const char* name;
    std::function<void(Typist&)> ending;  // what ends the wait after the Pause key
    std::optional<KeyCode> queued;
  } cases[] = {
      {"a key",
       [](Typist& t) {
         t.key({'3', 4});
       },
       KeyCode{'3', 4}},
      {"a key without a code", [](Typist& t) { t.press(); }, std::nullopt},
      {"a lone Shift", [](Typist& t) { t.modifier(); }, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeyboardQueue q;
    Typist typist(q);
    const auto mark = q.presses();
    typist.pause();
    c.ending(typist);
    q.wait_press_after(mark);
    EXPECT_TRUE(typist.done());
    EXPECT_EQ(q.take(), c.queued);
    typist.key({'q', 16});  // ends the pause that the next tune holds, consumed
    q.pause_point();
    EXPECT_TRUE(typist.done());
    EXPECT_FALSE(q.take());
  }
}

TEST(KeyboardQueue, PollingIsNoPausePoint) {
  KeyboardQueue q;
  Typist typist(q);
  q.request_pause();
  q.request_pause();  // a second Pause asks for the same pause
  typist.key({'1', 2});
  q.wait_not_empty();  // the menu's idle wait
  EXPECT_EQ(q.take(), (KeyCode{'1', 2}));
  // The request waits for the next pause point, which a key then ends.
  typist.key({'q', 16});
  q.pause_point();
  EXPECT_TRUE(typist.done());
  EXPECT_FALSE(q.take());
  q.pause_point();  // no request: returns at once (an empty script would throw)
  q.push({'k', 37});
  EXPECT_EQ(q.wait_take(), (KeyCode{'k', 37}));
}

TEST(KeyboardQueue, KeysTypedBeforeThePauseBeginsAreKept) {
  KeyboardQueue q;
  Typist typist(q);
  q.request_pause();
  q.push({'a', 30});  // typed after the Pause key, before the program looks
  typist.key({'z', 44});
  EXPECT_EQ(q.wait_take(), (KeyCode{'a', 30}));
  EXPECT_TRUE(typist.done());
  EXPECT_FALSE(q.take());
}

}  // namespace
