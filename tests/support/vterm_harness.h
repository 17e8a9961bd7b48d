// A program under test in a real terminal emulator: libvterm behind a pseudo
// terminal. The child gets the pty's slave as its controlling terminal; a
// reader thread feeds everything it writes into the emulator, and whatever the
// emulator answers (DA1, DECRQSS) goes back to the child, as from an xterm.
//
// Rows and columns count from 1. Colours are the palette numbers of the text
// screen (ANSI order translated back), -1 for the terminal's default colour.
// Every wait has a timeout and wakes on the child's output; none sleeps.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace e2e {

using namespace std::chrono_literals;

// Generous: the sanitizer builds are slow, and a wait ends as soon as it can.
inline constexpr std::chrono::milliseconds kTimeout = 15s;

struct VtCell {
  std::string text;  // UTF-8 of the cell's character; " " for an empty cell
  int fg = -1;       // palette 0-15, -1 default, -2 not a palette colour
  int bg = -1;       // palette 0-15, -1 default, -2 not a palette colour
  bool blink = false;
  bool bold = false;
  bool reverse = false;
};

enum class VtCursorShape { kBlock, kUnderline, kBar };

struct VtCursor {
  int row = 1;
  int column = 1;
  bool visible = true;
  VtCursorShape shape = VtCursorShape::kBlock;
  bool blinking = true;
};

struct ExitResult {
  bool timed_out = false;  // killed with SIGKILL after the timeout
  int status = 0;          // as from waitpid
};

// The modes of a terminal in the form of `stty -g`.
std::string stty_g(const termios& modes);

class VtermPty {
 public:
  explicit VtermPty(int rows = 25, int columns = 80);
  ~VtermPty();  // a child still running is killed (SIGKILL) and reaped
  VtermPty(const VtermPty&) = delete;
  VtermPty& operator=(const VtermPty&) = delete;

  // The reader thread runs from the start: these settings are taken under its
  // lock.
  // Before spawn: answer the kitty keyboard query and keep its flag stack, as a
  // terminal with that protocol does.
  void emulate_kitty_keyboard() {
    std::lock_guard lock(mutex_);
    kitty_emulated_ = true;
  }
  // Before spawn: resize on the window operation CSI 8 ; rows ; columns t, as
  // xterm does.
  void obey_window_operations() {
    std::lock_guard lock(mutex_);
    window_ops_ = true;
  }
  // Before spawn: take the child's bytes as ISO 8859-1, as a Latin-1 terminal
  // does (the screen queries still answer in UTF-8).
  void speak_latin1() {
    std::lock_guard lock(mutex_);
    latin1_ = true;
  }
  // Before spawn: answer the queries for the default foreground (OSC 10) and
  // the cursor colour (OSC 12) with these colours, as xterm does.
  void answer_colours(std::string foreground, std::string cursor) {
    std::lock_guard lock(mutex_);
    foreground_answer_ = std::move(foreground);
    cursor_answer_ = std::move(cursor);
  }
  // Before spawn: answer as a terminal that does not report its cursor shape
  // (no answer to DECRQSS) and gives this answer to the secondary device
  // attributes, as urxvt ("\x1b[>85;95;0c") and qterminal ("\x1b[>0;115;0c") do.
  void answer_as(std::string secondary_attributes) {
    std::lock_guard lock(mutex_);
    posed_attributes_ = std::move(secondary_attributes);
  }
  // Before spawn: bytes the emulator takes as if a program had written them
  // (to set the cursor shape the child will find, for example).
  void feed_terminal(std::string_view bytes);
  // Before spawn: bytes already typed when the child starts.
  void type_ahead(std::string_view bytes) { type(bytes); }

  // Starts the child on the pty. env entries NAME=value replace the defaults
  // (TERM=xterm-256color, and no sound server); a NAME alone unsets it.
  // Throws std::runtime_error.
  void spawn(const std::string& path, const std::vector<std::string>& args = {},
             const std::vector<std::string>& env = {});
  pid_t pid() const { return pid_; }

