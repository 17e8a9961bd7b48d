#include "key_decoder.h"

#include <algorithm>
#include <limits>

#include "scan_codes.h"

namespace platform {
namespace {

// A PC key code, or none: the key has no code on the PC and is dropped.
struct Code {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
  bool valid = false;
};
constexpr Code kNone{};
constexpr Code ext(std::uint8_t scan) {
  return {0, scan, true};
}
constexpr Code chr(std::uint8_t ch, std::uint8_t scan) {
  return {ch, scan, true};
}

// Modifier bits as xterm and kitty send them (the parameter is 1 + these).
constexpr unsigned kShift = 1;
constexpr unsigned kAlt = 2;
constexpr unsigned kCtrl = 4;
constexpr unsigned kCapsLock = 64;
constexpr std::uint32_t kLargestModifiers = 256;  // 1 + all eight bits

// The keys that are not characters, each with its codes alone, with Shift, with
// Ctrl and with Alt. On the PC Alt wins over Ctrl, and Ctrl over Shift.
struct NamedKey {
  Code plain, shift, ctrl, alt;
};

enum Named : std::uint8_t {
  kUp,
  kDown,
  kRight,
  kLeft,
  kHome,
  kEnd,
  kPgUp,
  kPgDn,
  kIns,
  kDel,
  kF1,  // kF1 + n for F(n+1), up to kF12
  kF12 = kF1 + 11,
  kEnter,
  kTab,
  kBackspace,
  kEscape,
  kNamedCount,
};

constexpr std::array<NamedKey, kNamedCount> kNamedKeys = [] {
  std::array<NamedKey, kNamedCount> t{};
  auto cursor = [](std::uint8_t plain, std::uint8_t ctrl, std::uint8_t alt) {
    return NamedKey{ext(plain), ext(plain), ext(ctrl), ext(alt)};
  };
  t[kUp] = cursor(scan::kUp, scan::kCtrlUp, scan::kAltUp);
  t[kDown] = cursor(scan::kDown, scan::kCtrlDown, scan::kAltDown);
  t[kRight] = cursor(scan::kRight, scan::kCtrlRight, scan::kAltRight);
  t[kLeft] = cursor(scan::kLeft, scan::kCtrlLeft, scan::kAltLeft);
  t[kHome] = cursor(scan::kHome, scan::kCtrlHome, scan::kAltHome);
  t[kEnd] = cursor(scan::kEnd, scan::kCtrlEnd, scan::kAltEnd);
  t[kPgUp] = cursor(scan::kPgUp, scan::kCtrlPgUp, scan::kAltPgUp);
  t[kPgDn] = cursor(scan::kPgDn, scan::kCtrlPgDn, scan::kAltPgDn);
  t[kIns] = cursor(scan::kIns, scan::kCtrlIns, scan::kAltIns);
  t[kDel] = cursor(scan::kDel, scan::kCtrlDel, scan::kAltDel);
  for (std::uint8_t i = 0; i < 10; ++i) {
    t[kF1 + i] = {ext(scan::kF1 + i), ext(scan::kShiftF1 + i), ext(scan::kCtrlF1 + i),
                  ext(scan::kAltF1 + i)};
  }
  t[kF1 + 10] = {ext(scan::kF11), ext(scan::kShiftF11), ext(scan::kCtrlF11), ext(scan::kAltF11)};
  t[kF12] = {ext(scan::kF12), ext(scan::kShiftF12), ext(scan::kCtrlF12), ext(scan::kAltF12)};
  t[kEnter] = {chr(13, scan::kEnter), chr(13, scan::kEnter), chr(10, scan::kEnter),
               ext(scan::kEnter)};
  t[kTab] = {chr(9, scan::kTab), ext(scan::kTab), ext(scan::kCtrlTab), ext(scan::kAltTab)};
  t[kBackspace] = {chr(8, scan::kBackspace), chr(8, scan::kBackspace), chr(127, scan::kBackspace),
                   ext(scan::kBackspace)};
  t[kEscape] = {chr(27, scan::kEsc), chr(27, scan::kEsc), chr(27, scan::kEsc), ext(scan::kEsc)};
  return t;
}();

constexpr Named function_key(int n) {
  return static_cast<Named>(kF1 + n - 1);
}

Code pick(Named key, unsigned mods) {
  const NamedKey& k = kNamedKeys[key];
  if (mods & kAlt) return k.alt;
  if (mods & kCtrl) return k.ctrl;
  if (mods & kShift) return k.shift;
  return k.plain;
}

// The scan code of the key that types each printable ASCII character on the
// US layout, which the PC's scan codes are named after.
constexpr std::array<std::uint8_t, 128> kAsciiScan = [] {
  std::array<std::uint8_t, 128> t{};
  auto row = [&t](const char* plain, const char* shifted, std::uint8_t first) {
    for (std::uint8_t i = 0; plain[i] != '\0'; ++i) {
      t[static_cast<unsigned char>(plain[i])] = first + i;
      t[static_cast<unsigned char>(shifted[i])] = first + i;
    }
  };
  row("1234567890-=", "!@#$%^&*()_+", 2);
  row("qwertyuiop[]", "QWERTYUIOP{}", 16);
  row("asdfghjkl;'`", "ASDFGHJKL:\"~", 30);
  row("\\zxcvbnm,./", "|ZXCVBNM<>?", 43);
  t[' '] = scan::kSpace;
  return t;
}();

std::uint8_t ascii_scan(std::uint32_t c) {
  return c < 128 ? kAsciiScan[c] : 0;
}

// The US layout's shifted character, for kitty keys that arrive without text.
constexpr char us_shift(char c) {
  constexpr std::string_view plain = "`1234567890-=[]\\;',./";
  constexpr std::string_view shifted = "~!@#$%^&*()_+{}|:\"<>?";
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  std::size_t at = plain.find(c);
  return at == std::string_view::npos ? c : shifted[at];
}

// Alt with a printable ASCII key: code 0 and the key's own scan code, except
// the digit row (Alt+1 ... Alt+0, Alt+minus, Alt+equals have codes of their own).
Code alt_code(std::uint32_t c) {
  const std::uint8_t s = ascii_scan(c);
  if (s == 0) return kNone;
  if (s >= 2 && s <= 13) return ext(static_cast<std::uint8_t>(scan::kAlt1 + (s - 2)));
  if (s == scan::kSpace) return chr(' ', scan::kSpace);
  return ext(s);
}

// Ctrl with a printable ASCII key, as the PC keyboard gives it; most
// punctuation gives nothing.
Code ctrl_code(std::uint32_t c) {
  const std::uint8_t s = ascii_scan(c);
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return chr(c & 0x1F, s);
  switch (c) {
    case '2':
    case '@':
      return ext(scan::kCtrl2);
    case '6':
    case '^':
      return chr(30, scan::k6);
    case '-':
    case '_':
      return chr(31, scan::kMinus);
    case '[':
    case '{':
      return chr(27, scan::kLeftBracket);
    case '\\':
    case '|':
      return chr(28, scan::kBackslash);
    case ']':
    case '}':
      return chr(29, scan::kRightBracket);
    case ' ':
      return chr(' ', scan::kSpace);
    default:
      return kNone;
  }
}

// A C0 control byte or DEL as a terminal sends it for a key.
Code control_code(std::uint8_t b) {
  switch (b) {
    case 0x00:
      return ext(scan::kCtrl2);  // Ctrl+2, Ctrl+@, Ctrl+Space
    case 0x08:
    case 0x7F:
      return pick(kBackspace, 0);
    case 0x09:
      return pick(kTab, 0);
    case 0x0A:
      return chr(10, ascii_scan('j'));
    case 0x0D:
      return pick(kEnter, 0);
    case 0x1B:
      return pick(kEscape, 0);
    case 0x1C:
      return chr(28, scan::kBackslash);
    case 0x1D:
      return chr(29, scan::kRightBracket);
    case 0x1E:
      return chr(30, scan::k6);
    case 0x1F:
      return chr(31, scan::kMinus);
    default:
      return chr(b, ascii_scan('a' + b - 1));  // Ctrl+A ... Ctrl+Z
  }
}

// ESC before a control byte: Alt with that key.
Code alt_control_code(std::uint8_t b) {
  switch (b) {
    case 0x08:
    case 0x7F:
      return pick(kBackspace, kAlt);
    case 0x09:
      return pick(kTab, kAlt);
    case 0x0D:
      return pick(kEnter, kAlt);
    default:
      return kNone;  // Ctrl+Alt chords have no PC code
  }
}

// CSI letter finals (also SS3): cursor keys and F1-F4.
std::optional<Named> letter_key(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return static_cast<Named>(kF1 + (final_byte - 'P'));
    default:
      return std::nullopt;
  }
}

// CSI n ~. 25-34 are Shift+F3 ... Shift+F10 on the Linux console and rxvt.
struct TildeKey {
  std::uint32_t number;
  Named key;
  unsigned implied;
};
constexpr TildeKey kTildeKeys[] = {
    {1, kHome, 0},
    {2, kIns, 0},
    {3, kDel, 0},
    {4, kEnd, 0},
    {5, kPgUp, 0},
    {6, kPgDn, 0},
    {7, kHome, 0},
    {8, kEnd, 0},
    {11, function_key(1), 0},
    {12, function_key(2), 0},
    {13, function_key(3), 0},
    {14, function_key(4), 0},
    {15, function_key(5), 0},
    {17, function_key(6), 0},
    {18, function_key(7), 0},
    {19, function_key(8), 0},
    {20, function_key(9), 0},
    {21, function_key(10), 0},
    {23, function_key(11), 0},
    {24, function_key(12), 0},
    {25, function_key(3), kShift},
    {26, function_key(4), kShift},
    {28, function_key(5), kShift},
    {29, function_key(6), kShift},
    {31, function_key(7), kShift},
    {32, function_key(8), kShift},
    {33, function_key(9), kShift},
    {34, function_key(10), kShift},
};

// Kitty's numbers for keys that are not characters.
struct KittyKey {
  std::uint32_t code;
  Named key;
};
constexpr KittyKey kKittyKeys[] = {
    {27, kEscape},   {13, kEnter},    {9, kTab},      {127, kBackspace}, {8, kBackspace},
    {57348, kIns},   {57349, kDel},   {57350, kLeft}, {57351, kRight},   {57352, kUp},
    {57353, kDown},  {57354, kPgUp},  {57355, kPgDn}, {57356, kHome},    {57357, kEnd},
    {57414, kEnter},  // keypad Enter
    {57417, kLeft},  {57418, kRight}, {57419, kUp},   {57420, kDown},    {57421, kPgUp},
    {57422, kPgDn},  {57423, kHome},  {57424, kEnd},  {57425, kIns},     {57426, kDel},
};
constexpr std::uint32_t kKittyF1 = 57364;  // F1-F12: 57364-57375
constexpr std::uint32_t kKittyCapsLock = 57358;
constexpr std::uint32_t kKittyNumLock = 57360;  // 57358-57360: the three lock keys
constexpr std::uint32_t kKittyPrintScreen = 57361;
constexpr std::uint32_t kKittyPause = 57362;
constexpr std::uint32_t kKittyLeftShift = 57441;
constexpr std::uint32_t kKittyLevel5Shift = 57454;  // 57441-57454: the modifier keys
constexpr std::uint32_t kPrivateUseFirst = 57344;
constexpr std::uint32_t kPrivateUseLast = 63743;
constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

// Keypad keys that type characters: the SS3 final of application keypad mode,
// kitty's number, the character and the PC keypad scan code.
struct KeypadKey {
  char ss3;
  std::uint32_t kitty;
  char ch;
  std::uint8_t scan;
};
constexpr KeypadKey kKeypadKeys[] = {
    {'p', 57399, '0', scan::kIns},        {'q', 57400, '1', scan::kEnd},
    {'r', 57401, '2', scan::kDown},       {'s', 57402, '3', scan::kPgDn},
    {'t', 57403, '4', scan::kLeft},       {'u', 57404, '5', scan::kKeypad5},
    {'v', 57405, '6', scan::kRight},      {'w', 57406, '7', scan::kHome},
    {'x', 57407, '8', scan::kUp},         {'y', 57408, '9', scan::kPgUp},
    {'n', 57409, '.', scan::kDel},        {'o', 57410, '/', scan::kSlash},
    {'j', 57411, '*', scan::kKeypadStar}, {'m', 57412, '-', scan::kKeypadMinus},
    {'k', 57413, '+', scan::kKeypadPlus}, {'X', 57415, '=', scan::kEquals},
    {'l', 57416, ',', scan::kDel},
};

// The parameters of a CSI or SS3 sequence: fields split by ';', sub-fields by ':'.
struct Params {
  static constexpr int kFields = 3;
  static constexpr int kSubfields = 16;  // kitty text may hold several code points
  static constexpr std::uint32_t kAbsent = std::numeric_limits<std::uint32_t>::max();
  static constexpr std::uint32_t kLargest = 0x7FFFFFFF;
  std::uint32_t value[kFields][kSubfields];
  int subfields[kFields] = {};
  int fields = 0;

