#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "lifecycle.h"
#include "options.h"
#include "plain_calculation.h"
#include "screens.h"
#include "startup.h"

#if defined(__SANITIZE_THREAD__)
// In a ThreadSanitizer build: the sound server's client library is not
// instrumented, and its own atomics look like races to the sanitizer.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libpulse\n";
}
#endif

namespace {

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

int startup_failure(const StartupFailure& failure) {
  const StartupFailure::Cause cause = failure.cause;
  const char* line = "\r\nFehler während der Laufzeitinitialisierung\r\n";
  const char* why =
      "ravudivu braucht ein Terminal mit mindestens 80 x 25 Zeichen: bitte in einem "
      "Terminalfenster starten.\n";
  if (cause == StartupFailure::Cause::kResources) {
    why =
        "ravudivu kann nicht starten: zu wenige freie Dateideskriptoren, Threads oder zu wenig "
        "Speicher. Bitte die Grenzen erhöhen (ulimit -n, ulimit -u, ulimit -v) oder andere "
        "Programme beenden.\n";
  } else if (cause == StartupFailure::Cause::kRefused) {
    std::fputs(line, stdout);
    std::fflush(stdout);
    std::fputs((failure.why + "\n").c_str(), stderr);
    return 1;
  } else if (cause == StartupFailure::Cause::kMemory) {
    line = "\r\nSpeicherkapazität reicht nicht aus\r\n";
    why =
        "ravudivu kann nicht starten: zu wenig Speicher. Bitte die Speichergrenze erhöhen "
        "(ulimit -v) oder andere Programme beenden.\n";
  }
  std::fputs(line, stdout);
  std::fflush(stdout);
  std::fputs(why, stderr);
  return 1;
}

}  // namespace

// Nothing may leave main: an exception that did would end the program by
// SIGABRT, after the terminal had been handed back already.
int main(int argc, char** argv) try {
  // Everything the command line asks for that needs no terminal is done here,
  // before the terminal is touched.
  const auto parsed = parse_options({argv + (argc > 0 ? 1 : 0), argv + argc});
  if (const auto* error = std::get_if<UsageError>(&parsed)) {
    write_all(2, usage_error_text(*error));
    return 2;
  }
  const Options& options = *std::get_if<Options>(&parsed);
  switch (options.action) {
    case Options::Action::kHelp:
      write_all(1, help_text());
      return 0;
    case Options::Action::kVersion:
      write_all(1, version_text());
      return 0;
    case Options::Action::kPlain: {
      const PlainReport report = run_plain_calculation(options.plain_values, options.json);
      write_all(1, report.output);
      write_all(2, report.error);
      return report.exit_code;
    }
    case Options::Action::kRun:
      break;
  }

  std::unique_ptr<Console> console;
  try {
    console = start_console(options.quiet);
  } catch (const StartupFailure& failure) {
    return startup_failure(failure);
  }
  const int code = run_program(*console, main_loop);
  // A sound thread stuck in a hung sound server may still be inside the
  // sound library, which the teardown at exit would unload under it.
  if (console->threads_left_running()) {
    std::fflush(nullptr);
    std::_Exit(code);
  }
  return code;
} catch (...) {
  return 1;
}
