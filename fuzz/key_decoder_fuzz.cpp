// Key decoder: any bytes, split at any points, with any pauses between the
// pieces. Nothing may crash or hang, every event must be a key code the PC
// keyboard has, the buffer stays bounded, and with no pauses the split does
// not change the keys.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "cp437.h"
#include "key_decoder.h"

namespace {

using platform::Decoded;
using platform::KeyDecoder;
using platform::KeyEvent;

// The extended key numbers of the PC keyboard, written out on their own.
bool pc_extended_key(std::uint8_t scan) {
  if (scan == 0 || scan == 1 || scan == 3 || scan == 14 || scan == 15 || scan == 28) return true;
  if (scan >= 16 && scan <= 27) return true;  // Alt+Q ... Alt+]
  if (scan >= 30 && scan <= 41) return true;  // Alt+A ... Alt+`
  if (scan >= 43 && scan <= 53) return true;  // Alt+\ ... Alt+/
  if (scan >= 59 && scan <= 68) return true;  // F1-F10
  if (scan == 71 || scan == 72 || scan == 73 || scan == 75 || scan == 77) return true;
  if (scan >= 79 && scan <= 83) return true;
  if (scan >= 84 && scan <= 141) return true;  // shifted F keys ... Ctrl+Up
  if (scan >= 145 && scan <= 148) return true;
  if (scan >= 151 && scan <= 153) return true;
  return scan == 155 || scan == 157 || (scan >= 159 && scan <= 163) || scan == 165;
}

void check_events(const std::vector<Decoded>& events) {
  for (const Decoded& event : events) {
    const KeyEvent* key = std::get_if<KeyEvent>(&event);
    if (!key) continue;                       // a bell
    if (key->kind != KeyEvent::Kind::kKey) {  // a press without a key code
      if (key->key != KeyCode{}) std::abort();
    } else if (key->key.ch == 0) {
      if (!pc_extended_key(key->key.key_number())) std::abort();
    } else if (key->key.key_number() > 83) {
      std::abort();  // a character key has a main-block or keypad scan code
    }
  }
}

void append(std::vector<Decoded>& to, const std::vector<Decoded>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

struct Piece {
  std::size_t length;
  std::chrono::microseconds gap;
  bool poll_timeout;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool kitty = input.ConsumeBool();  // CSI P: F1 or st's Delete
  const std::string bytes =
      input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, size));
  std::vector<Piece> pieces;
  for (std::size_t covered = 0; covered < bytes.size();) {
    Piece p{input.ConsumeIntegralInRange<std::size_t>(1, 48),
            std::chrono::microseconds(input.ConsumeIntegralInRange<int>(0, 90'000)),
            input.ConsumeBool()};
    p.length = std::min(p.length, bytes.size() - covered);
    covered += p.length;
    pieces.push_back(p);
  }

  const KeyDecoder::Clock::time_point start{std::chrono::hours(1)};
  const auto after_all = [](KeyDecoder::Clock::time_point t) {
    return t + KeyDecoder::kEscTimeout;
  };

  // All at once.
  KeyDecoder whole(&cp437::from_unicode, kitty);
  std::vector<Decoded> at_once = whole.feed(bytes, start);
  append(at_once, whole.timeout(after_all(start)));
  check_events(at_once);
  if (whole.deadline()) std::abort();

  // The same pieces without pauses: the same keys.
  KeyDecoder split(&cp437::from_unicode, kitty);
  std::vector<Decoded> in_pieces;
  std::size_t offset = 0;
  for (const Piece& p : pieces) {
    append(in_pieces, split.feed(std::string_view(bytes).substr(offset, p.length), start));
    offset += p.length;
    if (split.buffered() > KeyDecoder::kMaxSequence) std::abort();
  }
  append(in_pieces, split.timeout(after_all(start)));
  if (in_pieces != at_once) std::abort();

  // With pauses, and timeouts polled in between.
  KeyDecoder paused(&cp437::from_unicode, kitty);
  KeyDecoder::Clock::time_point now = start;
  offset = 0;
  for (const Piece& p : pieces) {
    now += p.gap;
    check_events(paused.feed(std::string_view(bytes).substr(offset, p.length), now));
    offset += p.length;
    if (paused.buffered() > KeyDecoder::kMaxSequence) std::abort();
    if (const auto deadline = paused.deadline()) {
      if (*deadline != after_all(now)) std::abort();
      if (p.poll_timeout) {
        check_events(paused.timeout(*deadline));
        if (paused.deadline()) std::abort();
        now = *deadline;
      }
    }
  }
  check_events(paused.timeout(after_all(now)));
  if (paused.deadline()) std::abort();
  return 0;
}
