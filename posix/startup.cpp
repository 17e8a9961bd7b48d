#include "startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>

#include "bell_rate.h"
#include "cp437.h"
#include "ports.h"
#include "signals.h"
#include "stdin_bytes.h"
#include "system_speaker.h"
#include "terminal.h"
#include "terminal_profile.h"
#include "tick_clock.h"
#include "tty_input.h"
#include "tune_player.h"
#include "write_all.h"

namespace {

// The console's key sink, known only once input starts (the input thread is
// started after it is set), behind the size message: while that stands
// instead of the screen, a key would act on what nobody sees. It is refused
// with the bell, and Ctrl+C or Ctrl+Break ends the program, with the terminal
// handed back and exit code 0.
class GatedSink final : public platform::KeySink {
 public:
  GatedSink(platform::Terminal& terminal, std::function<void()> refused)
      : terminal_(terminal), refused_(std::move(refused)) {}
  void set(platform::KeySink& target) { target_ = &target; }
  void on_key(const platform::KeyEvent& event) override {
    if (!terminal_.shows_size_message()) {
      target_->on_key(event);
      return;
    }
    using Kind = platform::KeyEvent::Kind;
    if (event.kind == Kind::kKey && is_break_key(event.key)) {
      // On the input thread, as for an outside signal: the main thread may be
      // anywhere, and it shows nothing anyway.
      terminal_.restore();
      std::_Exit(0);
    }
    // A lone Shift or Ctrl (the kitty protocol) typed nothing.
    if (event.kind != Kind::kModifier) refused_();
  }

 private:
  platform::Terminal& terminal_;
  std::function<void()> refused_;
  platform::KeySink* target_ = nullptr;
};

class StdoutReport final : public ReportOutput {
 public:
  void write(std::string_view text) override { platform::write_all(1, text); }
};

// The controlling terminal with its input thread. The thread's pipe is made
// here, before the first screen; the thread itself starts with the first wait.
class TtySession final : public TerminalSession {
 public:
  explicit TtySession(std::unique_ptr<platform::Terminal> owned)
      : terminal_(std::move(owned)), sink_(*terminal_, [this] { ring(); }) {
    platform::Terminal& terminal = *terminal_;
    platform::InputCallbacks callbacks;
    callbacks.bell = [this] {
      // A character without a glyph is still a key press: it ends a wait,
      // except on a screen hidden by the size message (the sink refuses it).
      sink_.on_key(platform::KeyEvent{platform::KeyEvent::Kind::kUnmapped});
      ring();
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
    callbacks.typed_while_stopped = [&terminal] { return terminal.take_typed_while_stopped(); };
    callbacks.lost = [&terminal] { return terminal.lost(); };
    input_ = std::make_unique<platform::TtyInput>(&cp437::from_unicode, sink_, std::move(callbacks),
                                                  &terminal.charset());
  }

  // Refused keys and characters the screen cannot show. Input thread only.
  void ring() {
    if (bell_rate_.rings(std::chrono::steady_clock::now())) terminal_->display().bell();
  }

  void start_input(platform::KeySink& keys) override {
    sink_.set(keys);
    terminal_->await_answers();
    std::string early = terminal_->take_early_input();
    input_->start(terminal_->fd(), terminal_->kitty_keyboard(), std::move(early));
  }
  void discard_typed() override { input_->discard_pending(); }
  void pause() override { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }
  void hand_back() override {
    terminal_->restore();
    input_.reset();
  }
  bool threads_left_running() const override { return platform::sound_thread_left_running(); }

 private:
  std::unique_ptr<platform::Terminal> terminal_;
  GatedSink sink_;
  std::unique_ptr<platform::TtyInput> input_;
  BellRate bell_rate_;  // input thread only
};

}  // namespace

std::unique_ptr<Console> start_console(bool quiet) {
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
    static const std::unique_ptr<platform::TickClock> steady = platform::make_steady_clock();
    auto backend = std::make_unique<ConsoleBackend>();
    backend->display = &terminal->display();
    backend->clock = steady.get();
    backend->session = std::make_unique<TtySession>(std::move(terminal));
    if (!::isatty(0)) backend->redirected_input = platform::open_stdin_bytes();
    if (!::isatty(1)) backend->report_output = std::make_unique<StdoutReport>();
    // The tone queue's memory: obtained once here, given back at the end.
    // Without it the console's start-up check reports error 7.
    try {
      backend->tunes = std::make_unique<TunePlayer>(
          quiet ? platform::make_silent_speaker() : platform::open_system_speaker(), steady.get());
    } catch (const std::bad_alloc&) {
    }
    return std::make_unique<Console>(std::move(backend));
  } catch (const std::system_error&) {
    throw StartupFailure{StartupFailure::Cause::kResources};
  } catch (const std::bad_alloc&) {
    throw StartupFailure{StartupFailure::Cause::kMemory};
  }
}
