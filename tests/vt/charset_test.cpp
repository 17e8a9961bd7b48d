// The terminal's character set: the cells' bytes checked against glibc's iconv,
// the stand-ins, and typed bytes of an 8-bit set reaching the keys as CP437.
#include "charset.h"

#include <iconv.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ascii_stand_ins.h"
#include "cp437.h"
#include "cp437_glyphs.h"
#include "host_needs.h"
#include "tty_input.h"

namespace platform {
namespace {

// One conversion with iconv, or nothing when it fails.
std::optional<std::string> iconv_convert(const char* to, const char* from, std::string in) {
  iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  char out[16];
  char* src = in.data();
  std::size_t src_left = in.size();
  char* dst = out;
  std::size_t dst_left = sizeof out;
  const std::size_t r = ::iconv(cd, &src, &src_left, &dst, &dst_left);
  ::iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) return std::nullopt;
  return std::string(out, static_cast<std::size_t>(dst - out));
}

bool c1_or_control(unsigned char b) {
  return b < 0x20 || b == 0x7F || (b >= 0x80 && b < 0xA0);
}

TEST(Charset, EveryCellIsItsGlyphInTheSetOrItsStandInAndNeverAControl) {
  for (const char* set : {"ISO-8859-1", "ISO-8859-15", "ISO-8859-2", "KOI8-R", "CP1252"}) {
    SCOPED_TRACE(set);
    const Charset charset(set);
    ASSERT_FALSE(charset.is_utf8());
    for (int code = 0; code < 256; ++code) {
      const std::string_view out = charset.glyph(static_cast<std::uint8_t>(code));
      ASSERT_EQ(out.size(), 1u) << code;
      const auto b = static_cast<unsigned char>(out[0]);
      EXPECT_FALSE(c1_or_control(b)) << "code " << code;
      const std::string glyph(cp437::glyph_utf8(static_cast<std::uint8_t>(code)));
      // What the terminal shows for the byte, by iconv.
      const std::optional<std::string> shown = iconv_convert("UTF-8", set, std::string(out));
      ASSERT_TRUE(shown) << code;
      if (*shown == glyph) continue;
      EXPECT_EQ(out[0], cp437::kAsciiStandIn[code]) << "code " << code;
      // A stand-in only where the set has no printable byte for the glyph.
      const std::optional<std::string> in_set = iconv_convert(set, "UTF-8", glyph);
      EXPECT_TRUE(!in_set || in_set->size() != 1 ||
                  c1_or_control(static_cast<unsigned char>((*in_set)[0])))
          << "code " << code << " has a byte of its own";
    }
  }
}

TEST(Charset, Latin1HasEveryGlyphOfItsOwnRange) {
  // Latin-1 is Unicode's first 256 code points: an oracle without iconv.
  const Charset latin1("ISO-8859-1");
  for (int code = 0x20; code < 256; ++code) {
    const char32_t u = cp437::kToUnicode[code];
    if (u < 0x7F || (u >= 0xA0 && u <= 0xFF)) {
      EXPECT_EQ(static_cast<unsigned char>(latin1.glyph(static_cast<std::uint8_t>(code))[0]), u)
          << code;
    }
  }
  struct Case {
    std::uint8_t code;
    char shown;
  } stand_ins[] = {{0xC9, '+'}, {0xCD, '='}, {0xBA, '|'}, {0xC4, '-'}, {0xB3, '|'},
                   {0xDB, '#'}, {0xED, 'o'}, {0xEC, '8'}, {0xEA, 'O'}, {0x10, '>'},
                   {0x11, '<'}, {0x7F, '^'}, {0x9F, 'f'}, {0x00, ' '}};
  for (const Case& c : stand_ins) EXPECT_EQ(latin1.glyph(c.code), std::string(1, c.shown));
}

TEST(Charset, Utf8AndTheCLocaleSendTheGlyphsAsTheyAre) {
  for (const char* set : {"UTF-8", "utf8", "ANSI_X3.4-1968"}) {
    const Charset charset(set);
    EXPECT_TRUE(charset.is_utf8()) << set;
    for (int code = 0; code < 256; ++code)
      EXPECT_EQ(charset.glyph(static_cast<std::uint8_t>(code)),
                cp437::glyph_utf8(static_cast<std::uint8_t>(code)));
    EXPECT_EQ(charset.encode("Nötig"), "Nötig");
  }
}

TEST(Charset, StandInsArePrintableAsciiAndAsciiIsItself) {
  for (int code = 0; code < 256; ++code) {
    const char c = cp437::kAsciiStandIn[code];
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << code;
    if (code >= 0x20 && code < 0x7F) {
      EXPECT_EQ(c, static_cast<char>(code));
    }
  }
}

TEST(Charset, MessagesAndTypedBytesInAnEightBitSet) {
  const Charset latin1("ISO-8859-1");
  EXPECT_EQ(latin1.encode("Nötig, vergrößern"),
            "N\xF6tig, vergr\xF6\xDF"
            "ern");
  EXPECT_EQ(latin1.encode("\u201Etmux\u201C 50 \u03A9"), "?tmux? 50 O");
  // Bytes that are not UTF-8 never reach the terminal as they are: 0x80-0x9F
  // would be C1 controls there.
  EXPECT_EQ(latin1.encode("a\x85\x9B"
                          "b\xC3"),
            "a??b?");

  struct Case {
    const char* set;
    std::string typed;
    std::string utf8;
  } cases[] = {
      {"ISO-8859-1", "\xE4\xF6\xFC\xDF", "äöüß"},
      {"ISO-8859-1", "a\x1b[A\r", "a\x1b[A\r"},  // sequences untouched
      {"ISO-8859-1",
       "\x9B"
       "A\x90",
       "A"},  // C1 controls dropped
      {"ISO-8859-15", "\xA4", "€"},
      {"KOI8-R", "\xC1", "а"},
  };
  for (const Case& c : cases) {
    std::string out;
    Charset(c.set).decode_input(c.typed, out);
    EXPECT_EQ(out, c.utf8) << c.set;
  }
}

// A multibyte set is decoded by characters, also when a character's bytes
// come in two reads; no byte of a character is a key of its own.
TEST(Charset, TypedBytesOfAMultibyteSetAreDecodedByCharacters) {
  const std::string kRefused = "\uFFFD";
  struct Case {
    const char* name;
    const char* set;
    std::vector<std::string> reads;
    std::string utf8;
  } cases[] = {
      {"GB18030 four bytes", "GB18030", {"14.2\x81\x30\x85\x38"}, "14.2µ"},
      {"GB18030 four bytes in two reads", "GB18030", {"14.2\x81\x30", "\x85\x38\r"}, "14.2µ\r"},
      {"GB18030 one byte a read", "GB18030", {"\x81", "\x30", "\x85", "\x38"}, "µ"},
      {"GB18030 two bytes", "GB18030", {"\xD6\xD0", "\xA8\xA6"}, "中é"},
      {"GB18030 sequences untouched", "GB18030", {"a\x1b[A\x1bOP\r"}, "a\x1b[A\x1bOP\r"},
      {"GB18030 a lead byte before a sequence", "GB18030", {"\x81", "\x1b[A"}, kRefused + "\x1b[A"},
      {"GB18030 a byte that starts nothing",
       "GB18030",
       {"1\xFF"
        "2"},
       "1" + kRefused + "2"},
      {"GBK", "GBK", {"\xD6", "\xD0"}, "中"},
      {"EUC-JP with a half-width kana", "EUC-JP", {"\xA4\xA2\x8E", "\xB1"}, "あｱ"},
      {"Big5", "BIG5", {"\xA4\xA4", "x"}, "中x"},
      {"Shift_JIS", "SHIFT_JIS", {"\x82", "\xA0\xB1"}, "あｱ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Charset set(c.set);
    EXPECT_FALSE(set.is_utf8());
    EXPECT_TRUE(set.is_multibyte());
    TypedDecoder decoder(&set);
    std::string out;
    for (const std::string& read : c.reads) decoder.decode(read, out);
    EXPECT_EQ(out, c.utf8);
  }
  for (const char* single : {"ISO-8859-1", "KOI8-R", "CP1252"})
    EXPECT_FALSE(Charset(single).is_multibyte()) << single;
}

TEST(Charset, ADecoderResetForgetsAHalfCharacter) {
  const Charset set("GB18030");
  // 81 30 35 is still the beginning of a character of four bytes.
  TypedDecoder kept(&set), forgotten(&set);
  std::string after_kept, after_reset;
  kept.decode("\x81\x30", after_kept);
  kept.decode("5", after_kept);
  forgotten.decode("\x81\x30", after_reset);
  forgotten.reset();
  forgotten.decode("5", after_reset);
  EXPECT_EQ(after_kept, "");
  EXPECT_EQ(after_reset, "5");

  // An 8-bit set and UTF-8 go through as decode_input and as they are.
  const Charset latin1("ISO-8859-1");
  TypedDecoder eight_bit(&latin1);
  TypedDecoder utf8(nullptr);
  std::string a, b;
  eight_bit.decode(
      "\xE4\x9C"
      "a",
      a);
  utf8.decode("ä\x1b[A", b);
  EXPECT_EQ(a, "äa");
  EXPECT_EQ(b, "ä\x1b[A");
}

TEST(Charset, ALatin1TerminalTypesUmlautsAsTheirCodePage437Codes) {
  REQUIRE_ON_HOST(host_needs::pty());
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios modes{};
  ::tcgetattr(slave, &modes);
  ::cfmakeraw(&modes);
  ::tcsetattr(slave, TCSANOW, &modes);

  struct Sink : KeySink {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::uint8_t> chars;
    void on_key(const KeyEvent& e) override {
      std::lock_guard lock(mutex);
      chars.push_back(e.key.ch);
      changed.notify_all();
    }
  } sink;
  const Charset latin1("ISO-8859-1");
  {
    TtyInput input(&cp437::from_unicode, sink, {}, &latin1);
    input.start(slave, false, "\xE4");
    ASSERT_EQ(::write(master,
                      "\xF6\x9C"
                      "a",
                      3),
              3);
    std::unique_lock lock(sink.mutex);
    sink.changed.wait_for(lock, std::chrono::seconds(10), [&] { return sink.chars.size() >= 3; });
    EXPECT_EQ(sink.chars, (std::vector<std::uint8_t>{0x84, 0x94, 'a'}));
  }
  ::close(master);
  ::close(slave);
}

// The locale variables as the C library weighs them: LC_ALL over LC_CTYPE over
// LANG. Names that say UTF-8 (or C) give UTF-8 without loading a locale; a
// Latin-1 name does not, even under a LANG that says UTF-8.
TEST(Charset, TheLocaleVariablesChooseTheSetInTheirOrder) {
  const struct {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  } cases[] = {
      {nullptr, nullptr, nullptr, true},
      {nullptr, nullptr, "C", true},
      {nullptr, nullptr, "de_DE.UTF-8", true},
      {nullptr, "en_US.utf8", "de_DE.ISO-8859-1", true},
      {"C.UTF-8", nullptr, "de_DE.ISO-8859-1", true},
      {"", "", "de_DE.ISO-8859-1", false},
      {nullptr, "de_DE.ISO-8859-1", "C.UTF-8", false},
  };
  const auto set = [](const char* name, const char* value) {
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  };
  const auto saved = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const auto all = saved("LC_ALL"), ctype = saved("LC_CTYPE"), lang = saved("LANG");
  // Without the locale the C library falls back to C: only the UTF-8 rows hold.
  const std::string latin1_missing = host_needs::latin1_locale();
  for (const auto& c : cases) {
    if (!c.utf8 && !latin1_missing.empty()) continue;
    SCOPED_TRACE(std::string(c.lc_all ? c.lc_all : "-") + " " + (c.lc_ctype ? c.lc_ctype : "-") +
                 " " + (c.lang ? c.lang : "-"));
    set("LC_ALL", c.lc_all);
    set("LC_CTYPE", c.lc_ctype);
    set("LANG", c.lang);
    EXPECT_EQ(Charset::from_locale().is_utf8(), c.utf8);
  }
  set("LC_ALL", all ? all->c_str() : nullptr);
  set("LC_CTYPE", ctype ? ctype->c_str() : nullptr);
  set("LANG", lang ? lang->c_str() : nullptr);
  std::setlocale(LC_CTYPE, "C");
  REQUIRE_ON_HOST(latin1_missing);
}

}  // namespace
}  // namespace platform
