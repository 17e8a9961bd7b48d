// Any float bits: format_number must give a sign and a short body of at most
// seven significant digits that reads back within half a unit of the seventh.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "number_format.h"

namespace {

[[noreturn]] void fail(const char* what, float value, const std::string& text) {
  std::fprintf(stderr, "%s: bits 0x%08x, text \"%s\"\n", what, std::bit_cast<std::uint32_t>(value),
               text.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, data, size < sizeof bits ? size : sizeof bits);
  const float value = std::bit_cast<float>(bits);
  const std::string text(format_number(value));
  if (text.empty() || (text[0] != ' ' && text[0] != '-')) fail("no sign character", value, text);
  if (!std::isfinite(value)) return 0;
  const std::string body = text.substr(1);
  if (body.empty() || body.size() > 12) fail("body length", value, text);
  if ((text[0] == '-') != (value < 0)) fail("wrong sign", value, text);

  // Body: digits with at most one point, no zero in front of the point, no
  // trailing zero after it; then perhaps E, a sign and two digits.
  const std::size_t e = body.find('E');
  const std::string mantissa = body.substr(0, e);
  int digits = 0;
  int points = 0;
  for (char c : mantissa) {
    if (c == '.')
      ++points;
    else if (c >= '0' && c <= '9')
      ++digits;
    else
      fail("bad character", value, text);
  }
  if (points > 1 || digits < 1 || digits > 7) fail("digit count", value, text);
  if (mantissa.size() > 1 && mantissa[0] == '0') fail("leading zero", value, text);
  if (points == 1 && mantissa.back() == '0') fail("trailing zero", value, text);
  if (points == 1 && mantissa.back() == '.') fail("point at the end", value, text);
  if (e != std::string::npos) {
    if (body.size() != e + 4 || (body[e + 1] != '+' && body[e + 1] != '-') || body[e + 2] < '0' ||
        body[e + 2] > '9' || body[e + 3] < '0' || body[e + 3] > '9')
      fail("exponent", value, text);
    if (mantissa.size() > 1 && mantissa[1] != '.') fail("exponent form mantissa", value, text);
  }

  // Reads back within half a unit of the seventh significant digit of the value.
  const double read = std::strtod(body.c_str(), nullptr);
  const double magnitude = std::fabs(static_cast<double>(value));
  const double unit = std::pow(10.0, std::floor(std::log10(magnitude)) - 6);
  if (!(std::fabs(read - magnitude) <= unit * (0.5 + 1e-9))) fail("reads back", value, text);
  return 0;
}
