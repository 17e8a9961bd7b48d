// A paste of 1 MB of digits into the frequency prompt, through the pty as a
// terminal delivers it: the CPU the program spends on it (all threads, from
// the paste's first byte until it has gone quiet) and the bells it rings (BEL
// bytes received). Prints figures; asserts nothing.
//
//   paste_bench [KiB]   (default 1024)
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "bench_figures.h"
#include "calculation_layout.h"
#include "title_expectations.h"
#include "vterm_harness.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Run time of all the child's threads, from /proc/<pid>/task/*/schedstat.
double cpu_seconds(pid_t pid) {
  double ns_total = 0;
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* tasks = ::opendir(dir.c_str())) {
    while (const dirent* task = ::readdir(tasks)) {
      if (task->d_name[0] == '.') continue;
      std::ifstream schedstat(dir + "/" + task->d_name + "/schedstat");
      double ns = 0;
      if (schedstat >> ns) ns_total += ns;
    }
    ::closedir(tasks);
  }
  return ns_total / 1e9;
}

[[noreturn]] void give_up(const std::string& what, const e2e::VtermPty& t) {
  std::fprintf(stderr, "paste_bench: %s%s\n", what.c_str(), t.dump().c_str());
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t kib =
      argc > 1 ? static_cast<std::size_t>(std::max(1, std::atoi(argv[1]))) : 1024;
  std::string paste;
  paste.reserve(kib * 1024);
  while (paste.size() < kib * 1024) paste += static_cast<char>('0' + paste.size() % 10);

  e2e::VtermPty t;
  t.spawn(RAVUDIVU_BINARY);
  if (!t.wait_for([&] { return e2e::title_mismatches(t).empty(); })) give_up("no title", t);
  t.type("1");
  if (!t.wait_for_text(layout::kFrequencyPrompt.row, layout::kFrequencyPrompt.column,
                       std::string(layout::kFrequencyPrompt.text)))
    give_up("no frequency prompt", t);
  if (!t.wait_for([&] { return t.cursor().visible; })) give_up("no cursor in the prompt", t);
  std::this_thread::sleep_for(100ms);

  const std::size_t mark = t.output_bytes();
  const double cpu_before = cpu_seconds(t.pid());
  const auto start = Clock::now();
  // In pieces, as a terminal hands a paste over; each waits while the pty is full.
  constexpr std::size_t kPiece = 4096;
  for (std::size_t at = 0; at < paste.size(); at += kPiece)
    t.type(std::string_view(paste).substr(at, kPiece));
  const double typed_s = std::chrono::duration<double>(Clock::now() - start).count();

  // Done when neither output nor CPU has moved for a second (at most 120 s).
  double cpu = cpu_seconds(t.pid());
  const auto give_up_at = Clock::now() + 120s;
  for (;;) {
    const std::size_t seen = t.output_bytes();
    std::this_thread::sleep_for(1s);
    const double now = cpu_seconds(t.pid());
    if ((t.output_bytes() == seen && now - cpu < 0.001) || Clock::now() > give_up_at) {
      cpu = now;
      break;
    }
    cpu = now;
  }
  const double cpu_s = cpu - cpu_before;
  const std::string out = t.output().substr(mark);
  const auto bells = std::count(out.begin(), out.end(), '\a');
  const bool alive = t.running();

  std::printf(
      "paste of %zu KiB into the frequency prompt: %.3f s CPU (all threads), %ld bells, %zu bytes "
      "out, the pty took it in %.2f s; program %s\n",
      kib, cpu_s, static_cast<long>(bells), out.size(), typed_s, alive ? "still running" : "ENDED");
  bench::figure(bench::format("paste of %zu KiB into a prompt: CPU", kib),
                bench::format("%.3f s", cpu_s), "<= 0.5 s", alive && cpu_s <= 0.5);
  bench::figure(bench::format("paste of %zu KiB into a prompt: bells", kib),
                bench::format("%ld", static_cast<long>(bells)), "<= 10", alive && bells <= 10);
  return 0;
}
