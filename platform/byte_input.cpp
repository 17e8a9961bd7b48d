#include "byte_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

class FdByteInput final : public ByteInput {
 public:
  explicit FdByteInput(int fd) : fd_(fd) {}

  std::optional<std::uint8_t> read_byte() override {
    if (next_ == end_ && !fill()) return std::nullopt;
    return buffer_[next_++];
  }

  bool ready() override {
    if (next_ != end_ || ended_) return true;
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }

 private:
  bool fill() {
    if (ended_) return false;
    for (;;) {
      ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
      if (n > 0) {
        next_ = 0;
        end_ = static_cast<std::size_t>(n);
        return true;
      }
      if (n < 0 && errno == EINTR) continue;
      ended_ = true;  // the end, or a read error: both end the input
      return false;
    }
  }

  int fd_;
  std::uint8_t buffer_[4096];
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<ByteInput> open_stdin_bytes() {
  return std::make_unique<FdByteInput>(0);
}

}  // namespace platform
