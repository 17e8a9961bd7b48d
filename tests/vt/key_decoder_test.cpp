#include "key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cp437.h"
#include "key_code.h"

namespace platform {
void PrintTo(const KeyEvent& e, std::ostream* os) {
  if (e.kind == KeyEvent::Kind::kModifier) {
    *os << "Modifier";
  } else if (e.kind == KeyEvent::Kind::kUnmapped) {
    *os << "Unmapped";
  } else if (e.kind == KeyEvent::Kind::kPause) {
    *os << "Pause";
  } else {
    *os << "Key(" << int(e.key.ch) << ", " << int(e.key.key_number()) << ")";
  }
}
void PrintTo(const Bell&, std::ostream* os) {
  *os << "Bell";
}
void PrintTo(const Reply& r, std::ostream* os) {
  *os << "Reply(kind " << int(r.kind) << ", " << r.number << ", " << r.version << ", \"" << r.colour
      << "\", " << r.length << " bytes)";
}
}  // namespace platform

namespace {

using namespace std::chrono_literals;
using namespace std::string_view_literals;
using platform::Bell;
using platform::Decoded;
using platform::KeyDecoder;
using platform::KeyEvent;
using platform::Reply;
using Answer = Reply::Kind;

// Expected keys are written with the console's codes, independently of the
// decoder's tables.
Decoded K(std::uint8_t ch, Scan scan_code) {
  return KeyEvent{KeyEvent::Kind::kKey, {ch, scan_code}};
}
Decoded K(std::uint8_t ch, std::uint8_t key_number) {
  return KeyEvent{KeyEvent::Kind::kKey, {ch, key_number}};
}
Decoded X(Scan scan_code) {
  return K(0, scan_code);
}  // an extended key
Decoded F(int n) {
  return X(n <= 10 ? Scan::kF1 + (n - 1) : Scan::kF11 + (n - 11));
}
Decoded ShiftF(int n) {
  return X(n <= 10 ? Scan::kShiftF1 + (n - 1) : Scan::kShiftF11 + (n - 11));
}
Decoded CtrlF(int n) {
  return X(n <= 10 ? Scan::kCtrlF1 + (n - 1) : Scan::kCtrlF11 + (n - 11));
}
Decoded AltF(int n) {
  return X(n <= 10 ? Scan::kAltF1 + (n - 1) : Scan::kAltF11 + (n - 11));
}
const Decoded kModifier = KeyEvent{KeyEvent::Kind::kModifier};
const Decoded kUnmapped = KeyEvent{KeyEvent::Kind::kUnmapped};
const Decoded kPause = KeyEvent{KeyEvent::Kind::kPause};
const Decoded kBell = Bell{};
// A terminal's answer, as long as its bytes.
Decoded R(Answer kind, std::size_t length, int number = -1, int version = -1,
          std::string colour = "") {
  Reply r;
  r.kind = kind;
  r.number = number;
  r.version = version;
  r.colour = std::move(colour);
  r.length = length;
  return r;
}
const Decoded kEscKey = K(27, Scan::kEsc);
const Decoded kEnterKey = K(13, Scan::kEnter);
const Decoded kBreak = KeyEvent{KeyEvent::Kind::kKey, kCtrlBreak};

// US-layout scan codes of a few character keys.
constexpr Scan kScanA{30}, kScanC{46}, kScanJ{36}, kScanO{24}, kScanP{25}, kScanX{45}, kScanZ{44},
    kScan1{2}, kScan6{7}, kScanMinus{12}, kScanBracket{26}, kScanBackslash{43},
    kScanCloseBracket{27};

// Whether the terminal speaks the kitty keyboard protocol; most forms decode
// the same either way.
enum class Protocol { kEither, kLegacy, kKitty };

KeyDecoder make_decoder(bool kitty = false) {
  return KeyDecoder(&cp437::from_unicode, kitty);
}

const KeyDecoder::Clock::time_point t0{std::chrono::seconds(1000)};

// All of the input at once, then enough quiet for any pending sequence to end.
std::vector<Decoded> decode(std::string_view input, bool kitty = false) {
  KeyDecoder d = make_decoder(kitty);
  std::vector<Decoded> out = d.feed(input, t0);
  for (Decoded& e : d.timeout(t0 + KeyDecoder::kEscTimeout)) out.push_back(e);
  EXPECT_FALSE(d.deadline().has_value());
  return out;
}

// The same input one byte at a time, all at the same moment.
std::vector<Decoded> decode_bytewise(std::string_view input, bool kitty = false) {
  KeyDecoder d = make_decoder(kitty);
  std::vector<Decoded> out;
  for (char c : input) {
    for (Decoded& e : d.feed(std::string_view(&c, 1), t0)) out.push_back(e);
  }
  for (Decoded& e : d.timeout(t0 + KeyDecoder::kEscTimeout)) out.push_back(e);
  return out;
}

struct Case {
  std::string_view input;
  std::vector<Decoded> expected;
  Protocol protocol = Protocol::kEither;
};

template <std::size_t N>
void check_cases(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    std::string shown;
    for (unsigned char b : c.input) {
      char hex[8];
      std::snprintf(hex, sizeof hex, b >= 0x20 && b < 0x7F ? "%c" : "\\x%02x", b);
      shown += hex;
    }
    for (bool kitty : {false, true}) {
      if (c.protocol == (kitty ? Protocol::kLegacy : Protocol::kKitty)) continue;
      const char* mode = kitty ? " (kitty protocol)" : "";
      EXPECT_EQ(decode(c.input, kitty), c.expected) << "input: " << shown << mode;
      EXPECT_EQ(decode_bytewise(c.input, kitty), c.expected) << "byte by byte: " << shown << mode;
    }
  }
}

