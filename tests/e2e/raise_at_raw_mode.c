/* Preloaded into the program under test: the signal numbered in
   RAISE_AT_RAW_MODE comes from outside at the very moment the terminal is
   first put in raw mode, the earliest moment at which a signal that found no
   handler would leave the terminal raw. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

int tcsetattr(int fd, int action, const struct termios* modes) {
  static int (*real)(int, int, const struct termios*);
  static int sent;
  if (!real) {
    /* POSIX lets a data pointer hold a function's address; ISO C does not. */
    void* found = dlsym(RTLD_NEXT, "tcsetattr");
    memcpy(&real, &found, sizeof real);
  }
  const int result = real(fd, action, modes);
  const char* sig = getenv("RAISE_AT_RAW_MODE");
  if (result == 0 && !sent && sig && !(modes->c_lflag & ICANON)) {
    sent = 1;
    /* To the process, as kill(1) sends it; with one thread it is taken before
       kill() returns. */
    kill(getpid(), atoi(sig));
  }
  return result;
}
