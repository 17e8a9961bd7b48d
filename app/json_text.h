// Pieces of the JSON the plain calculation writes: one line, no blanks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace json {

// The shortest text that reads back as the same float.
std::string number(float value);
// An estimate to six significant digits; null when it has no value.
std::string number(double value);
std::string number(std::optional<double> value);
std::string number(int value);
// A JSON string of the text; bytes that are not UTF-8 become U+FFFD.
std::string string(std::string_view utf8_text);

}  // namespace json