TEST(KeyDecoder, ControlBytesAndCharacters) {
  const Case cases[] = {
      {"a", {K('a', kScanA)}},
      {"A", {K('A', kScanA)}},
      {"1", {K('1', kScan1)}},
      {"%", {K('%', 6)}},
      {" ", {K(' ', Scan::kSpace)}},
      {"\r", {kEnterKey}},
      {"\x7f", {K(8, Scan::kBackspace)}},
      {"\x08", {K(8, Scan::kBackspace)}},
      {"\t", {K(9, Scan::kTab)}},
      {"\x1b", {kEscKey}},
      {"\x03", {K(3, kScanC)}},
      {"\x01", {K(1, kScanA)}},
      {"\x1a", {K(26, kScanZ)}},
      {"\n", {K(10, kScanJ)}},
      {"\0"sv, {X(Scan::kCtrl2)}},
      {"\x1e", {K(30, kScan6)}},
      {"\x1f", {K(31, kScanMinus)}},
      {"\x1c", {K(28, kScanBackslash)}},
      {"\x1d", {K(29, kScanCloseBracket)}},
      {"12\r", {K('1', kScan1), K('2', 3), kEnterKey}},
  };
  check_cases(cases);
}

TEST(KeyDecoder, CursorAndEditingKeys) {
  const Case cases[] = {
      {"\x1b[A", {X(Scan::kUp)}},
      {"\x1b[B", {X(Scan::kDown)}},
      {"\x1b[C", {X(Scan::kRight)}},
      {"\x1b[D", {X(Scan::kLeft)}},
      {"\x1b[H", {X(Scan::kHome)}},
      {"\x1b[F", {X(Scan::kEnd)}},
      {"\x1bOA", {X(Scan::kUp)}},
      {"\x1bOB", {X(Scan::kDown)}},
      {"\x1bOC", {X(Scan::kRight)}},
      {"\x1bOD", {X(Scan::kLeft)}},
      {"\x1bOH", {X(Scan::kHome)}},
      {"\x1bOF", {X(Scan::kEnd)}},
      {"\x1b[1~", {X(Scan::kHome)}},
      {"\x1b[7~", {X(Scan::kHome)}},
      {"\x1b[4~", {X(Scan::kEnd)}},
      {"\x1b[8~", {X(Scan::kEnd)}},
      {"\x1b[2~", {X(Scan::kIns)}},
      {"\x1b[3~", {X(Scan::kDel)}},
      {"\x1b[5~", {X(Scan::kPgUp)}},
      {"\x1b[6~", {X(Scan::kPgDn)}},
      {"\x1b[1;5D", {X(Scan::kCtrlLeft)}},
      {"\x1b[1;5C", {X(Scan::kCtrlRight)}},
      {"\x1b[1;5F", {X(Scan::kCtrlEnd)}},
      {"\x1b[1;5H", {X(Scan::kCtrlHome)}},
      {"\x1b[5;5~", {X(Scan::kCtrlPgUp)}},
      {"\x1b[6;5~", {X(Scan::kCtrlPgDn)}},
      {"\x1b[1;5A", {X(Scan::kCtrlUp)}},
      {"\x1b[1;5B", {X(Scan::kCtrlDown)}},
      {"\x1b[2;5~", {X(Scan::kCtrlIns)}},
      {"\x1b[3;3~", {X(Scan::kAltDel)}},
      {"\x1b[1;3A", {X(Scan::kAltUp)}},
      {"\x1b[1;2A", {X(Scan::kUp)}},        // Shift does not change a cursor key
      {"\x1b[1;6D", {X(Scan::kCtrlLeft)}},  // Ctrl+Shift: Ctrl
      {"\x1b[1;7D", {X(Scan::kAltLeft)}},   // Ctrl+Alt: Alt
      {"\x1b[Z", {X(Scan::kTab)}},          // Shift+Tab
      {"\x1bOM", {kEnterKey}},              // keypad Enter in application mode
      {"\x1bOp", {K('0', Scan::kIns)}},     // keypad 0 in application mode
      {"\x1b[a", {X(Scan::kUp)}},           // rxvt Shift+Up
      {"\x1bOd", {X(Scan::kCtrlLeft)}},     // rxvt Ctrl+Left
      {"\x1b[2$", {X(Scan::kIns)}},         // rxvt Shift+Ins
      {"\x1b[3^", {X(Scan::kCtrlDel)}},     // rxvt Ctrl+Del
  };
  check_cases(cases);
}

