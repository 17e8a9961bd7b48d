// The title frame: time from exec to the complete title screen and the bytes it
// took, against a reference program that writes the same cells in one write(),
// in the same run and the same emulated terminal; and the program's peak
// resident set at the title screen. Prints figures; asserts nothing.
//
//   frame_bench [runs]          (default 61)
//   frame_bench --reference F   the reference: writes file F in one write(), waits for a key
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "title_expectations.h"
#include "vterm_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

int reference_main(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string frame = bytes.str();
  if (::write(STDOUT_FILENO, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size()))
    return 1;
  char key;
  return ::read(STDIN_FILENO, &key, 1) == 1 ? 0 : 1;
}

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

// The plain way to draw the cells in one go: hide the cursor, clear to black,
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
  if (argc == 3 && std::strcmp(argv[1], "--reference") == 0) return reference_main(argv[2]);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 61;

  // The program's title, as the emulator shows it, becomes the reference's frame.
  Snapshot title;
  {
    e2e::VtermPty t;
    t.spawn(RAVUDIVU_BINARY);
    if (!t.wait_for([&] { return e2e::title_mismatches(t).empty(); })) {
      std::fprintf(stderr, "no title screen:\n%s%s\n", e2e::title_mismatches(t).c_str(),
                   t.dump().c_str());
      return 1;
    }
    title = snapshot(t);
  }
  const std::string reference = reference_bytes(title);
  char path[] = "/tmp/frame_bench_XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0 ||
      ::write(fd, reference.data(), reference.size()) != static_cast<ssize_t>(reference.size())) {
    std::perror("frame_bench: temporary file");
    return 1;
  }
  ::close(fd);

  std::vector<double> program_ms, reference_ms;
  std::size_t program_bytes = 0, reference_out = 0;
  long rss = 0;
  for (int i = 0; i < runs; ++i) {
    const Run p = run_once(RAVUDIVU_BINARY, {},
                           [](const e2e::VtermPty& t) { return e2e::title_mismatches(t).empty(); });
    const Run r = run_once(argv[0], {"--reference", path},
                           [&](const e2e::VtermPty& t) { return shows(t, title); });
    program_ms.push_back(p.ms);
    reference_ms.push_back(r.ms);
    program_bytes = std::max(program_bytes, p.bytes);
    reference_out = r.bytes;
    rss = std::max(rss, p.rss_kib);
  }
  ::unlink(path);

  const double pm = median(program_ms), rm = median(reference_ms);
  std::printf("title frame, %d runs each, medians\n", runs);
  std::printf(
      "  time exec -> complete frame: ravudivu %.2f ms, reference %.2f ms, ratio %.3f "
      "(goal <= 1.10)\n",
      pm, rm, pm / rm);
  std::printf(
      "  bytes to the complete frame: ravudivu %zu, reference %zu, ratio %.3f "
      "(goal <= 1.15)\n",
      program_bytes, reference_out, static_cast<double>(program_bytes) / reference_out);
  std::printf("  peak RSS at the title screen (VmHWM): %ld KiB (goal <= 4096 KiB)\n", rss);

  const double bytes_ratio = static_cast<double>(program_bytes) / reference_out;
  bench::figure("title frame: time exec -> complete frame / reference",
                bench::format("%.3f (%.2f vs %.2f ms, median of %d)", pm / rm, pm, rm, runs),
                "<= 1.10", pm / rm <= 1.10);
  bench::figure("title frame: bytes / reference",
                bench::format("%.3f (%zu vs %zu B)", bytes_ratio, program_bytes, reference_out),
                "<= 1.15", bytes_ratio <= 1.15);
  return 0;
}
