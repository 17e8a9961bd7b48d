#include "terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "renderer.h"
#include "signals.h"
#include "terminal_probe.h"
#include "terminal_profile.h"
#include "write_all.h"

namespace platform {
namespace {

// A terminal that answers nothing must not hold up the start noticeably; a
// real one answers within a few milliseconds, even over a network.
constexpr std::chrono::milliseconds kProbeTimeout{200};

// How long a window asked to grow has to do so before the size message shows.
// A terminal that obeys resizes within a few milliseconds; one that does not
// never will.
constexpr std::chrono::milliseconds kResizeWait{500};
constexpr std::chrono::milliseconds kResizeCheck{10};

// The kitty keyboard flags: unambiguous keys, event types, all keys as codes,
// the typed text.
constexpr const char* kPushKitty = "\x1b[>27u";

// Standard output if it is the terminal, otherwise the controlling terminal.
int open_tty() {
  if (::isatty(STDOUT_FILENO)) {
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) == O_RDWR) {
      const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
      if (fd >= 0) return fd;
    }
    // Standard output opened for writing only: reopen the same device to read keys.
    if (const char* name = ::ttyname(STDOUT_FILENO)) {
      const int fd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (fd >= 0) return fd;
    }
  }
  return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

TerminalSize query_size(int fd) {
  winsize ws{};
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) {
    // A line that does not know its size: take it as big enough.
    return {Frame::kRows, Frame::kColumns};
  }
  return {ws.ws_row, ws.ws_col};
}

// Reads the answers to the probes until the sentinel or the deadline.
void read_answers(int fd, ProbeReader& reader, std::chrono::steady_clock::time_point deadline) {
  char buffer[256];
  while (!reader.done()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || !(p.revents & POLLIN)) break;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    reader.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
}

// The keys typed before raw mode, as they wait in the terminal: `count` bytes
// (what the cooked terminal counted as complete lines). It made LF of every
// Enter there (ICRNL), and LF would be read as Ctrl+J. At the start and again
// after a stop, when the terminal was cooked meanwhile.
std::string read_typed_ahead(int fd, int count, const termios& cooked) {
  std::string typed;
  char buffer[256];
  while (static_cast<int>(typed.size()) < count) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) break;
    const std::size_t want =
        std::min(sizeof buffer, static_cast<std::size_t>(count) - typed.size());
    const ssize_t n = ::read(fd, buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    typed.append(buffer, static_cast<std::size_t>(n));
  }
  if ((cooked.c_iflag & ICRNL) && !(cooked.c_iflag & IGNCR))
    for (char& c : typed)
      if (c == '\n') c = '\r';
  return typed;
}

// Job control is the controlling terminal's. The display may be another
// terminal (standard output redirected to it): then the controlling one, if
// there is any, says whether we are in the foreground.
struct JobTerminal {
  bool is_display = true;
  int fd = -1;  // the controlling terminal when it is not the display, or -1
};

JobTerminal job_terminal_of(int display_fd) {
  JobTerminal job;
  if (::tcgetsid(display_fd) == ::getsid(0)) return job;
  job.is_display = false;
  job.fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  return job;
}

class TtyTerminal final : public Terminal, private Display {
 public:
  TtyTerminal(int fd, JobTerminal job, const termios& saved, const termios& raw,
              std::string typed_ahead, const TerminalTraits& traits)
      : fd_(fd),
        job_(job),
        saved_(saved),
        raw_(raw),
        typed_ahead_(std::move(typed_ahead)),
        renderer_(traits) {}

  ~TtyTerminal() override {
    restore();
    ::close(fd_);
    if (job_.fd >= 0) ::close(job_.fd);
  }

  // The questions go out with the first frame, in one write; the answers are
  // read when first needed, so the round trip to the terminal overlaps with
  // the rest of the start-up.
  void ask() {
    const TerminalSize found = query_size(fd_);
    size_ = found;
    if (fits(found)) {
      questions_pending_ = true;
      return;
    }
    size_message_shown_ = true;
    // Too small: the questions go out at once, with the request to become 80x25.
    {
      std::lock_guard lock(mutex_);
      write_all(fd_,
                "\x1b[?25l" + take_questions() + resize_request({Frame::kRows, Frame::kColumns}));
    }
    // Only the resize's SIGWINCH would tell, and that belongs to the input
    // thread: look at the size itself for a moment.
    const auto give_up = std::chrono::steady_clock::now() + kResizeWait;
    while (!fits(size_) && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(kResizeCheck);
      size_ = query_size(fd_);
    }
    if (fits(size_)) {
      size_before_resize_ = found;
      size_after_resize_ = size_;
    }
    size_message_shown_ = !fits(size_);
    // Counted from now, or answers that came during the wait would be taken for keys.
    answers_due_ = std::chrono::steady_clock::now() + kProbeTimeout;
  }

