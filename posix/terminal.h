// The controlling terminal: opened and put in raw mode at start, handed back
// intact on every way out. The display draws on the terminal's normal screen
// (no alternate screen), so the last screen stays readable after the end.
#pragma once

#include <memory>
#include <string>

#include "charset.h"
#include "display.h"
#include "terminal_profile.h"

namespace platform {

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Standard output if it is a terminal, otherwise /dev/tty. Saves the modes and
  // sets raw mode (no ISIG, IXON, ICRNL, echo or canonical input), asks for the
  // cursor shape (DECRQSS), the kitty keyboard protocol and the terminal's type
  // (DA2), pushes that protocol where it is offered, hides the cursor. A window
  // smaller than the screen is asked once to become 80x25. TERM, NO_COLOR and
  // the locale's character set decide how cells are drawn. Keys typed before
  // the switch to raw mode stay input, a line end that the cooked terminal made
  // of Enter (LF for CR) as Enter. nullptr when there is no terminal or it
  // cannot be put in raw mode; std::system_error when the descriptors for the
  // signal handling cannot be had.
  // profile: what the environment says of the terminal, read once by the caller.
  static std::unique_ptr<Terminal> open(
      const TerminalProfile& profile = profile_from_process_environment());

  // Reads the answers to the start-up questions, sending the questions first
  // if no frame has taken them along yet; a terminal that does not answer is
  // waited for a moment at most. Once: start-up calls it when it needs them,
  // as late as it can, so that the round trip overlaps the first frame; the
  // hand-backs call it too, so that no answer is left to the shell.
  virtual void await_answers() = 0;
  virtual int fd() const = 0;
  // After await_answers(): whether the kitty keyboard protocol is on.
  virtual bool kitty_keyboard() const = 0;
  // The character set typed bytes come in.
  virtual const Charset& charset() const = 0;
  // After await_answers(): the bytes that arrived during the probes and are
  // not answers, the keys typed before the start among them.
  virtual std::string take_early_input() = 0;
  // The keys typed into the terminal while it was handed back for a stop, read
  // by resume() when it takes the terminal again: what the cooked terminal had
  // made of them, with its LF for Enter as Enter again.
  virtual std::string take_typed_while_stopped() = 0;

  // The display on this terminal. Lives as long as the terminal.
  virtual Display& display() = 0;
  // The size message stands instead of the screen (the terminal is too
  // small, and ours). Lock-free, for the input thread.
  virtual bool shows_size_message() const = 0;
  // The terminal's size changed: draw the last frame again, or the German
  // message with the size needed and the size now while it is too small.
  virtual void resized() = 0;

  // Hands the terminal back for good: attributes reset (a cleared last screen
  // cleared again in the terminal's own colours), cursor shape and colour found
  // at start, cursor visible, keyboard protocol popped, the window size found at
  // start if we changed it and the user did not, modes as found. After this
  // the display draws nothing more. Idempotent and thread-safe.
  virtual void restore() = 0;

  // Job control. suspend() hands the terminal back as restore() does, for a
  // stop; frames given meanwhile are kept, not drawn. resume() takes it again
  // (raw modes, the keyboard protocol pushed again, the last frame drawn whole
  // with its cursor) when the process is in the foreground of the controlling
  // terminal, which need not be this one, also after a stop that nobody
  // handed back for (SIGSTOP). Returns whether the terminal is ours now;
  // false while in the background, and after restore().
  virtual void suspend() = 0;
  virtual bool resume() = 0;
  // The terminal can never be ours again: it hung up, or the session lost its
  // controlling terminal (the shell ended and left us in the background).
  virtual bool lost() const = 0;
};

}  // namespace platform
