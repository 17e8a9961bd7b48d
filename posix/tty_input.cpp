#include "tty_input.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <system_error>
#include <thread>
#include <variant>

#include "signals.h"

namespace platform {
namespace {
constexpr int kBackgroundCheckMs = 250;
}  // namespace

struct TtyInput::Impl {
  Impl(CharMapper to_cp437, KeySink& key_sink, InputCallbacks input_callbacks,
       const Charset* input_charset)
      : charset(input_charset),
        from_set(input_charset),
        decoder(to_cp437),
        sink(key_sink),
        callbacks(std::move(input_callbacks)) {
    if (::pipe2(stop, O_CLOEXEC) != 0) {
      throw std::system_error(errno, std::generic_category(), "stop pipe of the input thread");
    }
  }

  ~Impl() {
    if (thread.joinable()) {
      const char byte = 1;
      [[maybe_unused]] ssize_t n = ::write(stop[1], &byte, 1);
      thread.join();
    }
    ::close(stop[0]);
    ::close(stop[1]);
  }

  void run();
  void run_loop();
  void read_terminal();
  void take_signals();
  // stop or resume said whether the terminal is ours again.
  void taken_again(bool is_ours);
  void end_of_terminal();
  void deliver(const std::vector<Decoded>& events);  // with the mutex held
  int poll_timeout();
  // Typed bytes of another set than UTF-8 become UTF-8 before the decoder sees them.
  std::vector<Decoded> feed(std::string_view bytes);

  int fd = -1;  // set before the thread starts
  const Charset* const charset;
  TypedDecoder from_set;  // under mutex, as the decoder
  std::string transcoded;
  std::string early;
  // The decoder and every read of the terminal. Held while keys are delivered,
  // so that discard_pending() cannot pass keys still on their way.
  std::mutex mutex;
  KeyDecoder decoder;
  KeySink& sink;
  const InputCallbacks callbacks;
  int stop[2] = {-1, -1};
  std::atomic<bool> hung_up{false};
  bool terminated = false;  // input thread only
  bool ours = true;         // input thread only: the terminal is ours to read
  std::thread thread;
};

std::vector<Decoded> TtyInput::Impl::feed(std::string_view bytes) {
  if (!charset || charset->is_utf8()) return decoder.feed(bytes, KeyDecoder::Clock::now());
  transcoded.clear();
  from_set.decode(bytes, transcoded);
  return decoder.feed(transcoded, KeyDecoder::Clock::now());
}

void TtyInput::Impl::deliver(const std::vector<Decoded>& events) {
  bool refused = false;
  // An answer of the terminal that came after start-up stopped waiting for it
  // was typed by nobody: neither key nor bell.
  for (const Decoded& event : events) {
    if (const KeyEvent* key = std::get_if<KeyEvent>(&event))
      sink.on_key(*key);
    else if (std::holds_alternative<Bell>(event))
      refused = true;
  }
  if (refused && callbacks.bell) callbacks.bell();
}

int TtyInput::Impl::poll_timeout() {
  std::lock_guard lock(mutex);
  const std::optional<KeyDecoder::Clock::time_point> deadline = decoder.deadline();
  if (!deadline) return -1;
  const auto now = KeyDecoder::Clock::now();
  if (*deadline <= now) return 0;
  // Rounded up: waking before the deadline would only mean another wait.
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now);
  return static_cast<int>(wait.count());
}

void TtyInput::Impl::run() {
  // SIGTTOU stays blocked here: the hand-back for a stop may have to run
  // while the job is in the background, and a SIGTTOU for its own writes
  // would only come back here and ask for the same stop again and again.
  const signals::ThreadSignals thread_signals;
  try {
    run_loop();
  } catch (...) {
    // No memory left for a key: as good as a lost terminal, and an exception
    // must not leave the thread.
    end_of_terminal();
  }
}

