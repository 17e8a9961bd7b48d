// What TERM, NO_COLOR, STY and TMUX tell before anything is sent.
#include "terminal_profile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

namespace platform {
namespace {

TEST(TerminalProfile, FromTheEnvironment) {
  struct Case {
    std::map<std::string, std::string> env;
    bool refused, colour, erase, tmux, cursor_colour;
    bool by_foreground = false;
    std::string palette_index = "";
  } cases[] = {
      {{{"TERM", "mlterm"}, {"MLTERM", "3.9.0"}}, false, true, true, false, true, true},
      {{{"TERM", "rxvt-unicode-256color"}, {"COLORFGBG", "0;default;15"}},
       false,
       true,
       true,
       false,
       true,
       false,
       "0"},
      {{{"TERM", "rxvt"}, {"COLORFGBG", "default;default"}}, false, true, true, false, true},
      {{{"TERM", "xterm"}, {"COLORFGBG", "15;0"}}, false, true, true, false, true},
      {{{"TERM", "xterm"}, {"MLTERM", "3.9.0"}, {"NO_COLOR", "1"}},
       false,
       false,
       true,
       false,
       false},
      {{{"TERM", "xterm-256color"}}, false, true, true, false, true},
      {{}, false, true, true, false, true},  // TERM unset: an xterm
      {{{"TERM", "dumb"}}, true, true, true, false, true},
      {{{"TERM", "xterm"}, {"NO_COLOR", "1"}}, false, false, true, false, false},
      {{{"TERM", "xterm"}, {"NO_COLOR", ""}}, false, true, true, false, true},
      {{{"TERM", "xterm-mono"}}, false, false, true, false, false},
      {{{"TERM", "linux-m"}}, false, false, true, false, false},
      {{{"TERM", "vt100"}}, false, false, true, false, false},
      {{{"TERM", "vt220"}}, false, false, true, false, false},
      {{{"TERM", "vt102"}}, false, true, true, false, true},
      {{{"TERM", "linux"}}, false, true, true, false, false},
      {{{"TERM", "screen"}}, false, true, false, false, true},
      {{{"TERM", "screen.xterm-256color"}, {"STY", "1.pts-0.host"}},
       false,
       true,
       false,
       false,
       true},
      {{{"TERM", "screen-256color"}, {"TMUX", "/tmp/tmux-0/default,1,0"}},
       false,
       true,
       true,
       true,
       true},
      {{{"TERM", "tmux-256color"}, {"TMUX", "/tmp/t,1,0"}}, false, true, true, true, true},
      // screen inside tmux, or tmux inside screen: the device attributes decide later.
      {{{"TERM", "screen"}, {"TMUX", "/tmp/t,1,0"}, {"STY", "1.x"}},
       false,
       true,
       false,
       true,
       true},
  };
  for (const Case& c : cases) {
    const TerminalProfile profile = profile_from([&](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    });
    const std::string term = c.env.count("TERM") ? c.env.at("TERM") : "(unset)";
    EXPECT_EQ(!profile.refusal.empty(), c.refused) << term;
    const TerminalTraits& p = profile.traits;
    EXPECT_EQ(p.colour, c.colour) << term;
    EXPECT_EQ(p.back_colour_erase, c.erase) << term;
    EXPECT_EQ(p.tmux, c.tmux) << term;
    EXPECT_EQ(p.cursor_colour, c.cursor_colour) << term;
    EXPECT_EQ(p.cursor_colour_by_foreground, c.by_foreground) << term;
    EXPECT_EQ(p.cursor_palette_index, c.palette_index) << term;
  }
}

TEST(TerminalProfile, KonsoleSaysSoInItsEnvironment) {
  for (const char* value : {"230804", "", static_cast<const char*>(nullptr)}) {
    const TerminalProfile p = profile_from([&](const char* name) -> const char* {
      return std::string_view(name) == "KONSOLE_VERSION" ? value : nullptr;
    });
    EXPECT_EQ(p.traits.konsole, value != nullptr && *value != '\0') << (value ? value : "(unset)");
  }
}

}  // namespace
}  // namespace platform
