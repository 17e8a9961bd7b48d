// The one UTF-8 decoder: what is valid (the bounds of each length), what is
// not (overlong forms, surrogates, beyond U+10FFFF, stray and missing
// continuation bytes), and the streaming form's word on every byte.
#include "utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;
using Step = utf8::Decoder::Step;

TEST(Utf8, DecodesTheFrontCharacterOfEachLength) {
  struct Case {
    std::string_view text;
    char32_t code;
    std::size_t length;
  } const cases[] = {
      {"A"sv, U'A', 1},
      {"\0"sv, 0, 1},
      {"\x7F"sv, 0x7F, 1},
      {"\xC2\x80"sv, 0x80, 2},  // the lowest of two bytes
      {"\xC3\xA4"sv, 0xE4, 2},
      {"\xDF\xBF"sv, 0x7FF, 2},
      {"\xE0\xA0\x80"sv, 0x800, 3},  // the lowest of three
      {"\xE2\x94\x80"sv, 0x2500, 3},
      {"\xED\x9F\xBF"sv, 0xD7FF, 3},  // just below the surrogates
      {"\xEE\x80\x80"sv, 0xE000, 3},  // just above them
      {"\xEF\xBF\xBF"sv, 0xFFFF, 3},
      {"\xF0\x90\x80\x80"sv, 0x10000, 4},  // the lowest of four
      {"\xF4\x8F\xBF\xBF"sv, 0x10FFFF, 4},
      {"\xC3\xA4xyz"sv, 0xE4, 2},  // what follows is not part of it
  };
  for (const Case& c : cases) {
    const std::optional<utf8::Character> d = utf8::decode_front(c.text);
    ASSERT_TRUE(d) << testing::PrintToString(c.text);
    EXPECT_EQ(d->code, c.code) << testing::PrintToString(c.text);
    EXPECT_EQ(d->length, c.length) << testing::PrintToString(c.text);
    EXPECT_EQ(utf8::encode(d->code).view(), c.text.substr(0, c.length));
  }
}

TEST(Utf8, RefusesWhatIsNotValid) {
  for (std::string_view text : {
           ""sv,
           "\x80"sv,              // a continuation byte alone
           "\xBF"sv,              //
           "\xC0\x80"sv,          // NUL, overlong
           "\xC1\xBF"sv,          // 0x7F, overlong
           "\xE0\x9F\xBF"sv,      // 0x7FF in three bytes
           "\xF0\x8F\xBF\xBF"sv,  // 0xFFFF in four
           "\xED\xA0\x80"sv,      // a surrogate
           "\xED\xBF\xBF"sv,      //
           "\xF4\x90\x80\x80"sv,  // beyond U+10FFFF
           "\xF5\x80\x80\x80"sv,  //
           "\xFF"sv,              //
           "\xC3"sv,              // cut short
           "\xE2\x94"sv,          //
           "\xF0\x9F\x98"sv,      //
           "\xC3"
           "A"sv,  // broken by a character
           "\xE2\x94\xC3\xA4"sv,
       }) {
    EXPECT_FALSE(utf8::decode_front(text)) << testing::PrintToString(text);
  }
}

// Each byte's step, as the key decoder sees it when a character comes in pieces.
TEST(Utf8, TheStreamingFormTellsEachByte) {
  struct Case {
    std::string_view bytes;
    std::vector<Step> steps;
    char32_t last;  // the last character completed
  } const cases[] = {
      {"\xE2\x94\x80"sv, {Step::kPending, Step::kPending, Step::kCharacter}, 0x2500},
      {"a\xC3\xA4"sv, {Step::kCharacter, Step::kPending, Step::kCharacter}, 0xE4},
      // A broken character does not take the byte that broke it; given again,
      // that byte is a character of its own.
      {"\xC3"
       "AA"sv,
       {Step::kPending, Step::kBroken, Step::kCharacter},
       U'A'},
      {"\x80\xC3\xA4"sv, {Step::kInvalid, Step::kPending, Step::kCharacter}, 0xE4},
      // After E0 the next byte must be A0 or more; once broken there, the
      // next character takes the full range again.
      {"\xE0\x80\x80\xC2\x80"sv,
       {Step::kPending, Step::kBroken, Step::kInvalid, Step::kPending, Step::kCharacter},
       0x80},
      {"\xF4\x90"sv, {Step::kPending, Step::kBroken}, 0},
  };
  for (const Case& c : cases) {
    utf8::Decoder decoder;
    std::vector<Step> steps;
    char32_t last = 0;
    for (char b : c.bytes) {
      steps.push_back(decoder.take(static_cast<std::uint8_t>(b)));
      if (steps.back() == Step::kCharacter) last = decoder.character();
      EXPECT_EQ(decoder.pending(), steps.back() == Step::kPending);
    }
    EXPECT_EQ(steps, c.steps) << testing::PrintToString(c.bytes);
    EXPECT_EQ(last, c.last) << testing::PrintToString(c.bytes);
  }
}

TEST(Utf8, ResetForgetsAHalfCharacter) {
  utf8::Decoder decoder;
  EXPECT_EQ(decoder.take(0xE0), Step::kPending);
  decoder.reset();
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(decoder.take(0xC2), Step::kPending);
  EXPECT_EQ(decoder.take(0x80), Step::kCharacter);
  EXPECT_EQ(decoder.character(), 0x80u);
}

TEST(Utf8, CountsCharactersAndEachStrayByteAsOne) {
  EXPECT_EQ(utf8::characters(""), 0u);
  EXPECT_EQ(utf8::characters("Größe ─┴─"), 9u);
  EXPECT_EQ(utf8::characters("a\xFF"
                             "b"),
            3u);
  EXPECT_EQ(utf8::characters("\xC3"), 1u);
  EXPECT_EQ(utf8::front_length("\xC3\xA4"), 2u);
  EXPECT_EQ(utf8::front_length("\xC3"
                               "A"),
            1u);
  EXPECT_EQ(utf8::front_length("\xF0\x9F\x98\x80!"), 4u);
}

// The decoder works at compile time: the screen texts are decoded there.
static_assert(utf8::decode_front("\xE2\x94\x80")->code == 0x2500);
static_assert(utf8::characters("Größe") == 5);

}  // namespace
