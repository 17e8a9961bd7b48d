// PC scan codes ("key numbers"), as the key decoder produces them and the
// keyboard queue and the line editor read them. Header-only, shared by both layers.
#pragma once

#include <cstdint>

namespace scan {

inline constexpr std::uint8_t kEsc = 1;
inline constexpr std::uint8_t kCtrl2 = 3;  // Ctrl+2 (and Ctrl+@): code 0
inline constexpr std::uint8_t k6 = 7;      // the 6 key: Ctrl+6 gives code 30
inline constexpr std::uint8_t kMinus = 12;
inline constexpr std::uint8_t kEquals = 13;
inline constexpr std::uint8_t kBackspace = 14;
inline constexpr std::uint8_t kTab = 15;
inline constexpr std::uint8_t kLeftBracket = 26;
inline constexpr std::uint8_t kRightBracket = 27;
inline constexpr std::uint8_t kEnter = 28;
inline constexpr std::uint8_t kBackslash = 43;
inline constexpr std::uint8_t kSlash = 53;
inline constexpr std::uint8_t kKeypadStar = 55;
inline constexpr std::uint8_t kSpace = 57;
inline constexpr std::uint8_t kF1 = 59;  // F1-F10: 59-68
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPgUp = 73;
inline constexpr std::uint8_t kKeypadMinus = 74;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kKeypad5 = 76;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kKeypadPlus = 78;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPgDn = 81;
inline constexpr std::uint8_t kIns = 82;
inline constexpr std::uint8_t kDel = 83;
inline constexpr std::uint8_t kShiftF1 = 84;  // Shift+F1-F10: 84-93
inline constexpr std::uint8_t kCtrlF1 = 94;   // Ctrl+F1-F10: 94-103
inline constexpr std::uint8_t kAltF1 = 104;   // Alt+F1-F10: 104-113
inline constexpr std::uint8_t kCtrlPrtSc = 114;
inline constexpr std::uint8_t kCtrlLeft = 115;
inline constexpr std::uint8_t kCtrlRight = 116;
inline constexpr std::uint8_t kCtrlEnd = 117;
inline constexpr std::uint8_t kCtrlPgDn = 118;
inline constexpr std::uint8_t kCtrlHome = 119;
inline constexpr std::uint8_t kAlt1 = 120;  // Alt+1-9, Alt+0: 120-129
inline constexpr std::uint8_t kAltMinus = 130;
inline constexpr std::uint8_t kAltEquals = 131;
inline constexpr std::uint8_t kCtrlPgUp = 132;
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;
inline constexpr std::uint8_t kShiftF11 = 135;
inline constexpr std::uint8_t kShiftF12 = 136;
inline constexpr std::uint8_t kCtrlF11 = 137;
inline constexpr std::uint8_t kCtrlF12 = 138;
inline constexpr std::uint8_t kAltF11 = 139;
inline constexpr std::uint8_t kAltF12 = 140;
inline constexpr std::uint8_t kCtrlUp = 141;
inline constexpr std::uint8_t kCtrlDown = 145;
inline constexpr std::uint8_t kCtrlIns = 146;
inline constexpr std::uint8_t kCtrlDel = 147;
inline constexpr std::uint8_t kCtrlTab = 148;
inline constexpr std::uint8_t kAltHome = 151;
inline constexpr std::uint8_t kAltUp = 152;
inline constexpr std::uint8_t kAltPgUp = 153;
inline constexpr std::uint8_t kAltLeft = 155;
inline constexpr std::uint8_t kAltRight = 157;
inline constexpr std::uint8_t kAltEnd = 159;
inline constexpr std::uint8_t kAltDown = 160;
inline constexpr std::uint8_t kAltPgDn = 161;
inline constexpr std::uint8_t kAltIns = 162;
inline constexpr std::uint8_t kAltDel = 163;
inline constexpr std::uint8_t kAltTab = 165;

// Alt with a letter gives the letter key's own scan code: the rows Q-P, A-L, Z-M.
constexpr bool is_alt_letter(std::uint8_t s) {
  return (s >= 16 && s <= 25) || (s >= 30 && s <= 38) || (s >= 44 && s <= 50);
}

// The cursor block's keys, Home to Del, without the keypad's minus, 5 and plus
// that sit among their scan codes.
constexpr bool is_cursor_block(std::uint8_t s) {
  return s >= kHome && s <= kDel && s != kKeypadMinus && s != kKeypad5 && s != kKeypadPlus;
}

}  // namespace scan
