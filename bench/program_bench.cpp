// The program itself in an emulated terminal: peak memory, the CPU it uses
// while it waits, how fast it answers a key, the whole road of one calculation
// typed ahead, and the bytes each screen sends. Prints figures; asserts nothing.
//
//   program_bench [keys] [roads]   (default 100 keys per latency, 20 roads)
//
// Times of output are when the harness's reader woke for it, before the
// emulator takes it in. CPU is utime + stime of the whole process from
// /proc/<pid>/stat (all threads, in clock ticks), and, finer, the run time of
// its threads from /proc/<pid>/task/*/schedstat.
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_figures.h"
#include "calculation_layout.h"
#include "sound_capture.h"
#include "title_expectations.h"
#include "tune.h"
#include "tunes.h"
#include "vterm_harness.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string kBinary = RAVUDIVU_BINARY;
constexpr auto kIdleSpan = 10s;
constexpr std::string_view kRoad =
    "1"
    "14.2\r"
    "1\r"
    "100\r"
    "1\r";

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

[[noreturn]] void give_up(const std::string& what, const e2e::VtermPty& t) {
  std::fprintf(stderr, "program_bench: %s%s\n", what.c_str(), t.dump().c_str());
  std::exit(1);
}

void must(bool ok, const std::string& what, const e2e::VtermPty& t) {
  if (!ok) give_up(what, t);
}

// Returns once nothing more has come for `quiet`.
void settle(e2e::VtermPty& t, std::chrono::milliseconds quiet = 30ms) {
  for (;;) {
    const std::size_t seen = t.output_bytes();
    if (!t.wait_for([&] { return t.output_bytes() != seen; }, quiet)) return;
  }
}

// The hold of play_tune: ticks from the start of the tune to its release point.
int release_ticks(std::string_view tune) {
  TuneSettings settings;
  ToneQueue q;
  for (const ToneEntry& e : read_tune(tune, settings)) q.push(e);
  q.start();
  int ticks = 0;
  while (!q.released()) {
    q.tone_tick();
    ++ticks;
  }
  return ticks;
}

// --- Screens, as the emulator shows them. ------------------------------------

bool title_shown(const e2e::VtermPty& t) {
  return e2e::title_mismatches(t).empty();
}
bool info_shown(const e2e::VtermPty& t) {
  return e2e::info_mismatches(t).empty();
}
bool closing_shown(const e2e::VtermPty& t) {
  const layout::Prompt& q = layout::kClosingQuestion;
  return t.text(q.row, q.column, static_cast<int>(q.text.size())) == q.text;
}
bool farewell_shown(const e2e::VtermPty& t) {
  return e2e::farewell_mismatches(t).empty();
}

// A key typed while a tune holds the program does not end the wait after it:
// typed again until it has its effect.
bool press_until(e2e::VtermPty& t, std::string_view key, const std::function<bool()>& done) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    t.type(key);
    if (t.wait_for(done, 250ms)) return true;
  }
  return false;
}

// --- CPU and memory of the child. ---------------------------------------------

struct Cpu {
  long ticks = 0;     // utime + stime
  double run_ms = 0;  // threads' run time
};

Cpu cpu_of(pid_t pid) {
  Cpu cpu;
  const std::string dir = "/proc/" + std::to_string(pid);
  std::ifstream stat(dir + "/stat");
  std::string line;
  std::getline(stat, line);
  // Fields after the command's closing parenthesis start with field 3 (state).
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  for (int n = 3; n <= 15 && fields >> field; ++n)
    if (n == 14 || n == 15) cpu.ticks += std::stol(field);
  if (DIR* tasks = ::opendir((dir + "/task").c_str())) {
    while (const dirent* task = ::readdir(tasks)) {
      if (task->d_name[0] == '.') continue;
      std::ifstream schedstat(dir + "/task/" + task->d_name + "/schedstat");
      double ns = 0;
      if (schedstat >> ns) cpu.run_ms += ns / 1e6;
    }
    ::closedir(tasks);
  }
  return cpu;
}

