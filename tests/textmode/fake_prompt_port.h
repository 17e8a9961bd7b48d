// A PromptPort on a real TextScreen with scripted keys. Keys given together are
// typed faster than they are handled: each waits in the queue while the one
// before is carried out. Keys typed slowly come one by one: the queue is empty
// whenever the editor looks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "key_code.h"
#include "prompt.h"
#include "text_screen.h"

// Thrown by the fake's break_program and input_ended.
struct Broken {};
struct InputEnded {};

namespace keys {
inline constexpr KeyCode kEnter{13, Scan::kEnter};
inline constexpr KeyCode kBackspace{8, Scan::kBackspace};
inline constexpr KeyCode kTab{9, Scan::kTab};
inline constexpr KeyCode kEsc{27, Scan::kEsc};
inline constexpr KeyCode kCtrlC{3, 46};
constexpr KeyCode ctrl(char letter) {
  return {static_cast<std::uint8_t>(letter & 0x1F), 0};
}
constexpr KeyCode extended(Scan key) {
  return extended_key(key);
}
inline constexpr KeyCode kLeft = extended(Scan::kLeft);
inline constexpr KeyCode kRight = extended(Scan::kRight);
inline constexpr KeyCode kHome = extended(Scan::kHome);
inline constexpr KeyCode kEnd = extended(Scan::kEnd);
inline constexpr KeyCode kIns = extended(Scan::kIns);
inline constexpr KeyCode kDel = extended(Scan::kDel);
inline constexpr KeyCode kCtrlLeft = extended(Scan::kCtrlLeft);
inline constexpr KeyCode kCtrlRight = extended(Scan::kCtrlRight);
inline constexpr KeyCode kCtrlEnd = extended(Scan::kCtrlEnd);
}  // namespace keys

// A run of keys: typed characters from a CP437 text, or single key codes.
class KeyScript {
 public:
  KeyScript() = default;
  KeyScript(std::initializer_list<KeyScript> parts) {
    for (const KeyScript& p : parts) keys_.insert(keys_.end(), p.keys_.begin(), p.keys_.end());
  }
  KeyScript(KeyCode key) : keys_{key} {}
  KeyScript(std::string_view typed) {
    for (char c : typed) keys_.push_back(KeyCode{static_cast<std::uint8_t>(c), 0});
  }
  KeyScript(const char* typed) : KeyScript(std::string_view(typed)) {}
  KeyScript(const std::string& typed) : KeyScript(std::string_view(typed)) {}
  const std::vector<KeyCode>& keys() const { return keys_; }

 private:
  std::vector<KeyCode> keys_;
};

class FakePromptPort : public PromptPort {
 public:
  // What the screen showed while the editor waited for a key.
  struct Wait {
    TextScreen screen;
  };

  void type(const KeyScript& script) {
    for (KeyCode k : script.keys()) steps_.push_back({k, false});
  }
  // Each key only once the queue has run empty.
  void type_slowly(const KeyScript& script) {
    for (KeyCode k : script.keys()) steps_.push_back({k, true});
  }
  bool keys_left() const { return next_ < steps_.size(); }

  TextScreen& screen() override { return screen_; }
  KeyCode read_key() override {
    if (!keys_left()) input_ended();
    waits.push_back({screen_});
    return steps_[next_++].key;
  }
  bool key_waiting() override { return keys_left() && !steps_[next_].after_pause; }
  void bell() override { ++bells; }
  [[noreturn]] void break_program() override { throw Broken{}; }
  [[noreturn]] void input_ended() override { throw InputEnded{}; }

  std::vector<Wait> waits;
  int bells = 0;

 private:
  struct Step {
    KeyCode key;
    bool after_pause;
  };
  TextScreen screen_;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
};

// The characters of a row from a column, as CP437 codes.
inline std::string row_text(const TextScreen& s, int row, int from = 1, int to = 80) {
  std::string out;
  for (int c = from; c <= to; ++c) out.push_back(static_cast<char>(s.cell(row, c).ch));
  return out;
}
