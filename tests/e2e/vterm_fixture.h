// One program in one emulated terminal per test. A child still running when
// the test ends is killed.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host_needs.h"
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

  std::unique_ptr<VtermPty> term_;
};

}  // namespace e2e
