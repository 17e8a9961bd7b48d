#include "key_decoder.h"

#include <algorithm>
#include <limits>
#include <span>

#include "key_code.h"
#include "pc_keys.h"

namespace platform {
namespace {

using pc::kAlt;
using pc::kCtrl;
using pc::kShift;
using pc::Named;

constexpr std::uint32_t kLargestModifiers = 256;  // 1 + all eight bits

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

// Where decoded keys go.
class Output {
 public:
  Output(CharMapper to_cp437, std::vector<Decoded>& out) : to_cp437_(to_cp437), out_(out) {}

  void key(KeyCode code) { out_.push_back(KeyEvent{KeyEvent::Kind::kKey, code}); }
  // A key without a PC code still ends a wait.
  void key(std::optional<KeyCode> code) {
    if (code) {
      key(*code);
    } else {
      unmapped();
    }
  }
  void key(Named named, unsigned mods) { key(pc::pick(named, mods)); }
  void modifier() { out_.push_back(KeyEvent{KeyEvent::Kind::kModifier}); }
  void unmapped() { out_.push_back(KeyEvent{KeyEvent::Kind::kUnmapped}); }
  void pause() { out_.push_back(KeyEvent{KeyEvent::Kind::kPause}); }
  void bell() { out_.push_back(Bell{}); }

  // A typed character. The glyphs of the control codes are refused too: typed,
  // they would act as control keys (the note glyph would be Enter).
  void character(char32_t c, Scan scan) {
    if (c < 0x20 || c == 0x7F) return;
    if (c < 0x80) {
      key(KeyCode(static_cast<std::uint8_t>(c), scan));
      return;
    }
    const std::optional<std::uint8_t> code = to_cp437_ ? to_cp437_(c) : std::nullopt;
    if (code && *code >= 0x20) {
      key(KeyCode(*code, scan));
    } else {
      bell();
    }
  }

 private:
  CharMapper to_cp437_;
  std::vector<Decoded>& out_;
};

// A whole CSI or SS3 sequence, split into its parts.
struct Sequence {
  std::uint8_t intro;  // '[' or 'O'
  Params params;
  std::uint8_t final_byte;
  bool alt;         // an ESC before it
  bool kitty_keys;  // the terminal speaks the kitty keyboard protocol

