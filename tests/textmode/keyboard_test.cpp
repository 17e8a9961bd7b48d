#include "keyboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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
  // The hook runs each time the wait finds nothing: the key typed before does
  // not end it, and a lone Shift, which queues nothing, does.
  int starved = 0;
  q.set_starved_hook([&] {
    ++starved;
    q.press();
  });
  q.wait_press_after(mark);
  EXPECT_EQ(starved, 1);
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

}  // namespace
