// The figures of a benchmark for bench/run_all.sh, one line each, between the
// benchmark's own lines:
//   @figure|<what>|<measured>|<goal>|<met: yes, no or ->
// The fields hold no '|'.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <optional>
#include <string>

namespace bench {

[[gnu::format(printf, 1, 2)]] inline std::string format(const char* pattern, ...) {
  char buffer[256];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(buffer, sizeof buffer, pattern, args);
  va_end(args);
  return buffer;
}

// A figure without a goal has met == nullopt.
inline void figure(const std::string& what, const std::string& measured,
                   const std::string& goal = "-", std::optional<bool> met = std::nullopt) {
  std::printf("@figure|%s|%s|%s|%s\n", what.c_str(), measured.c_str(), goal.c_str(),
              !met   ? "-"
              : *met ? "yes"
                     : "NO");
  std::fflush(stdout);
}

}  // namespace bench
