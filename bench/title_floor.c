/* The floor for the title frame: a static C program that does no more than a
 * text-mode program must: take the keys one by one without echo (so the
 * terminal's answers to the start-up questions are not echoed onto the
 * screen), write the frame in one write() and wait for Enter.
 * The frame is read from a file given as the argument (the bytes the program
 * itself sent), so both draw exactly the same.
 *
 *   title_floor FILE */
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

static char frame[1 << 16];

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  const ssize_t n = read(fd, frame, sizeof frame);
  close(fd);
  struct termios modes;
  if (tcgetattr(STDIN_FILENO, &modes) == 0) {
    modes.c_lflag &= ~(tcflag_t)(ECHO | ICANON);
    modes.c_oflag &= ~(tcflag_t)OPOST; /* the frame's line ends are CR LF already */
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  }
  if (n <= 0 || write(STDOUT_FILENO, frame, (size_t)n) != n) return 1;
  /* The answers come in as bytes too; none of them holds a line end. */
  char key;
  while (read(STDIN_FILENO, &key, 1) == 1)
    if (key == '\r' || key == '\n') return 0;
  return 1;
}
