#include "terminal_probe.h"

#include <algorithm>
#include <variant>
#include <vector>

namespace platform {

// A byte at a time: an answer the decoder finds ends at the byte just fed, so
// its bytes are the last ones of the input.
void ProbeReader::feed(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (done_) {
      input_.append(bytes.substr(i));
      return;
    }
    input_ += bytes[i];
    // No timeouts: a sequence is as long as its bytes say, however slow the line.
    for (const Decoded& event :
         decoder_.feed(bytes.substr(i, 1), KeyDecoder::Clock::time_point{})) {
      if (const Reply* reply = std::get_if<Reply>(&event)) {
        input_.resize(input_.size() - std::min(reply->length, input_.size()));
        take(*reply);
      }
    }
  }
}

void ProbeReader::take(const Reply& reply) {
  switch (reply.kind) {
    case Reply::Kind::kCursorShape:
      if (reply.number >= 0) cursor_shape_ = reply.number;
      break;
    case Reply::Kind::kKittyFlags:
      kitty_ = true;
      break;
    case Reply::Kind::kPrimaryAttributes:
      done_ = true;
      break;
    case Reply::Kind::kSecondaryAttributes:
      device_type_ = reply.number;
      device_version_ = reply.version;
      break;
    case Reply::Kind::kForeground:
      if (!reply.colour.empty()) foreground_ = reply.colour;
      break;
    case Reply::Kind::kCursorColour:
      if (!reply.colour.empty()) cursor_colour_ = reply.colour;
      break;
  }
}

int unreported_cursor_shape(int device_type, int device_version, bool konsole) {
  constexpr int kSteadyBlock = 2;
  if (device_type == kUrxvtDeviceType) return kSteadyBlock;
  if (device_type == 0 && device_version == kKonsoleDeviceVersion && !konsole) return kSteadyBlock;
  return kUnknownShape;
}

}  // namespace platform
