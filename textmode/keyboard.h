// The keyboard queue and the key operations of the screens. Keys arrive on the
// input thread and wait here in the order typed; nothing flushes the queue but
// the end sequences. Waiting blocks on a condition variable: polling loops that
// find nothing block in wait_not_empty(), so no CPU is used while the program waits.
//
// The Pause key queues nothing: the pause it asks for begins at the next pause
// point (a blocking take, pause_point()) and lasts until the next key, which is
// consumed. Polling and a wait for a press are no pause points, so a request
// made at the menu or on the info page waits for the next prompt or tune, and
// the key after it ends that wait as any key does.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "key_code.h"

class KeyboardQueue {
 public:
  // A key press with a key code: queued, and counted as a press. During a
  // pause it only ends the pause.
  void push(KeyCode key);
  // A press that queues nothing (a key without a code); during a pause it only
  // ends the pause.
  void press();
  // A lone Shift, Ctrl, Alt or lock key: counts as a press, but neither ends
  // a pause nor counts during one.
  void modifier_press();
  // The Pause key.
  void request_pause();
  // Holds a requested pause here until it ends.
  void pause_point();

  // The oldest key, if one waits; never blocks.
  std::optional<KeyCode> take();
  bool empty() const;
  // Blocks until a key is queued.
  void wait_not_empty();
  // Blocks until a key is queued, then takes it.
  KeyCode wait_take();

  // Presses so far. wait_press_after(mark) returns at the first press counted
  // after mark, whatever is queued; a Pause key does not hold it.
  std::uint64_t presses() const;
  void wait_press_after(std::uint64_t mark);

  // Drops every queued key (the end sequences).
  void clear();

  // Where a wait that finds nothing waits, on the waiting thread and outside
  // the lock; afterwards it looks again. Without one it blocks until another
  // thread pushes. A host with no input thread gives its own (the browser's
  // suspends the program until the page has keys or a timer is due), and so
  // do the flow tests, which type their next keys there.
  using Waiter = std::function<void()>;
  void set_waiter(Waiter waiter) { waiter_ = std::move(waiter); }

 private:
  enum class Pause : std::uint8_t { kNone, kRequested, kActive };

  template <typename Ready>
  void wait_until(std::unique_lock<std::mutex>& lock, Ready ready, bool pause_point);
  void block(std::unique_lock<std::mutex>& lock);
  void hold_pause(std::unique_lock<std::mutex>& lock);
  // A key press during a pause ends it and is consumed.
  bool ends_pause();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<KeyCode> keys_;
  std::uint64_t presses_ = 0;
  Pause pause_ = Pause::kNone;
  Waiter waiter_;
};

// The key text of a key code as poll_key gives it: one character, or code 0
// and the key number for the extended keys poll_key reports; the empty text
// for Ctrl+Break and every other extended key.
std::string key_text(KeyCode key);

// "0".."9" give their value, every other key text 0. A lone "%" gives 0 too:
// it selects nothing and cannot end the program.
int number_from_text(std::string_view text);

// Same length, same codes; case matters.
bool text_equals(std::string_view a, std::string_view b);