TEST(KeyDecoder, FunctionKeys) {
  const Case cases[] = {
      {"\x1bOP", {F(1)}},
      {"\x1bOQ", {F(2)}},
      {"\x1bOR", {F(3)}},
      {"\x1bOS", {F(4)}},
      {"\x1b[P", {F(1)}, Protocol::kKitty},
      {"\x1b[11~", {F(1)}},
      {"\x1b[12~", {F(2)}},
      {"\x1b[13~", {F(3)}},
      {"\x1b[14~", {F(4)}},
      {"\x1b[15~", {F(5)}},
      {"\x1b[17~", {F(6)}},
      {"\x1b[18~", {F(7)}},
      {"\x1b[19~", {F(8)}},
      {"\x1b[20~", {F(9)}},
      {"\x1b[21~", {F(10)}},
      {"\x1b[23~", {F(11)}},
      {"\x1b[24~", {F(12)}},
      {"\x1b[[A", {F(1)}},
      {"\x1b[[B", {F(2)}},
      {"\x1b[[C", {F(3)}},
      {"\x1b[[D", {F(4)}},
      {"\x1b[[E", {F(5)}},
      {"\x1b[1;2P", {ShiftF(1)}},
      {"\x1b[1;5P", {CtrlF(1)}},
      {"\x1b[1;3P", {AltF(1)}},
      {"\x1b[1;2S", {ShiftF(4)}},
      {"\x1b[1;6P", {CtrlF(1)}},
      {"\x1b[1;7P", {AltF(1)}},
      {"\x1b[13;2~", {ShiftF(3)}},
      {"\x1b[15;2~", {ShiftF(5)}},
      {"\x1b[21;5~", {CtrlF(10)}},
      {"\x1b[21;3~", {AltF(10)}},
      {"\x1b[23;2~", {ShiftF(11)}},
      {"\x1b[24;2~", {ShiftF(12)}},
      {"\x1b[23;5~", {CtrlF(11)}},
      {"\x1b[24;5~", {CtrlF(12)}},
      {"\x1b[23;3~", {AltF(11)}},
      {"\x1b[24;3~", {AltF(12)}},
      {"\x1bO2P", {ShiftF(1)}},  // old SS3 with the modifier alone
      {"\x1bO1;5Q", {CtrlF(2)}},
      {"\x1b[25~", {ShiftF(3)}},  // Linux console and rxvt
      {"\x1b[34~", {ShiftF(10)}},
      {"\x1b[11^", {CtrlF(1)}},  // rxvt
      {"\x1b\x1b[11~", {AltF(1)}},
  };
  check_cases(cases);
}

