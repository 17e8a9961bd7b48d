#include "keyboard.h"

bool KeyboardQueue::ends_pause() {
  if (pause_ != Pause::kActive) return false;
  pause_ = Pause::kNone;
  return true;
}

void KeyboardQueue::push(KeyCode key) {
  {
    std::lock_guard lock(mutex_);
    if (!ends_pause()) {
      keys_.push_back(key);
      ++presses_;
    }
  }
  changed_.notify_all();
}

void KeyboardQueue::press() {
  {
    std::lock_guard lock(mutex_);
    if (!ends_pause()) ++presses_;
  }
  changed_.notify_all();
}

void KeyboardQueue::modifier_press() {
  {
    std::lock_guard lock(mutex_);
    if (pause_ != Pause::kActive) ++presses_;
  }
  changed_.notify_all();
}

void KeyboardQueue::request_pause() {
  {
    std::lock_guard lock(mutex_);
    if (pause_ == Pause::kNone) pause_ = Pause::kRequested;
  }
  changed_.notify_all();
}

std::optional<KeyCode> KeyboardQueue::take() {
  std::lock_guard lock(mutex_);
  if (keys_.empty()) return std::nullopt;
  KeyCode key = keys_.front();
  keys_.pop_front();
  return key;
}

bool KeyboardQueue::empty() const {
  std::lock_guard lock(mutex_);
  return keys_.empty();
}

void KeyboardQueue::block(std::unique_lock<std::mutex>& lock) {
  if (waiter_) {
    lock.unlock();
    waiter_();
    lock.lock();
  } else {
    changed_.wait(lock);
  }
}

void KeyboardQueue::hold_pause(std::unique_lock<std::mutex>& lock) {
  if (pause_ != Pause::kRequested) return;
  pause_ = Pause::kActive;
  while (pause_ == Pause::kActive) block(lock);
}

template <typename Ready>
void KeyboardQueue::wait_until(std::unique_lock<std::mutex>& lock, Ready ready, bool pause_point) {
  for (;;) {
    if (pause_point) hold_pause(lock);
    if (ready()) return;
    block(lock);
  }
}

void KeyboardQueue::pause_point() {
  std::unique_lock lock(mutex_);
  hold_pause(lock);
}

void KeyboardQueue::wait_not_empty() {
  std::unique_lock lock(mutex_);
  wait_until(
      lock, [&] { return !keys_.empty(); }, false);
}

KeyCode KeyboardQueue::wait_take() {
  std::unique_lock lock(mutex_);
  wait_until(
      lock, [&] { return !keys_.empty(); }, true);
  KeyCode key = keys_.front();
  keys_.pop_front();
  return key;
}

std::uint64_t KeyboardQueue::presses() const {
  std::lock_guard lock(mutex_);
  return presses_;
}

void KeyboardQueue::wait_press_after(std::uint64_t mark) {
  std::unique_lock lock(mutex_);
  wait_until(
      lock, [&] { return presses_ != mark; }, false);
}

void KeyboardQueue::clear() {
  std::lock_guard lock(mutex_);
  keys_.clear();
}

namespace {
bool reported_extended(Scan k) {
  return (k >= Scan::kF1 && k <= Scan::kF1 + 9) ||          // F1-F10
         (k >= Scan::kShiftF1 && k <= Scan::kAltF1 + 9) ||  // Shift, Ctrl, Alt+F1-F10
         (k >= Scan::kF11 && k <= Scan::kAltF12) ||         // F11, F12 alone and with modifiers
         is_cursor_block(k) ||
         (k >= Scan::kCtrlPrtSc &&
          k <= Scan::kCtrlHome) ||  // Ctrl+PrtSc, Left, Right, End, PgDn, Home
         k == Scan::kCtrlPgUp ||
         is_alt_letter(k) ||
         (k >= Scan::kAlt1 && k <= Scan::kAltEquals) ||  // Alt+digits, minus, equals
         k == Scan::kTab ||                              // Shift+Tab
         k == Scan::kCtrl2;
}
}  // namespace

std::string key_text(KeyCode key) {
  if (key.ch != 0) return std::string(1, static_cast<char>(key.ch));
  if (key.scan != Scan::kNone && reported_extended(key.scan))
    return std::string{'\0', static_cast<char>(key.key_number())};
  return {};
}

int number_from_text(std::string_view text) {
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') return text[0] - '0';
  return 0;
}

bool text_equals(std::string_view a, std::string_view b) {
  return a == b;
}
