// The command line: GNU-style options, read before anything touches the
// terminal. Pure: the texts are returned, main writes them.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "plain_calculation.h"

struct Options {
  enum class Action { kRun, kHelp, kVersion, kPlain, kInfo };
  Action action = Action::kRun;
  bool quiet = false;                            // -q: no sound, the tunes keep their timing
  bool json = false;                             // --json with --plain
  bool details = false;                          // --details with --plain
  std::array<std::string_view, 4> plain_values;  // the four values of --plain
  DetailEntries detail_entries;                  // --power, --load, --wire, --cap-range
};

// A command line that cannot be carried out. message is one German line
// without the program name and without the line end.
struct UsageError {
  std::string message;
  bool with_usage = true;  // false: the line says all, as for a value an option lacks
};

// The arguments after the program name. --help and --version take effect
// where they stand, as in GNU programs; "--" ends the options. A command line
// that can be carried out is read without allocating memory.
std::variant<Options, UsageError> parse_options(std::span<const char* const> arguments);

// The texts for standard output (--help, --version) and standard error (a
// usage error: the message and the one-line usage), each ending in a line end.
// UTF-8, lines of at most 79 columns.
std::string help_text();
std::string version_text();
std::string usage_error_text(const UsageError& error);
