#include <cstdio>
#include <cstdlib>

#include "lifecycle.h"
#include "screens.h"

#if defined(__SANITIZE_THREAD__)
// In a ThreadSanitizer build: the sound server's client library is not
// instrumented, and its own atomics look like races to the sanitizer.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libpulse\n";
}
#endif

namespace {

int startup_failure(StartupFailure::Cause cause) {
  const char* line = "\r\nFehler während der Laufzeitinitialisierung\r\n";
  const char* why =
      "ravudivu braucht ein Terminal mit mindestens 80 x 25 Zeichen: bitte in einem "
      "Terminalfenster starten.\n";
  if (cause == StartupFailure::Cause::kResources) {
    why =
        "ravudivu kann nicht starten: zu wenige freie Dateideskriptoren, Threads oder zu wenig "
        "Speicher. Bitte die Grenzen erhöhen (ulimit -n, ulimit -u, ulimit -v) oder andere "
        "Programme beenden.\n";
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
int main() try {
  std::unique_ptr<Console> console;
  try {
    console = Console::start();
  } catch (const StartupFailure& failure) {
    return startup_failure(failure.cause);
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
