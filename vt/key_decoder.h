// Terminal bytes to PC key codes. Pure: no I/O and no clock of its own; the
// caller passes the time each chunk of bytes arrived. Understands UTF-8 text,
// C0 control bytes, ESC-prefixed Alt keys, the xterm/VTE CSI and SS3 forms with
// modifiers, the Linux console's F1-F5, the rxvt modifier finals, st's editing
// controls, xterm's modifyOtherKeys form and the kitty keyboard protocol. A key
// press the PC has no code for becomes an unmapped press (it ends a wait);
// key releases are dropped whole. The terminal's answers to the start-up
// questions become Reply events (terminal_replies.h), wherever they arrive;
// other reports and control strings are dropped whole.
//
// The byte state machine only splits a sequence into its introducer,
// parameters and final byte; a handler per final byte gives it its meaning,
// and what each key is on the PC lives in the tables of pc_keys.h.
//
// A lone ESC byte is ambiguous: the Esc key, or the start of a sequence that
// has not fully arrived. It stays pending until kEscTimeout passes without a
// further byte; then it is the Esc key. Every other unfinished sequence is
// given up the same way, so a later key never becomes part of it.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "key_event.h"
#include "terminal_replies.h"
#include "utf8.h"

namespace platform {

// A typed character that the screen cannot show: no key, one bell.
struct Bell {
  friend bool operator==(const Bell&, const Bell&) = default;
};

using Decoded = std::variant<KeyEvent, Bell, Reply>;

// The CP437 code of a Unicode character above U+007F, or nothing when code page
// 437 lacks it. Injected: the lookup (cp437::from_unicode) lives in textmode/,
// which this layer does not link.
using CharMapper = std::optional<std::uint8_t> (*)(char32_t);

class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kEscTimeout = std::chrono::milliseconds(40);
  // Longest sequence kept; a longer one is skipped to its end without storing it.
  static constexpr std::size_t kMaxSequence = 64;
  static_assert(kLongestReplyBody <= kMaxSequence);

  // kitty_keys: the terminal speaks the kitty keyboard protocol, where CSI P
  // is F1; elsewhere it is st's Delete.
  explicit KeyDecoder(CharMapper to_cp437, bool kitty_keys = false)
      : to_cp437_(to_cp437), kitty_keys_(kitty_keys) {}
  // Known only once the terminal has answered the start-up questions.
  void set_kitty_keys(bool on) { kitty_keys_ = on; }

  // Bytes that arrived at `now`. A pending sequence whose deadline has passed
  // is flushed first, as timeout(now) would.
  std::vector<Decoded> feed(std::string_view bytes, Clock::time_point now);

  // When the pending sequence gives up waiting; nothing when none is pending.
  std::optional<Clock::time_point> deadline() const;

  // Flushes a pending sequence whose deadline is not after `now`: a lone ESC
  // becomes Esc, ESC with one byte the Alt key of that byte, the rest is dropped.
  std::vector<Decoded> timeout(Clock::time_point now);

  // Forgets any pending sequence.
  void reset();

  // Bytes held for the pending sequence (at most kMaxSequence).
  std::size_t buffered() const { return length_; }

 private:
  enum class State : std::uint8_t {
    kGround,
    kEsc,          // ESC
    kEscEsc,       // ESC ESC: Esc, or an Alt-prefixed sequence
    kCsi,          // ESC [
    kCsiSkip,      // a sequence too long to keep, skipped to its final byte
    kLinuxF,       // ESC [ [
    kSs3,          // ESC O
    kStringIntro,  // ESC P, ESC ], ESC X, ESC ^, ESC _: Alt key or control string
    kString,       // inside a control string: an answer, or dropped
    kStringEsc,    // ESC inside a control string
    kUtf8,         // inside a UTF-8 character
  };

  // Returns false when the byte ended a sequence without being part of it and
  // must be taken again from the ground state.
  bool step(std::uint8_t byte, std::vector<Decoded>& out);
  // One byte in each state; false as for step().
  void ground_byte(std::uint8_t byte, std::vector<Decoded>& out);
  void esc_byte(std::uint8_t byte, std::vector<Decoded>& out);
  bool esc_esc_byte(std::uint8_t byte, std::vector<Decoded>& out);
  bool sequence_byte(std::uint8_t byte, std::vector<Decoded>& out);  // CSI and SS3
  bool skipped_byte(std::uint8_t byte);
  bool linux_f_byte(std::uint8_t byte, std::vector<Decoded>& out);
  bool string_intro_byte(std::uint8_t byte, std::vector<Decoded>& out);
  bool string_byte(std::uint8_t byte, std::vector<Decoded>& out);
  bool string_esc_byte(std::uint8_t byte, std::vector<Decoded>& out);
  // A byte of a control string's body, kept while the string may be an answer.
  void string_body_byte(std::uint8_t byte);
  // The control string has ended: an answer, or nothing.
  void finish_string(std::vector<Decoded>& out);
  bool utf8_byte(std::uint8_t byte, std::vector<Decoded>& out);
  void utf8_lead(std::uint8_t byte, bool alt, std::vector<Decoded>& out);
  void flush(std::vector<Decoded>& out);
  // Splits the held sequence into its parameters and dispatches on the final byte.
  void finish_sequence(std::uint8_t final_byte, std::vector<Decoded>& out);
  // A CSI sequence with a private marker: an answer, or nothing.
  void finish_reply(std::uint8_t final_byte, std::vector<Decoded>& out);
  void character(char32_t c, Scan scan, std::vector<Decoded>& out);
  void enter(State state);

  CharMapper to_cp437_;
  bool kitty_keys_;
  State state_ = State::kGround;
  bool alt_ = false;  // an ESC before the sequence: Alt
  std::uint8_t intro_ = 0;
  std::array<char, kMaxSequence> sequence_{};  // the parameters, or a string's body
  std::size_t length_ = 0;
  bool reply_string_ = false;       // the control string may still be an answer
  std::size_t sequence_bytes_ = 0;  // the bytes of the sequence, from its ESC on
  utf8::Decoder utf8_;              // inside a UTF-8 character
  Clock::time_point last_byte_{};
};

}  // namespace platform
