// A private sound server with a null sink, a recorder of what that sink plays,
// and the analysis of the recording into tones and silences. Used by the sound
// tests and by the tune benchmark.
//
// Needs the sound server and its command-line clients (Debian: pulseaudio,
// pulseaudio-utils). Works as root: the server runs with -n (no default
// script) and a socket in a temporary directory that is removed at the end.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace sound_capture {

inline constexpr int kRate = 48000;
inline constexpr char kPackages[] = "pulseaudio, pulseaudio-utils";

// Samples per tick: 2048 / 1193182 s at 48 kHz.
inline double samples_to_ticks(double samples) {
  return samples * 1193182.0 / (2048.0 * kRate);
}
inline double ticks_to_ms(double ticks) {
  return ticks * 2048.0 * 1000.0 / 1193182.0;
}

inline bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string rest = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= rest.size();) {
    std::size_t end = rest.find(':', start);
    if (end == std::string::npos) end = rest.size();
    const std::string candidate = rest.substr(start, end - start) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Empty when everything needed is installed, otherwise what to install.
inline std::string missing_tools() {
  std::string missing;
  for (const char* tool : {"pulseaudio", "pacat", "parec"}) {
    if (!on_path(tool)) missing += std::string(missing.empty() ? "" : ", ") + tool;
  }
  if (missing.empty()) return {};
  return "Not installed: " + missing + ". Install the Debian packages " + kPackages +
         " (apt-get install pulseaudio pulseaudio-utils).";
}

// A child process with the given environment additions; its standard input and
// output go to the given descriptors (-1: /dev/null).
inline pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env_add,
                   int stdin_fd = -1, int stdout_fd = -1) {
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string key = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& add : env_add) replaced = replaced || add.rfind(key, 0) == 0;
    if (!replaced) env_strings.push_back(entry);
  }
  for (const std::string& add : env_add) env_strings.push_back(add);
  std::vector<char*> envp, argv;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> args_copy = args;
  for (auto& s : args_copy) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdin_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (stdout_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

inline int wait_exit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline void end_child(pid_t& pid, int sig = SIGTERM) {
  if (pid <= 0) return;
  ::kill(pid, sig);
  wait_exit(pid);
  pid = -1;
}

// The server, in a directory of its own. Set the client side up with
// use_from_this_process() before anything here connects.
class PrivateSoundServer {
 public:
  PrivateSoundServer() = default;
  PrivateSoundServer(const PrivateSoundServer&) = delete;
  PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;
  ~PrivateSoundServer() { stop(); }

  // Starts the daemon and returns once it accepts clients (the launcher waits
  // for that). Empty on success, otherwise why not.
  std::string start() {
    if (std::string missing = missing_tools(); !missing.empty()) return missing;
    char templ[] = "/tmp/ravudivu-sound-XXXXXX";
    if (::mkdtemp(templ) == nullptr) return "mkdtemp failed";
    dir_ = templ;
    const pid_t launcher = spawn(
        {"pulseaudio", "-n", "--daemonize=yes", "--exit-idle-time=-1", "--use-pid-file=yes",
         "--log-target=stderr", "--load=module-null-sink sink_name=ci_null rate=48000 channels=1",
         "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket()},
        env());
    if (launcher < 0) return "could not start pulseaudio";
    if (wait_exit(launcher) != 0) return "pulseaudio did not start (launcher failed)";
    std::ifstream pid_file(dir_ + "/pulse/pid");
    if (!(pid_file >> pid_) || pid_ <= 0) return "pulseaudio left no pid file";
    return {};
  }

  // Points this process's sound clients at the server.
  void use_from_this_process() const {
    ::setenv("PULSE_SERVER", server().c_str(), 1);
    ::setenv("PULSE_COOKIE", (dir_ + "/cookie").c_str(), 1);
  }
  static void forget_in_this_process() {
    ::unsetenv("PULSE_SERVER");
    ::unsetenv("PULSE_COOKIE");
  }

  // A stream of silence at 10 ms latency, so the null sink renders only 10 ms
  // ahead instead of 2 s; give it about 2.5 s to settle before recording.
  bool keep_sink_busy() {
    const int zero = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
    if (zero < 0) return false;
    silence_ = spawn({"pacat", "--playback", "--raw", "--latency-msec=10", "--format=s16le",
                      "--rate=48000", "--channels=1", "--device=ci_null"},
                     env(), zero);
    ::close(zero);
    return silence_ > 0;
  }

  // SIGSTOP: the server hangs, as one that is stuck; SIGCONT: it goes on.
  void signal_server(int sig) const {
    if (pid_ > 0) ::kill(pid_, sig);
  }

  // The server dies at once, as a crash would do it.
  void kill_server() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    pid_ = -1;
  }

  void stop() {
    end_child(silence_);
    if (pid_ > 0) {
      // Not our child (it daemonized): wait for its end through a pidfd.
      const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
      ::kill(pid_, SIGTERM);
      if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        ::poll(&p, 1, 3000);
        ::close(pidfd);
      }
      pid_ = -1;
    }
    if (!dir_.empty()) {
      // Also what `pulseaudio --kill` would do, in case the pid was missed.
      const pid_t killer = spawn({"pulseaudio", "--kill"}, env());
      if (killer > 0) wait_exit(killer);
      std::error_code ignored;
      std::filesystem::remove_all(dir_, ignored);
      dir_.clear();
    }
  }

  std::string server() const { return "unix:" + socket(); }
  std::vector<std::string> env() const {
    return {"XDG_RUNTIME_DIR=" + dir_, "HOME=" + dir_, "PULSE_SERVER=" + server()};
  }

 private:
  std::string socket() const { return dir_ + "/native"; }

  std::string dir_;
  pid_t pid_ = -1;
  pid_t silence_ = -1;
};

