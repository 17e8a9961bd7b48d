// The title frame: time from exec to the complete title screen, against the
// floor (bench/title_floor.c, a static C program that writes the same bytes in
// one write() and waits for a key), run alternately in the same run and the
// same emulated terminal, with the same floor linked dynamically beside them;
// the bytes, and the peak resident set of the program and the floor when the
// frame is complete. Also the bytes against a plain full drawing of the
// same cells. Prints figures; asserts nothing.
//
//   frame_bench [runs]          (default 301, at least 31)
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "title_expectations.h"
#include "vterm_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Snapshot {
  std::vector<e2e::VtCell> cells;  // 25 x 80
};

Snapshot snapshot(const e2e::VtermPty& t) {
  Snapshot s;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) s.cells.push_back(t.cell(row, column));
  return s;
}

bool blank(const e2e::VtCell& c) {
  return c.text == " ";
}

bool shows(const e2e::VtermPty& t, const Snapshot& s) {
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const e2e::VtCell& want = s.cells[(row - 1) * 80 + (column - 1)];
      const e2e::VtCell got = t.cell(row, column);
      if (got.text != want.text || got.bg != want.bg) return false;
      if (!blank(want) && (got.fg != want.fg || got.blink != want.blink)) return false;
    }
  }
  return true;
}

int ansi(int palette) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[palette & 7] + (palette >= 8 ? 60 : 0);
}

// The plain way to draw the cells in one go, for the bytes only: hide the cursor, clear to black,
// each row from its start up to its last cell that is not a black blank, a
// full SGR wherever the colours change.
std::string reference_bytes(const Snapshot& s) {
  std::string out = "\x1b[?25l\x1b[0;40m\x1b[2J";
  for (int row = 1; row <= 25; ++row) {
    int last = 0;
    for (int column = 1; column <= 80; ++column) {
      const e2e::VtCell& c = s.cells[(row - 1) * 80 + (column - 1)];
      if (!blank(c) || c.bg != 0) last = column;
    }
    if (last == 0) continue;
    out += "\x1b[" + std::to_string(row) + "H";
    std::string pen;
    for (int column = 1; column <= last; ++column) {
      const e2e::VtCell& c = s.cells[(row - 1) * 80 + (column - 1)];
      const std::string want = "\x1b[0;" + std::string(c.blink ? "5;" : "") +
                               std::to_string(30 + ansi(std::max(c.fg, 0))) + ";" +
                               std::to_string(40 + ansi(std::max(c.bg, 0))) + "m";
      if (want != pen) {
        out += want;
        pen = want;
      }
      out += c.text;
    }
  }
  return out;
}

struct Run {
  double ms = 0;
  std::size_t bytes = 0;
  long rss_kib = 0;
};

template <typename Done>
Run run_once(const std::string& path, const std::vector<std::string>& args, Done done) {
  e2e::VtermPty t;
  const auto start = Clock::now();
  t.spawn(path, args);
  Run r;
  if (!t.wait_for([&] { return done(t); })) {
    std::fprintf(stderr, "%s: the frame did not come%s\n", path.c_str(), t.dump().c_str());
    std::exit(1);
  }
  r.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  r.bytes = t.output_bytes();
  r.rss_kib = t.peak_rss_kib();
  return r;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(31, std::atoi(argv[1])) : 301;

  // The program's bytes up to its complete title become the floor's frame.
  Snapshot title;
  std::string frame;
  {
    e2e::VtermPty t;
    t.spawn(RAVUDIVU_BINARY);
    if (!t.wait_for([&] { return e2e::title_mismatches(t).empty(); })) {
      std::fprintf(stderr, "no title screen:\n%s%s\n", e2e::title_mismatches(t).c_str(),
                   t.dump().c_str());
      return 1;
    }
    frame = t.output();
    title = snapshot(t);
  }
  char path[] = "/tmp/frame_bench_XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0 || ::write(fd, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) {
    std::perror("frame_bench: temporary file");
    return 1;
  }
  ::close(fd);

  std::vector<double> program_ms, floor_ms, dynamic_ms;
  std::size_t program_bytes = 0, floor_bytes = 0;
  long program_rss = 0, floor_rss = 0;
  for (int i = 0; i < runs; ++i) {
    const Run p = run_once(RAVUDIVU_BINARY, {},
                           [](const e2e::VtermPty& t) { return e2e::title_mismatches(t).empty(); });
    const Run f = run_once(TITLE_FLOOR_BINARY, {path},
                           [&](const e2e::VtermPty& t) { return shows(t, title); });
    const Run d = run_once(TITLE_FLOOR_DYNAMIC_BINARY, {path},
                           [&](const e2e::VtermPty& t) { return shows(t, title); });
    dynamic_ms.push_back(d.ms);
    program_ms.push_back(p.ms);
    floor_ms.push_back(f.ms);
    program_bytes = std::max(program_bytes, p.bytes);
    floor_bytes = std::max(floor_bytes, f.bytes);
    program_rss = std::max(program_rss, p.rss_kib);
    floor_rss = std::max(floor_rss, f.rss_kib);
  }
  ::unlink(path);

  const double pm = median(program_ms), fm = median(floor_ms), dm = median(dynamic_ms);
  const std::size_t plain = reference_bytes(title).size();
  const double plain_ratio = static_cast<double>(program_bytes) / static_cast<double>(plain);
  std::printf("title frame, %d runs each, alternating, medians\n", runs);
  std::printf("  time exec -> complete frame: ravudivu %.3f ms, floor %.3f ms, ratio %.3f\n", pm,
              fm, pm / fm);
  std::printf("  the floor linked dynamically: %.3f ms, ratio %.3f to the static floor\n", dm,
              dm / fm);
  std::printf("  bytes to the complete frame: ravudivu %zu, floor %zu; a plain full drawing %zu\n",
              program_bytes, floor_bytes, plain);
  std::printf("  peak RSS when the frame is complete (VmHWM): ravudivu %ld KiB, floor %ld KiB\n",
              program_rss, floor_rss);

  bench::figure("title frame: time exec -> complete frame / static C floor",
                bench::format("%.2fx (%.3f vs %.3f ms, median of %d each)", pm / fm, pm, fm, runs),
                "<= 1.3x", pm / fm <= 1.3);
  bench::figure("title frame: the same C floor linked dynamically / static floor",
                bench::format("%.2fx (%.3f ms; the loader's share of the distance)", dm / fm, dm));
  // A program that may load the sound library cannot be static: its own floor
  // is the dynamic one.
  bench::figure("title frame: time exec -> complete frame / dynamic C floor",
                bench::format("%.2fx (%.3f vs %.3f ms, median of %d each)", pm / dm, pm, dm, runs),
                "<= 1.15x", pm / dm <= 1.15);
  bench::figure("title frame: bytes (ravudivu = floor) / a plain full drawing",
                bench::format("%.3f (%zu, floor %zu, plain %zu B)", plain_ratio, program_bytes,
                              floor_bytes, plain),
                "<= 1.15", plain_ratio <= 1.15 && floor_bytes == program_bytes);
  bench::figure("title frame: peak RSS when complete, ravudivu (floor)",
                bench::format("%ld KiB (%ld KiB)", program_rss, floor_rss));
  return 0;
}