TEST(KeyDecoder, AltKeys) {
  const Case cases[] = {
      {"\x1b"
       "a",
       {X(kScanA)}},
      {"\x1b"
       "A",
       {X(kScanA)}},
      {"\x1bz", {X(kScanZ)}},
      {"\x1bx", {X(kScanX)}},
      {"\x1b"
       "1",
       {X(Scan::kAlt1)}},
      {"\x1b"
       "9",
       {X(Scan::kAlt1 + 8)}},
      {"\x1b"
       "0",
       {X(Scan::kAlt1 + 9)}},
      {"\x1b-", {X(Scan::kAltMinus)}},
      {"\x1b=", {X(Scan::kAltEquals)}},
      {"\x1b!", {X(Scan::kAlt1)}},  // Alt+Shift+1
      {"\x1b\x7f", {X(Scan::kBackspace)}},
      {"\x1b\r", {X(Scan::kEnter)}},
      {"\x1b\t", {X(Scan::kAltTab)}},
      {"\x1b[", {X(kScanBracket)}},  // ESC [ and ESC O alone: Alt+[ and Alt+O
      {"\x1bO", {X(kScanO)}},
      {"\x1bP", {X(kScanP)}},
      {"\x1bP\r", {X(kScanP), kEnterKey}},
      {"\x1b\x1b", {kEscKey, kEscKey}},
      {"\x1b\x1b\x1b", {kEscKey, kEscKey, kEscKey}},
      {"\x1b\x1b[A", {X(Scan::kAltUp)}},
      {"\x1b\x1bx", {kEscKey, X(kScanX)}},
      {"\x1b\x01", {kUnmapped}},      // Ctrl+Alt+A has no code
      {"\x1b\xc3\xa4", {kUnmapped}},  // nor has Alt+ä
      {"\x1b[1;3D", {X(Scan::kAltLeft)}},
  };
  check_cases(cases);
}

TEST(KeyDecoder, KittyProtocol) {
  const Case cases[] = {
      {"\x1b[97u", {K('a', kScanA)}},
      {"\x1b[97;;97u", {K('a', kScanA)}},
      {"\x1b[97;1;97u", {K('a', kScanA)}},
      {"\x1b[97;2;65u", {K('A', kScanA)}},
      {"\x1b[97;2u", {K('A', kScanA)}},  // without text: the shifted key
      {"\x1b[49;2u", {K('!', kScan1)}},
      {"\x1b[97;65u", {K('A', kScanA)}},  // Caps Lock
      {"\x1b[97;5u", {K(1, kScanA)}},
      {"\x1b[99;5u", {K(3, kScanC)}},
      {"\x1b[122;6u", {K(26, kScanZ)}},  // Ctrl+Shift+Z
      {"\x1b[97;3u", {X(kScanA)}},
      {"\x1b[97;4u", {X(kScanA)}},  // Alt+Shift+A
      {"\x1b[97;7u", {kUnmapped}},  // Ctrl+Alt+A has no code
      {"\x1b[49;3u", {X(Scan::kAlt1)}},
      {"\x1b[48;3u", {X(Scan::kAlt1 + 9)}},
      {"\x1b[45;3u", {X(Scan::kAltMinus)}},
      {"\x1b[61;3u", {X(Scan::kAltEquals)}},
      {"\x1b[50;5u", {X(Scan::kCtrl2)}},
      {"\x1b[54;5u", {K(30, kScan6)}},
      {"\x1b[45;5u", {K(31, kScanMinus)}},
      {"\x1b[91;5u", {K(27, kScanBracket)}},
      {"\x1b[49;5u", {kUnmapped}},           // Ctrl+1 has no code
      {"\x1b[1089::99;5u", {K(3, kScanC)}},  // Ctrl+Cyrillic es, on the C key
      {"\x1b[27u", {kEscKey}},
      {"\x1b[27;3u", {X(Scan::kEsc)}},
      {"\x1b[13u", {kEnterKey}},
      {"\x1b[13;5u", {K(10, Scan::kEnter)}},
      {"\x1b[9u", {K(9, Scan::kTab)}},
      {"\x1b[9;2u", {X(Scan::kTab)}},
      {"\x1b[9;5u", {X(Scan::kCtrlTab)}},
      {"\x1b[127u", {K(8, Scan::kBackspace)}},
      {"\x1b[127;5u", {K(127, Scan::kBackspace)}},
      {"\x1b[32u", {K(' ', Scan::kSpace)}},
      {"\x1b[57364u", {F(1)}},
      {"\x1b[57375;2u", {ShiftF(12)}},
      {"\x1b[57348u", {X(Scan::kIns)}},
      {"\x1b[57349;5u", {X(Scan::kCtrlDel)}},
      {"\x1b[57356;5u", {X(Scan::kCtrlHome)}},
      {"\x1b[57400u", {K('1', Scan::kEnd)}},  // keypad 1
      {"\x1b[57400;;49u", {K('1', Scan::kEnd)}},
      {"\x1b[57417u", {X(Scan::kLeft)}},  // keypad Left
      {"\x1b[57414u", {kEnterKey}},
      {"\x1b[57427~", {kUnmapped}},  // keypad Begin
      {"\x1b[57428u", {kUnmapped}},  // a media key
      {"\x1b[57362;5u", {kBreak}},
      {"\x1b[57362u", {kPause}},  // Pause alone is not a key
      {"\x1b[57361;5u", {X(Scan::kCtrlPrtSc)}},
      {"\x1b[57361u", {kUnmapped}},
      // Event types: press and repeat count, release never.
      {"\x1b[97;1:1u", {K('a', kScanA)}},
      {"\x1b[97;1:2u", {K('a', kScanA)}},
      {"\x1b[97;1:3u", {}},
      {"\x1b[97;1:3;97u", {}},
      {"\x1b[1;1:3A", {}},
      {"\x1b[1;5:2D", {X(Scan::kCtrlLeft)}},
      {"\x1b[5;1:3~", {}},
      {"\x1b[1;1:3P", {}},
      // Lone modifier and lock keys.
      {"\x1b[57441u", {kModifier}},
      {"\x1b[57441;2u", {kModifier}},
      {"\x1b[57441;2:3u", {}},
      {"\x1b[57442;5u", {kModifier}},
      {"\x1b[57443;3:2u", {kModifier}},
      {"\x1b[57447;2u", {kModifier}},
      {"\x1b[57453u", {kModifier}},
      {"\x1b[57358u", {kModifier}},
      {"\x1b[57360;129u", {kModifier}},
      {"\x1b[57358;1:3u", {}},
      // Associated text wins over the key code.
      {"\x1b[228;;228u", {K(0x84, 0)}},
      {"\x1b[0;;228u", {K(0x84, 0)}},
      {"\x1b[113;;64u", {K('@', 16)}},  // AltGr+Q on a German layout
      {"\x1b[97;;20013u", {kBell}},
      {"\x1b[0;;97:98u", {K('a', 0), K('b', 0)}},
      {"\x1b[228u", {K(0x84, 0)}},  // no text: the code as the character
  };
  check_cases(cases);
}

