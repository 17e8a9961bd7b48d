// The start-up answers picked out of the terminal's bytes; the rest is typed input.
#include "terminal_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal_profile.h"

namespace platform {
namespace {

struct Case {
  const char* name;
  std::vector<std::string> chunks;
  int shape;
  bool kitty;
  bool done;
  std::string input;
};

const Case kCases[] = {
    {"xterm-like", {"\x1bP1$r2 q\x1b\\\x1b[?1;2c"}, 2, false, true, ""},
    {"kitty-like", {"\x1bP1$r4 q\x1b\\\x1b[?0u\x1b[?62;22c"}, 4, true, true, ""},
    {"shape request unknown", {"\x1bP0$r\x1b\\\x1b[?6c"}, kUnknownShape, false, true, ""},
    {"only DA1", {"\x1b[?6c"}, kUnknownShape, false, true, ""},
    {"keys before, between and after",
     {"ab\x1b[A", "\x1bP1$r1 q\x1b\\", "x\x1b[?1;2cyz"},
     1,
     false,
     true,
     "ab\x1b[Axyz"},
    {"keys after the sentinel in a later chunk",
     {"\x1b[?1;2c", "\x1b[?1;2c"},
     kUnknownShape,
     false,
     true,
     "\x1b[?1;2c"},
    {"answers split in the middle",
     {"\x1bP1$", "r3 q\x1b", "\\\x1b[?", "31u\x1b[?1", ";2c"},
     3,
     true,
     true,
     ""},
    {"silent terminal", {}, kUnknownShape, false, false, ""},
    {"silent terminal, keys typed", {"q1"}, kUnknownShape, false, false, "q1"},
    {"a lone Esc at the end", {"\x1b"}, kUnknownShape, false, false, "\x1b"},
    {"Alt+P is not a DCS answer", {"\x1bPx"}, kUnknownShape, false, false, "\x1bPx"},
    {"Alt+[ then text", {"\x1b[x"}, kUnknownShape, false, false, "\x1b[x"},
    {"a shape out of range is no shape",
     {"\x1bP1$r9 q\x1b\\\x1b[?6c"},
     kUnknownShape,
     false,
     true,
     ""},
};

TEST(ProbeReader, PicksAnswersAndKeepsTypedBytes) {
  for (const Case& c : kCases) {
    ProbeReader whole;
    for (const std::string& chunk : c.chunks) whole.feed(chunk);
    EXPECT_EQ(whole.cursor_shape(), c.shape) << c.name;
    EXPECT_EQ(whole.kitty_keyboard(), c.kitty) << c.name;
    EXPECT_EQ(whole.done(), c.done) << c.name;
    EXPECT_EQ(whole.take_input(), c.input) << c.name;

    // Byte by byte, as a slow line delivers it.
    ProbeReader bytes;
    for (const std::string& chunk : c.chunks)
      for (char b : chunk) bytes.feed(std::string(1, b));
    EXPECT_EQ(bytes.cursor_shape(), c.shape) << c.name << " (byte by byte)";
    EXPECT_EQ(bytes.kitty_keyboard(), c.kitty) << c.name << " (byte by byte)";
    EXPECT_EQ(bytes.take_input(), c.input) << c.name << " (byte by byte)";
  }
}

TEST(ProbeReader, KeepsTheColoursTheTerminalAnswered) {
  struct ColourCase {
    std::string bytes;
    std::string foreground, cursor, input;
  } cases[] = {
      {"\x1b]10;rgb:0000/0000/0000\x1b\\\x1b]12;rgb:ffff/0000/0000\a\x1b[?1;2c",
       "rgb:0000/0000/0000", "rgb:ffff/0000/0000", ""},
      {"\x1b]10;rgb:0000/0000/0000\x1b\\\x1b[?63;1c", "rgb:0000/0000/0000", "", ""},  // mlterm
      {"\x1b[?1;2c", "", "", ""},                    // urxvt: no answer
      {"\x1b]12;\x1b[31m\a\x1b[?1;2c", "", "", ""},  // not a colour: never sent back
      {"\x1b]x", "", "", "\x1b]x"},                  // Alt+] then x
  };
  for (const ColourCase& c : cases) {
    ProbeReader bytes;
    for (char b : c.bytes) bytes.feed(std::string(1, b));
    EXPECT_EQ(bytes.foreground(), c.foreground) << c.bytes;
    EXPECT_EQ(bytes.cursor_colour(), c.cursor) << c.bytes;
    EXPECT_EQ(bytes.take_input(), c.input) << c.bytes;
  }
}

TEST(ProbeReader, TellsTheTerminalsTypeFromItsSecondaryAttributes) {
  struct TypeCase {
    std::string bytes;
    int type;
    int version;
    std::string input;
  } cases[] = {
      {"\x1bP1$r2 q\x1b\\\x1b[>83;40800;0c\x1b[?1;2c", kScreenDeviceType, 40800, ""},  // GNU screen
      {"\x1b[>84;0;0c\x1b[?1;2c", 84, 0, ""},                                          // tmux
      {"\x1b[>85;95;0c\x1b[?1;2c", kUrxvtDeviceType, 95, ""},
      {"\x1b[>0;115;0c\x1b[?1;2c", 0, kKonsoleDeviceVersion, ""},  // qterminal, Konsole
      {"\x1b[>0;100;0c\x1b[?1;2c", 0, 100, ""},
      {"\x1b[>1;4000c\x1b[?6c", 1, 4000, ""},
      {"\x1b[>c\x1b[?6c", 0, -1, ""},
      {"\x1b[>41\x1b[?6c", -1, -1, "\x1b[>41"},  // cut short: typed
      {"\x1b[?1;2c", -1, -1, ""},                // no answer to it
      {"x\x1b[>41;", -1, -1, "x\x1b[>41;"},
  };
  for (const TypeCase& c : cases) {
    ProbeReader whole;
    whole.feed(c.bytes);
    EXPECT_EQ(whole.device_type(), c.type) << c.bytes;
    EXPECT_EQ(whole.device_version(), c.version) << c.bytes;
    EXPECT_EQ(whole.take_input(), c.input) << c.bytes;
    ProbeReader bytes;
    for (char b : c.bytes) bytes.feed(std::string(1, b));
    EXPECT_EQ(bytes.device_type(), c.type) << c.bytes << " (byte by byte)";
    EXPECT_EQ(bytes.device_version(), c.version) << c.bytes << " (byte by byte)";
  }
}

TEST(ProbeReader, ACursorShapeNeverReportedGoesBackAsTheTerminalsOwnDefault) {
  struct ShapeCase {
    const char* terminal;
    int type, version;
    bool konsole;
    int shape;
  } cases[] = {
      // DECSCUSR 0 is a blinking block there; their own cursor is steady.
      {"urxvt", kUrxvtDeviceType, 95, false, 2},
      {"qterminal", 0, kKonsoleDeviceVersion, false, 2},
      // 0 is the terminal's own shape.
      {"Konsole", 0, kKonsoleDeviceVersion, true, kUnknownShape},
      {"alacritty", 0, 1700, false, kUnknownShape},
      {"VTE", 65, 6800, false, kUnknownShape},
      {"no answer", -1, -1, false, kUnknownShape},
  };
  for (const ShapeCase& c : cases)
    EXPECT_EQ(unreported_cursor_shape(c.type, c.version, c.konsole), c.shape) << c.terminal;
}

}  // namespace
}  // namespace platform
