// Signals. Handlers only set flags and wake the input thread through a pipe;
// crash signals run one async-signal-safe emergency restore of the terminal and
// re-raise.
#pragma once

namespace platform::signals {

// Installs the handlers for SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGQUIT and the
// crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT). emergency_restore is
// the exact byte string the crash path writes to tty_fd before it resets the
// saved modes with tcsetattr; it is copied.
void install(int tty_fd, const void* saved_termios, const char* emergency_restore);

// Readable whenever a flag below has been set since the last take.
int wake_fd();

struct Pending {
  bool resized = false;
  int terminate = 0;  // the outside signal that asks us to end (SIGTERM, ...), or 0
};
Pending take_pending();

// Ends the process by this signal, with its default action, after the caller
// has handed the terminal back. Never returns.
[[noreturn]] void die_by(int signal_number);

}  // namespace platform::signals