// Context switches of all threads, voluntary and not, from /proc/<pid>/task/*/status.
long context_switches(pid_t pid) {
  long total = 0;
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* tasks = ::opendir(dir.c_str())) {
    while (const dirent* task = ::readdir(tasks)) {
      if (task->d_name[0] == '.') continue;
      std::ifstream status(dir + "/" + task->d_name + "/status");
      std::string key;
      while (status >> key) {
        long n = 0;
        if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") {
          status >> n;
          total += n;
        }
        status.ignore(4096, '\n');
      }
    }
    ::closedir(tasks);
  }
  return total;
}

// The info page from the title: its key, the page, and its tune played out.
// Returns the context switches of all threads meanwhile.
long switches_over_info_tune(e2e::VtermPty& t) {
  const long before = context_switches(t.pid());
  t.type("2");
  must(t.wait_for([&] { return info_shown(t); }), "no info page", t);
  TuneSettings settings;
  int ticks = 0;
  for (const ToneEntry& e : read_tune(TUNE_INFO, settings)) ticks += e.ticks;
  const auto tune =
      std::chrono::microseconds(static_cast<long>(sound_capture::ticks_to_ms(ticks) * 1000));
  std::this_thread::sleep_for(tune + 100ms);
  return context_switches(t.pid()) - before;
}

struct Idle {
  double stat_s = 0;      // from the clock ticks: +-1 tick where the total crosses one
  double run_ms = 0;      // the threads' run time
  double first_ms = 0;    // of it in the first second (a tune may still be playing)
  std::size_t bytes = 0;  // written meanwhile
};

Idle idle_for(e2e::VtermPty& t, std::chrono::seconds span) {
  const std::size_t bytes = t.output_bytes();
  const Cpu before = cpu_of(t.pid());
  std::this_thread::sleep_for(1s);
  const Cpu early = cpu_of(t.pid());
  std::this_thread::sleep_for(span - 1s);
  const Cpu after = cpu_of(t.pid());
  Idle idle;
  idle.stat_s =
      static_cast<double>(after.ticks - before.ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  idle.run_ms = after.run_ms - before.run_ms;
  idle.first_ms = early.run_ms - before.run_ms;
  idle.bytes = t.output_bytes() - bytes;
  return idle;
}

void idle_figure(const std::string& where, const Idle& idle) {
  const auto span = static_cast<long long>(kIdleSpan.count());
  std::printf(
      "CPU over %lld s %s: %.2f s from stat, %.3f ms run time (%.3f ms in the first second), "
      "%zu bytes written\n",
      span, where.c_str(), idle.stat_s, idle.run_ms, idle.first_ms, idle.bytes);
  // The run time is the finer figure; the ticks of stat only where it is missing.
  const bool have_run_time = idle.run_ms > 0 || idle.stat_s == 0;
  const double seconds = have_run_time ? idle.run_ms / 1e3 : idle.stat_s;
  bench::figure(bench::format("CPU over %lld s %s", span, where.c_str()),
                bench::format("%.4f s (stat %.2f s; 1st s %.2f ms; %zu B out)", seconds,
                              idle.stat_s, idle.first_ms, idle.bytes),
                "0.00 s", seconds < 0.005);
}

// --- Latency figures. ---------------------------------------------------------

struct Spread {
  double median = 0, p95 = 0, worst = 0;
};

Spread spread_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  Spread s;
  if (v.empty()) return s;
  s.median = v[v.size() / 2];
  s.p95 = v[std::min(v.size() - 1, v.size() * 95 / 100)];
  s.worst = v.back();
  return s;
}

