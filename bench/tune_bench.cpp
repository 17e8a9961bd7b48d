// Tunes on the sound card, measured: a private sound server with a null sink is
// recorded while the player plays each tune three times (the first one while
// it connects). For every tune: the hold of play_tune against its release
// point, each recorded tone and silence against the schedule, the frequencies,
// and the latency from the tune's start to its first sound in the recording
// (our output plus the recorder's capture). Then the memory the sound library
// adds and the CPU used while no tune plays. Prints figures; asserts nothing.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench_figures.h"
#include "sound_capture.h"
#include "speaker.h"
#include "system_speaker.h"
#include "tune.h"
#include "tune_player.h"
#include "tunes.h"

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// One note after the tune, queued behind it, so the tune's last silence has an end.
constexpr std::string_view kMarker = "L12O2A";  // 440 Hz, unlike any tune note

struct Play {
  std::string_view name;
  std::string_view text;
  int round;
  SteadyClock::time_point start;
  double hold_ms;
};

long rss_kib() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
    status.ignore(4096, '\n');
  }
  return -1;
}

double cpu_ms() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

double idle_cpu_percent(std::chrono::seconds span) {
  const double before = cpu_ms();
  std::this_thread::sleep_for(span);
  return (cpu_ms() - before) / (std::chrono::duration<double, std::milli>(span).count()) * 100.0;
}

}  // namespace

