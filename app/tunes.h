// The program's three tunes, in the music language of tune.h.
#pragma once

#include <string_view>

inline constexpr std::string_view TUNE_INFO = "L12O2C>C.";
inline constexpr std::string_view TUNE_RESULT = "L12O2E>C.";
inline constexpr std::string_view TUNE_FAREWELL = "L12O2CEG>C.";
