// The display port: brings the terminal up to the console's frame. The display
// keeps the last frame it was given, so it can redraw it whole after a resize
// without asking anyone.
#pragma once

#include "frame.h"

namespace platform {

class Display {
 public:
  virtual ~Display() = default;
  // Brings the terminal up to this frame: only what changed, in one write.
  // Thread-safe against the resize redraw and the final restore.
  virtual void present(const Frame& frame) = 0;
  // The terminal's bell.
  virtual void bell() = 0;
};

}  // namespace platform
