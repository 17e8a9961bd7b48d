#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "utf8.h"
#include "vterm_harness.h"

namespace e2e {
namespace {

constexpr int kAnsiToPalette[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int palette_of(const VTermColor& c, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (!VTERM_COLOR_IS_INDEXED(&c)) return -2;
  const int index = c.indexed.idx;
  if (index < 8) return kAnsiToPalette[index];
  if (index < 16) return 8 + kAnsiToPalette[index - 8];
  return -2;
}

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

std::string env_name(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

}  // namespace

std::string stty_g(const termios& m) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%lx:%lx:%lx:%lx", static_cast<unsigned long>(m.c_iflag),
                static_cast<unsigned long>(m.c_oflag), static_cast<unsigned long>(m.c_cflag),
                static_cast<unsigned long>(m.c_lflag));
  std::string out = buffer;
  for (int i = 0; i < NCCS; ++i) {
    std::snprintf(buffer, sizeof buffer, ":%lx", static_cast<unsigned long>(m.c_cc[i]));
    out += buffer;
  }
  return out;
}

struct VtermPty::Callbacks {
  static void output(const char* bytes, std::size_t length, void* user) {
    static_cast<VtermPty*>(user)->write_master(std::string_view(bytes, length));
  }
  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    VtCursor& c = static_cast<VtermPty*>(user)->cursor_;
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        c.visible = value->boolean != 0;
        break;
      case VTERM_PROP_CURSORBLINK:
        c.blinking = value->boolean != 0;
        break;
      case VTERM_PROP_CURSORSHAPE:
        c.shape = value->number == VTERM_PROP_CURSORSHAPE_UNDERLINE  ? VtCursorShape::kUnderline
                  : value->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? VtCursorShape::kBar
                                                                     : VtCursorShape::kBlock;
        break;
      default:
        break;
    }
    return 1;
  }
};

VtermPty::VtermPty(int rows, int columns) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  static const VTermScreenCallbacks kCallbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = &Callbacks::settermprop;
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  vterm_screen_reset(screen_, 1);
  vterm_output_set_callback(vt_, &Callbacks::output, this);

  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) fail("openpty");
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  if (::pipe2(stop_pipe_, O_CLOEXEC) != 0) fail("pipe2");
  reader_ = std::thread(&VtermPty::reader_loop, this);
}

VtermPty::~VtermPty() {
  if (pid_ > 0 && !exit_status_) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  [[maybe_unused]] ssize_t n = ::write(stop_pipe_[1], "x", 1);
  if (reader_.joinable()) reader_.join();
  for (int fd : {master_, slave_, stop_pipe_[0], stop_pipe_[1], pidfd_})
    if (fd >= 0) ::close(fd);
  vterm_free(vt_);
}

