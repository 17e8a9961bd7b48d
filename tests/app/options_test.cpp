// The command line: what each form asks for, and the message for each mistake.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"

namespace {

std::variant<Options, UsageError> parse(const std::vector<const char*>& arguments) {
  return parse_options(arguments);
}

TEST(Options, EachFormAsksForItsAction) {
  using Action = Options::Action;
  struct Case {
    std::vector<const char*> arguments;
    Action action;
    bool quiet;
    bool json;
    bool details = false;
  };
  const Case cases[] = {
      {{}, Action::kRun, false, false},
      {{"-q"}, Action::kRun, true, false},
      {{"--quiet"}, Action::kRun, true, false},
      {{"--qu"}, Action::kRun, true, false},  // a prefix of one option only
      {{"-h"}, Action::kHelp, false, false},
      {{"--help"}, Action::kHelp, false, false},
      {{"-V"}, Action::kVersion, false, false},
      {{"--version"}, Action::kVersion, false, false},
      {{"-qV"}, Action::kVersion, true, false},
      // --help takes effect where it stands, before what follows is looked at.
      {{"--help", "--nonsense"}, Action::kHelp, false, false},
      {{"--plain", "14.2", "1", "100", "1"}, Action::kPlain, false, false},
      {{"--plain", "14.2", "1", "100", "1", "--json"}, Action::kPlain, false, true},
      {{"--json", "--plain", "14.2", "1", "100", "1"}, Action::kPlain, false, true},
      {{"-q", "--plain", "14.2", "1", "100", "1", "--"}, Action::kPlain, true, false},
      {{"--plain", "--", "14.2", "1", "100", "1"}, Action::kPlain, false, false},
      {{"--json", "--plain", "--", "14.2", "1", "100", "1"}, Action::kPlain, false, true},
      {{"--plain", "14.2", "1", "100", "1", "--details"}, Action::kPlain, false, false, true},
      {{"--det", "--js", "--plain", "14.2", "1", "100", "1"}, Action::kPlain, false, true, true},
      {{"--info"}, Action::kInfo, false, false},
      {{"-q", "--info", "--"}, Action::kInfo, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
    const auto parsed = parse(c.arguments);
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<UsageError>(parsed).message;
    const Options& options = std::get<Options>(parsed);
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.quiet, c.quiet);
    EXPECT_EQ(options.json, c.json);
    EXPECT_EQ(options.details, c.details);
  }
}

TEST(Options, EndOfOptionsBeforeThePlainValues) {
  const auto parsed = parse({"--plain", "--", "-5", "1", "100", "1"});
  ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<UsageError>(parsed).message;
  const Options& options = std::get<Options>(parsed);
  EXPECT_EQ(options.plain_values[0], "-5");
  EXPECT_EQ(options.plain_values[3], "1");
}

TEST(Options, DetailsTakeTheirValuesWithOrWithoutEquals) {
  const auto parsed = parse({"--plain", "14.2", "1", "100", "1", "--details", "--power", "-1",
                             "--load=4000", "--wire", "0.5", "--cap-range=10:100"});
  ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<UsageError>(parsed).message;
  const DetailEntries& d = std::get<Options>(parsed).detail_entries;
  EXPECT_EQ(d.power, "-1");  // taken as it stands; the value is refused later
  EXPECT_EQ(d.load, "4000");
  EXPECT_EQ(d.wire, "0.5");
  EXPECT_EQ(d.cap_range, "10:100");
  const DetailEntries none =
      std::get<Options>(parse({"--plain", "1", "1", "1", "1", "--details"})).detail_entries;
  EXPECT_FALSE(none.power || none.load || none.wire || none.cap_range);
}

TEST(Options, PlainTakesItsFourValuesAsTheyStand) {
  const auto parsed = parse({"--plain", "-5", "--json", "&H64", " 1 "});
  ASSERT_TRUE(std::holds_alternative<Options>(parsed));
  const Options& options = std::get<Options>(parsed);
  EXPECT_EQ(options.action, Options::Action::kPlain);
  EXPECT_FALSE(options.json);
  EXPECT_EQ(options.plain_values[0], "-5");
  EXPECT_EQ(options.plain_values[1], "--json");
  EXPECT_EQ(options.plain_values[2], "&H64");
  EXPECT_EQ(options.plain_values[3], " 1 ");
}

TEST(Options, MistakesAreNamed) {
  struct Case {
    std::vector<const char*> arguments;
    const char* message;
  };
  const Case cases[] = {
      {{"--nonsense"}, "unbekannte Option „--nonsense“"},
      {{"-x"}, "unbekannte Option „-x“"},
      {{"-qx"}, "unbekannte Option „-x“"},
      {{"--"}, nullptr},
      {{"--", "14.2"}, "überzähliges Argument „14.2“"},
      {{"extra"}, "überzähliges Argument „extra“"},
      {{"-"}, "überzähliges Argument „-“"},
      {{"--help=yes"}, "Option „--help“ nimmt keinen Wert mit „=“ an"},
      {{"--=plain"}, "unbekannte Option „--=plain“"},
      {{"--plain"}, "Option „--plain“ braucht vier Werte: FREQUENZ HALBWELLEN KAPAZITÄT KERN"},
      {{"--plain", "14.2", "1", "100"},
       "Option „--plain“ braucht vier Werte: FREQUENZ HALBWELLEN KAPAZITÄT KERN"},
      {{"--plain", "14.2", "1", "100", "1", "5"}, "überzähliges Argument „5“"},
      {{"--plain", "14.2", "1", "100", "1", "--plain", "1", "1", "1", "1"},
       "Option „--plain“ ist doppelt angegeben"},
      {{"--json"}, "Option „--json“ gilt nur zusammen mit „--plain“"},
      {{"--\x1b[2J"}, "unbekannte Option „--\\x1B[2J“"},
      // After "--" nothing is an option any more.
      {{"--plain", "--", "14.2", "1", "100", "1", "--json"}, "überzähliges Argument „--json“"},
      {{"--", "--plain"}, "überzähliges Argument „--plain“"},
      {{"--info", "x"}, "überzähliges Argument „x“"},
      {{"--p"}, "Option „--p“ ist mehrdeutig: --plain, --power"},
      {{"--json=1"}, "Option „--json“ nimmt keinen Wert mit „=“ an"},
      {{"--details"}, "Option „--details“ gilt nur zusammen mit „--plain“"},
      {{"--plain", "14.2", "1", "100", "1", "--power", "5"},
       "Option „--power“ gilt nur zusammen mit „--details“"},
      {{"--plain", "14.2", "1", "100", "1", "--cap-range=1:2"},
       "Option „--cap-range“ gilt nur zusammen mit „--details“"},
      {{"--plain", "14.2", "1", "100", "1", "--details", "--wire"},
       "Option „--wire“ braucht einen Wert; bitte z.B. --wire 0.8 angeben"},
      {{"--plain", "14.2", "1", "100", "1", "--details", "--load", "1", "--load=2"},
       "Option „--load“ ist doppelt angegeben"},
      {{"--info", "--plain", "14.2", "1", "100", "1"},
       "Option „--info“ gilt nicht zusammen mit „--plain“"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const auto parsed = parse(c.arguments);
    if (c.message == nullptr) {
      EXPECT_TRUE(std::holds_alternative<Options>(parsed));
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
    EXPECT_EQ(std::get<UsageError>(parsed).message, c.message);
  }
}

TEST(Options, AMissingValueIsOneLineWithoutTheUsage) {
  const auto parsed = parse({"--plain", "14.2", "1", "100", "1", "--details", "--cap-range"});
  ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
  EXPECT_EQ(usage_error_text(std::get<UsageError>(parsed)),
            "ravudivu: Option „--cap-range“ braucht einen Wert; bitte z.B. --cap-range 25:200 "
            "angeben\n");
}

TEST(Options, UsageErrorTextIsTheMessageAndOneUsageLine) {
  const std::string text = usage_error_text(UsageError{"unbekannte Option „-x“"});
  EXPECT_EQ(text,
            "ravudivu: unbekannte Option „-x“\n"
            "Aufruf: ravudivu [-q] | --plain FREQUENZ HALBWELLEN KAPAZITÄT KERN ... | --help\n");
}

// Columns of UTF-8 text: one for each character.
std::size_t columns(std::string_view line) {
  std::size_t n = 0;
  for (const char c : line) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

TEST(Options, HelpNamesEveryOptionAndVersionTheBuild) {
  const std::string help = help_text();
  for (const char* option :
       {"-h, --help", "-V, --version", "-q, --quiet", "--plain FREQUENZ", "--json", "--details",
        "--power W", "0.1 bis 2000", "--load OHM", "50 bis 20000", "--wire MM", "0.05 bis 5",
        "--cap-range CMIN:CMAX", "--info", "1.5 bis 60", "1 bis 10", "Exit-Status"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  // A terminal of 80 columns shows every line whole, without an empty last column.
  for (const std::string& text : {help, version_text(), usage_error_text({"x"})}) {
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      EXPECT_LE(columns(std::string_view(text).substr(start, end - start)), 79u)
          << text.substr(start, end - start);
  }
  EXPECT_EQ(version_text().substr(0, version_text().find('\n')), "ravudivu " RAVUDIVU_VERSION);
}

}  // namespace