  std::uint32_t get(int field, int sub, std::uint32_t fallback) const {
    if (field >= fields || sub >= subfields[field]) return fallback;
    return value[field][sub] == kAbsent ? fallback : value[field][sub];
  }

  // False for anything but digits, ';' and ':' (private markers, intermediates)
  // and for more fields than any key sequence has.
  bool parse(std::string_view text) {
    for (auto& f : value) std::fill(std::begin(f), std::end(f), kAbsent);
    fields = 1;
    subfields[0] = 1;
    int f = 0;
    int s = 0;
    for (char c : text) {
      if (c >= '0' && c <= '9') {
        std::uint32_t& v = value[f][s];
        const std::uint32_t digit = static_cast<std::uint32_t>(c - '0');
        if (v == kAbsent) v = 0;
        v = v > (kLargest - digit) / 10 ? kLargest : v * 10 + digit;
      } else if (c == ';') {
        if (++f == kFields) return false;
        s = 0;
        fields = f + 1;
        subfields[f] = 1;
      } else if (c == ':') {
        if (++s == kSubfields) return false;
        subfields[f] = s + 1;
      } else {
        return false;
      }
    }
    return true;
  }
};

void emit(Code code, std::vector<Decoded>& out) {
  if (code.valid) out.push_back(KeyEvent{KeyEvent::Kind::kKey, code.ch, code.scan});
}

}  // namespace

