// Start-up on the real terminal, sound card and standard streams.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <system_error>
#include <thread>

#include "console.h"
#include "console_backend.h"
#include "cp437.h"
#include "keyboard.h"
#include "signals.h"
#include "terminal.h"
#include "terminal_profile.h"
#include "tty_input.h"

namespace {

class QueueSink final : public platform::KeySink {
 public:
  // redirected: standard input when it is not the terminal; a typed key wakes
  // a wait for it, so that Ctrl+C can break that wait off.
  QueueSink(KeyboardQueue& queue, platform::ByteInput* redirected)
      : queue_(queue), redirected_(redirected) {}
  void on_key(const platform::KeyEvent& event) override {
    switch (event.kind) {
      case platform::KeyEvent::Kind::kKey:
        queue_.push(KeyCode{event.ch, event.scan});
        if (redirected_) redirected_->interrupt();
        break;
      case platform::KeyEvent::Kind::kModifier:
        queue_.modifier_press();
        break;
      case platform::KeyEvent::Kind::kUnmapped:
        queue_.press();
        break;
      case platform::KeyEvent::Kind::kPause:
        queue_.request_pause();
        break;
    }
  }

 private:
  KeyboardQueue& queue_;
  platform::ByteInput* redirected_;
};

class StdoutReport final : public ReportOutput {
 public:
  void write(std::string_view text) override {
    while (!text.empty()) {
      const ssize_t n = ::write(1, text.data(), text.size());
      if (n <= 0) return;
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  }
};

// The controlling terminal with its input thread. The thread's pipe is made
// here, before the first screen; the thread itself starts with the first wait.
class TtySession final : public TerminalSession {
 public:
  explicit TtySession(std::unique_ptr<platform::Terminal> terminal)
      : terminal_(std::move(terminal)) {}

  platform::Terminal& terminal() { return *terminal_; }

  void connect(KeyboardQueue& queue, platform::ByteInput* redirected) {
    sink_ = std::make_unique<QueueSink>(queue, redirected);
    platform::Terminal& terminal = *terminal_;
    platform::InputCallbacks callbacks;
    callbacks.bell = [this, &queue] {
      // A character without a glyph is still a key press: it ends a wait.
      queue.press();
      // Characters the screen cannot show: a paste of them rings a few times a
      // second at most, as refused keys do.
      const auto now = std::chrono::steady_clock::now();
      if (rung_ && now - last_bell_ < std::chrono::milliseconds(250)) return;
      rung_ = true;
      last_bell_ = now;
      terminal_->display().bell();
    };
    callbacks.resized = [&terminal] { terminal.resized(); };
    callbacks.terminate = [&terminal](int sig) {
      // From the input thread: the main thread may be anywhere. The terminal
      // is handed back under the display's lock, then the signal ends the process.
      terminal.restore();
      platform::signals::die_by(sig);
    };
    callbacks.stop = [&terminal](int sig) {
      terminal.suspend();
      platform::signals::stop_by(sig);
      return terminal.resume();
    };
    callbacks.resume = [&terminal] { return terminal.resume(); };
    callbacks.lost = [&terminal] { return terminal.lost(); };
    input_ = std::make_unique<platform::TtyInput>(&cp437::from_unicode, *sink_,
                                                  std::move(callbacks), &terminal.charset());
  }

  void start_input() override {
    std::string early = terminal_->take_early_input();
    input_->start(terminal_->fd(), terminal_->kitty_keyboard(), std::move(early));
  }
  void discard_typed() override { input_->discard_pending(); }
  void pause() override { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }
  void hand_back() override {
    terminal_->restore();
    input_.reset();
  }

 private:
  std::unique_ptr<platform::Terminal> terminal_;
  std::unique_ptr<QueueSink> sink_;
  std::unique_ptr<platform::TtyInput> input_;
  bool rung_ = false;  // input thread only, as last_bell_
  std::chrono::steady_clock::time_point last_bell_{};
};

}  // namespace

std::unique_ptr<Console> Console::start(bool quiet) {
  // A closed standard descriptor would be taken by the next file we open (the
  // signal pipe, say) and then read or written as if it were the stream.
  for (int fd = 0; fd <= 2; ++fd)
    if (::fcntl(fd, F_GETFD) < 0) ::open("/dev/null", O_RDWR);
  // TERM=dumb: refused before a single escape sequence is written.
  const platform::TerminalProfile profile = platform::profile_from_process_environment();
  if (!profile.refusal.empty())
    throw StartupFailure{StartupFailure::Cause::kRefused, profile.refusal};
  // Whatever cannot be had fails here, before the first screen; a terminal
  // taken by then is handed back as the parts unwind.
  try {
    std::unique_ptr<platform::Terminal> terminal = platform::Terminal::open(profile);
    if (!terminal) throw StartupFailure{StartupFailure::Cause::kNoTerminal};
    static const std::unique_ptr<platform::Clock> steady = platform::make_steady_clock();
    auto backend = std::make_unique<ConsoleBackend>();
    backend->display = &terminal->display();
    backend->clock = steady.get();
    auto session = std::make_unique<TtySession>(std::move(terminal));
    TtySession& tty = *session;
    backend->session = std::move(session);
    if (!::isatty(0)) backend->redirected_input = platform::open_stdin_bytes();
    if (!::isatty(1)) backend->report_output = std::make_unique<StdoutReport>();
    backend->speaker = quiet ? platform::make_silent_speaker() : platform::open_system_speaker();
    platform::ByteInput* redirected = backend->redirected_input.get();
    auto console = std::make_unique<Console>(std::move(backend));
    tty.connect(console->keyboard(), redirected);
    return console;
  } catch (const std::system_error&) {
    throw StartupFailure{StartupFailure::Cause::kResources};
  } catch (const std::bad_alloc&) {
    throw StartupFailure{StartupFailure::Cause::kMemory};
  }
}