// Forms that terminals send for the keys of the line editor and for keys the
// PC has no code for, gathered from their terminfo entries and key tables.
TEST(KeyDecoder, FormsOfRealTerminals) {
  const Case cases[] = {
      // st with the keypad in normal mode: the editing controls.
      {"\x1b[4h", {X(Scan::kIns)}},
      {"\x1b[4l", {X(Scan::kIns)}},  // Shift+Ins
      {"\x1b[L", {X(Scan::kCtrlIns)}},
      {"\x1b[P", {X(Scan::kDel)}, Protocol::kLegacy},
      {"\x1b[2K", {X(Scan::kDel)}},  // Shift+Del
      {"\x1b[M", {X(Scan::kCtrlDel)}},
      {"\x1b[2J", {X(Scan::kHome)}},  // Shift+Home
      {"\x1b[K", {X(Scan::kEnd)}},    // Shift+End
      {"\x1b[J", {X(Scan::kCtrlEnd)}},
      {"\x1b[P\x1b[4h", {X(Scan::kDel), X(Scan::kIns)}, Protocol::kLegacy},
      {"\x1b[1;5P", {CtrlF(1)}, Protocol::kLegacy},
      // rxvt: modifiers in the final byte, Shift and Ctrl arrows as letters.
      {"\x1b[2^", {X(Scan::kCtrlIns)}},
      {"\x1b[2@", {X(Scan::kCtrlIns)}},  // Ctrl+Shift+Ins
      {"\x1b[3$", {X(Scan::kDel)}},
      {"\x1b[7$", {X(Scan::kHome)}},
      {"\x1b[8$", {X(Scan::kEnd)}},
      {"\x1b[7^", {X(Scan::kCtrlHome)}},
      {"\x1b[8^", {X(Scan::kCtrlEnd)}},
      {"\x1b[23$", {ShiftF(11)}},
      {"\x1b[24^", {CtrlF(12)}},
      {"\x1b[11@", {CtrlF(1)}},  // Ctrl+Shift+F1
      {"\x1bOa", {X(Scan::kCtrlUp)}},
      {"\x1bOc", {X(Scan::kCtrlRight)}},
      {"\x1b[d", {X(Scan::kLeft)}},         // Shift+Left
      {"\x1b\x1b[a", {X(Scan::kAltUp)}},    // Alt+Shift+Up
      {"\x1b\x1bOd", {X(Scan::kAltLeft)}},  // Alt+Ctrl+Left
      {"\x1b\x1b[8^", {X(Scan::kAltEnd)}},  // Alt+Ctrl+End
      // macOS Terminal and older xterm: the modifier as the only parameter.
      {"\x1b[5D", {X(Scan::kCtrlLeft)}},
      {"\x1b[5C", {X(Scan::kCtrlRight)}},
      {"\x1b[5F", {X(Scan::kCtrlEnd)}},
      {"\x1b[3A", {X(Scan::kAltUp)}},
      {"\x1b[2H", {X(Scan::kHome)}},
      {"\x1b[5Q", {}},  // not for F1-F4
      // The keypad's 5 with Num Lock off: the Linux console, VTE, xterm, kitty.
      {"\x1b[G", {kUnmapped}},
      {"\x1b[E", {kUnmapped}},
      {"\x1bOE", {kUnmapped}},
      {"\x1b[1;2E", {kUnmapped}},
      // xterm's modifyOtherKeys and tmux's extended keys.
      {"\x1b[27;5;9~", {X(Scan::kCtrlTab)}},
      {"\x1b[27;2;9~", {X(Scan::kTab)}},  // Shift+Tab
      {"\x1b[27;5;13~", {K(10, Scan::kEnter)}},
      {"\x1b[27;5;97~", {K(1, kScanA)}},
      {"\x1b[27;3;97~", {X(kScanA)}},
      {"\x1b[27;7;97~", {kUnmapped}},  // Ctrl+Alt+A
      {"\x1b[27;2;33~", {K('!', kScan1)}},
      // Kitty: keys without a PC code end a wait, releases never count.
      {"\x1b[57363u", {kUnmapped}},  // Menu
      {"\x1b[57376u", {kUnmapped}},  // F13
      {"\x1b[57376;1:3u", {}},
      {"\x1b[57399;5u", {kUnmapped}},  // Ctrl+keypad 0
      {"\x1b[57362;2u", {kPause}},     // Shift+Pause
      {"\x1b[57362;1:2u", {kPause}},
      {"\x1b[57362;1:3u", {}},
      {"\x1b[57362;5:3u", {}},  // Ctrl+Break released
      {"\x1b[P", {F(1)}, Protocol::kKitty},
      // Unknown keys end a wait; reports the terminal sends on its own do not.
      {"\x1b[1;5X", {kUnmapped}},
      {"\x1b[200~", {kUnmapped}},
      {"\x1b[12;40R", {}},  // a cursor position report
      {"\x1b[0n", {}},
      {"\x1b[8;25;80t", {}},
      {"\x1b[I\x1b[O", {}},  // focus in and out
  };
  check_cases(cases);
}

