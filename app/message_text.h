// Pieces of the command line's messages.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "antenna_model.h"

// "1.5 bis 60": the limits as the screen writes numbers.
std::string limits_text(antenna::Limits limits);

// A text from outside made safe to print: a byte that is not part of valid
// UTF-8, and every control character, becomes \xHH.
std::string printable(std::string_view outside);

// One code point of valid UTF-8 at the front of text (no overlong forms, no
// surrogates), with its length; nullopt when the front is no such sequence.
std::optional<std::pair<char32_t, std::size_t>> decode_utf8(std::string_view text);