  // Takes in the answers once, before anything that depends on them.
  void await_answers() override {
    std::call_once(answers_read_, [this] { read_answers_once(); });
  }
  int fd() const override { return fd_; }
  const Charset& charset() const override { return renderer_.traits().charset; }
  bool kitty_keyboard() const override { return kitty_; }
  std::string take_early_input() override { return std::move(early_input_); }
  std::string take_typed_while_stopped() override {
    std::lock_guard lock(mutex_);
    return std::exchange(typed_while_stopped_, {});
  }
  Display& display() override { return *this; }
  bool shows_size_message() const override { return size_message_shown_; }

  // Drawing needs none of the answers: the first frame goes out while they
  // are still on their way.
  void present(const Frame& frame) override {
    std::lock_guard lock(mutex_);
    if (restored_) return;
    latest_ = frame;
    have_frame_ = true;
    if (suspended_) return;
    std::string out = renderer_.render(latest_, size_);
    if (questions_pending_) out.insert(0, take_questions());
    write_all(fd_, out);
  }

  void bell() override {
    std::lock_guard lock(mutex_);
    if (!restored_ && !suspended_) write_all(fd_, "\a");
  }

  void resized() override {
    std::lock_guard lock(mutex_);
    if (restored_ || suspended_) return;
    size_ = query_size(fd_);
    size_message_shown_ = !fits(size_);
    // The user's own size is not ours to take back at the end.
    if (size_after_resize_ && size_ != *size_after_resize_) size_before_resize_.reset();
    renderer_.invalidate();
    // Before the first frame there is nothing to draw, except the message.
    if (have_frame_ || !fits(size_)) write_all(fd_, renderer_.render(latest_, size_));
  }

  void restore() override {
    await_answers();
    {
      std::lock_guard lock(mutex_);
      if (restored_) return;
      restored_ = true;
      size_message_shown_ = false;
      if (!suspended_) {
        signals::arm_emergency_restore(false);
        hand_back_locked(true);
      }
    }
    signals::handed_back();
  }

  void suspend() override {
    await_answers();
    std::lock_guard lock(mutex_);
    if (restored_ || suspended_) return;
    suspended_ = true;
    size_message_shown_ = false;
    // Stopped by the alarm while this lock was held: the modes are back, and
    // nothing was written, so the keyboard protocol is still pushed.
    if (!signals::begin_stop()) return;
    signals::arm_emergency_restore(false);
    hand_back_locked(false);
  }

  bool resume() override {
    await_answers();
    std::lock_guard lock(mutex_);
    if (restored_) return false;
    // A job in the background must leave the terminal to the shell.
    if (!in_foreground()) return false;
    size_ = query_size(fd_);
    size_message_shown_ = !fits(size_);
    take_again_locked(std::exchange(suspended_, false));
    signals::arm_emergency_restore(true);
    return true;
  }

  bool lost() const override {
    const int controlling = job_.is_display ? fd_ : job_.fd;
    if (hung_up(fd_)) return true;
    if (controlling < 0) return false;
    return hung_up(controlling) || ::tcgetsid(controlling) != ::getsid(0);
  }