  // The field that carries the modifiers: the second, except in the old SS3
  // form that sends the modifier alone (ESC O 5 P).
  int modifier_field() const { return intro == 'O' && params.fields < 2 ? 0 : 1; }
};

// The modifier bits of a key press or repeat; nothing for a release (kitty's
// event type 3), which never counts, and for values no terminal sends.
std::optional<unsigned> read_modifiers(const Sequence& s) {
  const int field = s.modifier_field();
  std::uint32_t mod_field = s.params.get(field, 0, 1);
  const std::uint32_t event = s.params.get(field, 1, 1);
  if (event != 1 && event != 2) return std::nullopt;
  if (mod_field > kLargestModifiers) return std::nullopt;
  if (mod_field == 0) mod_field = 1;
  return static_cast<unsigned>(mod_field - 1) | (s.alt ? kAlt : 0);
}

// The old form of a modified cursor key, CSI m A-D H F, with the modifier as
// the only parameter (macOS Terminal, older xterm: Ctrl+Left is CSI 5 D).
void old_cursor_key(const Sequence& s, Output& out) {
  const std::uint32_t m = s.params.get(0, 0, 1);
  if (s.params.fields != 1 || s.params.subfields[0] != 1 || m > kLargestModifiers) return;
  if (s.final_byte >= 'P' && s.final_byte <= 'S') return;  // F1-F4 never take this form
  if (std::optional<Named> key = pc::letter_form(s.final_byte)) {
    out.key(*key, static_cast<unsigned>(m - 1) | (s.alt ? kAlt : 0));
  }
}

// CSI [1;m] A-D H F P-S, SS3 [m] A-D H F P-S.
void letter_key(const Sequence& s, Output& out) {
  if (s.intro == '[' && s.params.get(0, 0, 1) != 1) {
    old_cursor_key(s, out);
    return;
  }
  const std::optional<unsigned> mods = read_modifiers(s);
  if (!mods) return;
  if (std::optional<Named> key = pc::letter_form(s.final_byte)) out.key(*key, *mods);
}

void kitty_key(const Sequence& s, Output& out);

// xterm's modifyOtherKeys and tmux's extended keys: CSI 27 ; m ; code ~, a
// character key with modifiers, read as kitty's CSI code ; m u.
void other_key(const Sequence& s, Output& out) {
  Sequence as_kitty = s;
  as_kitty.params.value[0][0] = s.params.get(2, 0, 0);
  as_kitty.params.subfields[0] = 1;
  as_kitty.params.fields = 2;
  kitty_key(as_kitty, out);
}

// CSI n [;m] ~, and rxvt's finals that carry the modifiers: $ Shift, ^ Ctrl,
// @ Ctrl+Shift.
void tilde_key(const Sequence& s, Output& out) {
  if (s.final_byte == '~' && s.params.get(0, 0, 0) == 27 && s.params.fields == 3) {
    other_key(s, out);
    return;
  }
  std::optional<unsigned> mods = read_modifiers(s);
  if (!mods) return;
  if (s.final_byte == '$') *mods |= kShift;
  if (s.final_byte == '^') *mods |= kCtrl;
  if (s.final_byte == '@') *mods |= kCtrl | kShift;
  if (std::optional<pc::KeyForm> form = pc::tilde_form(s.params.get(0, 0, Params::kAbsent))) {
    out.key(form->key, *mods | form->implied);
  } else {
    out.unmapped();  // F13 and up, Menu and the like
  }
}

// st with the keypad in normal mode: CSI 4 h Insert, CSI P Delete, and their
// Shift and Ctrl forms (pc_keys.h).
void editing_key(const Sequence& s, Output& out) {
  if (s.params.fields != 1) return;
  if (std::optional<pc::KeyForm> form = pc::editing_form(s.final_byte, s.params.get(0, 0, 0))) {
    out.key(form->key, form->implied | (s.alt ? kAlt : 0));
  }
}

// CSI P is F1 in the kitty protocol and st's Delete elsewhere; with parameters
// it is always F1.
void p_key(const Sequence& s, Output& out) {
  if (!s.kitty_keys && s.params.fields == 1 && s.params.get(0, 0, 0) == 0) {
    editing_key(s, out);
  } else {
    letter_key(s, out);
  }
}

// The keypad's 5 with Num Lock off (CSI E, CSI G, SS3 E): a key without a PC code.
void begin_key(const Sequence& s, Output& out) {
  if (read_modifiers(s)) out.unmapped();
}

// CSI Z: Shift+Tab.
void back_tab(const Sequence& s, Output& out) {
  if (s.params.get(0, 0, 1) != 1) return;
  if (const std::optional<unsigned> mods = read_modifiers(s)) out.key(Named::kTab, *mods | kShift);
}

// rxvt: CSI a-d Shift+arrows, SS3 a-d Ctrl+arrows.
void rxvt_arrow(const Sequence& s, Output& out) {
  if (s.params.fields != 1 || s.params.get(0, 0, Params::kAbsent) != Params::kAbsent) return;
  constexpr Named kArrows[] = {Named::kUp, Named::kDown, Named::kRight, Named::kLeft};
  const Named key = kArrows[s.final_byte - 'a'];
  out.key(key, (s.intro == '[' ? kShift : kCtrl) | (s.alt ? kAlt : 0));
}

// SS3 M: keypad Enter in application mode.
void keypad_enter(const Sequence& s, Output& out) {
  if (const std::optional<unsigned> mods = read_modifiers(s)) out.key(Named::kEnter, *mods);
}

// SS3 with a keypad final: the keypad's character in application mode.
void keypad_key(const Sequence& s, Output& out) {
  const std::optional<unsigned> mods = read_modifiers(s);
  if (!mods) return;
  const pc::KeypadKey* k = pc::keypad_by_ss3(s.final_byte);
  if (k && !(*mods & (kCtrl | kAlt))) {
    out.key(KeyCode(static_cast<std::uint8_t>(k->ch), k->scan));
  } else {
    out.unmapped();
  }
}

// Kitty's keys that are not characters: lone modifiers, Pause, Print Screen,
// the named keys. False when the code is none of them.
bool kitty_function_key(std::uint32_t code, unsigned mods, Output& out) {
  if (pc::is_kitty_modifier(code)) {
    out.modifier();
  } else if (code == pc::kKittyPause) {
    if (mods & kCtrl) {
      out.key(kCtrlBreak);
    } else {
      out.pause();
    }
  } else if (code == pc::kKittyPrintScreen) {
    out.key((mods & kCtrl) ? std::optional(extended_key(Scan::kCtrlPrtSc)) : std::nullopt);
  } else if (std::optional<Named> key = pc::kitty_named(code)) {
    out.key(*key, mods);
  } else {
    return false;
  }
  return true;
}

// The associated text of a kitty key (the third field), when it holds
// printable characters only.
struct KittyText {
  const Params& params;

