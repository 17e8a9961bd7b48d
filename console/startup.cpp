// Start-up on the real terminal, sound card and standard streams.
#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "console.h"
#include "console_backend.h"
#include "cp437.h"
#include "keyboard.h"
#include "signals.h"

namespace {

class QueueSink final : public platform::KeySink {
 public:
  // redirected: standard input when it is not the terminal; a typed key wakes
  // a wait for it, so that Ctrl+C can break that wait off.
  QueueSink(KeyboardQueue& queue, platform::ByteInput* redirected)
      : queue_(queue), redirected_(redirected) {}
  void on_key(const platform::KeyEvent& event) override {
    if (event.kind == platform::KeyEvent::Kind::kModifier) {
      queue_.press();
      return;
    }
    queue_.push(KeyCode{event.ch, event.scan});
    if (redirected_) redirected_->interrupt();
  }

 private:
  KeyboardQueue& queue_;
  platform::ByteInput* redirected_;
};

}  // namespace

std::unique_ptr<Console> Console::start() {
  // A closed standard descriptor would be taken by the next file we open (the
  // signal pipe, say) and then read or written as if it were the stream.
  for (int fd = 0; fd <= 2; ++fd)
    if (::fcntl(fd, F_GETFD) < 0) ::open("/dev/null", O_RDWR);
  // Whatever cannot be had fails here, before the first screen; a terminal
  // taken by then is handed back as the parts unwind.
  try {
    auto backend = std::make_unique<ConsoleBackend>();
    backend->terminal = platform::Terminal::open();
    if (!backend->terminal) throw StartupFailure{StartupFailure::Cause::kNoTerminal};
    backend->display = &backend->terminal->display();
    if (!::isatty(0)) backend->redirected_input = platform::open_stdin_bytes();
    backend->stdout_is_terminal = ::isatty(1) != 0;
    backend->write_stdout = [](std::string_view text) {
      while (!text.empty()) {
        ssize_t n = ::write(1, text.data(), text.size());
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
      }
    };
    backend->speaker = platform::open_system_speaker();

    ConsoleBackend& parts = *backend;
    auto console = std::make_unique<Console>(std::move(backend));

    parts.key_sink = std::make_unique<QueueSink>(console->keyboard(), parts.redirected_input.get());
    platform::Terminal& terminal = *parts.terminal;
    platform::InputCallbacks callbacks;
    callbacks.bell = [&terminal] { terminal.display().bell(); };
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
    parts.input = std::make_unique<platform::TtyInput>(&cp437::from_unicode, *parts.key_sink,
                                                       std::move(callbacks));
    // The thread first waits for the terminal's answers to the start-up
    // questions, so it starts after the first frame has gone out.
    parts.start_input = [&parts] {
      std::string early = parts.terminal->take_early_input();
      parts.input->start(parts.terminal->fd(), std::move(early));
    };
    return console;
  } catch (const std::system_error&) {
    throw StartupFailure{StartupFailure::Cause::kResources};
  } catch (const std::bad_alloc&) {
    throw StartupFailure{StartupFailure::Cause::kMemory};
  }
}