std::vector<Decoded> KeyDecoder::feed(std::string_view bytes, Clock::time_point now) {
  std::vector<Decoded> out;
  if (state_ != State::kGround && now >= last_byte_ + kEscTimeout) flush(out);
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    // A byte that ends a sequence without belonging to it is taken again, at
    // most twice more, so nothing after a broken sequence is lost.
    while (!step(byte, out)) {
    }
  }
  if (!bytes.empty()) last_byte_ = now;
  return out;
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::deadline() const {
  if (state_ == State::kGround) return std::nullopt;
  return last_byte_ + kEscTimeout;
}

std::vector<Decoded> KeyDecoder::timeout(Clock::time_point now) {
  std::vector<Decoded> out;
  if (state_ != State::kGround && now >= last_byte_ + kEscTimeout) flush(out);
  return out;
}

void KeyDecoder::reset() {
  enter(State::kGround);
}

void KeyDecoder::enter(State state) {
  state_ = state;
  length_ = 0;
  if (state == State::kGround || state == State::kEsc) alt_ = false;
}

bool KeyDecoder::step(std::uint8_t b, std::vector<Decoded>& out) {
  switch (state_) {
    case State::kGround:
      ground_byte(b, out);
      return true;

    case State::kEsc:
      esc_byte(b, out);
      return true;

    case State::kEscEsc:
      if (b == '[' || b == 'O') {
        enter(b == '[' ? State::kCsi : State::kSs3);
        alt_ = true;
        return true;
      }
      emit(pick(kEscape, 0), out);
      if (b == 0x1B) return true;  // still one ESC, still ESC ESC
      enter(State::kEsc);
      return false;

    case State::kCsi:
    case State::kSs3:
      // rxvt ends Shift+key with '$', which is otherwise an intermediate byte.
      if (state_ == State::kCsi && b == '$' && length_ > 0 &&
          std::all_of(sequence_.begin(), sequence_.begin() + length_,
                      [](char c) { return c >= '0' && c <= '9'; })) {
        finish_csi(b, out);
        enter(State::kGround);
        return true;
      }
      if (b >= 0x20 && b <= 0x3F) {
        if (length_ == kMaxSequence) {
          enter(State::kCsiSkip);
        } else {
          sequence_[length_++] = static_cast<char>(b);
        }
        return true;
      }
      if (state_ == State::kCsi && b == '[' && length_ == 0) {
        state_ = State::kLinuxF;
        return true;
      }
      if (b >= 0x40 && b <= 0x7E) {
        if (state_ == State::kCsi) {
          finish_csi(b, out);
        } else {
          finish_ss3(b, out);
        }
        enter(State::kGround);
        return true;
      }
      enter(State::kGround);
      return false;

    case State::kCsiSkip:
      if (b >= 0x20 && b <= 0x3F) return true;
      enter(State::kGround);
      return b >= 0x40 && b <= 0x7E;

    case State::kLinuxF:
      if (b >= 'A' && b <= 'E') {
        emit(pick(static_cast<Named>(kF1 + (b - 'A')), alt_ ? kAlt : 0), out);
        enter(State::kGround);
        return true;
      }
      enter(State::kGround);
      return b >= 0x20 && b <= 0x7E;

    case State::kStringIntro:
      if (b >= 0x20 && b != 0x7F) {
        enter(State::kString);
        return true;
      }
      // A key right after: the ESC and its byte were an Alt key.
      emit(alt_code(intro_), out);
      enter(State::kGround);
      return false;

    case State::kString:
      if (b == 0x07) {
        enter(State::kGround);
        return true;
      }
      if (b == 0x1B) {
        state_ = State::kStringEsc;
        return true;
      }
      if (b < 0x20 || b == 0x7F) {
        enter(State::kGround);
        return false;
      }
      return true;

    case State::kStringEsc:
      if (b == '\\') {
        enter(State::kGround);
        return true;
      }
      enter(State::kEsc);
      return false;

    case State::kUtf8:
      if (b >= utf8_low_ && b <= utf8_high_) {
        utf8_value_ = (utf8_value_ << 6) | (b & 0x3F);
        utf8_low_ = 0x80;
        utf8_high_ = 0xBF;
        if (--utf8_needed_ == 0) {
          // Alt with a non-ASCII key has no PC code.
          if (!alt_) character(utf8_value_, 0, out);
          enter(State::kGround);
        }
        return true;
      }
      out.push_back(Bell{});
      enter(State::kGround);
      return false;
  }
  return true;
}

