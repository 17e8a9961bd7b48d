// Screen text is a type of its own: the console writes CP437 text only, so a
// UTF-8 literal cannot reach the screen as two wrong glyphs for each umlaut.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>

#include "app_fixture.h"
#include "console.h"
#include "cp437.h"
#include "number_format.h"

namespace {

template <class Screen>
constexpr bool takes_plain_literal = requires(Screen& c) {
  c.write_text("Wählen");
};
template <class Screen>
constexpr bool takes_cp437_literal = requires(Screen& c) {
  c.write_text("Wählen"_cp);
};
static_assert(!takes_plain_literal<Console>);
static_assert(takes_cp437_literal<Console>);

// Every way the screens give the console a text, for one kind of text.
template <class Text>
constexpr bool write_text_takes = requires(Console& c, const Text& t) {
  c.write_text(t);
};
template <class Text>
constexpr bool write_line_takes = requires(Console& c, const Text& t) {
  c.write_line(t);
};
template <class Text>
constexpr bool coloured_text_takes = requires(Console& c, const Text& t) {
  c.write_text(12, t);
};
template <class Text>
constexpr bool coloured_line_takes = requires(Console& c, const Text& t) {
  c.write_line(12, t);
};
template <class Text>
constexpr bool prompt_number_takes = requires(Console& c, const Text& t) {
  c.prompt_number(t);
};
template <class Text>
constexpr bool prompt_text_takes = requires(Console& c, const Text& t) {
  c.prompt_text(t);
};

template <class Text>
constexpr bool console_takes =
    write_text_takes<Text> || write_line_takes<Text> || coloured_text_takes<Text> ||
    coloured_line_takes<Text> || prompt_number_takes<Text> || prompt_text_takes<Text>;
template <class Text>
constexpr bool console_takes_everywhere =
    write_text_takes<Text>&& write_line_takes<Text>&& coloured_text_takes<Text>&&
        coloured_line_takes<Text>&& prompt_number_takes<Text>&& prompt_text_takes<Text>;
static_assert(!console_takes<std::remove_reference_t<decltype("Wählen")>>);
static_assert(!console_takes<const char*>);
static_assert(!console_takes<std::string>);
static_assert(!console_takes<std::string_view>);
static_assert(console_takes_everywhere<Cp437Text>);

TEST(ScreenText, AnUmlautOfALiteralIsOneCellWithItsGlyph) {
  AppRun app({});
  Console& c = app.console();
  c.move_cursor(3, 5);
  c.write_text("Wählen"_cp);
  EXPECT_EQ(app.screen().cell(3, 5).ch, 'W');
  EXPECT_EQ(app.screen().cell(3, 6).ch, 0x84);
  EXPECT_EQ(app.screen().cell(3, 7).ch, 'h');
  EXPECT_EQ(app.screen().column(), 11);
}

TEST(ScreenText, TextMadeAtRunTimeIsTakenAsCp437) {
  EXPECT_EQ(Cp437Text(std::string("\x84")), "ä"_cp);
  EXPECT_EQ(repeat_char(3, 196), "───"_cp);
  EXPECT_EQ(format_number(14.2f), " 14.2"_cp);
  EXPECT_EQ(Cp437Text(), ""_cp);
}

// The colour form is set_colour and then the write: the colour stays current.
TEST(ScreenText, TheColourFormsSetTheColourThenWrite) {
  AppRun app({});
  Console& c = app.console();
  c.set_colour(9, 0);
  c.move_cursor(8, 56);
  c.write_text(12, "╔═"_cp);
  c.write_line(15, "TRX"_cp);
  EXPECT_EQ(app.screen().cell(8, 56).fg, 12);
  EXPECT_EQ(app.screen().cell(8, 57).fg, 12);
  EXPECT_EQ(app.screen().cell(8, 58).ch, 'T');
  EXPECT_EQ(app.screen().cell(8, 58).fg, 15);
  EXPECT_EQ(app.screen().foreground(), 15);
  EXPECT_EQ(app.screen().background(), 0);
  EXPECT_EQ(app.screen().row(), 9);
  EXPECT_EQ(app.screen().column(), 1);
}

}  // namespace
