// The keys of the PC keyboard as every layer names them: a key code as the
// keyboard queue holds it (a CP437 character code and the PC scan code, the
// "key number"), and the scan codes by name. Character code 0 marks an extended
// key, identified by its scan code alone.
//
// The names are enumerators of a scoped enum: a scan code converts to nothing
// and nothing converts to it, so another small number (the index of a named
// key in the decoder's tables, a character code) cannot pass for one.
#pragma once

#include <cstdint>

// PC scan codes. Every value 0-255 is a key number; these are the ones the
// program names.
enum class Scan : std::uint8_t {
  kNone = 0,  // no key number: Ctrl+Break, and a character read from redirected input
  kEsc = 1,
  kCtrl2 = 3,  // Ctrl+2 (and Ctrl+@): code 0
  k6 = 7,      // the 6 key: Ctrl+6 gives code 30
  kMinus = 12,
  kEquals = 13,
  kBackspace = 14,
  kTab = 15,
  kLeftBracket = 26,
  kRightBracket = 27,
  kEnter = 28,
  kBackslash = 43,
  kSlash = 53,
  kKeypadStar = 55,
  kSpace = 57,
  kF1 = 59,  // F1-F10: 59-68
  kHome = 71,
  kUp = 72,
  kPgUp = 73,
  kKeypadMinus = 74,
  kLeft = 75,
  kKeypad5 = 76,
  kRight = 77,
  kKeypadPlus = 78,
  kEnd = 79,
  kDown = 80,
  kPgDn = 81,
  kIns = 82,
  kDel = 83,
  kShiftF1 = 84,  // Shift+F1-F10: 84-93
  kCtrlF1 = 94,   // Ctrl+F1-F10: 94-103
  kAltF1 = 104,   // Alt+F1-F10: 104-113
  kCtrlPrtSc = 114,
  kCtrlLeft = 115,
  kCtrlRight = 116,
  kCtrlEnd = 117,
  kCtrlPgDn = 118,
  kCtrlHome = 119,
  kAlt1 = 120,  // Alt+1-9, Alt+0: 120-129
  kAltMinus = 130,
  kAltEquals = 131,
  kCtrlPgUp = 132,
  kF11 = 133,
  kF12 = 134,
  kShiftF11 = 135,
  kShiftF12 = 136,
  kCtrlF11 = 137,
  kCtrlF12 = 138,
  kAltF11 = 139,
  kAltF12 = 140,
  kCtrlUp = 141,
  kCtrlDown = 145,
  kCtrlIns = 146,
  kCtrlDel = 147,
  kCtrlTab = 148,
  kAltHome = 151,
  kAltUp = 152,
  kAltPgUp = 153,
  kAltLeft = 155,
  kAltRight = 157,
  kAltEnd = 159,
  kAltDown = 160,
  kAltPgDn = 161,
  kAltIns = 162,
  kAltDel = 163,
  kAltTab = 165,
};

// The key number n places after s: Scan::kF1 + 9 is F10.
constexpr Scan operator+(Scan s, int n) {
  return static_cast<Scan>(static_cast<int>(s) + n);
}

// Alt with a letter gives the letter key's own scan code: the rows Q-P, A-L, Z-M.
constexpr bool is_alt_letter(Scan s) {
  const int k = static_cast<int>(s);
  return (k >= 16 && k <= 25) || (k >= 30 && k <= 38) || (k >= 44 && k <= 50);
}

// The cursor block's keys, Home to Del, without the keypad's minus, 5 and plus
// that sit among their scan codes.
constexpr bool is_cursor_block(Scan s) {
  return s >= Scan::kHome && s <= Scan::kDel && s != Scan::kKeypadMinus && s != Scan::kKeypad5 &&
         s != Scan::kKeypadPlus;
}

struct KeyCode {
  std::uint8_t ch = 0;
  Scan scan = Scan::kNone;

  constexpr KeyCode() = default;
  constexpr KeyCode(std::uint8_t character, Scan key) : ch(character), scan(key) {}
  // A key number by its value, as for the character keys, which have no names here.
  constexpr KeyCode(std::uint8_t character, std::uint8_t key_number)
      : ch(character), scan(static_cast<Scan>(key_number)) {}

  // The key number as the key text carries it.
  constexpr std::uint8_t key_number() const { return static_cast<std::uint8_t>(scan); }

  friend bool operator==(const KeyCode&, const KeyCode&) = default;
};

// An extended key: code 0 and its scan code.
constexpr KeyCode extended_key(Scan s) {
  return {0, s};
}

// Ctrl+Break reaches the queue as code 0, key number 0.
inline constexpr KeyCode kCtrlBreak{0, Scan::kNone};
// Ctrl+C types character 3.
inline constexpr std::uint8_t kCtrlCChar = 3;

// The two keys that break a program off.
constexpr bool is_break_key(KeyCode key) {
  return key.ch == kCtrlCChar || key == kCtrlBreak;
}
