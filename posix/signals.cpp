#include "signals.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "terminal_replies.h"

namespace platform::signals {
namespace {

constexpr unsigned kTerminatePatienceSeconds = 1;

int wake_pipe[2] = {-1, -1};
bool installed = false;
std::atomic<bool> resize_flag{false};
std::atomic<int> terminate_flag{0};
std::atomic<int> stop_flag{0};
std::atomic<bool> continue_flag{false};
// Set when our own alarm stands for an end that the input thread has not
// carried out yet; an outside SIGALRM is an end of its own.
std::atomic<bool> overdue_armed{false};

// A stop asked for by a signal, carried out by the input thread under the
// display's lock, or by our own alarm when that thread is stuck (writing to
// a terminal that reads nothing): then only the modes are given back, since
// nothing written would get through, and the process stops in the handler.
enum StopState : int { kNoStop, kStopAsked, kStopHandingBack, kStoppedByAlarm };
std::atomic<int> stop_state{kNoStop};
std::atomic<int> stop_signal{0};

// What the crash path restores. A slot is filled completely before its index
// is published, and a published slot is never written again while in use: the
// restore changes a few times at most, so the slots go round long before one
// comes back. The bytes are sized here, outside any handler: whatever the
// terminal answered at start goes in whole.
struct Restore {
  int fd = -1;
  termios modes{};
  bool modes_valid = false;
  std::string bytes;
};
constexpr int kSlots = 4;
Restore slots[kSlots];
std::atomic<int> current_slot{-1};
int next_slot = 0;
std::atomic<bool> restore_armed{true};

// Ending by default: every signal whose default action ends the process. The
// synchronous ones (a fault of our own) restore on the spot; the others ask
// the input thread to hand back in good order.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
constexpr int kEndSignals[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1,   SIGUSR2, SIGPIPE, SIGTERM,
                               SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR};
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

bool is_crash_signal(int sig) {
  return std::find(std::begin(kCrashSignals), std::end(kCrashSignals), sig) !=
         std::end(kCrashSignals);
}

// Signals that were ignored when the program started (nohup, a script's job in
// the background) stay ignored. Not the crash signals, our own faults, nor
// SIGCONT and SIGWINCH, which we need to draw again; SIGALRM is our own clock
// too: it keeps its handler, which then ignores it only from outside.
bool ignored_at_start[NSIG] = {};

bool may_stay_ignored(int sig) {
  return !is_crash_signal(sig) && sig != SIGCONT && sig != SIGWINCH;
}

template <typename F>
void for_each_handled_signal(F f) {
  for (int sig : kCrashSignals) f(sig);
  for (int sig : kEndSignals) f(sig);
  for (int sig : kStopSignals) f(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) f(sig);
  for (int sig : {SIGALRM, SIGCONT, SIGWINCH}) f(sig);
}

void wake() {
  const char byte = 1;
  // A full pipe already wakes the reader; the result does not matter.
  [[maybe_unused]] ssize_t n = ::write(wake_pipe[1], &byte, 1);
}

std::atomic<bool> answers_awaited{false};

// Reads what the terminal answers up to the DA1 answer, the last one asked
// for, or for a moment at most. The key decoder's table tells the answer.
void drain_answers(int fd) {
  constexpr int kPatienceMs = 200;
  PrimaryAttributesWatch watch;
  char buffer[256];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kPatienceMs) <= 0) return;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i)
      if (watch.take(buffer[i])) return;
  }
}

// Hands the terminal back without waiting for it: a terminal that has stopped
// reading must not keep us from ending.
void emergency_restore() {
  if (!restore_armed.exchange(false)) return;
  const int index = current_slot.load(std::memory_order_acquire);
  if (index < 0) return;
  const Restore& r = slots[index];
  if (r.fd < 0) return;
  // The open file description is the shell's too: its flags go back as found.
  const int flags = ::fcntl(r.fd, F_GETFL);
  if (flags >= 0) ::fcntl(r.fd, F_SETFL, flags | O_NONBLOCK);
  [[maybe_unused]] ssize_t n = ::write(r.fd, r.bytes.data(), r.bytes.size());
  if (answers_awaited.exchange(false)) drain_answers(r.fd);
  if (r.modes_valid) ::tcsetattr(r.fd, TCSANOW, &r.modes);
  if (flags >= 0) ::fcntl(r.fd, F_SETFL, flags);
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
  } else if (sig == SIGCONT) {
    continue_flag.store(true);
  } else if (sig == SIGTSTP || sig == SIGTTIN || sig == SIGTTOU) {
    stop_flag.store(sig);
    int none = kNoStop;
    if (stop_state.compare_exchange_strong(none, kStopAsked)) {
      stop_signal.store(sig);
      // An end already due has its alarm running, and goes first.
      if (terminate_flag.load() == 0) ::alarm(kTerminatePatienceSeconds);
    }
  } else {
    int expected = 0;
    // The input thread ends the program in good order; should it be stuck
    // (writing to a terminal that reads nothing), the alarm ends it anyway.
    if (terminate_flag.compare_exchange_strong(expected, sig)) {
      overdue_armed.store(true);
      ::alarm(kTerminatePatienceSeconds);
    }
  }
  wake();
  errno = saved;
}

// Stops the process by the stop signal's default action; returns once it
// goes on. Async-signal-safe.
void stop_by_default(int sig) {
  struct sigaction ours {};
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  ::sigaction(sig, &stop, &ours);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigset_t before;
  ::pthread_sigmask(SIG_UNBLOCK, &set, &before);
  ::raise(sig);  // the whole process stops here until SIGCONT
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ::sigaction(sig, &ours, nullptr);
}

