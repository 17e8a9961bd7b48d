// The speaker on the sound card, through the sound server's simple API, which
// is loaded at run time: nothing audio-related is linked, and without a server
// the program runs the same, silently. The server's client library logs to
// stderr, which would corrupt the screen; it is sent to syslog before any use.
//
// An audio thread renders the schedule the player hands over: every change of
// tone lands on the sample of its tick, so lengths are sample-exact and only a
// constant latency remains. The thread and the library come with the first
// tune; while nothing plays the thread sleeps on its condition variable.
#include <dlfcn.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "signals.h"
#include "system_speaker.h"
#include "timer.h"

namespace platform {
namespace {

// --- The few declarations of the simple API that are used. -------------------

struct pa_simple;
struct PaSampleSpec {
  int format;
  std::uint32_t rate;
  std::uint8_t channels;
};
struct PaBufferAttr {
  std::uint32_t maxlength;
  std::uint32_t tlength;
  std::uint32_t prebuf;
  std::uint32_t minreq;
  std::uint32_t fragsize;
};
struct PaLogTarget {
  int type;
  char* file;
};
constexpr int kSampleS16Le = 3;
constexpr int kSampleS16Be = 4;
constexpr int kStreamPlayback = 1;
constexpr int kLogToSyslog = 1;
constexpr std::uint32_t kServerDefault = 0xFFFFFFFFu;

using SimpleNewFn = pa_simple* (*)(const char* server, const char* name, int direction,
                                   const char* device, const char* stream_name,
                                   const PaSampleSpec* sample_format, const void* channel_map,
                                   const PaBufferAttr* attr, int* error);
using SimpleFreeFn = void (*)(pa_simple*);
using SimpleWriteFn = int (*)(pa_simple*, const void* data, std::size_t bytes, int* error);
using SimpleFlushFn = int (*)(pa_simple*, int* error);
using LogSetTargetFn = int (*)(PaLogTarget*);

struct SoundLibrary {
  SimpleNewFn open = nullptr;
  SimpleFreeFn close = nullptr;
  SimpleWriteFn write = nullptr;
  SimpleFlushFn flush = nullptr;

  // Loads the library and looks up every function; false when one is missing.
  // The handle is kept for the whole run.
  bool load() {
    void* handle = ::dlopen("libpulse-simple.so.0", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return false;
    // Found among the library's dependencies; without it errors would reach stderr.
    if (auto set_target = reinterpret_cast<LogSetTargetFn>(::dlsym(handle, "pa_log_set_target"))) {
      PaLogTarget target{kLogToSyslog, nullptr};
      set_target(&target);
    }
    open = reinterpret_cast<SimpleNewFn>(::dlsym(handle, "pa_simple_new"));
    close = reinterpret_cast<SimpleFreeFn>(::dlsym(handle, "pa_simple_free"));
    write = reinterpret_cast<SimpleWriteFn>(::dlsym(handle, "pa_simple_write"));
    flush = reinterpret_cast<SimpleFlushFn>(::dlsym(handle, "pa_simple_flush"));
    return open != nullptr && close != nullptr && write != nullptr && flush != nullptr;
  }
};

// --- Rendering. -------------------------------------------------------------

constexpr std::uint64_t kRate = 48000;
constexpr std::size_t kChunk = 240;                // 5 ms: how soon a stop is heard
constexpr std::uint32_t kBufferMs = 30;            // asked of the server: the latency
constexpr std::uint64_t kTailSamples = kRate / 4;  // silence kept flowing after a tune
constexpr auto kLinger = std::chrono::seconds(5);  // connection kept for the next tune
constexpr auto kTooLate = std::chrono::milliseconds(250);
constexpr std::int16_t kAmplitude = 6000;
// Above 20 kHz nothing is heard (the silence divisor 18 is 66 kHz); rendering it
// at 48 kHz would only alias into the audible range.
constexpr std::uint16_t kLowestAudibleDivisor = 60;

constexpr std::uint64_t sample_of_tick(std::uint64_t tick) {
  return tick * kTickPeriods * kRate / kTimerHz;
}

struct Segment {
  std::uint64_t playback;
  std::uint64_t start_tick;
  std::uint16_t divisor;
  std::uint16_t ticks;
};

struct Shared {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Segment> queued;
  std::uint64_t playbacks = 0;  // begin() calls
  std::chrono::steady_clock::time_point playback_began{};
  std::uint64_t stops = 0;
  bool quit = false;
  bool exited = false;
};

// The stream timeline: samples written so far, and where the current
// playback's tick 0 lies on it.
class SampleRenderer {
 public:
  bool busy() const { return !segments_.empty() || tail_ > 0; }
  void add(const Segment& s) { segments_.push_back(s); }
  void drop() {
    segments_.clear();
    tail_ = 0;
  }

