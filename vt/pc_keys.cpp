#include "pc_keys.h"

#include <array>
#include <string_view>

namespace platform::pc {
namespace {

constexpr KeyCode ext(Scan s) {
  return extended_key(s);
}

// Each named key's codes alone, with Shift, with Ctrl and with Alt.
struct NamedKey {
  KeyCode plain, shift, ctrl, alt;
};

constexpr std::size_t index(Named key) {
  return static_cast<std::size_t>(key);
}

constexpr std::array<NamedKey, index(Named::kCount)> kNamedKeys = [] {
  std::array<NamedKey, index(Named::kCount)> t{};
  auto cursor = [](Scan plain, Scan ctrl, Scan alt) {
    return NamedKey{ext(plain), ext(plain), ext(ctrl), ext(alt)};
  };
  t[index(Named::kUp)] = cursor(Scan::kUp, Scan::kCtrlUp, Scan::kAltUp);
  t[index(Named::kDown)] = cursor(Scan::kDown, Scan::kCtrlDown, Scan::kAltDown);
  t[index(Named::kRight)] = cursor(Scan::kRight, Scan::kCtrlRight, Scan::kAltRight);
  t[index(Named::kLeft)] = cursor(Scan::kLeft, Scan::kCtrlLeft, Scan::kAltLeft);
  t[index(Named::kHome)] = cursor(Scan::kHome, Scan::kCtrlHome, Scan::kAltHome);
  t[index(Named::kEnd)] = cursor(Scan::kEnd, Scan::kCtrlEnd, Scan::kAltEnd);
  t[index(Named::kPgUp)] = cursor(Scan::kPgUp, Scan::kCtrlPgUp, Scan::kAltPgUp);
  t[index(Named::kPgDn)] = cursor(Scan::kPgDn, Scan::kCtrlPgDn, Scan::kAltPgDn);
  t[index(Named::kIns)] = cursor(Scan::kIns, Scan::kCtrlIns, Scan::kAltIns);
  t[index(Named::kDel)] = cursor(Scan::kDel, Scan::kCtrlDel, Scan::kAltDel);
  for (int i = 0; i < 10; ++i) {
    t[index(function_key(i + 1))] = {ext(Scan::kF1 + i), ext(Scan::kShiftF1 + i),
                                     ext(Scan::kCtrlF1 + i), ext(Scan::kAltF1 + i)};
  }
  t[index(function_key(11))] = {ext(Scan::kF11), ext(Scan::kShiftF11), ext(Scan::kCtrlF11),
                                ext(Scan::kAltF11)};
  t[index(Named::kF12)] = {ext(Scan::kF12), ext(Scan::kShiftF12), ext(Scan::kCtrlF12),
                           ext(Scan::kAltF12)};
  t[index(Named::kEnter)] = {KeyCode(13, Scan::kEnter), KeyCode(13, Scan::kEnter),
                             KeyCode(10, Scan::kEnter), ext(Scan::kEnter)};
  t[index(Named::kTab)] = {KeyCode(9, Scan::kTab), ext(Scan::kTab), ext(Scan::kCtrlTab),
                           ext(Scan::kAltTab)};
  t[index(Named::kBackspace)] = {KeyCode(8, Scan::kBackspace), KeyCode(8, Scan::kBackspace),
                                 KeyCode(127, Scan::kBackspace), ext(Scan::kBackspace)};
  t[index(Named::kEscape)] = {KeyCode(27, Scan::kEsc), KeyCode(27, Scan::kEsc),
                              KeyCode(27, Scan::kEsc), ext(Scan::kEsc)};
  return t;
}();

constexpr std::array<Scan, 128> kAsciiScan = [] {
  std::array<Scan, 128> t{};
  auto row = [&t](const char* plain, const char* shifted, Scan first) {
    for (int i = 0; plain[i] != '\0'; ++i) {
      t[static_cast<unsigned char>(plain[i])] = first + i;
      t[static_cast<unsigned char>(shifted[i])] = first + i;
    }
  };
  row("1234567890-=", "!@#$%^&*()_+", Scan{2});
  row("qwertyuiop[]", "QWERTYUIOP{}", Scan{16});
  row("asdfghjkl;'`", "ASDFGHJKL:\"~", Scan{30});
  row("\\zxcvbnm,./", "|ZXCVBNM<>?", Scan::kBackslash);
  t[' '] = Scan::kSpace;
  return t;
}();

// CSI n ~. 25-34 are Shift+F3 ... Shift+F10 on the Linux console and rxvt.
struct TildeKey {
  std::uint32_t number;
  KeyForm form;
};
constexpr TildeKey kTildeKeys[] = {
    {1, {Named::kHome, 0}},          {2, {Named::kIns, 0}},
    {3, {Named::kDel, 0}},           {4, {Named::kEnd, 0}},
    {5, {Named::kPgUp, 0}},          {6, {Named::kPgDn, 0}},
    {7, {Named::kHome, 0}},          {8, {Named::kEnd, 0}},
    {11, {function_key(1), 0}},      {12, {function_key(2), 0}},
    {13, {function_key(3), 0}},      {14, {function_key(4), 0}},
    {15, {function_key(5), 0}},      {17, {function_key(6), 0}},
    {18, {function_key(7), 0}},      {19, {function_key(8), 0}},
    {20, {function_key(9), 0}},      {21, {function_key(10), 0}},
    {23, {function_key(11), 0}},     {24, {function_key(12), 0}},
    {25, {function_key(3), kShift}}, {26, {function_key(4), kShift}},
    {28, {function_key(5), kShift}}, {29, {function_key(6), kShift}},
    {31, {function_key(7), kShift}}, {32, {function_key(8), kShift}},
    {33, {function_key(9), kShift}}, {34, {function_key(10), kShift}},
};

// st with the keypad in its normal mode (the default) sends these for the
// editing keys, and the xterm forms only in application keypad mode.
struct EditingKey {
  std::uint8_t final_byte;
  std::uint32_t number;
  KeyForm form;
};
constexpr EditingKey kEditingKeys[] = {
    {'h', 4, {Named::kIns, 0}},        // Insert
    {'l', 4, {Named::kIns, kShift}},   // Shift+Insert
    {'L', 0, {Named::kIns, kCtrl}},    // Ctrl+Insert
    {'P', 0, {Named::kDel, 0}},        // Delete
    {'K', 2, {Named::kDel, kShift}},   // Shift+Delete
    {'M', 0, {Named::kDel, kCtrl}},    // Ctrl+Delete
    {'J', 2, {Named::kHome, kShift}},  // Shift+Home
    {'K', 0, {Named::kEnd, kShift}},   // Shift+End
    {'J', 0, {Named::kEnd, kCtrl}},    // Ctrl+End
};

struct KittyKey {
  std::uint32_t code;
  Named key;
};
constexpr KittyKey kKittyKeys[] = {
    {27, Named::kEscape},     {13, Named::kEnter},    {9, Named::kTab},
    {127, Named::kBackspace}, {8, Named::kBackspace}, {57348, Named::kIns},
    {57349, Named::kDel},     {57350, Named::kLeft},  {57351, Named::kRight},
    {57352, Named::kUp},      {57353, Named::kDown},  {57354, Named::kPgUp},
    {57355, Named::kPgDn},    {57356, Named::kHome},  {57357, Named::kEnd},
    {57414, Named::kEnter},  // keypad Enter
    {57417, Named::kLeft},    {57418, Named::kRight}, {57419, Named::kUp},
    {57420, Named::kDown},    {57421, Named::kPgUp},  {57422, Named::kPgDn},
    {57423, Named::kHome},    {57424, Named::kEnd},   {57425, Named::kIns},
    {57426, Named::kDel},
};

constexpr KeypadKey kKeypadKeys[] = {
    {'p', 57399, '0', Scan::kIns},        {'q', 57400, '1', Scan::kEnd},
    {'r', 57401, '2', Scan::kDown},       {'s', 57402, '3', Scan::kPgDn},
    {'t', 57403, '4', Scan::kLeft},       {'u', 57404, '5', Scan::kKeypad5},
    {'v', 57405, '6', Scan::kRight},      {'w', 57406, '7', Scan::kHome},
    {'x', 57407, '8', Scan::kUp},         {'y', 57408, '9', Scan::kPgUp},
    {'n', 57409, '.', Scan::kDel},        {'o', 57410, '/', Scan::kSlash},
    {'j', 57411, '*', Scan::kKeypadStar}, {'m', 57412, '-', Scan::kKeypadMinus},
    {'k', 57413, '+', Scan::kKeypadPlus}, {'X', 57415, '=', Scan::kEquals},
    {'l', 57416, ',', Scan::kDel},
};

}  // namespace

KeyCode pick(Named key, unsigned mods) {
  const NamedKey& k = kNamedKeys[index(key)];
  if (mods & kAlt) return k.alt;
  if (mods & kCtrl) return k.ctrl;
  if (mods & kShift) return k.shift;
  return k.plain;
}

Scan ascii_scan(std::uint32_t c) {
  return c < 128 ? kAsciiScan[c] : Scan::kNone;
}

char us_shift(char c) {
  constexpr std::string_view plain = "`1234567890-=[]\\;',./";
  constexpr std::string_view shifted = "~!@#$%^&*()_+{}|:\"<>?";
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  const std::size_t at = plain.find(c);
  return at == std::string_view::npos ? c : shifted[at];
}

// Code 0 and the key's own scan code, except the digit row: Alt+1 ... Alt+0,
// Alt+minus and Alt+equals have codes of their own.
std::optional<KeyCode> alt_code(std::uint32_t c) {
  const Scan s = ascii_scan(c);
  if (s == Scan::kNone) return std::nullopt;
  const int number = static_cast<int>(s);
  if (number >= 2 && number <= 13) return ext(Scan::kAlt1 + (number - 2));
  if (s == Scan::kSpace) return KeyCode(' ', Scan::kSpace);
  return ext(s);
}

// Most punctuation gives nothing with Ctrl.
std::optional<KeyCode> ctrl_code(std::uint32_t c) {
  const Scan s = ascii_scan(c);
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
    return KeyCode(static_cast<std::uint8_t>(c & 0x1F), s);
  switch (c) {
    case '2':
    case '@':
      return ext(Scan::kCtrl2);
    case '6':
    case '^':
      return KeyCode(30, Scan::k6);
    case '-':
    case '_':
      return KeyCode(31, Scan::kMinus);
    case '[':
    case '{':
      return KeyCode(27, Scan::kLeftBracket);
    case '\\':
    case '|':
      return KeyCode(28, Scan::kBackslash);
    case ']':
    case '}':
      return KeyCode(29, Scan::kRightBracket);
    case ' ':
      return KeyCode(' ', Scan::kSpace);
    default:
      return std::nullopt;
  }
}

KeyCode control_code(std::uint8_t b) {
  switch (b) {
    case 0x00:
      return ext(Scan::kCtrl2);  // Ctrl+2, Ctrl+@, Ctrl+Space
    case 0x08:
    case 0x7F:
      return pick(Named::kBackspace, 0);
    case 0x09:
      return pick(Named::kTab, 0);
    case 0x0A:
      return KeyCode(10, ascii_scan('j'));
    case 0x0D:
      return pick(Named::kEnter, 0);
    case 0x1B:
      return pick(Named::kEscape, 0);
    case 0x1C:
      return KeyCode(28, Scan::kBackslash);
    case 0x1D:
      return KeyCode(29, Scan::kRightBracket);
    case 0x1E:
      return KeyCode(30, Scan::k6);
    case 0x1F:
      return KeyCode(31, Scan::kMinus);
    default:
      return KeyCode(b, ascii_scan('a' + b - 1u));  // Ctrl+A ... Ctrl+Z
  }
}

std::optional<KeyCode> alt_control_code(std::uint8_t b) {
  switch (b) {
    case 0x08:
    case 0x7F:
      return pick(Named::kBackspace, kAlt);
    case 0x09:
      return pick(Named::kTab, kAlt);
    case 0x0D:
      return pick(Named::kEnter, kAlt);
    default:
      return std::nullopt;  // Ctrl+Alt chords have no PC code
  }
}

std::optional<Named> letter_form(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
      return Named::kUp;
    case 'B':
      return Named::kDown;
    case 'C':
      return Named::kRight;
    case 'D':
      return Named::kLeft;
    case 'H':
      return Named::kHome;
    case 'F':
      return Named::kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return function_key(1 + (final_byte - 'P'));
    default:
      return std::nullopt;
  }
}

std::optional<KeyForm> tilde_form(std::uint32_t number) {
  for (const TildeKey& k : kTildeKeys) {
    if (k.number == number) return k.form;
  }
  return std::nullopt;
}

std::optional<KeyForm> editing_form(std::uint8_t final_byte, std::uint32_t number) {
  for (const EditingKey& k : kEditingKeys) {
    if (k.final_byte == final_byte && k.number == number) return k.form;
  }
  return std::nullopt;
}

std::optional<Named> kitty_named(std::uint32_t code) {
  if (code >= kKittyF1 && code < kKittyF1 + 12)
    return function_key(1 + static_cast<int>(code - kKittyF1));
  for (const KittyKey& k : kKittyKeys) {
    if (k.code == code) return k.key;
  }
  return std::nullopt;
}

const KeypadKey* keypad_by_ss3(std::uint8_t final_byte) {
  for (const KeypadKey& k : kKeypadKeys) {
    if (k.ss3 == static_cast<char>(final_byte)) return &k;
  }
  return nullptr;
}

const KeypadKey* keypad_by_kitty(std::uint32_t code) {
  for (const KeypadKey& k : kKeypadKeys) {
    if (k.kitty == code) return &k;
  }
  return nullptr;
}

}  // namespace platform::pc
