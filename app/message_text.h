// Pieces of the command line's messages.
#pragma once

#include <string>
#include <string_view>

#include "antenna_model.h"

// "1.5 bis 60": the limits as the screen writes numbers.
std::string limits_text(antenna::Limits limits);

// A text from outside made safe to print: a byte that is not part of valid
// UTF-8, and every control character, becomes \xHH.
std::string printable(std::string_view outside);
