#include "signals.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace platform::signals {
namespace {

constexpr unsigned kTerminatePatienceSeconds = 1;

int wake_pipe[2] = {-1, -1};
std::atomic<bool> resize_flag{false};
std::atomic<int> terminate_flag{0};

// The crash path may touch only what is set up before the handlers are installed.
int crash_fd = -1;
termios crash_termios{};
bool crash_termios_valid = false;
char crash_restore[256];
std::size_t crash_restore_length = 0;

void wake() {
  const char byte = 1;
  // A full pipe already wakes the reader; the result does not matter.
  [[maybe_unused]] ssize_t n = ::write(wake_pipe[1], &byte, 1);
}

// Hands the terminal back without waiting for it: a terminal that has stopped
// reading must not keep us from ending.
void emergency_restore() {
  if (crash_fd < 0) return;
  const int flags = ::fcntl(crash_fd, F_GETFL);
  if (flags >= 0) ::fcntl(crash_fd, F_SETFL, flags | O_NONBLOCK);
  [[maybe_unused]] ssize_t n = ::write(crash_fd, crash_restore, crash_restore_length);
  if (crash_termios_valid) ::tcsetattr(crash_fd, TCSANOW, &crash_termios);
}

[[noreturn]] void die_now(int sig) {
  ::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);
}

void on_flag_signal(int sig) {
  const int saved = errno;
  if (sig == SIGWINCH) {
    resize_flag.store(true);
  } else {
    int expected = 0;
    // The input thread ends the program in good order; should it be stuck
    // (writing to a terminal that reads nothing), the alarm ends it anyway.
    if (terminate_flag.compare_exchange_strong(expected, sig)) ::alarm(kTerminatePatienceSeconds);
  }
  wake();
  errno = saved;
}

void on_terminate_overdue(int) {
  emergency_restore();
  die_now(terminate_flag.load());
}

void on_crash(int sig) {
  emergency_restore();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void set_handler(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(sig, &action, nullptr);
}

}  // namespace

void install(int tty_fd, const void* saved_termios, const char* emergency_restore) {
  if (wake_pipe[0] < 0) {
    if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
  }
  crash_fd = tty_fd;
  if (saved_termios) {
    std::memcpy(&crash_termios, saved_termios, sizeof crash_termios);
    crash_termios_valid = true;
  }
  crash_restore_length = 0;
  if (emergency_restore) {
    crash_restore_length = std::min(std::strlen(emergency_restore), sizeof crash_restore);
    std::memcpy(crash_restore, emergency_restore, crash_restore_length);
  }
  for (int sig : {SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGQUIT}) set_handler(sig, on_flag_signal);
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) set_handler(sig, on_crash);
  set_handler(SIGALRM, on_terminate_overdue);
  // A closed reader of a pipe must not kill us in the middle of a write.
  ::signal(SIGPIPE, SIG_IGN);
}

int wake_fd() {
  return wake_pipe[0];
}

Pending take_pending() {
  char drain[64];
  while (wake_pipe[0] >= 0 && ::read(wake_pipe[0], drain, sizeof drain) > 0) {
  }
  Pending p;
  p.resized = resize_flag.exchange(false);
  p.terminate = terminate_flag.load();
  return p;
}

[[noreturn]] void die_by(int signal_number) {
  die_now(signal_number);
}

}  // namespace platform::signals
