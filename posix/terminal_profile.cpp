#include "terminal_profile.h"

#include <cstdlib>
#include <string_view>

namespace platform {
namespace {

bool ends_with(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

bool set_and_not_empty(const char* value) {
  return value != nullptr && *value != '\0';
}

}  // namespace

TerminalProfile profile_from(const Environment& env) {
  TerminalProfile profile;
  TerminalTraits& p = profile.traits;
  const char* term_value = env("TERM");
  // Unset: taken as an xterm, which nearly every emulator is.
  const std::string_view term = term_value ? term_value : "";
  if (term == "dumb") {
    profile.refusal =
        "ravudivu kann auf einem Terminal ohne Cursorsteuerung (TERM=dumb) nicht laufen: bitte in "
        "einem Terminalfenster starten oder TERM auf den Typ des Terminals setzen.";
  }
  p.colour = !(set_and_not_empty(env("NO_COLOR")) || ends_with(term, "-mono") ||
               ends_with(term, "-m") || term == "vt100" || term == "vt220");
  p.tmux = set_and_not_empty(env("TMUX"));
  // GNU screen sets STY; its TERM is screen* unless tmux took that name too.
  const bool screen = set_and_not_empty(env("STY")) || (term.rfind("screen", 0) == 0 && !p.tmux);
  p.back_colour_erase = !screen;
  p.cursor_colour = p.colour && term != "linux" && term.rfind("linux-", 0) != 0;
  p.cursor_colour_by_foreground = p.cursor_colour && set_and_not_empty(env("MLTERM"));
  p.konsole = set_and_not_empty(env("KONSOLE_VERSION"));
  if (const char* fgbg = env("COLORFGBG"); p.cursor_colour && fgbg && term.rfind("rxvt", 0) == 0) {
    const std::string_view first =
        std::string_view(fgbg).substr(0, std::string_view(fgbg).find(';'));
    if (!first.empty() && first.size() <= 2 &&
        first.find_first_not_of("0123456789") == std::string_view::npos &&
        std::stoi(std::string(first)) < 16)
      p.cursor_palette_index = first;
  }
  return profile;
}

TerminalProfile profile_from_process_environment() {
  return profile_from([](const char* name) { return std::getenv(name); });
}

}  // namespace platform