// Records the null sink's monitor (16-bit mono, 48 kHz) into memory. Each read
// is stamped with the steady clock, so a sample can be put on that clock.
class MonitorRecorder {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  ~MonitorRecorder() { stop(); }

  // Returns once the first samples have arrived.
  bool start(const PrivateSoundServer& server) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    pid_ = spawn({"parec", "--raw", "--latency-msec=10", "--format=s16le", "--rate=48000",
                  "--channels=1", "--device=ci_null.monitor"},
                 server.env(), -1, fds[1]);
    ::close(fds[1]);
    if (pid_ < 0) {
      ::close(fds[0]);
      return false;
    }
    reader_ = std::thread([this, fd = fds[0]] { read_all(fd); });
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::seconds(5), [&] {
      return !samples_.empty() || done_;
    }) && !samples_.empty();
  }

  void stop() {
    end_child(pid_);
    if (reader_.joinable()) reader_.join();
  }

  // While recording: waits until a sample that is not 0 has come, that is until
  // something sounds. False if nothing does within `patience`.
  bool wait_for_sound(std::chrono::milliseconds patience) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, patience, [&] {
      for (; scanned_ < samples_.size(); ++scanned_)
        if (samples_[scanned_] != 0) return true;
      return done_;
    }) && scanned_ < samples_.size();
  }

  // While recording: waits until `count` tones have begun, each after a
  // silence (or at the start). False if they do not within `patience`.
  bool wait_for_tones(std::size_t count, std::chrono::milliseconds patience) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, patience, [&] {
      std::size_t begun = 0;
      for (std::size_t i = 0; i < samples_.size(); ++i)
        if (samples_[i] != 0 && (i == 0 || samples_[i - 1] == 0)) ++begun;
      return begun >= count || done_;
    }) && !done_;
  }

  // After stop().
  const std::vector<std::int16_t>& samples() const { return samples_; }
  // The steady-clock time at which sample i was recorded, estimated from when
  // the read that brought it arrived (the reads come every 10 ms or so).
  time_point time_of(std::size_t i) const {
    for (const auto& [end, when] : stamps_) {
      if (i < end) {
        return when - std::chrono::microseconds((end - i) * 1000000 / kRate);
      }
    }
    return stamps_.empty() ? time_point{} : stamps_.back().second;
  }

 private:
  void read_all(int fd) {
    std::vector<char> buffer(8192);
    std::size_t carry = 0;  // an odd byte left from the last read
    char odd = 0;
    for (;;) {
      const ssize_t n = ::read(fd, buffer.data() + carry, buffer.size() - carry);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      const auto now = std::chrono::steady_clock::now();
      if (carry != 0) buffer[0] = odd;
      const std::size_t bytes = carry + static_cast<std::size_t>(n);
      std::lock_guard lock(mutex_);
      for (std::size_t i = 0; i + 1 < bytes; i += 2) {
        samples_.push_back(static_cast<std::int16_t>(
            static_cast<std::uint16_t>(static_cast<unsigned char>(buffer[i])) |
            static_cast<std::uint16_t>(static_cast<unsigned char>(buffer[i + 1])) << 8));
      }
      carry = bytes % 2;
      if (carry != 0) odd = buffer[bytes - 1];
      stamps_.emplace_back(samples_.size(), now);
      arrived_.notify_all();
    }
    ::close(fd);
    std::lock_guard lock(mutex_);
    done_ = true;
    arrived_.notify_all();
  }

  pid_t pid_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::int16_t> samples_;
  std::vector<std::pair<std::size_t, time_point>> stamps_;
  std::size_t scanned_ = 0;  // samples looked at by wait_for_sound
  bool done_ = false;
};

// A stretch of the recording: a tone (no sample is 0) or a silence (all 0).
struct Stretch {
  bool tone = false;
  std::size_t begin = 0;   // sample index
  std::size_t length = 0;  // samples
  double hz = 0;           // tones: from the zero crossings
  double ticks() const { return samples_to_ticks(static_cast<double>(length)); }
};

// The runs from the first tone on; the silence after the last tone is left out,
// since nothing marks its end.
inline std::vector<Stretch> split_runs(const std::vector<std::int16_t>& s) {
  std::vector<Stretch> runs;
  std::size_t i = 0;
  while (i < s.size() && s[i] == 0) ++i;
  while (i < s.size()) {
    Stretch run;
    run.tone = s[i] != 0;
    run.begin = i;
    std::size_t first_crossing = 0, last_crossing = 0, crossings = 0;
    while (i < s.size() && (s[i] != 0) == run.tone) {
      if (run.tone && i > run.begin && (s[i] > 0) != (s[i - 1] > 0)) {
        if (crossings == 0) first_crossing = i;
        last_crossing = i;
        ++crossings;
      }
      ++i;
    }
    run.length = i - run.begin;
    if (crossings >= 2) {
      run.hz = static_cast<double>(crossings - 1) / 2.0 /
               (static_cast<double>(last_crossing - first_crossing) / kRate);
    }
    if (!run.tone && i == s.size()) break;
    runs.push_back(run);
  }
  return runs;
}

}  // namespace sound_capture
