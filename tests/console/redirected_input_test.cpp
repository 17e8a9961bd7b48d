#include "redirected_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "string_input.h"

namespace {

// One row per line end: what the menu (one answer per line) and a prompt (one
// key per byte) make of the same bytes. "$" stands for the end of the input.
struct LineEndCase {
  const char* name;
  std::string bytes;
  std::string menu;                  // the key bytes, then "$"
  std::vector<KeyCode> prompt_keys;  // then the end
};

constexpr KeyCode kLfEnter{'\r', scan::kEnter};
constexpr KeyCode kCrEnter{'\r', 0};

const LineEndCase kCases[] = {
    {"LF", "1\n2\n", "12$", {{'1', 0}, kLfEnter, {'2', 0}, kLfEnter}},
    {"CR LF", "1\r\n2\r\n", "12$", {{'1', 0}, kCrEnter, {'2', 0}, kCrEnter}},
    {"CR", "1\r2\r", "12$", {{'1', 0}, kCrEnter, {'2', 0}, kCrEnter}},
    {"an empty line", "\n\n3", "\n\n3$", {kLfEnter, kLfEnter, {'3', 0}}},
    {"two keys on one line", "4x\n", "4x$", {{'4', 0}, {'x', 0}, kLfEnter}},
    {"NUL", std::string("a\0b\n", 4), std::string("a\0b$", 4), {{'a', 0}, {'b', 0}, kLfEnter}},
    {"no line end at the end", "5", "5$", {{'5', 0}}},
    {"nothing at all", "", "$", {}},
};

TEST(RedirectedInput, LineEndsAtTheMenuAndInAPrompt) {
  for (const LineEndCase& c : kCases) {
    SCOPED_TRACE(c.name);
    StringInput menu_bytes(c.bytes);
    RedirectedInput menu(menu_bytes);
    std::string keys;
    for (std::optional<std::uint8_t> k; (k = menu.menu_key());) keys += static_cast<char>(*k);
    EXPECT_EQ(keys + "$", c.menu);

    StringInput prompt_bytes(c.bytes);
    RedirectedInput prompt(prompt_bytes);
    std::vector<KeyCode> typed;
    for (std::optional<KeyCode> k; (k = prompt.prompt_key());) typed.push_back(*k);
    EXPECT_EQ(typed, c.prompt_keys);
    EXPECT_FALSE(prompt.prompt_key());  // the end stays the end
  }
}

TEST(RedirectedInput, AMenuAnswerThenAPromptShareTheLineEnds) {
  // The menu key takes its CR LF; the prompt's CR ends the entry and its LF is no key.
  StringInput bytes("1\r\n14.2\r\n1\n");
  RedirectedInput input(bytes);
  EXPECT_EQ(input.menu_key(), '1');
  std::string entry;
  for (std::optional<KeyCode> k; (k = input.prompt_key()) && k->ch != '\r';)
    entry += static_cast<char>(k->ch);
  EXPECT_EQ(entry, "14.2");
  EXPECT_EQ(input.prompt_key(), (KeyCode{'1', 0}));
  EXPECT_EQ(input.prompt_key(), kLfEnter);
  EXPECT_FALSE(input.prompt_key());
}

}  // namespace
