// What the PC keyboard gives for each key: the codes of the named keys alone
// and with Shift, Ctrl and Alt, the scan codes of the ASCII characters, and the
// tables that tie terminal key numbers (CSI n ~, kitty's numbers, the keypad's
// SS3 finals, st's editing forms) to those keys. Data only; the key decoder
// reads the sequences and looks the keys up here.
#pragma once

#include <cstdint>
#include <optional>

#include "key_code.h"

namespace platform::pc {

// Modifier bits as xterm and kitty send them (the parameter is 1 + these).
inline constexpr unsigned kShift = 1;
inline constexpr unsigned kAlt = 2;
inline constexpr unsigned kCtrl = 4;
inline constexpr unsigned kCapsLock = 64;

// The keys that are not characters. Scoped, and counted from 0 as the index of
// the table of their codes: a scan code of the same name is another thing.
enum class Named : std::uint8_t {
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
  kF1,  // F1 to F12 in a row: function_key(n)
  kF12 = kF1 + 11,
  kEnter,
  kTab,
  kBackspace,
  kEscape,
  kCount,
};

// F1 to F12: function_key(1) is F1.
constexpr Named function_key(int n) {
  return static_cast<Named>(static_cast<int>(Named::kF1) + n - 1);
}

// A named key with modifiers. On the PC Alt wins over Ctrl, and Ctrl over Shift.
KeyCode pick(Named key, unsigned mods);

// The scan code of the key that types a printable ASCII character on the US
// layout, which the PC's scan codes are named after; Scan::kNone for anything else.
Scan ascii_scan(std::uint32_t c);
// The US layout's shifted character, for kitty keys that arrive without text.
char us_shift(char c);
// Alt, and Ctrl, with a printable ASCII key; nothing where the PC has no code.
std::optional<KeyCode> alt_code(std::uint32_t c);
std::optional<KeyCode> ctrl_code(std::uint32_t c);
// A C0 control byte or DEL as a terminal sends it for a key, and with ESC before it.
KeyCode control_code(std::uint8_t b);
std::optional<KeyCode> alt_control_code(std::uint8_t b);

// A key with the modifiers its sequence implies by itself.
struct KeyForm {
  Named key;
  unsigned implied;
};

// CSI and SS3 letter finals: cursor keys and F1-F4.
std::optional<Named> letter_form(std::uint8_t final_byte);
// CSI n ~ (and rxvt's $ ^ @ finals).
std::optional<KeyForm> tilde_form(std::uint32_t number);
// st's editing keys, sent as the terminal's own editing controls: CSI 4 h is
// Insert, CSI P Delete. `number` is the sequence's only parameter, 0 if none.
std::optional<KeyForm> editing_form(std::uint8_t final_byte, std::uint32_t number);

// Kitty's numbers for keys that are not characters.
std::optional<Named> kitty_named(std::uint32_t code);
inline constexpr std::uint32_t kKittyF1 = 57364;  // F1-F12: 57364-57375
inline constexpr std::uint32_t kKittyCapsLock = 57358;
inline constexpr std::uint32_t kKittyNumLock = 57360;  // 57358-57360: the three lock keys
inline constexpr std::uint32_t kKittyPrintScreen = 57361;
inline constexpr std::uint32_t kKittyPause = 57362;
inline constexpr std::uint32_t kKittyLeftShift = 57441;
inline constexpr std::uint32_t kKittyLevel5Shift = 57454;  // 57441-57454: the modifier keys
inline constexpr std::uint32_t kPrivateUseFirst = 57344;
inline constexpr std::uint32_t kPrivateUseLast = 63743;
inline constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

constexpr bool is_kitty_modifier(std::uint32_t code) {
  return (code >= kKittyLeftShift && code <= kKittyLevel5Shift) ||
         (code >= kKittyCapsLock && code <= kKittyNumLock);
}

// Keypad keys that type characters: the SS3 final of application keypad mode,
// kitty's number, the character and the PC keypad scan code.
struct KeypadKey {
  char ss3;
  std::uint32_t kitty;
  char ch;
  Scan scan;
};
const KeypadKey* keypad_by_ss3(std::uint8_t final_byte);
const KeypadKey* keypad_by_kitty(std::uint32_t code);

}  // namespace platform::pc
