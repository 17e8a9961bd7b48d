#include "redirected_input.h"

#include <utility>

bool RedirectedInput::dropped(std::uint8_t byte) {
  const Drop drop = std::exchange(drop_, Drop::kNothing);
  if (byte == '\n') return drop != Drop::kNothing;
  if (byte == '\r' && drop == Drop::kLineEnd) {
    drop_ = Drop::kLf;  // and the LF of a CR LF, when it comes
    return true;
  }
  return false;
}

std::optional<std::uint8_t> RedirectedInput::next_byte() {
  if (lookahead_) return std::exchange(lookahead_, std::nullopt);
  for (;;) {
    if (ended_) return std::nullopt;
    const std::optional<std::uint8_t> byte = bytes_.read_byte();
    if (!byte) {
      ended_ = true;
      return std::nullopt;
    }
    if (!dropped(*byte)) return byte;
  }
}

std::optional<std::uint8_t> RedirectedInput::menu_key() {
  const std::optional<std::uint8_t> byte = next_byte();
  if (!byte) return std::nullopt;
  // An empty line is the answer itself; a CR that is one leaves its LF.
  drop_ = *byte == '\n' ? Drop::kNothing : *byte == '\r' ? Drop::kLf : Drop::kLineEnd;
  return byte;
}

std::optional<KeyCode> RedirectedInput::prompt_key() {
  for (;;) {
    const std::optional<std::uint8_t> byte = next_byte();
    if (!byte) return std::nullopt;
    if (*byte == '\r') {
      drop_ = Drop::kLf;
      return KeyCode{'\r', 0};
    }
    if (*byte == '\n') return KeyCode{'\r', Scan::kEnter};
    if (*byte == 0) continue;
    return KeyCode{*byte, 0};
  }
}

bool RedirectedInput::key_waiting() {
  // A line end to drop that is there already is taken now: it is no key, and
  // a read after it may have to wait.
  while (!lookahead_ && !ended_ && bytes_.ready()) {
    if (drop_ == Drop::kNothing) return true;
    const std::optional<std::uint8_t> byte = bytes_.read_byte();
    if (!byte) {
      ended_ = true;
    } else if (!dropped(*byte)) {
      lookahead_ = byte;
    }
  }
  return lookahead_ || ended_;
}