void VtermPty::feed_terminal(std::string_view bytes) {
  std::lock_guard lock(mutex_);
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

void VtermPty::spawn(const std::string& path, const std::vector<std::string>& args,
                     const std::vector<std::string>& env) {
  std::vector<std::string> environment = {"TERM=xterm-256color",
                                          // no sound server: silent, and none is started
                                          "PULSE_SERVER=unix:/nonexistent/ravudivu-e2e"};
  for (const char* name :
       {"PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name))
      environment.push_back(std::string(name) + "=" + value);
  }
  for (const std::string& entry : env) {
    std::erase_if(environment,
                  [&](const std::string& e) { return env_name(e) == env_name(entry); });
    if (entry.find('=') != std::string::npos) environment.push_back(entry);
  }
  std::vector<std::string> arguments = {path};
  arguments.insert(arguments.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  termios modes{};
  if (::tcgetattr(slave_, &modes) != 0) fail("tcgetattr");
  stty_before_ = stty_g(modes);
  file_flags_before_ = file_flags_now();

  // Closed by a successful exec; carries errno when the exec fails.
  int exec_pipe[2];
  if (::pipe2(exec_pipe, O_CLOEXEC) != 0) fail("pipe2");
  pid_ = ::fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) {
    ::close(exec_pipe[0]);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Crashes are part of the tests: no core files.
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    if (::login_tty(slave_) != 0) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    const int error = errno;
    [[maybe_unused]] ssize_t n = ::write(exec_pipe[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(exec_pipe[1]);
  int exec_error = 0;
  ssize_t got;
  while ((got = ::read(exec_pipe[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
  }
  ::close(exec_pipe[0]);
  if (got > 0) {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exit_status_ = status;
    errno = exec_error;
    fail("cannot run " + path);
  }
  // The system call itself: glibc 2.36 declares its wrapper without C linkage.
  pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd_ < 0) fail("pidfd_open");
}

void VtermPty::write_master(std::string_view bytes) {
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN && std::chrono::steady_clock::now() < deadline) {
      pollfd p{master_, POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else {
      return;
    }
  }
}

void VtermPty::type(std::string_view bytes) {
  write_master(bytes);
}

void VtermPty::resize(int rows, int columns) {
  {
    std::lock_guard lock(mutex_);
    vterm_set_size(vt_, rows, columns);
  }
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  if (::ioctl(master_, TIOCSWINSZ, &ws) != 0) fail("TIOCSWINSZ");
}

void VtermPty::stop_reading() {
  std::lock_guard lock(mutex_);
  reading_stopped_ = true;
}

void VtermPty::resume_reading() {
  std::lock_guard lock(mutex_);
  reading_stopped_ = false;
}

void VtermPty::hang_up() {
  // The reader goes first: it must not be left polling a closed descriptor.
  [[maybe_unused]] ssize_t n = ::write(stop_pipe_[1], "x", 1);
  if (reader_.joinable()) reader_.join();
  std::lock_guard lock(mutex_);
  ::close(master_);
  master_ = -1;
  hung_up_ = true;
}

void VtermPty::send_signal(int sig) {
  if (pid_ > 0 && !exit_status_) ::kill(pid_, sig);
}

bool VtermPty::running() const {
  if (pid_ <= 0 || exit_status_) return false;
  pollfd p{pidfd_, POLLIN, 0};
  return ::poll(&p, 1, 0) == 0;
}

ExitResult VtermPty::wait_exit(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) throw std::logic_error("wait_exit before spawn");
  ExitResult result;
  if (!exit_status_) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int ready = 0;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd p{pidfd_, POLLIN, 0};
      ready = ::poll(&p, 1, static_cast<int>(std::max<long>(0, left.count())));
      if (ready < 0 && errno == EINTR) continue;
      break;
    }
    if (ready == 0) {
      result.timed_out = true;
      ::kill(pid_, SIGKILL);
    }
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    exit_status_ = status;
    // Whatever it wrote last is in the pty already; take it in now.
    std::lock_guard lock(mutex_);
    drain_locked();
    changed_.notify_all();
  }
  result.status = *exit_status_;
  return result;
}

void VtermPty::reader_loop() {
  for (;;) {
    bool ignore_master;
    {
      std::lock_guard lock(mutex_);
      ignore_master = hung_up_ || reading_stopped_;
    }
    pollfd fds[2] = {{stop_pipe_[0], POLLIN, 0}, {master_, POLLIN, 0}};
    // While reading is stopped, look now and then whether it has resumed.
    const int n = ::poll(fds, ignore_master ? 1 : 2, ignore_master ? 20 : -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || fds[0].revents) return;
    if (fds[1].revents) {
      const auto woke = std::chrono::steady_clock::now();
      std::lock_guard lock(mutex_);
      drain_locked(woke);
      changed_.notify_all();
    }
  }
}

void VtermPty::drain_locked(std::chrono::steady_clock::time_point woke) {
  char buffer[4096];
  for (bool first_piece = true;; first_piece = false) {
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) {
      const std::size_t fed_from = output_.size();
      output_.append(buffer, static_cast<std::size_t>(n));
      // A later piece may have come while the emulator took the one before.
      arrivals_.emplace_back(output_.size(), first_piece ? woke : std::chrono::steady_clock::now());
      // The emulator gets the bytes up to each kitty sequence before that one
      // is answered, so the answers come back in the order asked.
      std::size_t fed = fed_from;
      std::size_t i = kitty_scanned_;
      const std::size_t size = output_.size();
      while (i < size) {
        if (output_[i] != '\x1b') {
          ++i;
          continue;
        }
        std::size_t j = i + 1;
        if (j >= size) break;
        if (output_[j] == 'P' && !posed_attributes_.empty()) {
          // A request by DECRQSS: not for this terminal.
          const std::size_t end = output_.find("\x1b\\", j);
          if (end == std::string::npos) break;
          if (i > fed) feed_emulator_locked(output_.data() + fed, i - fed);
          fed = std::max(fed, end + 2);
          i = end + 2;
          continue;
        }
        if (output_[j] == ']') {
          // OSC 10 ; ? ST and OSC 12 ; ? ST: the colour queries.
          const std::size_t end = output_.find_first_of("\a\\", j);
          if (end == std::string::npos) break;
          const std::string_view body = std::string_view(output_).substr(j + 1, end - j - 1);
          std::string answer;
          if (body == "10;?\x1b" || body == "10;?") answer = foreground_answer_;
          if (body == "12;?\x1b" || body == "12;?") answer = cursor_answer_;
          if (!answer.empty()) {
            feed_emulator_locked(output_.data() + fed, end + 1 - fed);
            fed = end + 1;
            write_master("\x1b]" + std::string(body.substr(0, 3)) + answer + "\x1b\\");
          }
          i = end + 1;
          continue;
        }
        if (output_[j] != '[') {
          ++i;
          continue;
        }
        if (++j >= size) break;
        const char leader = output_[j];
        if (window_ops_ && leader == '8') {
          // CSI 8 ; rows ; columns t
          std::size_t k = j;
          while (k < size && ((output_[k] >= '0' && output_[k] <= '9') || output_[k] == ';')) ++k;
          if (k >= size) break;
          int rows = 0, columns = 0;
          if (output_[k] == 't' &&
              std::sscanf(output_.substr(j, k - j).c_str(), "8;%d;%d", &rows, &columns) == 2) {
            feed_emulator_locked(output_.data() + fed, k + 1 - fed);
            fed = k + 1;
            resize(rows, columns);
          }
          i = k + 1;
          continue;
        }
        if (std::string_view("?<>=").find(leader) == std::string_view::npos) {
          ++i;
          continue;
        }
        std::vector<int> params;
        int value = -1;
        for (++j; j < size && ((output_[j] >= '0' && output_[j] <= '9') || output_[j] == ';');
             ++j) {
          if (output_[j] == ';') {
            params.push_back(value);
            value = -1;
          } else {
            value = (value < 0 ? 0 : value * 10) + (output_[j] - '0');
          }
        }
        if (j >= size) break;
        params.push_back(value);
        if (output_[j] == 'c' && leader == '>' && !posed_attributes_.empty()) {
          if (i > fed) feed_emulator_locked(output_.data() + fed, i - fed);
          fed = std::max(fed, j + 1);
          write_master(posed_attributes_);
        } else if (output_[j] == 'u' && kitty_emulated_) {
          feed_emulator_locked(output_.data() + fed, j + 1 - fed);
          fed = j + 1;
          const int first = params[0];
          if (leader == '?') {
            const std::string answer =
                "\x1b[?" + std::to_string(kitty_stack_.empty() ? 0 : kitty_stack_.back()) + "u";
            write_master(answer);
          } else if (leader == '>') {
            kitty_stack_.push_back(first < 0 ? 0 : first);
          } else if (leader == '<') {
            for (int k = 0; k < (first < 0 ? 1 : first) && !kitty_stack_.empty(); ++k)
              kitty_stack_.pop_back();
          } else if (leader == '=') {
            if (kitty_stack_.empty()) kitty_stack_.push_back(0);
            kitty_stack_.back() = first < 0 ? 0 : first;
          }
        }
        i = j + 1;
      }
      kitty_scanned_ = i;
      if (fed < size) feed_emulator_locked(output_.data() + fed, size - fed);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EIO) hung_up_ = true;
    return;
  }
}

void VtermPty::feed_emulator_locked(const char* bytes, std::size_t length) {
  if (!latin1_) {
    vterm_input_write(vt_, bytes, length);
    return;
  }
  // Latin-1 is Unicode's first 256 code points. Its C1 range stays as it is:
  // the tests look for those bytes in output() themselves.
  std::string utf8;
  for (std::size_t i = 0; i < length; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= 0xA0)
      utf8::append(utf8, b);
    else
      utf8 += static_cast<char>(b);
  }
  vterm_input_write(vt_, utf8.data(), utf8.size());
}

bool VtermPty::wait_for(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, condition);
}

bool VtermPty::wait_for_text(int row, int column, std::string_view utf8,
                             std::chrono::milliseconds timeout) {
  return wait_for(
      [&] {
        if (row > rows()) return false;
        const std::string shown = text(row, column, columns() - column + 1);
        return shown.compare(0, utf8.size(), utf8) == 0;
      },
      timeout);
}

int VtermPty::rows() const {
  std::lock_guard lock(mutex_);
  int r = 0, c = 0;
  vterm_get_size(vt_, &r, &c);
  return r;
}

int VtermPty::columns() const {
  std::lock_guard lock(mutex_);
  int r = 0, c = 0;
  vterm_get_size(vt_, &r, &c);
  return c;
}

VtCell VtermPty::cell(int row, int column) const {
  std::lock_guard lock(mutex_);
  VTermScreenCell c{};
  VTermPos pos{row - 1, column - 1};
  VtCell out;
  if (!vterm_screen_get_cell(screen_, pos, &c)) {
    out.text.push_back('?');
    return out;
  }
  if (c.chars[0] == 0) out.text.push_back(' ');
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i)
    utf8::append(out.text, c.chars[i]);
  out.fg = palette_of(c.fg, true);
  out.bg = palette_of(c.bg, false);
  out.blink = c.attrs.blink != 0;
  out.bold = c.attrs.bold != 0;
  out.reverse = c.attrs.reverse != 0;
  return out;
}