  void render(std::int16_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = next();
  }

 private:
  std::int16_t next() {
    const std::uint64_t p = position_++;
    while (!segments_.empty()) {
      const Segment& s = segments_.front();
      if (s.playback != playback_) {
        // A new playback: its tick 0 is here.
        playback_ = s.playback;
        origin_ = p;
        started_ = false;
      }
      std::uint64_t begin = origin_ + sample_of_tick(s.start_tick);
      if (!started_ && begin < p) {
        // Handed over after its sample had gone out as silence: the rest of the
        // playback moves back, so lengths stay exact.
        origin_ += p - begin;
        begin = p;
      }
      const std::uint64_t end = origin_ + sample_of_tick(s.start_tick + s.ticks);
      if (p >= end) {
        segments_.pop_front();
        started_ = false;
        if (segments_.empty()) tail_ = kTailSamples;
        continue;
      }
      if (p < begin) return 0;
      started_ = true;
      return wave(s.divisor, p - begin);
    }
    if (tail_ > 0) --tail_;
    return 0;
  }

  // The timer's square wave: high for the first half of each period of
  // `divisor` timer clocks, exact in integers.
  static std::int16_t wave(std::uint16_t divisor, std::uint64_t k) {
    if (divisor < kLowestAudibleDivisor) return 0;
    const std::uint64_t period = std::uint64_t{divisor} * kRate;
    return (k * kTimerHz) % period < period / 2 ? kAmplitude
                                                : static_cast<std::int16_t>(-kAmplitude);
  }

  std::deque<Segment> segments_;
  std::uint64_t position_ = 0;
  std::uint64_t origin_ = 0;
  std::uint64_t playback_ = 0;
  bool started_ = false;
  std::uint64_t tail_ = 0;
};

// The audio thread: it alone touches the library, the stream and the renderer;
// what it shares with the player it takes under the shared mutex.
class AudioThread {
 public:
  explicit AudioThread(std::shared_ptr<Shared> shared)
      : shared_(std::move(shared)), chunk_(kChunk) {}

  void run() {
    std::unique_lock lock(shared_->mutex);
    while (await_work(lock)) {
      const Work work = take_work();
      lock.unlock();
      if (work.flush) {
        int error = 0;
        library_.flush(stream_, &error);
      }
      if (stream_ == nullptr && work.new_playback) connect(work);
      if (stream_ != nullptr && renderer_.busy())
        render_chunk(work.playback);
      else if (stream_ == nullptr)
        renderer_.drop();
      lock.lock();
    }
    lock.unlock();
    if (stream_ != nullptr) library_.close(stream_);
    lock.lock();
    shared_->exited = true;
    shared_->wake.notify_all();
  }

 private:
  struct Work {
    bool flush = false;         // a stop: what the server holds goes too
    bool new_playback = false;  // segments came that are to be heard
    std::uint64_t playback = 0;
    std::chrono::steady_clock::time_point began{};
  };

  // Sleeps while nothing is left to render until there is work; a connection
  // that stays unused for kLinger is closed meanwhile. False: the thread ends.
  bool await_work(std::unique_lock<std::mutex>& lock) {
    const auto has_work = [&] {
      return shared_->quit || !shared_->queued.empty() || shared_->stops != stops_seen_;
    };
    while (!renderer_.busy()) {
      if (stream_ == nullptr) {
        shared_->wake.wait(lock, has_work);
        break;
      }
      if (shared_->wake.wait_for(lock, kLinger, has_work)) break;
      lock.unlock();
      library_.close(stream_);
      stream_ = nullptr;
      lock.lock();
    }
    return !shared_->quit;
  }

  // Under the shared mutex: the stops and the segments handed over.
  Work take_work() {
    Work work;
    if (shared_->stops != stops_seen_) {
      stops_seen_ = shared_->stops;
      renderer_.drop();
      work.flush = stream_ != nullptr;
    }
    for (const Segment& s : shared_->queued) {
      if (s.playback == failed_playback_) continue;
      renderer_.add(s);
      work.new_playback = true;
    }
    shared_->queued.clear();
    work.playback = shared_->playbacks;
    work.began = shared_->playback_began;
    return work;
  }