  bool present() const {
    bool any = false;
    for (int i = 0; params.fields >= 3 && i < params.subfields[2]; ++i) {
      const std::uint32_t t = params.value[2][i];
      if (t == Params::kAbsent) continue;
      if (t < 0x20 || t == 0x7F || (t >= 0x80 && t < 0xA0) || t > pc::kLastCodePoint) return false;
      any = true;
    }
    return any;
  }

  void put(Scan scan_code, Output& out) const {
    for (int i = 0; i < params.subfields[2]; ++i) {
      if (params.value[2][i] != Params::kAbsent) out.character(params.value[2][i], scan_code);
    }
  }
};

// A kitty key that types a character: its text if it came with one, else the
// PC's code for the key with its modifiers.
void kitty_character(const Sequence& s, unsigned mods, Output& out) {
  const std::uint32_t code = s.params.get(0, 0, 0);
  const std::uint32_t shifted = s.params.get(0, 1, Params::kAbsent);
  const std::uint32_t base = s.params.get(0, 2, Params::kAbsent);
  const Scan scan_code = pc::ascii_scan(base != Params::kAbsent ? base : code);
  const KittyText text{s.params};
  if (text.present()) {
    text.put(scan_code, out);
    return;
  }
  if (code == 0) return;
  if (mods & (kCtrl | kAlt)) {
    const std::uint32_t ascii = code < 0x80 ? code : (base < 0x80 ? base : Params::kAbsent);
    if (((mods & kCtrl) && (mods & kAlt)) || ascii == Params::kAbsent) {
      out.unmapped();  // Ctrl+Alt chords, and keys off the US layout
    } else {
      out.key((mods & kAlt) ? pc::alt_code(ascii) : pc::ctrl_code(ascii));
    }
    return;
  }
  char32_t c = code;
  if (mods & kShift) {
    if (shifted != Params::kAbsent) {
      c = shifted;
    } else if (code < 0x80) {
      c = static_cast<unsigned char>(pc::us_shift(static_cast<char>(code)));
    }
  }
  if ((mods & pc::kCapsLock) && c < 0x80 && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) c ^= 0x20;
  out.character(c, scan_code);
}

// CSI code[:shifted[:base]] [;m[:event]] [;text] u: the kitty keyboard protocol.
void kitty_key(const Sequence& s, Output& out) {
  const std::optional<unsigned> mods = read_modifiers(s);
  if (!mods) return;
  const std::uint32_t code = s.params.get(0, 0, 0);
  if (kitty_function_key(code, *mods, out)) return;
  if (const pc::KeypadKey* k = pc::keypad_by_kitty(code)) {
    const KittyText text{s.params};
    if (text.present()) {
      text.put(k->scan, out);
    } else {
      out.key((*mods & (kCtrl | kAlt))
                  ? std::nullopt
                  : std::optional(KeyCode(static_cast<std::uint8_t>(k->ch), k->scan)));
    }
    return;
  }
  if (code > pc::kLastCodePoint) return;
  if (code >= pc::kPrivateUseFirst && code <= pc::kPrivateUseLast) {
    out.unmapped();  // media keys, F13 and up, Menu, keypad Begin
    return;
  }
  kitty_character(s, *mods, out);
}

using Handler = void (*)(const Sequence&, Output&);
struct FinalHandler {
  std::uint8_t final_byte;
  Handler handler;
};

constexpr FinalHandler csi_handlers[] = {
    {'A', letter_key},  {'B', letter_key},  {'C', letter_key},  {'D', letter_key},
    {'H', letter_key},  {'F', letter_key},  {'P', p_key},       {'Q', letter_key},
    {'R', letter_key},  {'S', letter_key},  {'Z', back_tab},    {'~', tilde_key},
    {'$', tilde_key},   {'^', tilde_key},   {'@', tilde_key},   {'u', kitty_key},
    {'a', rxvt_arrow},  {'b', rxvt_arrow},  {'c', rxvt_arrow},  {'d', rxvt_arrow},
    {'h', editing_key}, {'l', editing_key}, {'L', editing_key}, {'M', editing_key},
    {'J', editing_key}, {'K', editing_key}, {'E', begin_key},   {'G', begin_key},
};

// Finals without a handler that belong to reports a terminal sends on its own
// or late (device status, window reports, focus, DECREQTPARM): never a key.
// The cursor position report (R) is left to letter_key, which drops it.
constexpr std::string_view kReportFinals = "ntxyIO";

constexpr FinalHandler ss3_handlers[] = {
    {'A', letter_key}, {'B', letter_key}, {'C', letter_key},   {'D', letter_key},
    {'H', letter_key}, {'F', letter_key}, {'P', letter_key},   {'Q', letter_key},
    {'R', letter_key}, {'S', letter_key}, {'M', keypad_enter}, {'E', begin_key},
    {'a', rxvt_arrow}, {'b', rxvt_arrow}, {'c', rxvt_arrow},   {'d', rxvt_arrow},
};

Handler find_handler(std::span<const FinalHandler> table, std::uint8_t final_byte) {
  for (const FinalHandler& h : table) {
    if (h.final_byte == final_byte) return h.handler;
  }
  return nullptr;
}

void emit(std::optional<KeyCode> code, std::vector<Decoded>& out) {
  Output(nullptr, out).key(code);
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
  reply_string_ = false;
  if (state == State::kGround || state == State::kEsc) alt_ = false;
  // Counted from the ESC that begins it: the one just taken.
  if (state == State::kEsc || state == State::kEscEsc) sequence_bytes_ = 1;
}

// Each state's byte handler returns false when the byte ended a sequence
// without being part of it and must be taken again from the ground state.
bool KeyDecoder::step(std::uint8_t b, std::vector<Decoded>& out) {
  if (state_ != State::kGround) ++sequence_bytes_;
  switch (state_) {
    case State::kGround:
      ground_byte(b, out);
      return true;
    case State::kEsc:
      esc_byte(b, out);
      return true;
    case State::kEscEsc:
      return esc_esc_byte(b, out);
    case State::kCsi:
    case State::kSs3:
      return sequence_byte(b, out);
    case State::kCsiSkip:
      return skipped_byte(b);
    case State::kLinuxF:
      return linux_f_byte(b, out);
    case State::kStringIntro:
      return string_intro_byte(b, out);
    case State::kString:
      return string_byte(b, out);
    case State::kStringEsc:
      return string_esc_byte(b, out);
    case State::kUtf8:
      return utf8_byte(b, out);
  }
  return true;
}

bool KeyDecoder::esc_esc_byte(std::uint8_t b, std::vector<Decoded>& out) {
  if (b == '[' || b == 'O') {
    enter(b == '[' ? State::kCsi : State::kSs3);
    alt_ = true;
    return true;
  }
  emit(pc::pick(Named::kEscape, 0), out);
  if (b == 0x1B) return true;  // still one ESC, still ESC ESC
  enter(State::kEsc);
  return false;
}

bool KeyDecoder::sequence_byte(std::uint8_t b, std::vector<Decoded>& out) {
  // rxvt ends Shift+key with '$', which is otherwise an intermediate byte.
  if (state_ == State::kCsi && b == '$' && length_ > 0 &&
      std::all_of(sequence_.begin(), sequence_.begin() + length_,
                  [](char c) { return c >= '0' && c <= '9'; })) {
    finish_sequence(b, out);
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
    finish_sequence(b, out);
    enter(State::kGround);
    return true;
  }
  enter(State::kGround);
  return false;
}

bool KeyDecoder::skipped_byte(std::uint8_t b) {
  if (b >= 0x20 && b <= 0x3F) return true;
  enter(State::kGround);
  return b >= 0x40 && b <= 0x7E;
}

bool KeyDecoder::linux_f_byte(std::uint8_t b, std::vector<Decoded>& out) {
  if (b >= 'A' && b <= 'E') {
    emit(pc::pick(pc::function_key(1 + (b - 'A')), alt_ ? kAlt : 0), out);
    enter(State::kGround);
    return true;
  }
  enter(State::kGround);
  return b >= 0x20 && b <= 0x7E;
}

bool KeyDecoder::string_intro_byte(std::uint8_t b, std::vector<Decoded>& out) {
  if (b >= 0x20 && b != 0x7F) {
    enter(State::kString);
    reply_string_ = true;  // until its body says otherwise
    string_body_byte(b);
    return true;
  }
  // A key right after: the ESC and its byte were an Alt key.
  emit(pc::alt_code(intro_), out);
  enter(State::kGround);
  return false;
}

// An answer's body runs to its terminator whatever it holds, so that no byte
// of a garbled answer is taken for a key; other strings end at a control byte.
bool KeyDecoder::string_byte(std::uint8_t b, std::vector<Decoded>& out) {
  if (b == 0x1B) {
    state_ = State::kStringEsc;
    return true;
  }
  // DCS answers end with ST only.
  if (b == 0x07 && !(reply_string_ && intro_ == 'P')) {
    finish_string(out);
    enter(State::kGround);
    return true;
  }
  string_body_byte(b);
  if (reply_string_) return true;
  if (b < 0x20 || b == 0x7F) {
    enter(State::kGround);
    return false;
  }
  return true;
}

bool KeyDecoder::string_esc_byte(std::uint8_t b, std::vector<Decoded>& out) {
  if (b == '\\') {
    finish_string(out);
    enter(State::kGround);
    return true;
  }
  if (reply_string_) {
    string_body_byte(0x1B);
    state_ = State::kString;
    if (reply_string_) return string_byte(b, out);
  }
  enter(State::kEsc);
  return false;
}

void KeyDecoder::string_body_byte(std::uint8_t b) {
  if (!reply_string_) return;
  if (length_ == kMaxSequence) {
    reply_string_ = false;
    return;
  }
  sequence_[length_++] = static_cast<char>(b);
  reply_string_ = may_be_string_reply(static_cast<char>(intro_), {sequence_.data(), length_});
}

void KeyDecoder::finish_string(std::vector<Decoded>& out) {
  if (!reply_string_) return;
  std::optional<Reply> reply =
      read_string_reply(static_cast<char>(intro_), {sequence_.data(), length_});
  if (!reply) return;
  reply->length = sequence_bytes_;
  out.emplace_back(std::move(*reply));
}

bool KeyDecoder::utf8_byte(std::uint8_t b, std::vector<Decoded>& out) {
  switch (utf8_.take(b)) {
    case utf8::Decoder::Step::kPending:
      return true;
    case utf8::Decoder::Step::kCharacter:
      // Alt with a non-ASCII key has no PC code.
      if (alt_) {
        emit(std::nullopt, out);
      } else {
        character(utf8_.character(), Scan::kNone, out);
      }
      enter(State::kGround);
      return true;
    case utf8::Decoder::Step::kInvalid:
    case utf8::Decoder::Step::kBroken:
      break;
  }
  out.push_back(Bell{});
  enter(State::kGround);
  return false;
}

void KeyDecoder::ground_byte(std::uint8_t b, std::vector<Decoded>& out) {
  if (b == 0x1B) {
    enter(State::kEsc);
  } else if (b < 0x20 || b == 0x7F) {
    emit(pc::control_code(b), out);
  } else if (b < 0x80) {
    emit(KeyCode(b, pc::ascii_scan(b)), out);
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
    emit(pc::alt_control_code(b), out);
  } else {
    emit(pc::alt_code(b), out);
  }
}

void KeyDecoder::utf8_lead(std::uint8_t b, bool alt, std::vector<Decoded>& out) {
  utf8_.reset();
  if (utf8_.take(b) != utf8::Decoder::Step::kPending) {
    out.push_back(Bell{});
    return;
  }
  enter(State::kUtf8);
  alt_ = alt;
}

void KeyDecoder::character(char32_t c, Scan scan, std::vector<Decoded>& out) {
  Output(to_cp437_, out).character(c, scan);
}

void KeyDecoder::flush(std::vector<Decoded>& out) {
  switch (state_) {
    case State::kEsc:
      emit(pc::pick(Named::kEscape, 0), out);
      break;
    case State::kEscEsc:
      emit(pc::pick(Named::kEscape, 0), out);
      emit(pc::pick(Named::kEscape, 0), out);
      break;
    case State::kCsi:
    case State::kSs3:
      if (length_ == 0) {  // ESC [ or ESC O alone: Alt+[ or Alt+O
        if (alt_) emit(pc::pick(Named::kEscape, 0), out);
        emit(pc::alt_code(state_ == State::kCsi ? '[' : 'O'), out);
      }
      break;
    case State::kStringIntro:
      emit(pc::alt_code(intro_), out);
      break;
    case State::kUtf8:
      out.push_back(Bell{});
      break;
    default:
      break;  // an unfinished sequence: dropped
  }
  enter(State::kGround);
}

void KeyDecoder::finish_sequence(std::uint8_t final_byte, std::vector<Decoded>& out) {
  Sequence s{state_ == State::kSs3 ? std::uint8_t{'O'} : std::uint8_t{'['},
             {},
             final_byte,
             alt_,
             kitty_keys_};
  if (s.intro == '[' && length_ > 0 && is_reply_marker(sequence_[0])) {
    finish_reply(final_byte, out);
    return;
  }
  if (!s.params.parse({sequence_.data(), length_})) return;
  Output o(to_cp437_, out);
  const std::span<const FinalHandler> table = s.intro == '['
                                                  ? std::span<const FinalHandler>(csi_handlers)
                                                  : std::span<const FinalHandler>(ss3_handlers);
  if (Handler h = find_handler(table, final_byte)) {
    h(s, o);
  } else if (s.intro == 'O') {
    keypad_key(s, o);
  } else if (kReportFinals.find(static_cast<char>(final_byte)) == std::string_view::npos) {
    o.unmapped();  // a key this decoder does not know
  }
}

void KeyDecoder::finish_reply(std::uint8_t final_byte, std::vector<Decoded>& out) {
  const std::string_view parameters(sequence_.data() + 1, length_ - 1);
  std::optional<Reply> reply =
      read_csi_reply(sequence_[0], parameters, static_cast<char>(final_byte));
  if (!reply) return;
  reply->length = sequence_bytes_;
  out.emplace_back(std::move(*reply));
}

}  // namespace platform
