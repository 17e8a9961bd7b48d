// Key events as the platform delivers them to the console's keyboard queue.
#pragma once

#include <cstdint>

#include "key_code.h"

namespace platform {

struct KeyEvent {
  enum class Kind : std::uint8_t {
    kKey,       // a key code for the queue
    kModifier,  // a lone Shift, Ctrl, Alt or lock key press: ends a wait, queues nothing
    kUnmapped,  // a key press the PC has no code for: ends a wait and a pause, queues nothing
    kPause,     // the Pause key: asks for a pause, queues nothing
  };
  Kind kind = Kind::kKey;
  KeyCode key{};  // of a kKey
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

class KeySink {
 public:
  virtual ~KeySink() = default;
  // Called on the input thread, in the order the keys were pressed.
  virtual void on_key(const KeyEvent& event) = 0;
};

}  // namespace platform
