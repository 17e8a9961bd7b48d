// Signals. Handlers only set flags and wake the input thread through a pipe;
// crash signals run one async-signal-safe emergency restore of the terminal and
// re-raise.
//
// Every signal whose default action ends the process ends it by that signal,
// after the terminal has been handed back; the stop signals hand it back, stop,
// and take it again on SIGCONT; the signals ignored by default stay ignored,
// and so does every one of these that was ignored when the program started
// (nohup, a script's job in the background).
#pragma once

#include <csignal>
#include <cstddef>
#include <utility>

namespace platform::signals {

// Installs the handlers, once; later calls only replace the modes and bytes of
// the emergency restore. emergency_restore is the exact byte string the crash
// path writes to tty_fd before it resets the saved modes with tcsetattr; it is
// copied whole, however long. False when the wake pipe cannot be made (no
// descriptors left).
bool install(int tty_fd, const void* saved_termios, const char* emergency_restore);

// The start-up questions are out and their answers not yet read: a crash
// reads them (for a moment at most) before it ends, so they are not left
// to the shell as typed input.
void answers_pending(bool pending);

// Whether the crash path hands the terminal back: not while it has been handed
// back for a stop, and never again after the final hand-back.
void arm_emergency_restore(bool armed);

// The terminal has been handed back for good: from now on every signal has
// its default action (or stays ignored, as found at the start), and an end
// asked for by a signal and not yet carried out is carried out now.
void handed_back();

// Readable whenever a flag below has been set since the last take.
int wake_fd();

struct Pending {
  bool resized = false;
  int terminate = 0;       // the outside signal that asks us to end (SIGTERM, ...), or 0
  int stop = 0;            // SIGTSTP, SIGTTIN or SIGTTOU, or 0
  bool continued = false;  // SIGCONT, after a stop of ours or an outside SIGSTOP
};
Pending take_pending();
// Drops a SIGCONT already answered (by the caller of stop_by).
void forget_continue();

// Ends the process by this signal, with its default action, after the caller
// has handed the terminal back. Never returns.
[[noreturn]] void die_by(int signal_number);

// A stop signal asks the input thread to hand the terminal back and stop; if
// it has not done so within a second (stuck writing to a terminal that reads
// nothing), our alarm gives the modes back and stops the process itself.
// begin_stop() is called under the display's lock before the hand-back: false
// when the alarm has stopped the process already, and then nothing is to be
// written.
bool begin_stop();

// Stops the process by this stop signal's default action, after the caller has
// handed the terminal back; returns once the process goes on (or at once where
// the signal does not stop it: a process group without a shell to resume it,
// or where the alarm has stopped it already for this signal).
void stop_by(int signal_number);

// Every signal blocked in the calling thread while it lives.
class AllSignalsBlocked {
 public:
  AllSignalsBlocked();
  ~AllSignalsBlocked();
  AllSignalsBlocked(const AllSignalsBlocked&) = delete;
  AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

 private:
  sigset_t before_{};
};

// Makes a thread of ours (std::thread or std::jthread). It starts with every
// signal blocked, and its body begins with a ThreadSignals: a signal taken in
// the first moments of a thread, before a sanitizer's runtime has set the
// thread up, crashes that runtime (ThreadSanitizer runs the handler of a
// signal it counts as synchronous, SIGPIPE among them, at once).
template <typename Thread, typename Body>
Thread start_thread(Body&& body) {
  const AllSignalsBlocked blocked;
  return Thread(std::forward<Body>(body));
}

// A stack of its own for the crash path of the thread that makes it, so the
// emergency restore runs on a stack overflow too (install() gives the main
// thread one). Without memory for it the thread goes on without.
class AlternateStack {
 public:
  AlternateStack();
  ~AlternateStack();  // on the same thread
  AlternateStack(const AlternateStack&) = delete;
  AlternateStack& operator=(const AlternateStack&) = delete;

 private:
  void* memory_ = nullptr;
  std::size_t size_ = 0;
  stack_t previous_{};
};

// The first thing in the body of a thread made by start_thread: its crash
// stack, and the crash signals (its own faults) taken again. Every other
// signal stays blocked there, so the signals from outside reach the main
// thread alone, and the thread's own writes to a terminal it does not own
// (a hand-back from the background) never raise SIGTTOU.
class ThreadSignals {
 public:
  ThreadSignals();  // on the thread itself

 private:
  AlternateStack stack_;
};

}  // namespace platform::signals