void latency_figure(const std::string& what, const std::vector<double>& ms) {
  const Spread s = spread_of(ms);
  std::printf("%s: median %.3f ms, p95 %.3f ms, worst %.3f ms over %zu keys\n", what.c_str(),
              s.median, s.p95, s.worst, ms.size());
  bench::figure(what,
                bench::format("median %.3f ms, p95 %.3f ms (%zu keys)", s.median, s.p95, ms.size()),
                "median <= 1 ms", s.median <= 1.0);
}

// Types `key` and returns the milliseconds until the first byte of the answer.
double answer_ms(e2e::VtermPty& t, std::string_view key, const std::string& what) {
  const std::size_t mark = t.output_bytes();
  const auto typed = Clock::now();
  t.type(key);
  must(t.wait_for([&] { return t.output_bytes() > mark; }), what + ": no answer", t);
  return ms_between(typed, t.output_time(mark));
}

// --- The sessions. ------------------------------------------------------------

struct Bytes {
  std::size_t title = 0, road = 0, result = 0, info = 0, farewell = 0, end = 0;
  std::string road_range;
};

// Title, menu, info page, the latencies at the menu and in the first prompt.
void menu_session(int keys, Bytes& bytes) {
  e2e::VtermPty t;
  t.spawn(kBinary);
  must(t.wait_for([&] { return title_shown(t); }), "no title screen", t);
  settle(t);
  bytes.title = t.output_bytes();

  const Idle menu = idle_for(t, kIdleSpan);
  {
    // A second program, so that this one's counts stay those of the first visit.
    e2e::VtermPty u;
    u.spawn(kBinary);
    must(u.wait_for([&] { return title_shown(u); }), "no title screen", u);
    settle(u);
    const long switches = switches_over_info_tune(u);
    std::printf("context switches, all threads, key '2' -> info tune played out (no sound): %ld\n",
                switches);
    bench::figure("context switches while the info tune plays (all threads, no sound)",
                  bench::format("%ld", switches), "<= 40", switches <= 40);
  }
  const long rss = t.peak_rss_kib();
  std::printf("peak RSS at the title screen without sound: %ld KiB\n", rss);
  bench::figure("peak RSS at the title screen, no sound (VmHWM)", bench::format("%ld KiB", rss),
                "<= 2048 KiB", rss > 0 && rss <= 2048);
  idle_figure("idle at the menu", menu);

  const auto hold = std::chrono::microseconds(
      static_cast<long>(sound_capture::ticks_to_ms(release_ticks(TUNE_INFO)) * 1000));
  std::vector<double> menu_ms;
  for (int i = 0; i <= keys; ++i) {
    const std::size_t mark = t.output_bytes();
    const double ms = answer_ms(t, "2", "the menu key 2");
    must(t.wait_for([&] { return info_shown(t); }), "no info page", t);
    const auto shown = Clock::now();
    settle(t);
    if (i == 0) {
      // The first time: the bytes of the page and the wait that follows it.
      bytes.info = t.output_bytes() - mark;
      idle_figure("in the info screen's wait (from the page on, tune included)",
                  idle_for(t, kIdleSpan));
    } else {
      menu_ms.push_back(ms);
      std::this_thread::sleep_until(shown + hold + 20ms);
    }
    must(press_until(t, "x", [&] { return title_shown(t); }), "no title after the info page", t);
    settle(t);
  }
  latency_figure("key latency at the menu: '2' -> first bytes of the info page", menu_ms);

  t.type("1");
  must(t.wait_for_text(layout::kFrequencyPrompt.row, layout::kFrequencyPrompt.column,
                       std::string(layout::kFrequencyPrompt.text)),
       "no frequency prompt", t);
  must(t.wait_for([&] { return t.cursor().visible; }), "no cursor in the prompt", t);
  settle(t);
  std::vector<double> echo_ms;
  std::vector<std::size_t> echo_bytes;
  for (int i = 0; i < keys; ++i) {
    const char digit[2] = {static_cast<char>('0' + i % 10), '\0'};
    const std::size_t mark = t.output_bytes();
    echo_ms.push_back(answer_ms(t, digit, "a digit in the prompt"));
    must(t.wait_for_text(18, 60, digit), "the digit is not shown", t);
    settle(t, 10ms);
    echo_bytes.push_back(t.output_bytes() - mark);
    answer_ms(t, "\x7f", "Backspace in the prompt");
    must(t.wait_for([&] { return t.cell(18, 60).text == " "; }), "Backspace did not erase", t);
    settle(t, 10ms);
  }
  latency_figure("echo latency in the frequency prompt: digit -> its echo", echo_ms);
  std::sort(echo_bytes.begin(), echo_bytes.end());
  std::printf("bytes to echo a digit at the end of the entry: %zu to %zu (%zu keys)\n",
              echo_bytes.front(), echo_bytes.back(), echo_bytes.size());
  bench::figure(
      "bytes to echo one digit at the end of an entry",
      bench::format("%zu B (at most; at least %zu B)", echo_bytes.back(), echo_bytes.front()),
      "<= 3 B", echo_bytes.back() <= 3);
}

