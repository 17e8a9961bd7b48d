// One program in one emulated terminal per test. A child still running when
// the test ends is killed.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host_needs.h"
#include "renderer.h"
#include "utf8.h"
#include "vterm_harness.h"

namespace e2e {

class VtermTest : public ::testing::Test {
 protected:
  void SetUp() override { REQUIRE_ON_HOST(host_needs::pty()); }
  // The terminal, made on first use; set it up before start() if needed.
  VtermPty& terminal(int rows = 25, int columns = 80) {
    if (!term_) term_ = std::make_unique<VtermPty>(rows, columns);
    return *term_;
  }
  VtermPty& start(const std::string& path, int rows = 25, int columns = 80,
                  const std::vector<std::string>& env = {}) {
    VtermPty& t = terminal(rows, columns);
    t.spawn(path, {}, env);
    return t;
  }
  void TearDown() override { term_.reset(); }

  // Waits until the size message for the terminal's present size stands at
  // the top, a line a row. Its wording is the renderer's, checked there.
  static ::testing::AssertionResult wait_for_size_message(VtermPty& t, bool tmux = false) {
    const std::vector<std::string> lines = platform::size_message({t.rows(), t.columns()}, tmux);
    const bool shown = t.wait_for([&] {
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const int length = static_cast<int>(utf8::characters(lines[i]));
        if (t.text(static_cast<int>(i) + 1, 1, length) != lines[i]) return false;
      }
      return true;
    });
    if (shown) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "no size message for " << t.columns() << "x" << t.rows() << t.dump();
  }

  std::unique_ptr<VtermPty> term_;
};

}  // namespace e2e
