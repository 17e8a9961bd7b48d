// What some tests need of the machine beyond what the build needs: a
// pseudo-terminal, GNU screen, the Latin-1 locale, a sound server. Each check
// is empty when the thing is there, otherwise why not and how to get it.
//
// A developer's machine and CI have them all (scripts/deps.sh), and there a
// missing one fails the test with that text. A package build configured with
// RAVUDIVU_TESTS_MAY_SKIP runs where they may be missing: there the test is
// skipped with the same text, which ctest lists.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace host_needs {

bool may_skip();

std::string pty();
std::string gnu_screen();
std::string latin1_locale();

}  // namespace host_needs

// In a test body or SetUp: ends the test here if `why_missing` is not empty.
#define REQUIRE_ON_HOST(why_missing)                                             \
  do {                                                                           \
    if (const std::string why_missing_ = (why_missing); !why_missing_.empty()) { \
      if (::host_needs::may_skip()) GTEST_SKIP() << why_missing_;                \
      FAIL() << why_missing_;                                                    \
    }                                                                            \
  } while (false)
