#include <cstdio>

#include "lifecycle.h"
#include "screens.h"

int main() {
  std::unique_ptr<Console> console;
  try {
    console = Console::start();
  } catch (const StartupFailure&) {
    std::fputs("\r\nFehler während der Laufzeitinitialisierung\r\n", stdout);
    return 1;
  }
  return run_program(*console, main_loop);
}
