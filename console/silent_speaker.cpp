#include "speaker.h"

namespace platform {
namespace {

class SilentSpeaker final : public Speaker {
 public:
  void begin() override {}
  void play(std::uint64_t, std::uint16_t, std::uint16_t) override {}
  void stop(std::uint64_t) override {}
};

}  // namespace

std::unique_ptr<Speaker> make_silent_speaker() {
  return std::make_unique<SilentSpeaker>();
}

}  // namespace platform