 private:
  static bool hung_up(int fd) {
    pollfd p{fd, 0, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  }

  bool in_foreground() const {
    if (job_.is_display) return ::tcgetpgrp(fd_) == ::getpgrp();
    // Without a controlling terminal there is no job control to wait for.
    return job_.fd < 0 || ::tcgetpgrp(job_.fd) == ::getpgrp();
  }

  // What hands the terminal back, at the end and for a stop. The window size
  // found at start comes back only for good.
  void hand_back_locked(bool for_good) {
    HandBack what;
    what.start_shape = start_shape_;
    what.pop_kitty = kitty_pushed_;
    if (for_good) what.window = size_before_resize_;
    write_all(fd_, renderer_.hand_back(what));
    kitty_pushed_ = false;
    // Key releases still unread are in the kitty encoding, which the next
    // program would take for typed text.
    if (kitty_) ::tcflush(fd_, TCIFLUSH);
    ::tcsetattr(fd_, TCSANOW, &saved_);
  }

  // What takes it again after a stop: the modes, the keyboard protocol (unless
  // nobody popped it: an outside SIGSTOP, or a stop by the alarm), and the
  // whole last frame.
  void take_again_locked(bool was_handed_back) {
    // Keys typed while the terminal was handed back wait in it, in the form
    // its modes then gave them.
    termios meanwhile{};
    int typed = 0;
    if (!was_handed_back || ::tcgetattr(fd_, &meanwhile) != 0 ||
        ::ioctl(fd_, FIONREAD, &typed) != 0)
      typed = 0;
    ::tcsetattr(fd_, TCSANOW, &raw_);
    if (typed > 0) typed_while_stopped_ += read_typed_ahead(fd_, typed, meanwhile);
    if (kitty_ && !kitty_pushed_) write_all(fd_, kPushKitty);
    kitty_pushed_ = kitty_;
    renderer_.invalidate();
    if (have_frame_ || !fits(size_)) write_all(fd_, renderer_.render(latest_, size_));
  }

  // The questions, now due to go out. Under mutex_.
  std::string take_questions() {
    questions_pending_ = false;
    signals::answers_pending(true);
    answers_due_ = std::chrono::steady_clock::now() + kProbeTimeout;
    return std::string(kProbeQuestions);
  }

  void read_answers_once() {
    {
      // Needed before any frame went out: the questions alone, cursor hidden.
      std::lock_guard lock(mutex_);
      if (questions_pending_) write_all(fd_, "\x1b[?25l" + take_questions());
    }
    ProbeReader reader;
    read_answers(fd_, reader, answers_due_);
    signals::answers_pending(false);
    start_shape_ = reader.cursor_shape();
    if (start_shape_ == kUnknownShape)
      start_shape_ = unreported_cursor_shape(reader.device_type(), reader.device_version(),
                                             renderer_.traits().konsole);
    kitty_ = reader.kitty_keyboard();
    early_input_ = std::move(typed_ahead_) + reader.take_input();
    if (kitty_) write_all(fd_, kPushKitty);
    std::lock_guard lock(mutex_);
    kitty_pushed_ = kitty_;
    if (reader.device_type() >= 0) {
      // The terminal's own word beats what the environment suggested.
      renderer_.set_back_colour_erase(reader.device_type() != kScreenDeviceType);
      if (have_frame_ && !restored_ && !suspended_)
        write_all(fd_, renderer_.render(latest_, size_));
    }
    HandBack crash;
    crash.start_shape = start_shape_;
    crash.pop_kitty = kitty_;
    renderer_.set_colours_found(reader.foreground(), reader.cursor_colour());
    crash.colours = renderer_.colour_restore();
    emergency_ = emergency_restore(crash);
    signals::install(fd_, &saved_, emergency_.c_str());
  }

  const int fd_;
  const JobTerminal job_;
  const termios saved_;
  const termios raw_;
  std::string typed_ahead_;  // taken into early_input_ by await_answers()
  std::chrono::steady_clock::time_point answers_due_{};  // set under mutex_
  bool questions_pending_ = false;                       // under mutex_

  // Set once by await_answers().
  std::once_flag answers_read_;
  int start_shape_ = kUnknownShape;
  bool kitty_ = false;
  std::string early_input_;
  std::string emergency_;

  std::mutex mutex_;
  TerminalSize size_{};
  // Set when the window grew at our request: what to give back at the end.
  std::optional<TerminalSize> size_before_resize_;
  std::optional<TerminalSize> size_after_resize_;
  Renderer renderer_;  // the answers may show it must draw differently
  Frame latest_{};
  bool have_frame_ = false;
  bool kitty_pushed_ = false;  // the protocol is pushed now; await_answers() pushes it
  bool restored_ = false;
  bool suspended_ = false;  // handed back for a stop
  std::string typed_while_stopped_;
  // Written under mutex_ with size_, restored_ and suspended_.
  std::atomic<bool> size_message_shown_{false};
};

}  // namespace

std::unique_ptr<Terminal> Terminal::open(const TerminalProfile& profile) {
  const int fd = open_tty();
  if (fd < 0 && (errno == EMFILE || errno == ENFILE))
    throw std::system_error(errno, std::generic_category(), "terminal");
  if (fd < 0) return nullptr;
  termios saved{};
  if (::tcgetattr(fd, &saved) != 0) {
    ::close(fd);
    return nullptr;
  }
  // Read before raw mode: the locale's tables take stack and memory, and a
  // failure there must not leave a raw terminal behind.
  TerminalTraits traits = profile.traits;
  traits.charset = Charset::from_locale();
  termios raw = saved;
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // The renderer sends CR LF itself; ONLCR would make that CR CR LF.
  raw.c_oflag &= ~OPOST;
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // The handlers come first: a signal the moment the modes change must find
  // them. Until the shape is known, a crash restores at least the modes.
  if (!signals::install(fd, &saved, emergency_restore(HandBack{}).c_str())) {
    const int error = errno;
    ::close(fd);
    throw std::system_error(error, std::generic_category(), "signal pipe");
  }
  int typed = 0;
  if (::ioctl(fd, FIONREAD, &typed) != 0) typed = 0;
  // Keys typed before the start stay queued: TCSANOW, not TCSAFLUSH.
  if (::tcsetattr(fd, TCSANOW, &raw) != 0) {
    ::close(fd);
    signals::handed_back();
    return nullptr;
  }
  auto terminal = std::make_unique<TtyTerminal>(fd, job_terminal_of(fd), saved, raw,
                                                read_typed_ahead(fd, typed, saved), traits);
  terminal->ask();
  return terminal;
}

}  // namespace platform
