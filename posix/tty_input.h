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
#include "key_event.h"

namespace platform {

struct InputCallbacks {
  // Characters the screen cannot show were typed: once for all of them that
  // came in one piece, so a paste rings once.
  std::function<void()> bell;
  std::function<void()> resized;       // SIGWINCH
  std::function<void(int)> terminate;  // an outside signal, or the terminal hung up (SIGHUP)
  // SIGTSTP, SIGTTIN or SIGTTOU: hand the terminal back, stop, take it again.
  // SIGCONT: take it again. Both return whether the terminal is ours to read
  // now; while it is not (a job in the background), nothing is read from it.
  std::function<bool(int)> stop;
  std::function<bool()> resume;
  // After stop or resume took the terminal again: the keys typed while it was
  // handed back, decoded before anything read from it later.
  std::function<std::string()> typed_while_stopped;
  // Asked now and then while the terminal is not ours: whether it never can
  // be again (its session lost it). Then the end comes as on a hang-up.
  std::function<bool()> lost;
};

class TtyInput {
 public:
  // to_cp437: the console's CP437 table for typed non-ASCII characters. The
  // decoder reads the legacy and the kitty forms alike. charset: the set the
  // terminal types in; null for UTF-8. Throws std::system_error when the
  // thread's stop pipe cannot be made.
  TtyInput(CharMapper to_cp437, KeySink& sink, InputCallbacks callbacks,
           const Charset* charset = nullptr);
  ~TtyInput();  // stops and joins the thread
  // Starts the thread on the terminal; early_input: bytes already read from
  // it, decoded first. kitty_keyboard only settles CSI P: F1 in that protocol,
  // st's Delete elsewhere. Once. Throws std::system_error when no thread can be made.
  void start(int tty_fd, bool kitty_keyboard, std::string early_input);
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