// The stop that the input thread could not carry out within the second.
void stop_overdue() {
  int state = stop_state.load();
  while ((state == kStopAsked || state == kStopHandingBack) &&
         !stop_state.compare_exchange_weak(state, kStoppedByAlarm)) {
  }
  if (state != kStopAsked && state != kStopHandingBack) return;  // carried out meanwhile
  // The modes only, while the terminal is ours or its hand-back is stuck.
  const int index = current_slot.load(std::memory_order_acquire);
  const bool ours = restore_armed.load() || state == kStopHandingBack;
  if (ours && index >= 0 && slots[index].modes_valid)
    ::tcsetattr(slots[index].fd, TCSANOW, &slots[index].modes);
  stop_by_default(stop_signal.load());
}

void on_alarm(int sig, siginfo_t* info, void*) {
  const bool ours = info != nullptr && info->si_code == SI_KERNEL;
  if (ours && overdue_armed.load()) {
    emergency_restore();
    die_now(terminate_flag.load());
  }
  if (ours) {
    const int saved = errno;
    stop_overdue();
    errno = saved;
    return;  // or an alarm for a stop carried out in time
  }
  if (ignored_at_start[SIGALRM]) return;
  on_flag_signal(sig);
}

void on_crash(int sig) {
  emergency_restore();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void set_handler(int sig, void (*handler)(int), struct sigaction* found = nullptr) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_ONSTACK;
  ::sigaction(sig, &action, found);
}

void set_alarm_handler(struct sigaction* found = nullptr) {
  struct sigaction action {};
  action.sa_sigaction = on_alarm;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_ONSTACK | SA_SIGINFO;
  ::sigaction(SIGALRM, &action, found);
}

}  // namespace

bool install(int tty_fd, const void* saved_termios, const char* emergency_restore) {
  Restore& r = slots[next_slot];
  r.fd = tty_fd;
  r.modes_valid = saved_termios != nullptr;
  if (saved_termios) std::memcpy(&r.modes, saved_termios, sizeof r.modes);
  r.bytes = emergency_restore ? emergency_restore : "";
  current_slot.store(next_slot, std::memory_order_release);
  next_slot = (next_slot + 1) % kSlots;
  if (installed) return true;

  if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wake_pipe[0] = wake_pipe[1] = -1;
    return false;
  }
  // The main thread's own stack for the crash path; it lives as long as the process.
  static AlternateStack* main_stack = new AlternateStack;
  (void)main_stack;
  installed = true;
  // One call a signal, at the first frame's expense: the handler goes in and
  // the action found comes back. One that was ignored gets its SIG_IGN back;
  // every signal is blocked meanwhile, so none reaches the handler in
  // between, and one pending is dropped by SIG_IGN as it would have been.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &before);
  for_each_handled_signal([](int sig) {
    struct sigaction found {};
    if (sig == SIGALRM)
      set_alarm_handler(&found);
    else
      set_handler(sig, is_crash_signal(sig) ? on_crash : on_flag_signal, &found);
    ignored_at_start[sig] =
        may_stay_ignored(sig) && !(found.sa_flags & SA_SIGINFO) && found.sa_handler == SIG_IGN;
    if (ignored_at_start[sig] && sig != SIGALRM) set_handler(sig, SIG_IGN);
  });
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return true;
}

void answers_pending(bool pending) {
  answers_awaited.store(pending);
}

void arm_emergency_restore(bool armed) {
  restore_armed.store(armed);
}

void handed_back() {
  restore_armed.store(false);
  if (!installed) return;
  for_each_handled_signal(
      [](int sig) { ::signal(sig, ignored_at_start[sig] ? SIG_IGN : SIG_DFL); });
  if (const int sig = terminate_flag.load(); sig != 0) die_now(sig);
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
  p.stop = stop_flag.exchange(0);
  p.continued = continue_flag.exchange(false);
  return p;
}

void forget_continue() {
  continue_flag.store(false);
}

[[noreturn]] void die_by(int signal_number) {
  die_now(signal_number);
}

bool begin_stop() {
  int asked = kStopAsked;
  stop_state.compare_exchange_strong(asked, kStopHandingBack);
  return asked != kStoppedByAlarm;
}

void stop_by(int signal_number) {
  const int state = stop_state.exchange(kNoStop);
  if (terminate_flag.load() == 0) ::alarm(0);
  // Our alarm has stopped the process already, and it has gone on since.
  if (state == kStoppedByAlarm) return;
  stop_by_default(signal_number);
}

AllSignalsBlocked::AllSignalsBlocked() {
  sigset_t all;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &before_);
}

AllSignalsBlocked::~AllSignalsBlocked() {
  ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

ThreadSignals::ThreadSignals() {
  sigset_t crashes;
  sigemptyset(&crashes);
  for (int sig : kCrashSignals) sigaddset(&crashes, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &crashes, nullptr);
}

namespace {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
// A sanitizer runs its own code on the signal stack around every handler.
constexpr std::size_t kAlternateStackBytes = 1024 * 1024;
#else
constexpr std::size_t kAlternateStackBytes = 64 * 1024;
#endif
}  // namespace

AlternateStack::AlternateStack() {
  size_ = std::max<std::size_t>(static_cast<std::size_t>(SIGSTKSZ), kAlternateStackBytes);
  void* memory = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return;
  stack_t stack{};
  stack.ss_sp = memory;
  stack.ss_size = size_;
  if (::sigaltstack(&stack, &previous_) != 0) {
    ::munmap(memory, size_);
    return;
  }
  memory_ = memory;
}

AlternateStack::~AlternateStack() {
  if (memory_ == nullptr) return;
  // Whatever stack the thread had before comes back (a sanitizer's, say).
  ::sigaltstack(&previous_, nullptr);
  ::munmap(memory_, size_);
}

}  // namespace platform::signals