std::string VtermPty::text(int row, int column, int length) const {
  std::lock_guard lock(mutex_);
  std::string out;
  for (int c = column; c < column + length; ++c) out += cell(row, c).text;
  return out;
}

std::string VtermPty::row_text(int row) const {
  return text(row, 1, columns());
}

VtCursor VtermPty::cursor() const {
  std::lock_guard lock(mutex_);
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  VtCursor c = cursor_;
  c.row = pos.row + 1;
  c.column = pos.col + 1;
  return c;
}

bool VtermPty::pen_is_default() const {
  std::lock_guard lock(mutex_);
  VTermState* state = vterm_obtain_state(vt_);
  VTermValue fg{}, bg{}, blink{}, bold{};
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &fg);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &bg);
  vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &blink);
  vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &bold);
  return VTERM_COLOR_IS_DEFAULT_FG(&fg.color) && VTERM_COLOR_IS_DEFAULT_BG(&bg.color) &&
         !blink.boolean && !bold.boolean;
}

std::string VtermPty::dump() const {
  std::lock_guard lock(mutex_);
  std::string out = "\n";
  for (int r = 1; r <= rows(); ++r) {
    std::string line = row_text(r);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    char number[16];
    std::snprintf(number, sizeof number, "%2d|", r);
    out += number + line + "\n";
  }
  const VtCursor c = cursor();
  out += "cursor " + std::to_string(c.row) + "," + std::to_string(c.column) +
         (c.visible ? " visible" : " hidden") + "\n";
  return out;
}