TEST(KeyDecoder, Utf8Text) {
  const Case cases[] = {
      {"\xc3\xa4", {K(0x84, 0)}},      // ä
      {"\xc3\x84", {K(0x8E, 0)}},      // Ä
      {"\xc3\x9f", {K(0xE1, 0)}},      // ß
      {"\xc2\xb5", {K(0xE6, 0)}},      // µ
      {"\xe2\x94\x80", {K(0xC4, 0)}},  // ─
      {"\xe2\x8c\x82", {K(0x7F, 0)}},  // ⌂
      {"\xe4\xb8\xad", {kBell}},       // a CJK character
      {"\xe2\x82\xac", {kBell}},       // €
      {"\xf0\x9f\x98\x80", {kBell}},   // an emoji
      {"\xe2\x99\xaa", {kBell}},       // ♪ is the glyph of 13, not Enter
      {"\xc2\x85", {kBell}},           // a C1 control
      {"a\xe4\xb8\xad"
       "b",
       {K('a', kScanA), kBell, K('b', 48)}},
      {"\xc3", {kBell}},  // cut short
      {"\xc3"
       "a",
       {kBell, K('a', kScanA)}},
      {"\xe2\x82"
       "x",
       {kBell, K('x', kScanX)}},
      {"\x80", {kBell}},
      {"\xff", {kBell}},
      {"\xc0\xaf", {kBell, kBell}},                        // overlong
      {"\xe0\x80\xaf", {kBell, kBell, kBell}},             // overlong
      {"\xed\xa0\x80", {kBell, kBell, kBell}},             // a surrogate
      {"\xf4\x90\x80\x80", {kBell, kBell, kBell, kBell}},  // above U+10FFFF
      {"\xc3\x1b[A", {kBell, X(Scan::kUp)}},
  };
  check_cases(cases);
}

