#include "redirected_input.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "string_input.h"

namespace {

// A pipe whose writer has sent some bytes and may send more: a read past them
// would have to wait, and is noted instead.
class OpenPipe final : public platform::ByteInput {
 public:
  void send(std::string_view bytes) { bytes_ += bytes; }
  void close() { closed_ = true; }
  std::optional<std::uint8_t> read_byte() override {
    if (next_ < bytes_.size()) return static_cast<std::uint8_t>(bytes_[next_++]);
    if (!closed_) waited_ = true;
    return std::nullopt;
  }
  bool ready() override { return next_ < bytes_.size() || closed_; }
  bool waited() const { return waited_; }

 private:
  std::string bytes_;
  std::size_t next_ = 0;
  bool closed_ = false;
  bool waited_ = false;
};

// One row per line end: what the menu (one answer per line) and a prompt (one
// key per byte) make of the same bytes. "$" stands for the end of the input.
struct LineEndCase {
  const char* name;
  std::string bytes;
  std::string menu;                  // the key bytes, then "$"
  std::vector<KeyCode> prompt_keys;  // then the end
};

constexpr KeyCode kLfEnter{'\r', Scan::kEnter};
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

// The answer acts when its byte comes; what the pipe sends later decides
// whether a line end followed it, and that line end is dropped then.
TEST(RedirectedInput, AMenuAnswerIsGivenWithoutWaitingForItsLineEnd) {
  const struct {
    const char* name;
    std::string first;  // sent, then the pipe stays open
    std::uint8_t key;
    bool waiting;       // a further key is there at once
    std::string later;  // sent after the answer was taken, then the end
    std::vector<KeyCode> prompt_keys;
  } cases[] = {
      {"a key alone", "2", '2', false, "\n14\n", {{'1', 0}, {'4', 0}, kLfEnter}},
      {"a key and CR, LF later", "2\r", '2', false, "\n14\r", {{'1', 0}, {'4', 0}, kCrEnter}},
      {"a key and CR, no LF", "2\r", '2', false, "x\n", {{'x', 0}, kLfEnter}},
      {"the closing question's n", "n", 'n', false, "", {}},
      {"an empty answer by CR", "\r", '\r', false, "\n\n", {kLfEnter}},
      {"two keys on one line", "4x", '4', true, "", {{'x', 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenPipe pipe;
    RedirectedInput input(pipe);
    pipe.send(c.first);
    EXPECT_EQ(input.menu_key(), c.key);
    EXPECT_FALSE(pipe.waited());
    // Looking whether a key waits takes the line end that is there, and never waits.
    const bool waiting = input.key_waiting();
    EXPECT_FALSE(pipe.waited());
    EXPECT_EQ(waiting, c.waiting);
    pipe.send(c.later);
    pipe.close();
    std::vector<KeyCode> typed;
    for (std::optional<KeyCode> k; (k = input.prompt_key());) typed.push_back(*k);
    EXPECT_EQ(typed, c.prompt_keys);
  }
}

}  // namespace
