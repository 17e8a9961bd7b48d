#include "stdin_bytes.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {
namespace {

class FdByteInput final : public ByteInput {
 public:
  explicit FdByteInput(int fd) : fd_(fd), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wake_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
  }
  ~FdByteInput() override { ::close(wake_); }
  FdByteInput(const FdByteInput&) = delete;
  FdByteInput& operator=(const FdByteInput&) = delete;

  std::optional<std::uint8_t> read_byte() override {
    if (next_ == end_ && !fill()) return std::nullopt;
    return buffer_[next_++];
  }

  bool ready() override {
    if (next_ != end_ || ended_) return true;
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }

  bool wait_ready() override {
    if (next_ != end_ || ended_) return true;
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0 && errno == EINTR) {
    }
    if (fds[1].revents != 0) {
      std::uint64_t count = 0;
      [[maybe_unused]] ssize_t n = ::read(wake_, &count, sizeof count);
    }
    return fds[0].revents != 0 || ready();
  }

  void interrupt() override {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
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
  int wake_;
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
