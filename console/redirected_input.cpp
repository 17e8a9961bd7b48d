#include "redirected_input.h"

#include <utility>

std::optional<std::uint8_t> RedirectedInput::next_byte() {
  if (lookahead_) return std::exchange(lookahead_, std::nullopt);
  return bytes_.read_byte();
}

std::optional<std::uint8_t> RedirectedInput::menu_key() {
  auto byte = next_byte();
  if (!byte) return std::nullopt;
  if (*byte != '\n') {
    auto next = next_byte();
    if (next && *next == '\r' && *byte != '\r') next = next_byte();
    if (next && *next != '\n') lookahead_ = next;
  }
  return byte;
}

std::optional<KeyCode> RedirectedInput::prompt_key() {
  for (;;) {
    auto byte = next_byte();
    if (!byte) return std::nullopt;
    const bool after_cr = std::exchange(cr_seen_, *byte == '\r');
    if (*byte == '\n') {
      if (after_cr) continue;
      return KeyCode{'\r', scan::kEnter};
    }
    if (*byte == 0) continue;
    return KeyCode{*byte, 0};
  }
}

bool RedirectedInput::key_waiting() {
  return lookahead_ || bytes_.ready();
}
