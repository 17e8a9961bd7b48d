// Standard input when it is a file or a pipe.
#pragma once

#include <memory>

#include "byte_input.h"

namespace platform {

// File descriptor 0. Throws std::system_error when the descriptor that
// interrupts a wait cannot be had.
std::unique_ptr<ByteInput> open_stdin_bytes();

}  // namespace platform
