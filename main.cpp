#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "charset.h"
#include "lifecycle.h"
#include "options.h"
#include "plain_calculation.h"
#include "screens.h"
#include "startup.h"
#include "utf8.h"
#include "write_all.h"

#if defined(__SANITIZE_THREAD__)
// In a ThreadSanitizer build: the sound server's client library is not
// instrumented, and its own atomics look like races to the sanitizer.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libpulse\n";
}
#endif

namespace {

// The command line's own texts in the locale's character set, as the screen
// writes its cells: UTF-8 (and the C locale) as they are, any other set through
// iconv with stand-ins for what it lacks. The result lines and JSON stay UTF-8.
class LocaleText {
 public:
  std::string operator()(std::string_view utf8) {
    if (!opened_) open();
    if (!converting_) return std::string(utf8);
    std::string out;
    std::string src(utf8);
    char* in = src.data();
    std::size_t in_left = src.size();
    while (in_left > 0) {
      std::array<char, 256> buffer;
      char* to = buffer.data();
      std::size_t to_left = buffer.size();
      const std::size_t done = ::iconv(cd_, &in, &in_left, &to, &to_left);
      out.append(buffer.data(), static_cast<std::size_t>(to - buffer.data()));
      if (done != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
      // A character the set has no form for, not even transliterated.
      out += '?';
      const std::size_t skip = utf8::front_length({in, in_left});
      in += skip;
      in_left -= skip;
      ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    // In the 8-bit sets bytes 0x80-0x9F are C1 controls: never sent.
    if (MB_CUR_MAX == 1)
      for (char& c : out)
        if (static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) <= 0x9F) c = '?';
    return out;
  }

 private:
  void open() {
    opened_ = true;
    // Loading a locale is slow; most names say UTF-8 at once.
    if (platform::locale_names_utf8() || std::setlocale(LC_CTYPE, "") == nullptr) return;
    const std::string codeset = ::nl_langinfo(CODESET);
    if (codeset == "UTF-8" || codeset == "ANSI_X3.4-1968") return;
    cd_ = ::iconv_open((codeset + "//TRANSLIT").c_str(), "UTF-8");
    // iconv_open fails with (iconv_t)-1: then the text goes as it is.
    converting_ = reinterpret_cast<std::intptr_t>(cd_) != -1;
  }

  bool opened_ = false;
  bool converting_ = false;
  iconv_t cd_ = nullptr;
};

LocaleText in_locale;

using platform::write_all;

// A write to standard output that failed: said on standard error, exit 1.
int write_error(int error) {
  std::string why;
  if (error == ENOSPC)
    why =
        "auf dem Gerät der Standardausgabe ist kein Platz mehr; bitte Platz schaffen oder die "
        "Ausgabe anderswohin lenken";
  else if (error == EBADF)
    why = "die Standardausgabe ist geschlossen; bitte mit geöffneter Standardausgabe aufrufen";
  else if (error == EPIPE)
    why = "der Leser der Standardausgabe ist beendet";
  else
    why = std::string("die Standardausgabe nimmt nichts an (") + ::strerrorname_np(error) +
          "); bitte die Ausgabe anderswohin lenken";
  write_all(2, in_locale("ravudivu: Schreibfehler: " + why + "\n"));
  return 1;
}

int write_out(std::string_view text, int code) {
  const int error = write_all(1, text);
  return error != 0 ? write_error(error) : code;
}

// Memory runs out before the terminal is touched (a tight ulimit -v): one
// line and exit 1, without the exception that may need memory itself.
std::array<char, 256> out_of_memory_line{};
std::size_t out_of_memory_length = 0;

void prepare_out_of_memory_line() {
  const std::string line = in_locale(
      "ravudivu: Speicherkapazität reicht nicht aus; bitte die Speichergrenze erhöhen "
      "(ulimit -v) oder andere Programme beenden\n");
  out_of_memory_length = std::min(line.size(), out_of_memory_line.size());
  std::memcpy(out_of_memory_line.data(), line.data(), out_of_memory_length);
}

[[noreturn]] void out_of_memory() {
  if (out_of_memory_length == 0) {
    // Not yet in the locale's set: UTF-8, which has no byte of a C1 control.
    static constexpr char kLine[] =
        "ravudivu: Speicherkapazität reicht nicht aus; bitte die Speichergrenze erhöhen "
        "(ulimit -v) oder andere Programme beenden\n";
    (void)!::write(2, kLine, sizeof kLine - 1);
  } else {
    (void)!::write(2, out_of_memory_line.data(), out_of_memory_length);
  }
  std::_Exit(1);
}

// What the command line asks for that needs no terminal; nothing for the screen program.
std::optional<int> run_without_terminal(const Options& options) {
  switch (options.action) {
    case Options::Action::kHelp:
      return write_out(in_locale(help_text()), 0);
    case Options::Action::kVersion:
      return write_out(in_locale(version_text()), 0);
    case Options::Action::kInfo:
      return write_out(info_text(), 0);
    case Options::Action::kPlain: {
      const PlainReport report = run_plain_calculation(
          options.plain_values, options.json,
          options.details ? std::optional(options.detail_entries) : std::nullopt);
      if (!report.error.empty()) write_all(2, in_locale(report.error));
      return write_out(report.output + in_locale(report.estimates), report.exit_code);
    }
    case Options::Action::kRun:
      break;
  }
  return std::nullopt;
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
  std::set_new_handler(out_of_memory);
  // Everything the command line asks for that needs no terminal is done here,
  // before the terminal is touched.
  const auto parsed = parse_options({argv + (argc > 0 ? 1 : 0), argv + argc});
  if (const auto* error = std::get_if<UsageError>(&parsed)) {
    write_all(2, in_locale(usage_error_text(*error)));
    return 2;
  }
  const Options& options = *std::get_if<Options>(&parsed);
  if (options.action != Options::Action::kRun) prepare_out_of_memory_line();
  if (const std::optional<int> code = run_without_terminal(options)) return *code;
  // With memory for nothing at all even the start-up's own report cannot be
  // made (its exception needs memory too): tried here, before the terminal is
  // touched. From here on the start-up and the console answer it themselves.
  static void* volatile probe;
  probe = std::malloc(64 * 1024);
  if (probe == nullptr) out_of_memory();
  std::free(probe);
  std::set_new_handler(nullptr);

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
  // Only an exception of a kind the program never throws gets here, after the
  // terminal has been handed back.
  try {
    write_all(2, in_locale("ravudivu: Interner Fehler: eine unerwartete Ausnahme hat das "
                           "Programm beendet. Bitte melden Sie den Fehler mit den Schritten, "
                           "die dahin führten.\n"));
  } catch (...) {
  }
  return 1;
}
