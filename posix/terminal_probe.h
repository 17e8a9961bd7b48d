// The start-up questions (the cursor shape by DECRQSS, the kitty keyboard
// flags, the secondary device attributes, the colours, DA1 as the sentinel)
// and their answers, picked out of what the terminal sends. Everything that is
// not an answer was typed and stays input. Pure.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "key_decoder.h"
#include "terminal_replies.h"

namespace platform {

// The questions, in the order the answers come back.
inline constexpr std::string_view kProbeQuestions =
    "\x1bP$q q\x1b\\"  // DECRQSS: the cursor shape
    "\x1b[?u"          // the kitty keyboard flags
    "\x1b[>c"          // DA2: the terminal's type (GNU screen is 83)
    "\x1b]10;?\x1b\\"  // the default foreground colour
    "\x1b]12;?\x1b\\"  // the cursor colour
    "\x1b[c";          // DA1, which every terminal answers: the sentinel

// urxvt's secondary device attributes begin with 85 ('U'); Konsole's, and
// those of qterminal's widget that comes from it, are 0;115;0.
inline constexpr int kUrxvtDeviceType = 85;
inline constexpr int kKonsoleDeviceVersion = 115;

// The DECSCUSR that gives the cursor back when the terminal did not report
// its shape, or kUnknownShape for 0, which asks for the terminal's own. urxvt
// and qterminal take 0 for a blinking block, though their own cursor is a
// steady block (2); Konsole (konsole: KONSOLE_VERSION is set) takes 0 for its own.
int unreported_cursor_shape(int device_type, int device_version, bool konsole);

// The answers among the bytes the terminal sends while start-up waits for
// them. The key decoder tells them apart; every byte that is not part of one
// was typed and stays input, as it came.
class ProbeReader {
 public:
  // Bytes as they arrive.
  void feed(std::string_view bytes);
  // The DA1 answer has come, so every answer there will be is in.
  bool done() const { return done_; }

  int cursor_shape() const { return cursor_shape_; }  // DECSCUSR, or kUnknownShape
  bool kitty_keyboard() const { return kitty_; }
  // The first field of the DA2 answer, or -1 when none came; the second (the
  // version), or -1 when there is none.
  int device_type() const { return device_type_; }
  int device_version() const { return device_version_; }
  // The colours answered to OSC 10 and 12 ("rgb:0000/0000/0000"), or empty.
  const std::string& foreground() const { return foreground_; }
  const std::string& cursor_colour() const { return cursor_colour_; }
  // What was typed, a sequence still unfinished included.
  std::string take_input() { return std::move(input_); }

 private:
  void take(const Reply& reply);

  KeyDecoder decoder_{nullptr};  // only its answers count: no characters needed
  std::string input_;
  int cursor_shape_ = kUnknownShape;
  bool kitty_ = false;
  int device_type_ = -1;
  int device_version_ = -1;
  std::string foreground_;
  std::string cursor_colour_;
  bool done_ = false;
};

}  // namespace platform
