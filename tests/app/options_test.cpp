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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
    const auto parsed = parse(c.arguments);
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<UsageError>(parsed).message;
    const Options& options = std::get<Options>(parsed);
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.quiet, c.quiet);
    EXPECT_EQ(options.json, c.json);
  }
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

TEST(Options, UsageErrorTextIsTheMessageAndOneUsageLine) {
  const std::string text = usage_error_text(UsageError{"unbekannte Option „-x“"});
  EXPECT_EQ(text,
            "ravudivu: unbekannte Option „-x“\n"
            "Aufruf: ravudivu [-q] | --plain FREQUENZ HALBWELLEN KAPAZITÄT KERN [--json] | "
            "--help | --version\n");
}

TEST(Options, HelpNamesEveryOptionAndVersionTheBuild) {
  const std::string help = help_text();
  for (const char* option : {"-h, --help", "-V, --version", "-q, --quiet", "--plain FREQUENZ",
                             "--json", "1.5 bis 60", "1 bis 10", "Exit-Status"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  EXPECT_EQ(version_text().substr(0, version_text().find('\n')), "ravudivu " RAVUDIVU_VERSION);
}

}  // namespace
