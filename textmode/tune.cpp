#include "tune.h"

#include <algorithm>

#include "errors.h"

namespace {

// The twelve notes of octave 6, C to B, in Hz; lower octaves are shifted from these.
constexpr std::array<int, 12> kOctave6 = {4186, 4435, 4699, 4978, 5274, 5588,
                                          5920, 6272, 6645, 7040, 7459, 7902};
// Position of the letters A to G in the octave.
constexpr std::array<int, 7> kLetterNote = {9, 11, 0, 2, 4, 5, 7};

[[noreturn]] void illegal_tune() {
  throw errors::RuntimeError{errors::kIllegalFunctionCall, errors::at::kTuneText};
}

class TuneReader {
 public:
  explicit TuneReader(std::string_view text) : text_(text) {}

  // The next character that is not a blank, in upper case; 0 at the end.
  char peek() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    if (pos_ == text_.size()) return 0;
    const char c = text_[pos_];
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  char take() {
    const char c = peek();
    if (c != 0) ++pos_;
    return c;
  }
  // A number of at least one digit, blanks allowed between the digits.
  int number(int lowest, int highest) {
    if (!is_digit(peek())) illegal_tune();
    int value = 0;
    while (is_digit(peek())) {
      value = std::min(value * 10 + (take() - '0'), highest + 1);
    }
    if (value < lowest || value > highest) illegal_tune();
    return value;
  }

 private:
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }
  std::string_view text_;
  std::size_t pos_ = 0;
};

std::uint16_t clamp_ticks(int units) {
  return static_cast<std::uint16_t>(std::min(units_to_ticks(units), 65535));
}

}  // namespace

int note_frequency(int note, int octave) {
  const int shift = 6 - octave;
  const int value = kOctave6[static_cast<std::size_t>(note)];
  if (shift == 0) return value;
  // Rounded half up: the last bit shifted out is added back.
  return (value >> shift) + ((value >> (shift - 1)) & 1);
}

std::uint16_t tone_divisor(int frequency) {
  return static_cast<std::uint16_t>(kDivisorClockHz / frequency);
}

int note_units(int tempo, int length, int dots) {
  int units = 96000 / (tempo * length);
  int addend = units;
  for (int i = 0; i < dots; ++i) {
    addend /= 2;
    units += addend;
  }
  return units;
}

std::vector<ToneEntry> read_tune(std::string_view text, TuneSettings& settings) {
  TuneSettings s = settings;
  std::vector<ToneEntry> entries;
  TuneReader in(text);
  for (char c = in.take(); c != 0; c = in.take()) {
    if (c == 'L') {
      s.length = in.number(1, 64);
    } else if (c == 'O') {
      s.octave = in.number(0, 6);
    } else if (c == '>') {
      s.octave = std::min(s.octave + 1, 6);
    } else if (c >= 'A' && c <= 'G') {
      int dots = 0;
      while (in.peek() == '.') {
        in.take();
        ++dots;
      }
      const int frequency =
          note_frequency(kLetterNote[static_cast<std::size_t>(c - 'A')], s.octave);
      const int units = note_units(s.tempo, s.length, dots);
      const int sounding = std::max(1, s.articulation * units / 8);
      const int silent = (8 - s.articulation) * units / 8;
      entries.push_back({ToneEntry::Kind::kTone, clamp_ticks(sounding), tone_divisor(frequency)});
      if (silent != 0) {
        entries.push_back({ToneEntry::Kind::kSilence, clamp_ticks(silent), kSilenceDivisor});
      }
    } else {
      illegal_tune();
    }
  }
  settings = s;
  return entries;
}

bool ToneQueue::push(const ToneEntry& entry) {
  if (full()) return false;
  entries_[(head_ + size_) % kCapacity] = entry;
  ++size_;
  if (entry.kind == ToneEntry::Kind::kTone) ++pending_;
  return true;
}

bool ToneQueue::tone_tick() {
  if (remaining_ != 0 && --remaining_ != 0) return false;
  if (empty()) {
    stop();
    return true;
  }
  const ToneEntry entry = entries_[head_];
  head_ = (head_ + 1) % kCapacity;
  --size_;
  if (entry.kind == ToneEntry::Kind::kTone) --pending_;
  remaining_ = entry.ticks;
  return true;
}

std::uint16_t ToneQueue::ticks_to_change() const {
  // The tick that ends the sounding entry takes the next one (or stops).
  if (remaining_ <= 1) return 1;
  // With at most one tone waiting, the entry's last tick is the release point.
  // Only taking an entry lowers the count of waiting tones, so pushes can
  // only take that point away.
  if (pending_ <= 1) return static_cast<std::uint16_t>(remaining_ - 1);
  return remaining_;
}

bool ToneQueue::advance(std::uint16_t n) {
  // Until the last of the n ticks the sounding entry only counts down.
  if (n > 1) remaining_ = static_cast<std::uint16_t>(remaining_ - (n - 1));
  return tone_tick();
}

void ToneQueue::stop() {
  head_ = 0;
  size_ = 0;
  pending_ = 0;
  remaining_ = 0;
  running_ = false;
}

namespace {
constexpr std::uint64_t kNanosPerTickHz = std::uint64_t{kTickPeriods} * 1'000'000'000u;
}  // namespace

std::chrono::nanoseconds tick_offset(std::uint64_t n) {
  return std::chrono::nanoseconds((n / kTimerHz) * kNanosPerTickHz +
                                  (n % kTimerHz) * kNanosPerTickHz / kTimerHz);
}

std::uint64_t tick_at(std::chrono::nanoseconds elapsed) {
  if (elapsed.count() <= 0) return 0;
  const auto ns = static_cast<std::uint64_t>(elapsed.count());
  std::uint64_t n =
      (ns / kNanosPerTickHz) * kTimerHz + (ns % kNanosPerTickHz) * kTimerHz / kNanosPerTickHz;
  while (tick_offset(n + 1).count() <= elapsed.count()) ++n;
  return n;
}
