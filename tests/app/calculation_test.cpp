#include "antenna_model.h"
#include "app_fixture.h"
#include "goldens.h"

namespace {

struct WorkedExample {
  const char* frequency;
  const char* half_waves;
  const char* capacitance;
  const char* core;
  std::string_view length_line;  // row 9 from column 21
  std::string_view row19;        // from column 3
  std::string_view row20;
  std::string_view row21;
  std::string_view row22;
};

// Rows 9 and 18 to 25 as they stand when the closing question is asked, each
// piece in its colour.
ScreenGolden result_golden(const WorkedExample& w, std::string_view number19, std::string_view core,
                           std::string_view turns, std::string_view inductance, std::string_view al,
                           std::string_view capacitance) {
  ScreenGolden g = title_golden();
  int col = 21;
  g.put(9, col, 12, "Strahlerlänge ="_cp);
  g.put(9, col + 15, 15, w.length_line.substr(15));

  col = 3;
  auto piece = [&](int row, int fg, std::string_view text) {
    g.put(row, col, fg, text);
    col += static_cast<int>(text.size());
  };
  piece(19, 14, "- Die Schwingkreisspule");
  piece(19, 15, " 'Ls'");
  piece(19, 12, " hat bei");
  piece(19, 15, number19);
  piece(19, 12, "MHz auf einem ");
  piece(19, 15, core);
  piece(19, 12, " Ringkern");
  col = 1;
  piece(20, 12, "    gewickelt,");
  piece(20, 15, turns);
  piece(20, 12, "Windungen und eine Induktivität von"_cp);
  piece(20, 15, inductance);
  piece(20, 12, "uH.");
  col = 1;
  piece(21, 12, "  - Ein ");
  piece(21, 15, core);
  piece(21, 12, " HF-Ringkern hat einen AL-Wert von");
  piece(21, 15, al);
  col = 1;
  piece(22, 14, "  - Der Schwingkreiskondensators ");
  piece(22, 15, "'C'");
  piece(22, 12, " hat eine Kapazität von"_cp);
  piece(22, 15, capacitance);
  piece(22, 12, "pF.");
  col = 1;
  piece(23, 13, "  - Die Koppelspule ");
  piece(23, 15, "'Lk'");
  piece(23, 12, " wird durch testen ermittelt und hat ");
  piece(23, 15, "1-4");
  piece(23, 12, " Windungen.");
  g.put(25, 26, 16, " Noch eine Berechnung (J/N) ? ", 7);
  // The text of every row as the worked examples give it.
  EXPECT_EQ(std::string(w.row19), "- Die Schwingkreisspule 'Ls' hat bei" + std::string(number19) +
                                      "MHz auf einem " + std::string(core) + " Ringkern");
  return g;
}

std::vector<std::vector<KeyCode>> road(const WorkedExample& w) {
  return {typed("1"), typed(std::string(w.frequency) + "\r"),
          typed(std::string(w.half_waves) + "\r"), typed(std::string(w.capacitance) + "\r"),
          typed(std::string(w.core) + "\r")};
}

TEST(Calculation, WorkedExamplesGiveTheirResultScreens) {
  struct Case {
    WorkedExample w;
    const char* number19;
    const char* core;
    const char* turns;
    const char* inductance;
    const char* al;
    const char* capacitance;
  };
  const Case cases[] = {
      {{"14.2",
        "1",
        "100",
        "1",
        "Strahlerlänge = 10.03 m"_cp,
        "- Die Schwingkreisspule 'Ls' hat bei 14.2 MHz auf einem T 50-2 Ringkern",
        {},
        {},
        {}},
       " 14.2 ",
       "T 50-2",
       " 16 ",
       " 1.25 ",
       " 48 ",
       " 100 "},
      {{"3.6",
        "1",
        "200",
        "5",
        "Strahlerlänge = 39.58 m"_cp,
        "- Die Schwingkreisspule 'Ls' hat bei 3.6 MHz auf einem T 200-2a Ringkern",
        {},
        {},
        {}},
       " 3.6 ",
       "T 200-2a",
       " 21 ",
       " 9.77 ",
       " 218 ",
       " 200 "},
      {{"50",
        "1",
        "100",
        "1",
        "Strahlerlänge = 2.84 m"_cp,
        "- Die Schwingkreisspule 'Ls' hat bei 50 MHz auf einem T 50-2 Ringkern",
        {},
        {},
        {}},
       " 50 ",
       "T 50-2",
       " 4 ",
       " .1 ",
       " 48 ",
       " 100 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w.frequency);
    AppRun app(road(c.w));
    EXPECT_EQ(app.run(), -1);
    EXPECT_EQ(app.bursts_typed(), 5);
    EXPECT_TRUE(result_golden(c.w, c.number19, c.core, c.turns, c.inductance, c.al, c.capacitance)
                    .matches(app.screen()));
    EXPECT_EQ(app.tunes_played(), 1);
  }
}

TEST(Calculation, RowTwentyReadsAsTheFirstWorkedExample) {
  AppRun app({typed("1"), typed("14.2\r"), typed("1\r"), typed("100\r"), typed("1\r")});
  app.run();
  std::string row20;
  for (int c = 1; c <= 80; ++c) row20 += static_cast<char>(app.screen().cell(20, c).ch);
  EXPECT_EQ(row20.substr(0, 62),
            "    gewickelt, 16 Windungen und eine Induktivit\x84t von 1.25 uH.");
  std::string row21;
  for (int c = 1; c <= 80; ++c) row21 += static_cast<char>(app.screen().cell(21, c).ch);
  EXPECT_EQ(row21.substr(0, 53), "  - Ein T 50-2 HF-Ringkern hat einen AL-Wert von 48  ");
}

TEST(Calculation, OutOfRangeReturnsToTheTitleOnlyAfterBothEntries) {
  struct Case {
    const char* frequency;
    const char* half_waves;
    bool accepted;
  };
  const Case cases[] = {
      {"70", "1", false},     {"1.49", "1", false},    {"60.01", "1", false},
      {"14.2", "0.5", false}, {"14.2", "10.5", false}, {"", "1", false},
      {"1.5", "1", true},     {"60", "10", true},      {"60.000001", "1", true},
      {"14.2", "1.5", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.frequency) + " / " + c.half_waves);
    AppRun app({typed("1"), typed(std::string(c.frequency) + "\r"),
                typed(std::string(c.half_waves) + "\r")});
    EXPECT_EQ(app.run(), -1);
    if (c.accepted) {
      // Waiting at the capacitance prompt on row 20.
      EXPECT_EQ(app.screen().row(), 20);
      EXPECT_EQ(app.screen().cell(9, 21).ch, 'S');
    } else {
      EXPECT_TRUE(title_golden().matches(app.screen()));
    }
  }
}

TEST(Calculation, HalfWavesOneAndAHalfGiveTheirLength) {
  AppRun app({typed("1"), typed("14.2\r"), typed("1.5\r")});
  app.run();
  std::string row9;
  for (int c = 21; c <= 44; ++c) row9 += static_cast<char>(app.screen().cell(9, c).ch);
  EXPECT_EQ(row9, "Strahlerl\x84nge = 15.31 m ");
}

// A capacitance without an inductance is asked again in place: the prompt
// comes back empty on row 20 with the reason on row 21, and every row holds
// whole texts, also once the legend and the core prompt are written.
TEST(Calculation, CapacitanceWithoutInductanceIsAskedAgainInPlace) {
  constexpr std::string_view kNotPositive =
      "Korrigieren Sie die Eingabe: die Kapazität muss größer als 0 pF sein"_cp;
  constexpr std::string_view kTooSmall =
      "Korrigieren Sie die Eingabe: zu kleine Kapazität, die Induktivität wäre zu groß"_cp;
  struct Case {
    std::vector<std::string> entries;  // typed at the capacitance prompt
    std::string_view row20_entry;      // what row 20 shows after the prompt
    std::string_view row21;            // the reason, from column 1
    bool at_core_prompt;               // the last entry was taken
  };
  const Case cases[] = {
      {{"0"}, "", kNotPositive, false},
      {{"-5"}, "", kNotPositive, false},
      {{"1E-40"}, "", kTooSmall, false},
      {{"0", "1E-40"}, "", kTooSmall, false},
      {{"1E-40", "0"}, "", kNotPositive, false},
      {{"0", "100"}, "100", kNotPositive, true},
      {{"0", "0", "0", "47"}, "47", kNotPositive, true},
      // An entry prompted input refuses writes below (rows 22 and 23); the
      // refusal in place that follows clears those rows again.
      {{"abc", "0"}, "", kNotPositive, false},
      {{"abc", "0", "100"}, "100", kNotPositive, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries.back() + " after " + std::to_string(c.entries.size() - 1));
    std::vector<std::vector<KeyCode>> keys = {typed("1"), typed("14.2\r"), typed("1\r")};
    for (const std::string& entry : c.entries) keys.push_back(typed(entry + "\r"));
    AppRun app(keys);
    EXPECT_EQ(app.run(), -1);
    ScreenGolden g = title_golden();
    g.put(9, 21, 12, "Strahlerlänge ="_cp).put(9, 36, 15, " 10.03 m");
    g.put(18, 21, 10, "Resonanzfrequenz in MHz   (z.B. 14.2)  14.2");
    g.put(19, 21, 10, "Antennenlänge in Halbwellen  (z.B. 1)  1"_cp);
    g.put(20, 21, 10, "Schwingkreiskondensator (25 - 200 pF)  ").put(20, 60, 10, c.row20_entry);
    g.put(21, 1, 10, c.row21);
    if (c.at_core_prompt) {
      g.put(22, 21, 12, "Wählen sie einen Ringkerntyp (1 - 10)  "_cp);
      g.put(23, 8, 15, antenna::kLegendLine1).put(24, 8, 15, antenna::kLegendLine2);
    }
    EXPECT_TRUE(g.matches(app.screen()));
    // The prompt waits on its own row: the capacitance prompt again, or the core prompt.
    EXPECT_EQ(app.screen().row(), c.at_core_prompt ? 22 : 20);
    EXPECT_EQ(app.screen().column(), 60);
  }
}

TEST(Calculation, TakenCapacitanceAfterARefusalGivesItsResult) {
  AppRun app(
      {typed("1"), typed("14.2\r"), typed("1\r"), typed("0\r"), typed("200\r"), typed("5\r")});
  EXPECT_EQ(app.run(), -1);
  std::string row22;
  for (int c = 1; c <= 80; ++c) row22 += static_cast<char>(app.screen().cell(22, c).ch);
  EXPECT_EQ(row22.substr(0, 67),
            "  - Der Schwingkreiskondensators 'C' hat eine Kapazit\x84t von 200 pF.");
  // The reason on row 21 went with the blanking of rows 18 to 23.
  std::string row21;
  for (int c = 1; c <= 80; ++c) row21 += static_cast<char>(app.screen().cell(21, c).ch);
  EXPECT_EQ(row21.substr(0, 54), "  - Ein T 200-2a HF-Ringkern hat einen AL-Wert von 218");
}

TEST(Calculation, CoreAnswerChoosingNoCoreScrollsAndAsksAgain) {
  AppRun app(
      {typed("1"), typed("14.2\r"), typed("1\r"), typed("100\r"), typed("11\r"), typed("10\r")});
  EXPECT_EQ(app.run(), -1);
  // The refusal reached row 24 and scrolled rows 1-24 up, and the accepted
  // entry's line end on row 24 once more; the results still go to their rows.
  const TextScreen& s = app.screen();
  EXPECT_EQ(s.cell(1, 23).ch, 'E');  // the title's row 3 is now row 1
  EXPECT_EQ(s.cell(7, 21).ch, 'S');  // the length line moved from row 9 to row 7
  EXPECT_EQ(s.cell(25, 27).ch, 'N');
  std::string row21;
  for (int c = 1; c <= 80; ++c) row21 += static_cast<char>(s.cell(21, c).ch);
  EXPECT_EQ(row21.substr(0, 56), "  - Ein T 200-6a HF-Ringkern hat einen AL-Wert von 180  ");
}

TEST(Calculation, ClosingQuestionTakesOnlyJAndN) {
  // Y, Enter, blank and other letters are passed over; N leads to the farewell.
  std::vector<KeyCode> answers = typed("Y\r xq");
  answers.push_back(KeyCode{0, 72});
  answers.push_back(KeyCode{'N', 49});
  AppRun app({typed("1"), typed("14.2\r"), typed("1\r"), typed("100\r"), typed("1\r"), answers});
  EXPECT_EQ(app.run(), -1);
  EXPECT_TRUE(farewell_golden().matches(app.screen()));
}

TEST(Calculation, NAfterTheResultPlaysTheFarewellTuneAfterTheResultTune) {
  AppRun app({typed("1"), typed("14.2\r"), typed("1\r"), typed("100\r"), typed("1\r"), typed("n")});
  EXPECT_EQ(app.run(), -1);
  EXPECT_TRUE(farewell_golden().matches(app.screen()));
  // The run stops the tune when the script ends; up to the farewell's release
  // point (the G) everything has sounded.
  const std::vector<std::uint16_t> result_then_farewell = {3615, 2281, 4554, 3615, 3043};
  const std::vector<std::uint16_t> tones = app.tones();
  ASSERT_GE(tones.size(), result_then_farewell.size());
  EXPECT_EQ(std::vector<std::uint16_t>(tones.begin(), tones.begin() + 5), result_then_farewell);
}

}  // namespace