TEST(KeyDecoder, BrokenAndUnknownSequencesLoseNoFollowingKey) {
  const std::string long_sequence = "\x1b[" + std::string(1000, '1') + "A" + "b";
  const std::string long_string = "\x1b]" + std::string(5000, 'x') + "\x07" + "c";
  const Case cases[] = {
      {"\x1b[1;\x1b[A", {X(Scan::kUp)}},
      {"\x1b[1;5\r", {kEnterKey}},
      {"\x1b[99~x", {kUnmapped, K('x', kScanX)}},
      {"\x1b[1;2;3;4Ax", {K('x', kScanX)}},
      {"\x1b[?1uy", {R(Answer::kKittyFlags, 5, 1), K('y', 21)}},  // a kitty flags report
      {"\x1b[?62;22cz", {R(Answer::kPrimaryAttributes, 9), K('z', kScanZ)}},  // a DA1 report
      {"\x1b[2 qa", {K('a', kScanA)}},                                       // an intermediate byte
      {"\x1bP1$r2 q\x1b\\q", {R(Answer::kCursorShape, 10, 2), K('q', 16)}},  // a DECRQSS reply
      {"\x1b]11;rgb:0000/0000/0000\x07w", {K('w', 17)}},
      {"\x1b]0;title\x1b\\w", {K('w', 17)}},
      {"\x1b]0;tit\rw", {kEnterKey, K('w', 17)}},  // a control byte ends a string
      {"\x1b[[\x03", {K(3, kScanC)}},
      {"\x1b[[Zx", {K('x', kScanX)}},
      {"\x1bO\x1b[B", {X(Scan::kDown)}},
      {"\x1b[1;99999999999999999999A", {}},
      {"\x1b[1;257A", {}},
      {"\x1b[99999999999999999999u", {}},
      {"\x1b[97;1:9u", {}},
      {"\x1b[1:2:3:4:5:6:7:8:9:10:11:12:13:14:15:16:17uk", {K('k', 37)}},
      {"\x1b[;;;;u"
       "a",
       {K('a', kScanA)}},
      {long_sequence, {K('b', 48)}},
      {long_string, {K('c', kScanC)}},
  };
  check_cases(cases);
}

