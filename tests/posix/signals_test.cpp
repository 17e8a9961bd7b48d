// The crash path in a child of the test: what it writes to the terminal and
// what it leaves on the terminal's open file description.
#include "signals.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <string>
#include <thread>

namespace platform::signals {
namespace {

// The bytes a crash writes, with the restore given and the descriptor's flags
// as the crash left them. The child crashes by SIGSEGV.
struct Crash {
  std::string written;
  int status = 0;
  int flags_after = 0;
};

Crash crash_with(const std::string& restore) {
  int p[2];
  EXPECT_EQ(::pipe(p), 0);
  Crash c;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(p[0]);
    install(p[1], nullptr, restore.c_str());
    ::raise(SIGSEGV);
    ::_exit(0);
  }
  ::close(p[1]);
  // The child's end of the pipe shares the open file description with ours
  // until the child is gone: its flags are what the crash left.
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(p[0], buffer, sizeof buffer)) > 0) c.written.append(buffer, n);
  ::waitpid(pid, &c.status, 0);
  ::close(p[0]);
  return c;
}

TEST(EmergencyRestore, ACrashWritesTheWholeRestoreAndEndsBySignal) {
  for (const std::size_t length : {1, 255, 256, 257, 600}) {
    SCOPED_TRACE(length);
    std::string restore;
    for (std::size_t i = 0; i < length; ++i) restore += static_cast<char>('a' + i % 26);
    restore.back() = '!';
    const Crash c = crash_with(restore);
    EXPECT_EQ(c.written, restore);
    ASSERT_TRUE(WIFSIGNALED(c.status)) << c.status;
    EXPECT_EQ(WTERMSIG(c.status), SIGSEGV);
  }
}

TEST(EmergencyRestore, TheDescriptorKeepsItsFileStatusFlags) {
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  const int flags_before = ::fcntl(p[1], F_GETFL);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(p[0]);
    install(p[1], nullptr, "\x1b[?25h");
    ::raise(SIGSEGV);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The child's descriptor was a copy of ours: one open file description.
  EXPECT_EQ(::fcntl(p[1], F_GETFL), flags_before);
  EXPECT_TRUE(WIFSIGNALED(status));
  ::close(p[0]);
  ::close(p[1]);
}

std::atomic<int> pipes_taken{0};

void count_pipe(int) {
  pipes_taken.fetch_add(1, std::memory_order_relaxed);
}

// Under ThreadSanitizer a thread that took a SIGPIPE (a signal it counts as
// synchronous, so it runs the handler at once) before the runtime had set it
// up crashed by SIGSEGV. Only that build can show the fault; the others run
// the same road.
TEST(ThreadStart, SignalsFromOutsideNeverReachAThreadBeingMade) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    struct sigaction action {};
    action.sa_handler = count_pipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &action, nullptr);
    ::close(ready[1]);
    for (int i = 0; i < 1000; ++i) {
      std::thread t = start_thread<std::thread>([] { const ThreadSignals own; });
      t.join();
    }
    ::_exit(pipes_taken.load() > 0 ? 0 : 3);
  }
  // A storm from outside, from the moment the child takes it until it is done.
  ::close(ready[1]);
  char byte;
  ASSERT_EQ(::read(ready[0], &byte, 1), 0);
  ::close(ready[0]);
  int status = 0;
  for (;;) {
    ::kill(pid, SIGPIPE);
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    ASSERT_EQ(done, 0);
  }
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "no signal reached the main thread";
}

}  // namespace
}  // namespace platform::signals
