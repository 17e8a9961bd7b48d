// CPU time the input thread uses while nobody types: idle, with an unfinished
// escape sequence pending, and after the terminal hung up. All three should be
// close to 0 ms per second: the thread sleeps in poll() until a byte comes.
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "bench_figures.h"
#include "cp437.h"
#include "tty_input.h"

namespace {

struct NullSink : platform::KeySink {
  void on_key(const platform::KeyEvent&) override {}
};

double process_cpu_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void measure(const char* what, std::chrono::seconds span) {
  const double before = process_cpu_ms();
  std::this_thread::sleep_for(span);
  const double used = process_cpu_ms() - before;
  const double per_second = used / static_cast<double>(span.count());
  std::printf("%-44s %8.3f ms CPU in %lld s (%.3f ms/s)\n", what, used,
              static_cast<long long>(span.count()), per_second);
  // The main thread sleeps meanwhile, so nearly all of it is the input thread's.
  bench::figure(bench::format("input thread CPU: %s", what), bench::format("%.3f ms/s", per_second),
                "< 0.5 ms/s", per_second < 0.5);
}

}  // namespace

int main() {
  int master = -1;
  int slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    std::perror("openpty");
    return 1;
  }
  termios modes{};
  ::tcgetattr(slave, &modes);
  ::cfmakeraw(&modes);
  ::tcsetattr(slave, TCSANOW, &modes);

  NullSink sink;
  const auto span = std::chrono::seconds(3);
  {
    platform::TtyInput input(&cp437::from_unicode, sink, {});
    input.start(slave, false, {});
    measure("idle", span);
    [[maybe_unused]] ssize_t n = ::write(master, "\x1b[1;", 4);
    measure("unfinished sequence pending, then idle", span);
    ::close(master);
    measure("after the terminal hung up", span);
  }
  ::close(slave);
  return 0;
}
