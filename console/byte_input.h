// Standard input when it is a file or a pipe: bytes taken as typed characters.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

class ByteInput {
 public:
  virtual ~ByteInput() = default;
  // The next byte, waiting for it as long as needed; nothing at the end of the input.
  virtual std::optional<std::uint8_t> read_byte() = 0;
  // Whether a byte (or the end) can be had at once, without waiting.
  virtual bool ready() = 0;
  // Waits until ready(), or until interrupt() is called from another thread
  // (an interrupt that came before the wait ends it at once). Returns ready().
  virtual bool wait_ready() { return ready(); }
  // Wakes wait_ready(). Any thread.
  virtual void interrupt() {}
};

}  // namespace platform
