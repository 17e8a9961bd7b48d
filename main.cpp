#include <cstdio>

#include "lifecycle.h"
#include "screens.h"

int main() {
  std::unique_ptr<Console> console;
  try {
    console = Console::start();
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
