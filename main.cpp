#include <cstdio>

#include "lifecycle.h"
#include "screens.h"

#if defined(__SANITIZE_THREAD__)
// In a ThreadSanitizer build: the sound server's client library is not
// instrumented, and its own atomics look like races to the sanitizer.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libpulse\n";
}
#endif

int main() {
  std::unique_ptr<Console> console;
  try {
    console = Console::start();
  } catch (const StartupFailure& failure) {
    std::fputs("\r\nFehler während der Laufzeitinitialisierung\r\n", stdout);
    std::fflush(stdout);
    if (!failure.why.empty()) {
      std::fputs((failure.why + "\n").c_str(), stderr);
      return 1;
    }
    std::fputs(
        "ravudivu braucht ein Terminal mit mindestens 80 x 25 Zeichen: bitte in einem "
        "Terminalfenster starten.\n",
        stderr);
    return 1;
  }
  return run_program(*console, main_loop);
}