void KeyDecoder::ground_byte(std::uint8_t b, std::vector<Decoded>& out) {
  if (b == 0x1B) {
    enter(State::kEsc);
  } else if (b < 0x20 || b == 0x7F) {
    emit(control_code(b), out);
  } else if (b < 0x80) {
    emit(chr(b, ascii_scan(b)), out);
  } else {
    utf8_lead(b, false, out);
  }
}

void KeyDecoder::esc_byte(std::uint8_t b, std::vector<Decoded>& out) {
  switch (b) {
    case '[':
      enter(State::kCsi);
      return;
    case 'O':
      enter(State::kSs3);
      return;
    case 'P':
    case ']':
    case 'X':
    case '^':
    case '_':
      enter(State::kStringIntro);
      intro_ = b;
      return;
    case 0x1B:
      enter(State::kEscEsc);
      return;
    default:
      break;
  }
  enter(State::kGround);
  if (b >= 0x80) {
    utf8_lead(b, true, out);
  } else if (b < 0x20 || b == 0x7F) {
    emit(alt_control_code(b), out);
  } else {
    emit(alt_code(b), out);
  }
}

void KeyDecoder::utf8_lead(std::uint8_t b, bool alt, std::vector<Decoded>& out) {
  // The second byte's range rules out overlong forms, surrogates and values
  // above U+10FFFF.
  int needed = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    needed = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    needed = 2;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    needed = 3;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    out.push_back(Bell{});
    return;
  }
  enter(State::kUtf8);
  alt_ = alt;
  utf8_needed_ = needed;
  utf8_value_ = b & (0x3F >> needed);
  utf8_low_ = low;
  utf8_high_ = high;
}