// The road typed ahead, again and again; then once more in two parts for the
// bytes, the closing question, the farewell screen and the end.
void road_session(int roads, Bytes& bytes) {
  e2e::VtermPty t;
  t.spawn(kBinary);
  must(t.wait_for([&] { return title_shown(t); }), "no title screen", t);
  settle(t);

  const int hold_ticks = release_ticks(TUNE_RESULT);
  const double hold_ms = sound_capture::ticks_to_ms(hold_ticks);
  std::vector<double> road_ms;
  std::vector<std::size_t> road_totals;  // road and result
  for (int i = 0; i < roads; ++i) {
    const std::size_t mark = t.output_bytes();
    const auto typed = Clock::now();
    t.type(kRoad);
    Clock::time_point done{};
    must(t.wait_for([&] {
      if (!closing_shown(t)) return false;
      done = t.output_time(t.output_bytes() - 1);
      return true;
    }),
         "the typed-ahead road did not reach the closing question", t);
    road_ms.push_back(ms_between(typed, done));
    settle(t);
    road_totals.push_back(t.output_bytes() - mark);
    t.type("j");
    must(t.wait_for([&] { return title_shown(t); }), "no title after j", t);
    settle(t);
  }
  const Spread s = spread_of(road_ms);
  std::sort(road_totals.begin(), road_totals.end());
  const std::size_t road_total = road_totals[road_totals.size() / 2];
  std::printf(
      "road typed ahead: first key -> closing question %.2f ms median (p95 %.2f ms) over %d roads,"
      " of which the result tune holds %d ticks = %.1f ms; %zu bytes median (%zu to %zu)\n",
      s.median, s.p95, roads, hold_ticks, hold_ms, road_total, road_totals.front(),
      road_totals.back());
  bench::figure(
      "calculation road typed ahead: first key -> closing question",
      bench::format("%.2f ms median, p95 %.2f ms (%.2f - %.1f ms hold of %d ticks; %d roads)",
                    s.median - hold_ms, s.p95 - hold_ms, s.median, hold_ms, hold_ticks, roads),
      "- (hold subtracted)");

  // Keys that come faster than the program takes them are drawn together, so a
  // road typed ahead, result and all, can take fewer bytes than the result
  // alone after the road was typed: both are shown.
  std::size_t mark = t.output_bytes();
  t.type(kRoad.substr(0, kRoad.size() - 1));
  must(t.wait_for_text(22, 60, "1"), "no answer at the core prompt", t);
  settle(t);
  const std::size_t road_alone = t.output_bytes() - mark;
  mark = t.output_bytes();
  t.type("\r");
  must(t.wait_for([&] { return closing_shown(t); }), "no closing question", t);
  settle(t);
  bytes.result = t.output_bytes() - mark;
  bytes.road = road_alone;
  bytes.road_range = bench::format("typed ahead with the result: %zu B median, %zu to %zu",
                                   road_total, road_totals.front(), road_totals.back());
  std::printf("road in two parts: %zu + %zu bytes (typed ahead in one: %zu)\n", road_alone,
              bytes.result, road_total);

  idle_figure("at the closing question", idle_for(t, kIdleSpan));

  mark = t.output_bytes();
  t.type("n");
  must(t.wait_for([&] { return farewell_shown(t); }), "no farewell screen", t);
  settle(t);
  bytes.farewell = t.output_bytes() - mark;
  idle_figure("in the farewell screen's wait", idle_for(t, kIdleSpan));

  mark = t.output_bytes();
  t.type(" ");
  const e2e::ExitResult end = t.wait_exit();
  bytes.end = t.output_bytes() - mark;
  const bool clean = !end.timed_out && WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0;
  std::printf("the end after the farewell: %s, %zu bytes\n", clean ? "exit code 0" : "NOT clean",
              bytes.end);
  if (!clean) bench::figure("program end after the farewell key", "not exit code 0", "0", false);
}