  void type(std::string_view bytes);
  // TIOCSWINSZ on the pty (the kernel sends SIGWINCH) and the emulator's size.
  void resize(int rows, int columns);
  void send_signal(int sig);
  // From now on nothing the child writes is read: its writes fill the pty and
  // then block, as with a terminal that has stopped drawing.
  void stop_reading();
  // Reads again what the child writes.
  void resume_reading();
  // The window closes: the pty's master side is closed, so the terminal hangs
  // up. Nothing is read or typed after it.
  void hang_up();
  // Waits for the child to end; SIGKILL once the timeout has passed.
  ExitResult wait_exit(std::chrono::milliseconds timeout = kTimeout);
  bool running() const;

  // Waits until the condition holds, checked after every piece of output.
  // The condition may call the queries below.
  bool wait_for(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = kTimeout);
  // Waits for the UTF-8 text at row, column.
  bool wait_for_text(int row, int column, std::string_view utf8,
                     std::chrono::milliseconds timeout = kTimeout);

  // The screen.
  int rows() const;
  int columns() const;
  VtCell cell(int row, int column) const;
  std::string text(int row, int column, int length) const;  // UTF-8
  std::string row_text(int row) const;                      // the whole row, blanks kept
  VtCursor cursor() const;
  // The pen is back to the terminal's defaults (SGR 0).
  bool pen_is_default() const;
  // The screen with row numbers and the cursor, for failure messages.
  std::string dump() const;

  // The kitty keyboard flags now in force (the stack's top), 0 for none.
  int kitty_flags() const;
  int kitty_depth() const;

  // Everything the child has written, and how much.
  std::string output() const;
  std::size_t output_bytes() const;
  // When the reader woke for the piece of output that holds byte `index`
  // (the last piece if there is no such byte yet); for the benchmarks.
  std::chrono::steady_clock::time_point output_time(std::size_t index) const;

  // The slave's modes before the child started, and now.
  std::string stty_before() const { return stty_before_; }
  std::string stty_now() const;
  termios modes_now() const;
  // The file status flags (O_NONBLOCK, ...) of the slave's open file
  // description, which the child and a shell share: before the child started,
  // and now.
  int file_flags_before() const { return file_flags_before_; }
  int file_flags_now() const;
  // The slave's device name, for a program that is to draw on this terminal
  // while another one is its controlling terminal.
  std::string slave_name() const;
  // What the terminal holds typed or answered that nobody has read, taken out.
  std::string take_unread_input();

  // The child's peak resident set (VmHWM) in KiB; 0 if it cannot be read.
  long peak_rss_kib() const;

 private:
  void reader_loop();
  void drain_locked(std::chrono::steady_clock::time_point woke = std::chrono::steady_clock::now());
  void scan_kitty_locked();
  void feed_emulator_locked(const char* bytes, std::size_t length);
  void write_master(std::string_view bytes);
  struct Callbacks;
  friend struct Callbacks;

  int master_ = -1;
  int slave_ = -1;
  int stop_pipe_[2] = {-1, -1};
  int pidfd_ = -1;
  pid_t pid_ = -1;
  std::optional<int> exit_status_;

  mutable std::recursive_mutex mutex_;
  std::condition_variable_any changed_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VtCursor cursor_;
  std::string output_;
  // The end of each piece of output in output_, and when it came.
  std::vector<std::pair<std::size_t, std::chrono::steady_clock::time_point>> arrivals_;
  std::size_t kitty_scanned_ = 0;
  bool kitty_emulated_ = false;
  bool window_ops_ = false;
  bool latin1_ = false;
  std::string posed_attributes_;
  std::string foreground_answer_;
  std::string cursor_answer_;
  std::vector<int> kitty_stack_;
  bool hung_up_ = false;
  bool reading_stopped_ = false;
  std::string stty_before_;
  int file_flags_before_ = 0;
  std::thread reader_;
};

}  // namespace e2e
