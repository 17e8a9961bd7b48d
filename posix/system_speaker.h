// The sound card, through the sound server.
#pragma once

#include <memory>

#include "speaker.h"

namespace platform {

// Loaded at the first tune. Without a server, or when it fails, it stays
// silent and never writes anything anywhere.
std::unique_ptr<Speaker> open_system_speaker();

// Whether a speaker had to leave its sound thread running at its end (a sound
// server that hangs): that thread may still be inside the sound library.
bool sound_thread_left_running();

}  // namespace platform