// The answers to the start-up questions, wherever they arrive: each as one
// event as long as its bytes, and nothing of them taken for a key.
TEST(KeyDecoder, AnswersOfTheTerminalAreRepliesNotKeys) {
  const std::string long_colour = "\x1b]10;rgb:" + std::string(70, 'a') + "\ax";
  const Case cases[] = {
      {"\x1bP1$r2 q\x1b\\", {R(Answer::kCursorShape, 10, 2)}},
      {"\x1bP1$r0 q\x1b\\", {R(Answer::kCursorShape, 10, 0)}},
      {"\x1bP0$r\x1b\\", {R(Answer::kCursorShape, 7)}},        // the request not known
      {"\x1bP1$r9 q\x1b\\", {R(Answer::kCursorShape, 10)}},    // no shape 9
      {"\x1bP1$r2 q\a\x1b\\", {R(Answer::kCursorShape, 11)}},  // BEL ends no DCS
      {"\x1b[?31u", {R(Answer::kKittyFlags, 6, 31)}},
      {"\x1b[?u", {R(Answer::kKittyFlags, 4, 0)}},
      {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", {R(Answer::kPrimaryAttributes, 35)}},
      {"\x1b[>83;40800;0c", {R(Answer::kSecondaryAttributes, 14, 83, 40800)}},
      {"\x1b[>1;4000c", {R(Answer::kSecondaryAttributes, 10, 1, 4000)}},
      {"\x1b[>c", {R(Answer::kSecondaryAttributes, 4, 0)}},
      {"\x1b]10;rgb:0000/0000/0000\x1b\\",
       {R(Answer::kForeground, 25, -1, -1, "rgb:0000/0000/0000")}},
      {"\x1b]12;rgb:ffff/0000/0000\a",
       {R(Answer::kCursorColour, 24, -1, -1, "rgb:ffff/0000/0000")}},
      // Not a colour, so not kept; nor are the bytes inside it keys.
      {"\x1b]12;\x1b[31m\a", {R(Answer::kCursorColour, 11)}},
      // The first ESC of two: an Alt on the answer, as on any sequence.
      {"\x1b\x1b[?6c", {R(Answer::kPrimaryAttributes, 5)}},
      // Reports that answer nothing asked, and strings too long for an answer.
      {"\x1b[?1;2$yx", {K('x', kScanX)}},
      {"\x1b]11;rgb:0000/0000/0000\ax", {K('x', kScanX)}},
      {long_colour, {K('x', kScanX)}},
      {"\x1b[?62;22", {}},  // unfinished: dropped
      {"\x1bP1$r2 q", {}},
  };
  check_cases(cases);
}

// The Esc timeout at its boundary.
TEST(KeyDecoderTiming, LoneEscBecomesEscAtTheTimeout) {
  KeyDecoder d = make_decoder();
  EXPECT_TRUE(d.feed("\x1b", t0).empty());
  ASSERT_EQ(d.deadline(), t0 + KeyDecoder::kEscTimeout);
  EXPECT_TRUE(d.timeout(t0 + KeyDecoder::kEscTimeout - 1ns).empty());
  EXPECT_EQ(d.timeout(t0 + KeyDecoder::kEscTimeout), std::vector<Decoded>{kEscKey});
  EXPECT_FALSE(d.deadline().has_value());
  EXPECT_TRUE(d.timeout(t0 + 1h).empty());
}

TEST(KeyDecoderTiming, ARestJustUnderTheTimeoutContinuesTheSequence) {
  KeyDecoder d = make_decoder();
  EXPECT_TRUE(d.feed("\x1b", t0).empty());
  EXPECT_EQ(d.feed("[A", t0 + KeyDecoder::kEscTimeout - 1ns), std::vector<Decoded>{X(Scan::kUp)});
}

TEST(KeyDecoderTiming, BytesAtTheTimeoutFollowAnEsc) {
  KeyDecoder d = make_decoder();
  EXPECT_TRUE(d.feed("\x1b", t0).empty());
  EXPECT_EQ(d.feed("[A", t0 + KeyDecoder::kEscTimeout),
            (std::vector<Decoded>{kEscKey, K('[', kScanBracket), K('A', kScanA)}));
}

TEST(KeyDecoderTiming, EachByteMovesTheDeadline) {
  KeyDecoder d = make_decoder();
  EXPECT_TRUE(d.feed("\x1b", t0).empty());
  EXPECT_TRUE(d.feed("[1;", t0 + 30ms).empty());
  EXPECT_EQ(d.deadline(), t0 + 30ms + KeyDecoder::kEscTimeout);
  EXPECT_TRUE(d.timeout(t0 + 45ms).empty());
  EXPECT_TRUE(d.feed("5", t0 + 60ms).empty());
  EXPECT_EQ(d.feed("D", t0 + 90ms), std::vector<Decoded>{X(Scan::kCtrlLeft)});
}

TEST(KeyDecoderTiming, AnAbandonedSequenceDoesNotSwallowTheNextKey) {
  KeyDecoder d = make_decoder();
  EXPECT_TRUE(d.feed("\x1b[1;5", t0).empty());
  EXPECT_TRUE(d.timeout(t0 + KeyDecoder::kEscTimeout).empty());  // dropped
  EXPECT_EQ(d.feed("A", t0 + 1s), std::vector<Decoded>{K('A', kScanA)});
  // The same without a timeout() call: the next feed gives the sequence up first.
  EXPECT_TRUE(d.feed("\x1b[1;5", t0 + 2s).empty());
  EXPECT_EQ(d.feed("A", t0 + 3s), std::vector<Decoded>{K('A', kScanA)});
}

TEST(KeyDecoderTiming, AltKeyAndCutUtf8AfterTheTimeout) {
  KeyDecoder d = make_decoder();
  EXPECT_TRUE(d.feed("\x1b", t0).empty());
  EXPECT_EQ(d.feed("x", t0 + 10ms), std::vector<Decoded>{X(kScanX)});
  EXPECT_TRUE(d.feed("\xe2\x82", t0 + 1s).empty());
  EXPECT_EQ(d.timeout(t0 + 1s + KeyDecoder::kEscTimeout), std::vector<Decoded>{kBell});
}

TEST(KeyDecoder, ResetForgetsAHalfSequence) {
  KeyDecoder d = make_decoder();
  EXPECT_TRUE(d.feed("\x1b[1;", t0).empty());
  d.reset();
  EXPECT_FALSE(d.deadline().has_value());
  EXPECT_EQ(d.feed("A", t0), std::vector<Decoded>{K('A', kScanA)});
}

TEST(KeyDecoder, BufferStaysBoundedOnAnEndlessSequence) {
  KeyDecoder d = make_decoder();
  EXPECT_TRUE(d.feed("\x1b[", t0).empty());
  const std::string digits(997, '7');
  for (int i = 0; i < 100; ++i) {
    EXPECT_TRUE(d.feed(digits, t0).empty());
    ASSERT_LE(d.buffered(), KeyDecoder::kMaxSequence);
  }
  EXPECT_TRUE(d.feed("~", t0).empty());
  EXPECT_EQ(d.buffered(), 0u);
  EXPECT_EQ(d.feed("\x1b[B", t0), std::vector<Decoded>{X(Scan::kDown)});
}

}  // namespace
