// The terminal's answers to the start-up questions: the cursor shape
// (DECRQSS), the kitty keyboard flags, the device attributes (DA1, which every
// terminal answers, so it ends the answers, and DA2, which names the terminal)
// and its colours (OSC 10 and 12). Their forms live in the tables here: the
// key decoder reads them into Reply events wherever they arrive, and the crash
// path, which must not allocate, watches for the end of DA1 by the same table.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// DECSCUSR as found at start; kUnknownShape gives the terminal's default (0).
inline constexpr int kUnknownShape = -1;

struct Reply {
  enum class Kind : std::uint8_t {
    kCursorShape,          // DCS 1 $ r Ps SP q ST, or DCS 0 $ r ST: the request not known
    kKittyFlags,           // CSI ? flags u
    kPrimaryAttributes,    // CSI ? ... c
    kSecondaryAttributes,  // CSI > type ; version ; ... c
    kForeground,           // OSC 10 ; colour ST (or BEL)
    kCursorColour,         // OSC 12 ; colour ST (or BEL)
  };
  Kind kind = Kind::kPrimaryAttributes;
  // The cursor shape (the DECSCUSR 0-6), the kitty flags, or the terminal's
  // type; -1 when the answer holds none.
  int number = -1;
  int version = -1;        // of the terminal's type; -1 when there is none
  std::string colour;      // "rgb:0000/0000/0000"; empty when it was anything but a colour
  std::size_t length = 0;  // its bytes, from its ESC on
  friend bool operator==(const Reply&, const Reply&) = default;
};

// The answers in CSI form: the private marker and the final byte.
struct CsiReplyForm {
  char marker;
  char final_byte;
  Reply::Kind kind;
};
inline constexpr CsiReplyForm kCsiReplyForms[] = {
    {'?', 'u', Reply::Kind::kKittyFlags},
    {'?', 'c', Reply::Kind::kPrimaryAttributes},
    {'>', 'c', Reply::Kind::kSecondaryAttributes},
};

constexpr bool is_reply_marker(char c) {
  for (const CsiReplyForm& f : kCsiReplyForms)
    if (f.marker == c) return true;
  return false;
}

// The parameters after the marker: digits, ';' and ':'.
constexpr bool is_reply_parameter(char c) {
  return (c >= '0' && c <= '9') || c == ';' || c == ':';
}

constexpr std::optional<Reply::Kind> csi_reply_kind(char marker, char final_byte) {
  for (const CsiReplyForm& f : kCsiReplyForms)
    if (f.marker == marker && f.final_byte == final_byte) return f.kind;
  return std::nullopt;
}

// The answers as control strings: the introducer (ESC P, ESC ]) and how the
// body begins. A reply's body runs to its terminator whatever it holds, up to
// kLongestReplyBody bytes; an OSC answer may end with BEL as well as ST.
struct StringReplyForm {
  char intro;
  std::string_view start;
  Reply::Kind kind;
};
inline constexpr StringReplyForm kStringReplyForms[] = {
    {'P', "1$r", Reply::Kind::kCursorShape},
    {'P', "0$r", Reply::Kind::kCursorShape},
    {']', "10;", Reply::Kind::kForeground},
    {']', "12;", Reply::Kind::kCursorColour},
};
inline constexpr std::size_t kLongestReplyBody = 64;

// Whether a control string whose body begins so may still be an answer.
constexpr bool may_be_string_reply(char intro, std::string_view body) {
  if (body.size() > kLongestReplyBody) return false;
  for (const StringReplyForm& f : kStringReplyForms) {
    if (f.intro != intro) continue;
    const std::size_t n = std::min(body.size(), f.start.size());
    if (body.substr(0, n) == f.start.substr(0, n)) return true;
  }
  return false;
}

// The answer a whole CSI sequence gives: `parameters` is what follows the
// marker. Nothing when it is no answer.
std::optional<Reply> read_csi_reply(char marker, std::string_view parameters, char final_byte);
// The answer a whole control string gives; nothing when it is none.
std::optional<Reply> read_string_reply(char intro, std::string_view body);

// Watches bytes for the end of the DA1 answer. No allocation, no system call:
// for the crash path, which reads the answers still on their way.
class PrimaryAttributesWatch {
 public:
  // True at the final byte of a DA1 answer.
  constexpr bool take(char c) {
    if (c == '\x1b') {
      state_ = State::kEsc;
      return false;
    }
    switch (state_) {
      case State::kNone:
        return false;
      case State::kEsc:
        state_ = c == '[' ? State::kCsi : State::kNone;
        return false;
      case State::kCsi:
        marker_ = c;
        state_ = is_reply_marker(c) ? State::kParameters : State::kNone;
        return false;
      case State::kParameters:
        if (is_reply_parameter(c)) return false;
        state_ = State::kNone;
        return csi_reply_kind(marker_, c) == Reply::Kind::kPrimaryAttributes;
    }
    return false;
  }

 private:
  enum class State : std::uint8_t { kNone, kEsc, kCsi, kParameters };
  State state_ = State::kNone;
  char marker_ = 0;
};

}  // namespace platform
