// The program's three tunes, in the music language of tune.h. They keep the
// names in capitals they have always been known by, unlike the kCamel names of
// the other constants.
#pragma once

#include <string_view>

inline constexpr std::string_view TUNE_INFO = "L12O2C>C.";
inline constexpr std::string_view TUNE_RESULT = "L12O2E>C.";
inline constexpr std::string_view TUNE_FAREWELL = "L12O2CEG>C.";
