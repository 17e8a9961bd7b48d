// The forms of the terminal's answers: the crash path's watch for the end of
// DA1 and the key decoder read them from the same table.
#include "terminal_replies.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "key_decoder.h"

namespace platform {
namespace {

using namespace std::string_view_literals;

// The byte positions at which the watch says DA1 has ended.
std::vector<std::size_t> ends_seen(std::string_view bytes) {
  PrimaryAttributesWatch watch;
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (watch.take(bytes[i])) at.push_back(i);
  return at;
}

TEST(TerminalReplies, TheCrashPathSeesTheEndOfDa1AndNothingElse) {
  const std::string all_answers =
      "\x1bP1$r2 q\x1b\\"
      "\x1b[?31u"
      "\x1b[>83;40800;0c"
      "\x1b]10;rgb:0000/0000/0000\x1b\\"
      "\x1b]12;rgb:ffff/0000/0000\a"
      "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
  EXPECT_EQ(ends_seen(all_answers), std::vector<std::size_t>{all_answers.size() - 1});
  EXPECT_EQ(ends_seen("ab\x1b[?6cq"), std::vector<std::size_t>{6});
  for (std::string_view not_da1 : {
           "\x1b[>1;2c"sv,  // DA2
           "\x1b[?1u"sv,    // the kitty flags
           "\x1b[62c"sv,    // no marker
           "\x1b[12;1R"sv,  // the cursor position
           "?6c"sv,         // typed
           "\x1b[?6;\x1b"
           "c"sv,  // broken by an ESC
           "\x1b[?1;2$y"sv,
       }) {
    EXPECT_TRUE(ends_seen(not_da1).empty()) << testing::PrintToString(not_da1);
  }
}

// Each CSI form of the table is an answer of its kind to the key decoder too.
TEST(TerminalReplies, TheKeyDecoderReadsEveryCsiFormOfTheTable) {
  for (const CsiReplyForm& form : kCsiReplyForms) {
    KeyDecoder decoder(nullptr);
    const std::string bytes = std::string("\x1b[") + form.marker + "1;2" + form.final_byte;
    const std::vector<Decoded> events = decoder.feed(bytes, KeyDecoder::Clock::time_point{});
    ASSERT_EQ(events.size(), 1u) << bytes.substr(1);
    const Reply* reply = std::get_if<Reply>(&events[0]);
    ASSERT_NE(reply, nullptr) << bytes.substr(1);
    EXPECT_EQ(reply->kind, form.kind) << bytes.substr(1);
    EXPECT_EQ(reply->length, bytes.size());
    PrimaryAttributesWatch watch;
    bool ended = false;
    for (char c : bytes) ended = watch.take(c);
    EXPECT_EQ(ended, form.kind == Reply::Kind::kPrimaryAttributes) << bytes.substr(1);
  }
}

TEST(TerminalReplies, StringAnswersAreKnownByTheirStart) {
  EXPECT_TRUE(may_be_string_reply('P', ""));
  EXPECT_TRUE(may_be_string_reply('P', "1$"));
  EXPECT_TRUE(may_be_string_reply('P', "1$r2 q"));
  EXPECT_FALSE(may_be_string_reply('P', "2$r"));
  EXPECT_FALSE(may_be_string_reply('P', "x"));
  EXPECT_TRUE(may_be_string_reply(']', "12;rgb:"));
  EXPECT_FALSE(may_be_string_reply(']', "11;"));
  EXPECT_FALSE(may_be_string_reply(']', "0;title"));
  EXPECT_FALSE(may_be_string_reply('_', "1$r"));
  EXPECT_FALSE(may_be_string_reply(']', "10;" + std::string(kLongestReplyBody, 'a')));

  EXPECT_EQ(read_string_reply('P', "1$r4 q")->number, 4);
  EXPECT_EQ(read_string_reply('P', "1$r12 q")->number, -1);  // no such shape
  EXPECT_EQ(read_string_reply('P', "1$rx q")->number, -1);
  EXPECT_EQ(read_string_reply(']', "10;#ffffff")->colour, "#ffffff");
  EXPECT_EQ(read_string_reply(']', "10;rgb:0/0/0;x")->colour, "");  // not a colour
  EXPECT_FALSE(read_string_reply(']', "11;rgb:0/0/0"));
}

}  // namespace
}  // namespace platform
