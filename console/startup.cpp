// Start-up on the real terminal, sound card and standard streams.
#include <fcntl.h>
#include <unistd.h>

#include "console.h"
#include "console_backend.h"
#include "cp437.h"
#include "keyboard.h"
#include "signals.h"
#include "terminal_profile.h"

namespace {

class QueueSink final : public platform::KeySink {
 public:
  explicit QueueSink(KeyboardQueue& queue) : queue_(queue) {}
  void on_key(const platform::KeyEvent& event) override {
    if (event.kind == platform::KeyEvent::Kind::kModifier)
      queue_.press();
    else
      queue_.push(KeyCode{event.ch, event.scan});
  }

 private:
  KeyboardQueue& queue_;
};

}  // namespace

std::unique_ptr<Console> Console::start() {
  // A closed standard descriptor would be taken by the next file we open (the
  // signal pipe, say) and then read or written as if it were the stream.
  for (int fd = 0; fd <= 2; ++fd)
    if (::fcntl(fd, F_GETFD) < 0) ::open("/dev/null", O_RDWR);
  // TERM=dumb: refused before a single escape sequence is written.
  if (std::string why = platform::profile_from_process_environment().refusal; !why.empty())
    throw StartupFailure{std::move(why)};
  auto backend = std::make_unique<ConsoleBackend>();
  backend->terminal = platform::Terminal::open();
  if (!backend->terminal) throw StartupFailure{};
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

  parts.key_sink = std::make_unique<QueueSink>(console->keyboard());
  parts.start_input = [&parts] {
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
    parts.input = std::make_unique<platform::TtyInput>(
        terminal.fd(), terminal.kitty_keyboard(), terminal.take_early_input(), &cp437::from_unicode,
        *parts.key_sink, std::move(callbacks), &terminal.charset());
  };
  return console;
}
