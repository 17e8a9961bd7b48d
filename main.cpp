#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "lifecycle.h"
#include "options.h"
#include "plain_calculation.h"
#include "screens.h"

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

}  // namespace

int main(int argc, char** argv) {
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
    console = Console::start(options.quiet);
  } catch (const StartupFailure&) {
    std::fputs("\r\nFehler während der Laufzeitinitialisierung\r\n", stdout);
    std::fflush(stdout);
    std::fputs(
        "ravudivu braucht ein Terminal mit mindestens 80 x 25 Zeichen: bitte in einem "
        "Terminalfenster starten.\n",
        stderr);
    return 1;
  }
  return run_program(*console, main_loop);
}
