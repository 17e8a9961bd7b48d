// Start-up on the real terminal, sound card and standard streams.
#pragma once

#include <memory>

#include "console.h"

// quiet keeps the sound card closed, with the tunes' timing unchanged.
// Throws StartupFailure when there is no usable terminal or too little of the
// system's resources.
std::unique_ptr<Console> start_console(bool quiet = false);