void KeyDecoder::character(char32_t c, std::uint8_t scan, std::vector<Decoded>& out) {
  if (c < 0x20 || c == 0x7F) return;
  if (c < 0x80) {
    emit(chr(static_cast<std::uint8_t>(c), scan), out);
    return;
  }
  // The glyphs of the control codes are refused too: typed, they would act as
  // control keys (the note glyph would be Enter).
  const std::optional<std::uint8_t> code = to_cp437_ ? to_cp437_(c) : std::nullopt;
  if (code && *code >= 0x20) {
    emit(chr(*code, scan), out);
  } else {
    out.push_back(Bell{});
  }
}

void KeyDecoder::flush(std::vector<Decoded>& out) {
  switch (state_) {
    case State::kEsc:
      emit(pick(kEscape, 0), out);
      break;
    case State::kEscEsc:
      emit(pick(kEscape, 0), out);
      emit(pick(kEscape, 0), out);
      break;
    case State::kCsi:
    case State::kSs3:
      if (length_ == 0) {  // ESC [ or ESC O alone: Alt+[ or Alt+O
        if (alt_) emit(pick(kEscape, 0), out);
        emit(alt_code(state_ == State::kCsi ? '[' : 'O'), out);
      }
      break;
    case State::kStringIntro:
      emit(alt_code(intro_), out);
      break;
    case State::kUtf8:
      out.push_back(Bell{});
      break;
    default:
      break;  // an unfinished sequence: dropped
  }
  enter(State::kGround);
}

