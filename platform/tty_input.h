// The input thread: reads the terminal, decodes keys, and watches the signal
// flags. It never busy-waits: it sleeps in poll() on the terminal, the signal
// pipe and its own stop pipe, with a timeout only while a lone Esc (or another
// unfinished sequence) is pending.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "charset.h"
#include "key_decoder.h"
#include "key_input.h"

namespace platform {

struct InputCallbacks {
  std::function<void()> bell;          // a character the screen cannot show was typed
  std::function<void()> resized;       // SIGWINCH
  std::function<void(int)> terminate;  // an outside signal, or the terminal hung up (SIGHUP)
};

class TtyInput {
 public:
  // early_input: bytes already read from the terminal, decoded first.
  // to_cp437: the console's CP437 table for typed non-ASCII characters.
  // The decoder reads the legacy and the kitty forms alike, whatever
  // kitty_keyboard says. Throws std::system_error when the thread's stop pipe
  // cannot be made.
  // charset: the set the terminal types in; null for UTF-8.
  TtyInput(int tty_fd, bool kitty_keyboard, std::string early_input, CharMapper to_cp437,
           KeySink& sink, InputCallbacks callbacks, const Charset* charset = nullptr);
  ~TtyInput();  // stops and joins the thread
  TtyInput(const TtyInput&) = delete;
  TtyInput& operator=(const TtyInput&) = delete;

  // Reads and drops every byte the terminal has ready now (the end sequences
  // discard typed keys), and forgets any half-decoded sequence. Keys decoded
  // before the call have reached the sink when it returns; none after it comes
  // from older bytes. Waits for a delivery in progress, so the caller must not
  // hold a lock that on_key or bell takes.
  void discard_pending();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