int VtermPty::kitty_flags() const {
  std::lock_guard lock(mutex_);
  return kitty_stack_.empty() ? 0 : kitty_stack_.back();
}

int VtermPty::kitty_depth() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(kitty_stack_.size());
}

std::string VtermPty::output() const {
  std::lock_guard lock(mutex_);
  return output_;
}

std::size_t VtermPty::output_bytes() const {
  std::lock_guard lock(mutex_);
  return output_.size();
}

std::chrono::steady_clock::time_point VtermPty::output_time(std::size_t index) const {
  std::lock_guard lock(mutex_);
  const auto piece =
      std::upper_bound(arrivals_.begin(), arrivals_.end(), index,
                       [](std::size_t i, const auto& arrival) { return i < arrival.first; });
  if (piece != arrivals_.end()) return piece->second;
  return arrivals_.empty() ? std::chrono::steady_clock::time_point{} : arrivals_.back().second;
}

termios VtermPty::modes_now() const {
  termios modes{};
  if (::tcgetattr(slave_, &modes) != 0) fail("tcgetattr");
  return modes;
}

std::string VtermPty::take_unread_input() {
  // Non-canonical for the moment, or a line without its end would not count.
  const termios modes = modes_now();
  termios raw = modes;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(slave_, TCSANOW, &raw) != 0) fail("tcsetattr");
  std::string unread;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(slave_, buffer, sizeof buffer)) > 0)
    unread.append(buffer, static_cast<std::size_t>(n));
  ::tcsetattr(slave_, TCSANOW, &modes);
  return unread;
}

int VtermPty::file_flags_now() const {
  const int flags = ::fcntl(slave_, F_GETFL);
  if (flags < 0) fail("F_GETFL");
  return flags;
}

std::string VtermPty::slave_name() const {
  const char* name = ::ttyname(slave_);
  if (!name) fail("ttyname");
  return name;
}

std::string VtermPty::stty_now() const {
  return stty_g(modes_now());
}

long VtermPty::peak_rss_kib() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
    status.ignore(4096, '\n');
  }
  return 0;
}

}  // namespace e2e