void TtyInput::Impl::run_loop() {
  if (!early.empty()) {
    std::lock_guard lock(mutex);
    deliver(feed(early));
    early.clear();
  }
  for (;;) {
    pollfd fds[3] = {
        {stop[0], POLLIN, 0},
        {signals::wake_fd(), POLLIN, 0},  // -1 (ignored) when no handlers are installed
        // A hung-up terminal would wake us for ever. One that is not ours
        // would stop us (SIGTTIN) at every read: only its hang-up is watched
        // for then, which poll() reports unasked.
        {hung_up ? -1 : fd, static_cast<short>(ours ? POLLIN : 0), 0},
    };
    // A job brought back to the foreground while it ran gets no SIGCONT:
    // while the terminal is not ours, look now and then whether it is again,
    // or whether it has gone for good.
    const int ready = ::poll(fds, 3, ours ? poll_timeout() : kBackgroundCheckMs);
    if (ready < 0) {
      if (errno == EINTR) continue;
      end_of_terminal();  // cannot wait any more: as good as a lost terminal
      return;
    }
    if (ready == 0 && !ours) {
      if (callbacks.lost && callbacks.lost())
        end_of_terminal();
      else if (callbacks.resume)
        taken_again(callbacks.resume());
    }
    if (fds[0].revents != 0) return;
    if (fds[1].revents != 0) take_signals();
    if (fds[2].revents != 0) {
      if (ours)
        read_terminal();
      else
        end_of_terminal();  // hung up while in the background
    }
    std::lock_guard lock(mutex);
    deliver(decoder.timeout(KeyDecoder::Clock::now()));
  }
}

void TtyInput::Impl::read_terminal() {
  {
    std::lock_guard lock(mutex);
    // discard_pending() may have taken the bytes since poll() saw them, and a
    // read of a terminal in raw mode would then block.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      deliver(feed({buffer, static_cast<std::size_t>(n)}));
      return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    // 0 is the end of the input; EIO a terminal that hung up.
  }
  end_of_terminal();
}

void TtyInput::Impl::end_of_terminal() {
  hung_up = true;
  if (terminated) return;
  terminated = true;
  if (callbacks.terminate) callbacks.terminate(SIGHUP);
}

void TtyInput::Impl::taken_again(bool is_ours) {
  ours = is_ours;
  if (!ours || !callbacks.typed_while_stopped) return;
  const std::string typed = callbacks.typed_while_stopped();
  if (typed.empty()) return;
  std::lock_guard lock(mutex);
  deliver(feed(typed));
}

void TtyInput::Impl::take_signals() {
  const signals::Pending pending = signals::take_pending();
  if (pending.stop != 0 && callbacks.stop) {
    taken_again(callbacks.stop(pending.stop));
    signals::forget_continue();  // the SIGCONT that ended this stop has been answered
  } else if (pending.continued && callbacks.resume) {
    taken_again(callbacks.resume());
  }
  if (pending.resized && callbacks.resized) callbacks.resized();
  // The flag stays set once raised; the end is asked for once.
  if (pending.terminate != 0 && !terminated) {
    terminated = true;
    if (callbacks.terminate) callbacks.terminate(pending.terminate);
  }
}

TtyInput::TtyInput(CharMapper to_cp437, KeySink& sink, InputCallbacks callbacks,
                   const Charset* charset)
    : impl_(std::make_unique<Impl>(to_cp437, sink, std::move(callbacks), charset)) {}

TtyInput::~TtyInput() = default;

void TtyInput::start(int tty_fd, bool kitty_keyboard, std::string early_input) {
  if (impl_->thread.joinable()) return;
  impl_->fd = tty_fd;
  impl_->decoder.set_kitty_keys(kitty_keyboard);
  impl_->early = std::move(early_input);
  impl_->thread = signals::start_thread<std::thread>([impl = impl_.get()] { impl->run(); });
}

void TtyInput::discard_pending() {
  std::lock_guard lock(impl_->mutex);
  // Bounded, so that a terminal that never stops sending cannot hold us here.
  for (int reads = 0; reads < 64 && !impl_->hung_up; ++reads) {
    pollfd p{impl_->fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
    char buffer[4096];
    if (::read(impl_->fd, buffer, sizeof buffer) <= 0) break;
  }
  impl_->decoder.reset();
  impl_->from_set.reset();
}

}  // namespace platform