// The peak resident set once a tune has played through a private sound server.
void sound_session() {
  sound_capture::PrivateSoundServer server;
  if (const std::string why = server.start(); !why.empty()) {
    std::printf("no private sound server: %s\n", why.c_str());
    bench::figure("peak RSS after a tune, with sound (VmHWM)", "not measured: no sound server");
    return;
  }
  sound_capture::MonitorRecorder recorder;
  const bool recording = recorder.start(server);
  long rss_title = 0, rss_tune = 0, switches = 0;
  {
    e2e::VtermPty t;
    t.spawn(kBinary, {}, server.env());
    must(t.wait_for([&] { return title_shown(t); }), "no title screen (with sound)", t);
    settle(t);
    rss_title = t.peak_rss_kib();
    switches = switches_over_info_tune(t);
    std::this_thread::sleep_for(1000ms);  // the tune has played out
    rss_tune = t.peak_rss_kib();
  }
  recorder.stop();
  const auto& samples = recorder.samples();
  const bool heard =
      recording && std::any_of(samples.begin(), samples.end(), [](auto s) { return s != 0; });
  std::printf("with sound: peak RSS %ld KiB at the title, %ld KiB after the info tune (%s)\n",
              rss_title, rss_tune, heard ? "the tune reached the sink" : "NO sound at the sink");
  bench::figure("peak RSS after a tune, with sound (VmHWM)",
                bench::format("%ld KiB%s", rss_tune, heard ? "" : " (no sound reached the sink)"));
  std::printf("context switches, all threads, the info tune with sound: %ld\n", switches);
  bench::figure("context switches while the info tune plays, with sound (all threads)",
                bench::format("%ld (the sound library's threads included)", switches));
}

}  // namespace

int main(int argc, char** argv) {
  const int keys = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  const int roads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  Bytes bytes;
  menu_session(keys, bytes);
  road_session(roads, bytes);
  sound_session();

  std::printf("bytes sent: title %zu, road %zu, result %zu, info %zu, farewell %zu, end %zu\n",
              bytes.title, bytes.road, bytes.result, bytes.info, bytes.farewell, bytes.end);
  bench::figure("bytes sent: title screen (exec -> complete, with the start-up questions)",
                bench::format("%zu B", bytes.title));
  bench::figure("bytes sent: calculation road (up to the last Enter)",
                bench::format("%zu B (%s)", bytes.road, bytes.road_range.c_str()));
  bench::figure("bytes sent: result screen (last Enter -> closing question)",
                bench::format("%zu B", bytes.result));
  bench::figure("bytes sent: info screen", bench::format("%zu B", bytes.info));
  bench::figure("bytes sent: farewell screen (before its key)",
                bench::format("%zu B", bytes.farewell));
  return 0;
}