  // Opens the stream for a new playback, loading the library the first time.
  void connect(const Work& work) {
    if (library_state_ == Library::kNotLoaded)
      library_state_ = library_.load() ? Library::kLoaded : Library::kMissing;
    if (library_state_ == Library::kLoaded) {
      const PaSampleSpec sample_format{
          std::endian::native == std::endian::little ? kSampleS16Le : kSampleS16Be,
          static_cast<std::uint32_t>(kRate), 1};
      const PaBufferAttr attr{kServerDefault,
                              static_cast<std::uint32_t>(kRate * kBufferMs / 1000 * 2),
                              kServerDefault, kServerDefault, kServerDefault};
      int error = 0;
      stream_ = library_.open(nullptr, "ravudivu", kStreamPlayback, nullptr, "Töne", &sample_format,
                              nullptr, &attr, &error);
    }
    // A tune that has sounded in the program long ago is not played any more.
    if (stream_ == nullptr || std::chrono::steady_clock::now() - work.began > kTooLate) {
      renderer_.drop();
      failed_playback_ = work.playback;
    }
  }

  void render_chunk(std::uint64_t playback) {
    renderer_.render(chunk_.data(), chunk_.size());
    int error = 0;
    if (library_.write(stream_, chunk_.data(), chunk_.size() * sizeof(std::int16_t), &error) < 0) {
      // The server went away: silence for the rest of this playback.
      library_.close(stream_);
      stream_ = nullptr;
      renderer_.drop();
      failed_playback_ = playback;
    }
  }

  std::shared_ptr<Shared> shared_;
  SoundLibrary library_;
  enum class Library { kNotLoaded, kLoaded, kMissing } library_state_ = Library::kNotLoaded;
  pa_simple* stream_ = nullptr;
  SampleRenderer renderer_;
  std::uint64_t stops_seen_ = 0;
  std::uint64_t failed_playback_ = 0;  // the playback that lost its connection: dropped
  std::vector<std::int16_t> chunk_;
};

void run_audio(std::shared_ptr<Shared> shared) {
  // Loading the library takes much stack: a crash there must still hand back.
  const signals::AlternateStack crash_stack;
  AudioThread(std::move(shared)).run();
}

std::atomic<bool> left_running{false};

class PulseSpeaker final : public Speaker {
 public:
  PulseSpeaker() : shared_(std::make_shared<Shared>()) {}

  ~PulseSpeaker() override {
    std::unique_lock lock(shared_->mutex);
    shared_->quit = true;
    shared_->wake.notify_all();
    if (!audio_.joinable()) return;
    // A server that hangs must not hold up the end of the program.
    const bool exited =
        shared_->wake.wait_for(lock, std::chrono::seconds(1), [&] { return shared_->exited; });
    lock.unlock();
    if (exited) {
      audio_.join();
    } else {
      left_running.store(true);
      audio_.detach();
    }
  }

  void begin() override {
    std::lock_guard lock(shared_->mutex);
    if (!audio_.joinable()) {
      audio_ = std::thread([shared = shared_] {
        // Out of memory in there: silence, and nothing may leave the thread.
        try {
          run_audio(shared);
        } catch (...) {
          std::lock_guard guard(shared->mutex);
          shared->exited = true;
          shared->wake.notify_all();
        }
      });
    }
    ++shared_->playbacks;
    shared_->playback_began = std::chrono::steady_clock::now();
  }

  void play(std::uint64_t start_tick, std::uint16_t divisor, std::uint16_t ticks) override {
    std::lock_guard lock(shared_->mutex);
    shared_->queued.push_back({shared_->playbacks, start_tick, divisor, ticks});
    shared_->wake.notify_all();
  }

  void stop(std::uint64_t) override {
    std::lock_guard lock(shared_->mutex);
    shared_->queued.clear();
    ++shared_->stops;
    shared_->wake.notify_all();
  }

 private:
  std::shared_ptr<Shared> shared_;  // shared with the audio thread, which may outlive us
  std::thread audio_;
};

}  // namespace

bool sound_thread_left_running() {
  return left_running.load();
}

std::unique_ptr<Speaker> open_system_speaker() {
  return std::make_unique<PulseSpeaker>();
}

}  // namespace platform
