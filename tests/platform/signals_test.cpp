// The crash path in a child of the test: what it writes to the terminal and
// what it leaves on the terminal's open file description.
#include "signals.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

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

}  // namespace
}  // namespace platform::signals
