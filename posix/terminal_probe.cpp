#include "terminal_probe.h"

namespace platform {
namespace {

// Longer than any answer: such a sequence is not one.
constexpr std::size_t kLongestAnswer = 64;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

ProbeReader::Match ProbeReader::match(std::string_view s, std::size_t& length) {
  if (s.size() < 2) return Match::kPartial;
  if (s[1] == 'P') {
    // DCS 1 $ r Ps SP q ST, or DCS 0 $ r ST when the request is not known.
    static constexpr std::string_view kIntro[] = {"\x1bP1$r", "\x1bP0$r"};
    bool prefix = false;
    for (std::string_view intro : kIntro) {
      const std::size_t n = std::min(intro.size(), s.size());
      if (s.substr(0, n) == intro.substr(0, n)) prefix = true;
    }
    if (!prefix) return Match::kNone;
    const std::size_t end = s.find("\x1b\\", 2);
    if (end == std::string_view::npos) {
      return s.size() > kLongestAnswer ? Match::kNone : Match::kPartial;
    }
    length = end + 2;
    const std::string_view body = s.substr(5, end >= 5 ? end - 5 : 0);
    if (s[2] == '1' && body.size() >= 3 && body.substr(body.size() - 2) == " q") {
      const std::string_view digits = body.substr(0, body.size() - 2);
      if (digits.size() <= 2 && !digits.empty()) {
        int shape = 0;
        for (char c : digits) {
          if (!is_digit(c)) return Match::kAnswer;
          shape = shape * 10 + (c - '0');
        }
        if (shape <= 6) cursor_shape_ = shape;
      }
    }
    return Match::kAnswer;
  }
  if (s[1] == ']') {
    // OSC 10 ; colour ST (or BEL), OSC 12 likewise.
    static constexpr std::string_view kIntro[] = {"\x1b]10;", "\x1b]12;"};
    const std::size_t n = std::min<std::size_t>(5, s.size());
    const bool prefix =
        s.substr(0, n) == kIntro[0].substr(0, n) || s.substr(0, n) == kIntro[1].substr(0, n);
    if (!prefix) return Match::kNone;
    const std::size_t bel = s.find('\a', 2);
    const std::size_t st = s.find("\x1b\\", 2);
    const std::size_t end = std::min(bel, st);
    if (end == std::string_view::npos) {
      return s.size() > kLongestAnswer ? Match::kNone : Match::kPartial;
    }
    if (end < 5) return Match::kNone;
    length = end + (end == bel ? 1 : 2);
    std::string colour(s.substr(5, end - 5));
    // Only a colour goes back to the terminal, never arbitrary bytes.
    for (char c : colour)
      if (!(is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ':' ||
            c == '/' || c == '#'))
        return Match::kAnswer;
    (s[3] == '0' ? foreground_ : cursor_colour_) = std::move(colour);
    return Match::kAnswer;
  }
  if (s[1] == '[') {
    // CSI ? params u (kitty flags), CSI ? params c (DA1), CSI > params c (DA2).
    if (s.size() < 3) return Match::kPartial;
    if (s[2] != '?' && s[2] != '>') return Match::kNone;
    const bool secondary = s[2] == '>';
    for (std::size_t i = 3; i < s.size(); ++i) {
      const char c = s[i];
      if (is_digit(c) || c == ';' || c == ':') {
        if (i >= kLongestAnswer) return Match::kNone;
        continue;
      }
      if (c == 'u' && !secondary) {
        kitty_ = true;
      } else if (c == 'c' && secondary) {
        // The type, then the version.
        int fields[2] = {0, -1};
        for (std::size_t k = 3, f = 0; k < i && f < 2; ++k) {
          if (s[k] == ';') {
            if (++f < 2) fields[f] = 0;
          } else if (is_digit(s[k]) && fields[f] < 100000) {
            fields[f] = fields[f] * 10 + (s[k] - '0');
          } else {
            break;
          }
        }
        device_type_ = fields[0];
        device_version_ = fields[1];
      } else if (c == 'c') {
        done_ = true;
      } else {
        return Match::kNone;
      }
      length = i + 1;
      return Match::kAnswer;
    }
    return Match::kPartial;
  }
  return Match::kNone;
}

void ProbeReader::feed(std::string_view bytes) {
  if (done_) {
    input_ += bytes;
    return;
  }
  pending_ += bytes;
  std::size_t at = 0;
  while (at < pending_.size() && !done_) {
    const std::size_t esc = pending_.find('\x1b', at);
    if (esc == std::string::npos) {
      input_.append(pending_, at);
      at = pending_.size();
      break;
    }
    input_.append(pending_, at, esc - at);
    std::size_t length = 0;
    const Match m = match(std::string_view(pending_).substr(esc), length);
    if (m == Match::kPartial) {
      at = esc;
      break;
    }
    if (m == Match::kAnswer) {
      at = esc + length;
    } else {
      input_ += '\x1b';
      at = esc + 1;
    }
  }
  if (done_) {
    input_.append(pending_, at);
    pending_.clear();
  } else {
    pending_.erase(0, at);
  }
}

int unreported_cursor_shape(int device_type, int device_version, bool konsole) {
  constexpr int kSteadyBlock = 2;
  if (device_type == kUrxvtDeviceType) return kSteadyBlock;
  if (device_type == 0 && device_version == kKonsoleDeviceVersion && !konsole) return kSteadyBlock;
  return kUnknownShape;
}

void ProbeReader::finish() {
  input_ += pending_;
  pending_.clear();
}

}  // namespace platform