void KeyDecoder::finish_csi(std::uint8_t final_byte, std::vector<Decoded>& out) {
  Params p;
  if (!p.parse({sequence_.data(), length_})) return;
  std::uint32_t mod_field = p.get(1, 0, 1);
  const std::uint32_t event = p.get(1, 1, 1);
  if (event != 1 && event != 2) return;  // 3 is a release, which never counts
  if (mod_field > kLargestModifiers) return;
  if (mod_field == 0) mod_field = 1;
  unsigned mods = static_cast<unsigned>(mod_field - 1) | (alt_ ? kAlt : 0);

  if (final_byte == 'u') {
    const std::uint32_t code = p.get(0, 0, 0);
    const std::uint32_t shifted = p.get(0, 1, Params::kAbsent);
    const std::uint32_t base = p.get(0, 2, Params::kAbsent);

    if ((code >= kKittyLeftShift && code <= kKittyLevel5Shift) ||
        (code >= kKittyCapsLock && code <= kKittyNumLock)) {
      out.push_back(KeyEvent{KeyEvent::Kind::kModifier, 0, 0});
      return;
    }
    if (code == kKittyPause) {
      if (mods & kCtrl) emit(chr(0, 0), out);  // Ctrl+Break
      return;
    }
    if (code == kKittyPrintScreen) {
      if (mods & kCtrl) emit(ext(scan::kCtrlPrtSc), out);
      return;
    }
    if (code >= kKittyF1 && code < kKittyF1 + 12) {
      emit(pick(static_cast<Named>(kF1 + (code - kKittyF1)), mods), out);
      return;
    }
    for (const KittyKey& k : kKittyKeys) {
      if (k.code == code) {
        emit(pick(k.key, mods), out);
        return;
      }
    }

    // Associated text, when it holds printable characters only.
    bool has_text = false;
    for (int i = 0; i < p.subfields[2] && p.fields >= 3; ++i) {
      const std::uint32_t t = p.value[2][i];
      if (t == Params::kAbsent) continue;
      if (t < 0x20 || t == 0x7F || (t >= 0x80 && t < 0xA0) || t > kLastCodePoint) {
        has_text = false;
        break;
      }
      has_text = true;
    }
    auto put_text = [&](std::uint8_t scan_code) {
      for (int i = 0; i < p.subfields[2]; ++i) {
        if (p.value[2][i] != Params::kAbsent) character(p.value[2][i], scan_code, out);
      }
    };

    for (const KeypadKey& k : kKeypadKeys) {
      if (k.kitty != code) continue;
      if (has_text) {
        put_text(k.scan);
      } else if (!(mods & (kCtrl | kAlt))) {
        emit(chr(static_cast<std::uint8_t>(k.ch), k.scan), out);
      }
      return;
    }
    if (code >= kPrivateUseFirst && code <= kPrivateUseLast) return;  // media keys and more
    if (code > kLastCodePoint) return;

    const std::uint32_t physical = base != Params::kAbsent ? base : code;
    const std::uint8_t scan_code = ascii_scan(physical);
    if (has_text) {
      put_text(scan_code);
      return;
    }
    if (code == 0) return;
    if (mods & (kCtrl | kAlt)) {
      if ((mods & kCtrl) && (mods & kAlt)) return;
      const std::uint32_t ascii = code < 0x80 ? code : (base < 0x80 ? base : Params::kAbsent);
      if (ascii == Params::kAbsent) return;
      emit((mods & kAlt) ? alt_code(ascii) : ctrl_code(ascii), out);
      return;
    }
    char32_t c = code;
    if (mods & kShift) {
      if (shifted != Params::kAbsent) {
        c = shifted;
      } else if (code < 0x80) {
        c = static_cast<unsigned char>(us_shift(static_cast<char>(code)));
      }
    }
    if ((mods & kCapsLock) && c < 0x80 && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) c ^= 0x20;
    character(c, scan_code, out);
    return;
  }

  if (final_byte == '~' || final_byte == '$' || final_byte == '^' || final_byte == '@') {
    const std::uint32_t number = p.get(0, 0, Params::kAbsent);
    // rxvt puts the modifiers in the final byte.
    if (final_byte == '$') mods |= kShift;
    if (final_byte == '^') mods |= kCtrl;
    if (final_byte == '@') mods |= kCtrl | kShift;
    for (const TildeKey& k : kTildeKeys) {
      if (k.number == number) {
        emit(pick(k.key, mods | k.implied), out);
        return;
      }
    }
    return;
  }

  if (p.get(0, 0, 1) != 1) return;  // the letter forms carry 1 or nothing first
  if (final_byte == 'Z') {
    emit(pick(kTab, mods | kShift), out);
    return;
  }
  if (final_byte >= 'a' && final_byte <= 'd' && length_ == 0) {  // rxvt: Shift+arrows
    emit(pick(static_cast<Named>(kUp + (final_byte - 'a')), kShift), out);
    return;
  }
  if (std::optional<Named> key = letter_key(final_byte)) emit(pick(*key, mods), out);
}

