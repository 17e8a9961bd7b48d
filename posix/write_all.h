// Every byte to a descriptor, for the terminal and the standard streams alike.
#pragma once

#include <string_view>

namespace platform {

// Writes all of `bytes`, again after a signal and, on a descriptor that does
// not block, after waiting for room. 0, or the errno of the write that failed
// (EIO when the descriptor takes nothing); what was written by then stays.
int write_all(int fd, std::string_view bytes);

}  // namespace platform
