// What the C++ library of the browser build (libc++ 13) lacks and the program
// uses, forced into every file of that build only (cmake/web.cmake). Each goes
// away with a library that has it.
#pragma once

#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <type_traits>

namespace std {

#if !defined(__cpp_lib_bit_cast)
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
#endif

#if !defined(__cpp_lib_to_chars)
// Scientific or fixed with a precision: the C library's printf, which is exact
// for every digit (musl), in the only locale a browser build has.
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format,
                                int precision) {
  const char* pattern = format == chars_format::scientific ? "%.*e" : "%.*f";
  const int n = std::snprintf(first, static_cast<size_t>(last - first), pattern, precision,
                              static_cast<double>(value));
  if (n < 0 || n >= last - first) return {last, errc::value_too_large};
  return {first + n, errc{}};
}
#endif

}  // namespace std