void KeyDecoder::finish_ss3(std::uint8_t final_byte, std::vector<Decoded>& out) {
  Params p;
  if (!p.parse({sequence_.data(), length_})) return;
  // Old terminals send the modifier as the only parameter (ESC O 5 P).
  const int field = p.fields >= 2 ? 1 : 0;
  std::uint32_t mod_field = p.get(field, 0, 1);
  const std::uint32_t event = p.get(field, 1, 1);
  if (event != 1 && event != 2) return;
  if (mod_field > kLargestModifiers) return;
  if (mod_field == 0) mod_field = 1;
  const unsigned mods = static_cast<unsigned>(mod_field - 1) | (alt_ ? kAlt : 0);

  if (std::optional<Named> key = letter_key(final_byte)) {
    emit(pick(*key, mods), out);
  } else if (final_byte == 'M') {
    emit(pick(kEnter, mods), out);
  } else if (final_byte >= 'a' && final_byte <= 'd') {  // rxvt: Ctrl+arrows
    emit(pick(static_cast<Named>(kUp + (final_byte - 'a')), kCtrl), out);
  } else if (!(mods & (kCtrl | kAlt))) {
    for (const KeypadKey& k : kKeypadKeys) {
      if (k.ss3 == static_cast<char>(final_byte)) {
        emit(chr(static_cast<std::uint8_t>(k.ch), k.scan), out);
        return;
      }
    }
  }
}

}  // namespace platform
