// Any line through the numeric and text rules. A value is finite, a refusal
// carries no error or one of the two conversion errors, a text answer is a
// piece of the line, and blanks around the line change nothing.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "errors.h"
#include "input_rules.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool same(const Conversion<float>& a, const Conversion<float>& b) {
  if (a.index() != b.index()) return false;
  if (const float* v = std::get_if<float>(&a)) return *v == std::get<float>(b);
  return std::get<Refusal>(a) == std::get<Refusal>(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);

  const Conversion<float> number = convert_number(line);
  if (const float* v = std::get_if<float>(&number)) {
    check(std::isfinite(*v));
    check(!std::signbit(*v) || *v != 0.0f);
  } else {
    const int e = std::get<Refusal>(number).error;
    check(e == 0 || e == errors::kOverflow || e == errors::kTypeMismatch);
  }
  check(same(convert_number(" \t\n" + std::string(line)), number));
  check(same(convert_number(std::string(line) + " \t\n"), number));

  const Conversion<std::string> text = convert_text(line);
  if (const std::string* t = std::get_if<std::string>(&text)) {
    check(line.find(*t) != std::string_view::npos);
  } else {
    check(std::get<Refusal>(text).error == 0);
  }
  check(convert_text(" \t\n" + std::string(line)) == text);
  return 0;
}
