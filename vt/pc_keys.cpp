#include "pc_keys.h"

#include <array>
#include <string_view>

#include "scan_codes.h"

namespace platform::pc {
namespace {

// Each named key's codes alone, with Shift, with Ctrl and with Alt.
struct NamedKey {
  Code plain, shift, ctrl, alt;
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

// CSI n ~. 25-34 are Shift+F3 ... Shift+F10 on the Linux console and rxvt.
struct TildeKey {
  std::uint32_t number;
  KeyForm form;
};
constexpr TildeKey kTildeKeys[] = {
    {1, {kHome, 0}},
    {2, {kIns, 0}},
    {3, {kDel, 0}},
    {4, {kEnd, 0}},
    {5, {kPgUp, 0}},
    {6, {kPgDn, 0}},
    {7, {kHome, 0}},
    {8, {kEnd, 0}},
    {11, {function_key(1), 0}},
    {12, {function_key(2), 0}},
    {13, {function_key(3), 0}},
    {14, {function_key(4), 0}},
    {15, {function_key(5), 0}},
    {17, {function_key(6), 0}},
    {18, {function_key(7), 0}},
    {19, {function_key(8), 0}},
    {20, {function_key(9), 0}},
    {21, {function_key(10), 0}},
    {23, {function_key(11), 0}},
    {24, {function_key(12), 0}},
    {25, {function_key(3), kShift}},
    {26, {function_key(4), kShift}},
    {28, {function_key(5), kShift}},
    {29, {function_key(6), kShift}},
    {31, {function_key(7), kShift}},
    {32, {function_key(8), kShift}},
    {33, {function_key(9), kShift}},
    {34, {function_key(10), kShift}},
};

// st with the keypad in its normal mode (the default) sends these for the
// editing keys, and the xterm forms only in application keypad mode.
struct EditingKey {
  std::uint8_t final_byte;
  std::uint32_t number;
  KeyForm form;
};
constexpr EditingKey kEditingKeys[] = {
    {'h', 4, {kIns, 0}},        // Insert
    {'l', 4, {kIns, kShift}},   // Shift+Insert
    {'L', 0, {kIns, kCtrl}},    // Ctrl+Insert
    {'P', 0, {kDel, 0}},        // Delete
    {'K', 2, {kDel, kShift}},   // Shift+Delete
    {'M', 0, {kDel, kCtrl}},    // Ctrl+Delete
    {'J', 2, {kHome, kShift}},  // Shift+Home
    {'K', 0, {kEnd, kShift}},   // Shift+End
    {'J', 0, {kEnd, kCtrl}},    // Ctrl+End
};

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

}  // namespace

Code pick(Named key, unsigned mods) {
  const NamedKey& k = kNamedKeys[key];
  if (mods & kAlt) return k.alt;
  if (mods & kCtrl) return k.ctrl;
  if (mods & kShift) return k.shift;
  return k.plain;
}

std::uint8_t ascii_scan(std::uint32_t c) {
  return c < 128 ? kAsciiScan[c] : 0;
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
Code alt_code(std::uint32_t c) {
  const std::uint8_t s = ascii_scan(c);
  if (s == 0) return kNone;
  if (s >= 2 && s <= 13) return ext(static_cast<std::uint8_t>(scan::kAlt1 + (s - 2)));
  if (s == scan::kSpace) return chr(' ', scan::kSpace);
  return ext(s);
}

// Most punctuation gives nothing with Ctrl.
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

std::optional<Named> letter_form(std::uint8_t final_byte) {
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
  if (code >= kKittyF1 && code < kKittyF1 + 12) return static_cast<Named>(kF1 + (code - kKittyF1));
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
