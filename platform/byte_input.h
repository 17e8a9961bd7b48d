// Standard input when it is a file or a pipe: bytes taken as typed characters.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

class ByteInput {
 public:
  virtual ~ByteInput() = default;
  // The next byte, waiting for it as long as needed; nothing at the end of the input.
  virtual std::optional<std::uint8_t> read_byte() = 0;
  // Whether a byte (or the end) can be had at once, without waiting.
  virtual bool ready() = 0;
};

// Standard input (file descriptor 0).
std::unique_ptr<ByteInput> open_stdin_bytes();

}  // namespace platform