int main() {
  sound_capture::PrivateSoundServer server;
  if (const std::string why = server.start(); !why.empty()) {
    std::printf("tune_bench: no private sound server: %s\n", why.c_str());
    return 1;
  }
  server.use_from_this_process();
  if (!server.keep_sink_busy()) {
    std::printf("tune_bench: pacat could not be started\n");
    return 1;
  }
  std::this_thread::sleep_for(2500ms);
  sound_capture::MonitorRecorder recorder;
  if (!recorder.start(server)) {
    std::printf("tune_bench: parec gave no samples\n");
    return 1;
  }

  const long rss_before = rss_kib();
  std::vector<Play> plays;
  long rss_after = 0;
  double cpu_lingering = 0, cpu_idle = 0;
  {
    TunePlayer player(platform::open_system_speaker());
    const struct {
      std::string_view name, text;
    } tunes[] = {
        {"TUNE_INFO", TUNE_INFO}, {"TUNE_RESULT", TUNE_RESULT}, {"TUNE_FAREWELL", TUNE_FAREWELL}};
    for (int round = 1; round <= 3; ++round) {
      for (const auto& t : tunes) {
        const auto t0 = SteadyClock::now();
        player.play_tune(t.text);
        const auto t1 = SteadyClock::now();
        player.play_tune(kMarker);
        plays.push_back({t.name, t.text, round, t0,
                         std::chrono::duration<double, std::milli>(t1 - t0).count()});
        std::this_thread::sleep_for(900ms);  // all played, with silence after it
        player.reset_settings();
      }
    }
    rss_after = rss_kib();
    recorder.stop();                       // its reader thread would count as ours
    cpu_lingering = idle_cpu_percent(3s);  // the connection is still kept
    std::this_thread::sleep_for(3s);
    cpu_idle = idle_cpu_percent(3s);  // disconnected
  }
  const auto runs = sound_capture::split_runs(recorder.samples());

  std::printf("Tunes on a null sink, recorded from its monitor (48 kHz); 1 tick = %.3f ms\n\n",
              sound_capture::ticks_to_ms(1));
  std::printf("%-13s %5s  %9s %9s %8s  %5s %5s  %9s %9s  %8s %8s\n", "tune", "round", "hold ms",
              "release", "err ms", "tones", "rests", "worst", "worst", "freq", "latency");
  std::printf("%-13s %5s  %9s %9s %8s  %5s %5s  %9s %9s  %8s %8s\n", "", "", "measured", "ms", "",
              "", "", "tone tk", "rest tk", "err %", "ms");

  struct PerTune {
    double length_ticks = 0, release_ms = 0;
    int rounds = 0;
  };
  std::map<std::string_view, PerTune> per_tune;
  std::size_t at = 0;
  double worst_length = 0, worst_release_ms = 0, worst_freq = 0;
  std::vector<double> latencies;
  bool complete = true;
  for (const Play& p : plays) {
    TuneSettings settings;
    const std::vector<ToneEntry> schedule = read_tune(p.text, settings);
    int release_ticks = 0;
    {
      ToneQueue q;
      for (const ToneEntry& e : schedule) q.push(e);
      q.start();
      while (!q.released()) {
        q.tone_tick();
        ++release_ticks;
      }
    }
    const double release_ms = sound_capture::ticks_to_ms(release_ticks);
    // The tune's entries, then the marker's tone, then the long silence after it.
    // (The silence after the very last marker has no end and is not a run.)
    if (at + schedule.size() + 1 > runs.size()) {
      complete = false;
      break;
    }
    double tone_dev = 0, rest_dev = 0, freq_err = 0;
    int tones = 0, rests = 0;
    for (std::size_t i = 0; i < schedule.size(); ++i) {
      const auto& r = runs[at + i];
      const ToneEntry& e = schedule[i];
      const bool is_tone = e.kind == ToneEntry::Kind::kTone;
      if (r.tone != is_tone) complete = false;
      const double dev = r.ticks() - e.ticks;
      if (std::fabs(dev) > 0.1) {
        std::printf(
            "  (entry %zu of the next line: %s of %zu samples = %.2f ticks, scheduled %d)\n", i + 1,
            r.tone ? "tone" : "silence", r.length, r.ticks(), e.ticks);
      }
      if (is_tone) {
        ++tones;
        if (std::fabs(dev) > std::fabs(tone_dev)) tone_dev = dev;
        const double hz = 1193182.0 / e.divisor;
        freq_err = std::max(freq_err, std::fabs(r.hz - hz) / hz * 100.0);
      } else {
        ++rests;
        if (std::fabs(dev) > std::fabs(rest_dev)) rest_dev = dev;
      }
    }
    const double latency_ms =
        std::chrono::duration<double, std::milli>(recorder.time_of(runs[at].begin) - p.start)
            .count() -
        sound_capture::ticks_to_ms(1);
    latencies.push_back(latency_ms);
    at += schedule.size() + 2;
    worst_length = std::max({worst_length, std::fabs(tone_dev), std::fabs(rest_dev)});
    worst_release_ms = std::max(worst_release_ms, std::fabs(p.hold_ms - release_ms));
    worst_freq = std::max(worst_freq, freq_err);
    PerTune& tune = per_tune[p.name];
    tune.length_ticks = std::max({tune.length_ticks, std::fabs(tone_dev), std::fabs(rest_dev)});
    tune.release_ms = std::max(tune.release_ms, std::fabs(p.hold_ms - release_ms));
    ++tune.rounds;
    std::printf("%-13.*s %5d  %9.2f %9.2f %+8.3f  %5d %5d  %+9.2f %+9.2f  %8.3f %8.1f\n",
                static_cast<int>(p.name.size()), p.name.data(), p.round, p.hold_ms, release_ms,
                p.hold_ms - release_ms, tones, rests, tone_dev, rest_dev, freq_err, latency_ms);
  }
  if (!complete) std::printf("\nThe recording does not hold every tune as expected.\n");

  std::sort(latencies.begin() + 1, latencies.end());
  const double warm_median = latencies.size() > 1 ? latencies[latencies.size() / 2] : 0;
  std::printf("\nworst length deviation     %.2f ticks (goal: within 1)\n", worst_length);
  std::printf("worst release error        %.3f ms = %.3f ticks (goal: within 1 tick)\n",
              worst_release_ms, worst_release_ms / sound_capture::ticks_to_ms(1));
  std::printf("worst frequency error      %.3f %%\n", worst_freq);
  // The monitor sees a sample when the null sink renders it, which is up to its
  // latency (10 ms here) before it would leave a sound card; the times of the
  // recorder's reads place a sample within a few ms.
  std::printf("latency to the monitor     first tune %.1f ms (connecting to the server)\n",
              latencies.empty() ? 0.0 : latencies.front());
  std::printf("                           later tunes median %.1f ms, spread %.1f ms\n",
              warm_median, latencies.size() > 2 ? latencies.back() - latencies[1] : 0.0);
  std::printf("memory after the tunes     +%ld KiB resident (sound library and its threads)\n",
              rss_after - rss_before);
  std::printf(
      "CPU while no tune plays    %.2f %% (connection kept), %.2f %% (after it is closed)\n",
      cpu_lingering, cpu_idle);

  const double tick_ms = sound_capture::ticks_to_ms(1);
  for (std::string_view name : {"TUNE_INFO", "TUNE_RESULT", "TUNE_FAREWELL"}) {
    const std::string tune(name);
    const auto found = per_tune.find(name);
    if (found == per_tune.end()) {
      bench::figure(tune + ": tone/silence lengths vs schedule", "not recorded", "<= 1 tick",
                    false);
      continue;
    }
    const PerTune& t = found->second;
    bench::figure(tune + ": worst tone/silence length vs schedule",
                  bench::format("%.2f ticks (%d plays)", t.length_ticks, t.rounds), "<= 1 tick",
                  complete && t.length_ticks <= 1.0);
    bench::figure(tune + ": release error (hold vs release point)",
                  bench::format("%.3f ms", t.release_ms),
                  bench::format("<= 1 tick (%.3f ms)", tick_ms), t.release_ms <= tick_ms);
  }
  if (!complete) bench::figure("tunes: the recording holds every tune", "no", "yes", false);
  if (latencies.size() > 2) {
    bench::figure("tunes: latency, start -> sound at the null sink's monitor (renders ahead)",
                  bench::format("%.1f ms median, spread %.1f ms (first %.1f ms)", warm_median,
                                latencies.back() - latencies[1], latencies.front()),
                  "constant");
  }
  return 0;
}
