// The real binary in an emulated terminal, started directly or behind a shell
// that redirects its standard streams.
#pragma once

#include <sys/wait.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "calculation_layout.h"
#include "screen_expectations.h"
#include "vterm_fixture.h"

namespace e2e {

inline const std::string kBinary = RAVUDIVU_BINARY;

inline std::string shell_quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class ProgramFixture : public VtermTest {
 protected:
  // Started and showing the menu.
  VtermPty& start_program(int rows = 25, int columns = 80,
                          const std::vector<std::string>& env = {}) {
    VtermPty& t = start(kBinary, rows, columns, env);
    EXPECT_TRUE(t.wait_for_text(15, 21, "3 - Programm beenden")) << t.dump();
    return t;
  }
  VtermPty& start_shell(const std::string& command) {
    VtermPty& t = terminal();
    t.spawn("/bin/sh", {"-c", command});
    return t;
  }
  // A key typed while a tune holds the program, or in the pause before the
  // closing prompt's key, does not end the wait that follows: type it again
  // until it has its effect.
  static bool press_until(VtermPty& t, std::string_view key, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 20; ++attempt) {
      t.type(key);
      if (t.wait_for(done, std::chrono::milliseconds(250))) return true;
    }
    return false;
  }
  // Waits until the calculation screen shows the prompt where its layout has it.
  static ::testing::AssertionResult shows(VtermPty& t, const layout::Prompt& p) {
    if (t.wait_for_text(p.row, p.column, std::string(p.text))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "never showed \"" << p.text << "\" at " << p.row << "," << p.column << t.dump();
  }
  // Waits until the info page, or the farewell screen, stands whole, every cell
  // as its layout table gives it.
  static ::testing::AssertionResult wait_for_info(VtermPty& t) {
    return wait_for_screen(t, info_mismatches);
  }
  static ::testing::AssertionResult wait_for_farewell(VtermPty& t) {
    return wait_for_screen(t, farewell_mismatches);
  }
  static ::testing::AssertionResult wait_for_screen(VtermPty& t,
                                                    std::string (*mismatches)(const VtermPty&)) {
    if (t.wait_for([&] { return mismatches(t).empty(); })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << mismatches(t) << t.dump();
  }
  static int exit_code(const ExitResult& r) {
    EXPECT_FALSE(r.timed_out);
    EXPECT_TRUE(WIFEXITED(r.status)) << r.status;
    return WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1;
  }
  static void expect_handed_back(const VtermPty& t) {
    EXPECT_EQ(t.stty_now(), t.stty_before());
    // The shell shares the open file description: O_NONBLOCK left on it would
    // make its reads fail.
    EXPECT_EQ(t.file_flags_now(), t.file_flags_before());
    EXPECT_TRUE(t.cursor().visible);
    EXPECT_TRUE(t.pen_is_default());
  }
};

}  // namespace e2e
