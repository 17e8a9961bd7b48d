// Redirected standard input from a string.
#pragma once

#include <string>

#include "byte_input.h"

class StringInput final : public platform::ByteInput {
 public:
  explicit StringInput(std::string bytes) : bytes_(std::move(bytes)) {}
  std::optional<std::uint8_t> read_byte() override {
    if (next_ >= bytes_.size()) return std::nullopt;
    return static_cast<std::uint8_t>(bytes_[next_++]);
  }
  bool ready() override { return true; }

 private:
  std::string bytes_;
  std::size_t next_ = 0;
};
