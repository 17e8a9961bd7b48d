// The plain calculation: the six lines against the worked examples and against
// the exact oracle, the JSON object, and every refusal with its one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "antenna_model.h"
#include "app_fixture.h"
#include "exact_oracle.h"
#include "goldens.h"
#include "message_text.h"
#include "number_format.h"
#include "plain_calculation.h"

namespace {

TEST(PlainCalculation, WorkedExamplesPrintTheRowsOfTheResultScreen) {
  struct Case {
    PlainEntries entered;
    const char* lines;
  };
  const Case cases[] = {
      {{"14.2", "1", "100", "1"},
       "Strahlerlänge = 10.03 m\n"
       "  - Die Schwingkreisspule 'Ls' hat bei 14.2 MHz auf einem T 50-2 Ringkern\n"
       "    gewickelt, 16 Windungen und eine Induktivität von 1.25 uH.\n"
       "  - Ein T 50-2 HF-Ringkern hat einen AL-Wert von 48\n"
       "  - Der Schwingkreiskondensators 'C' hat eine Kapazität von 100 pF.\n"
       "  - Die Koppelspule 'Lk' wird durch testen ermittelt und hat 1-4 Windungen.\n"},
      {{"3.6", "1", "200", "5"},
       "Strahlerlänge = 39.58 m\n"
       "  - Die Schwingkreisspule 'Ls' hat bei 3.6 MHz auf einem T 200-2a Ringkern\n"
       "    gewickelt, 21 Windungen und eine Induktivität von 9.77 uH.\n"
       "  - Ein T 200-2a HF-Ringkern hat einen AL-Wert von 218\n"
       "  - Der Schwingkreiskondensators 'C' hat eine Kapazität von 200 pF.\n"
       "  - Die Koppelspule 'Lk' wird durch testen ermittelt und hat 1-4 Windungen.\n"},
      {{"50", "1", "100", "1"},
       "Strahlerlänge = 2.84 m\n"
       "  - Die Schwingkreisspule 'Ls' hat bei 50 MHz auf einem T 50-2 Ringkern\n"
       "    gewickelt, 4 Windungen und eine Induktivität von .1 uH.\n"
       "  - Ein T 50-2 HF-Ringkern hat einen AL-Wert von 48\n"
       "  - Der Schwingkreiskondensators 'C' hat eine Kapazität von 100 pF.\n"
       "  - Die Koppelspule 'Lk' wird durch testen ermittelt und hat 1-4 Windungen.\n"},
      // Any entry the prompts take: exponent, radix, blanks, quotes.
      {{" 1.42E1", "&H1", "&H64", " 1 "},
       "Strahlerlänge = 10.03 m\n"
       "  - Die Schwingkreisspule 'Ls' hat bei 14.2 MHz auf einem T 50-2 Ringkern\n"
       "    gewickelt, 16 Windungen und eine Induktivität von 1.25 uH.\n"
       "  - Ein T 50-2 HF-Ringkern hat einen AL-Wert von 48\n"
       "  - Der Schwingkreiskondensators 'C' hat eine Kapazität von 100 pF.\n"
       "  - Die Koppelspule 'Lk' wird durch testen ermittelt und hat 1-4 Windungen.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entered[0]);
    const PlainReport report = run_plain_calculation(c.entered, false);
    EXPECT_EQ(report.exit_code, 0);
    EXPECT_EQ(report.output, c.lines);
    EXPECT_EQ(report.error, "");
  }
}

// The lines made from the oracle's values. The number texts are those of the
// screen's number writer, which has its own tests.
std::string expected_lines(float f, float n, float c, std::string_view core, float al) {
  const float length = oracle::radiator_length(f, n);
  const float inductance = oracle::tank_inductance(c, f);
  const float turns = oracle::coil_turns(inductance, al);
  const auto number = [](float x) { return std::string(format_number(x)) + " "; };
  std::string trimmed_al = number(al);
  trimmed_al.pop_back();  // the blank behind the AL value ends the row
  return "Strahlerlänge =" + number(oracle::floor_hundredths(length)) + "m\n" +
         "  - Die Schwingkreisspule 'Ls' hat bei" + number(f) + "MHz auf einem " +
         std::string(core) + " Ringkern\n" + "    gewickelt," + number(oracle::floor(turns)) +
         "Windungen und eine Induktivität von" + number(oracle::floor_hundredths(inductance)) +
         "uH.\n" + "  - Ein " + std::string(core) + " HF-Ringkern hat einen AL-Wert von" +
         trimmed_al + "\n" + "  - Der Schwingkreiskondensators 'C' hat eine Kapazität von" +
         number(c) + "pF.\n" +
         "  - Die Koppelspule 'Lk' wird durch testen ermittelt und hat 1-4 Windungen.\n";
}

TEST(PlainCalculation, AgreesWithTheExactOracle) {
  struct Case {
    PlainEntries entered;
    float f, n, c;  // the values the entries stand for
    const char* core;
    float al;
  };
  const Case cases[] = {
      {{"14.2", "1", "100", "1"}, 14.2f, 1, 100, "T 50-2", 48},
      {{"3.6", "1", "200", "5"}, 3.6f, 1, 200, "T 200-2a", 218},
      {{"50", "1", "100", "1"}, 50, 1, 100, "T 50-2", 48},
      {{"60", "1", "25", "10"}, 60, 1, 25, "T 200-6a", 180},
      {{"1.5", "10", "0.01", "6"}, 1.5f, 10, 0.01f, "T 50-6", 40},
      {{"14.2", "1.5", "100", "2"}, 14.2f, 1.5f, 100, "T 80-2", 55},
      {{"10.1", "1", "47", "7"}, 10.1f, 1, 47, "T 80-6", 45},
      {{"25", "2", "33", "3"}, 25, 2, 33, "T 130-2", 110},
      {{"12.5", "3", "68", "8"}, 12.5f, 3, 68, "T 130-6", 96},
      {{"7.1", "4", "150", "4"}, 7.1f, 4, 150, "T 200-2", 120},
      {{"1.8", "1", "200", "9"}, 1.8f, 1, 200, "T 200-6", 100},
      {{"60.000001", "10", "3.4E38", "1"}, 60, 10, 3.4e38f, "T 50-2", 48},
      {{"142D-1", "1", "1.5E-07", "\"2\""}, 14.2f, 1, 1.5e-7f, "T 80-2", 55},
      {{"28.5", "&H2", "22%", "5"}, 28.5f, 2, 22, "T 200-2a", 218},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entered[0]) + " " + std::string(c.entered[2]));
    const PlainReport report = run_plain_calculation(c.entered, false);
    EXPECT_EQ(report.exit_code, 0) << report.error;
    EXPECT_EQ(report.output, expected_lines(c.f, c.n, c.c, c.core, c.al));
  }
}

TEST(PlainCalculation, RefusesAValueWithOneLineNamingIt) {
  struct Case {
    PlainEntries entered;
    std::string line;
  };
  const std::string long_entry(256, '1');
  const Case cases[] = {
      {{"99", "1", "100", "1"},
       "ravudivu: FREQUENZ „99“ liegt außerhalb des Bereichs 1.5 bis 60\n"},
      {{"1.49", "1", "100", "1"},
       "ravudivu: FREQUENZ „1.49“ liegt außerhalb des Bereichs 1.5 bis 60\n"},
      {{"60.01", "1", "100", "1"},
       "ravudivu: FREQUENZ „60.01“ liegt außerhalb des Bereichs 1.5 bis 60\n"},
      // An empty entry is 0, as at the prompt.
      {{"", "1", "100", "1"}, "ravudivu: FREQUENZ „“ liegt außerhalb des Bereichs 1.5 bis 60\n"},
      {{"14.2", "0.5", "100", "1"},
       "ravudivu: HALBWELLEN „0.5“ liegt außerhalb des Bereichs 1 bis 10\n"},
      {{"14.2", "10.5", "100", "1"},
       "ravudivu: HALBWELLEN „10.5“ liegt außerhalb des Bereichs 1 bis 10\n"},
      // The range is tested before the capacitance is read.
      {{"70", "1", "abc", "1"},
       "ravudivu: FREQUENZ „70“ liegt außerhalb des Bereichs 1.5 bis 60\n"},
      {{"14,2", "1", "100", "1"},
       "ravudivu: FREQUENZ „14,2“ ist keine lesbare Zahl; bitte eine Zahl mit Dezimalpunkt "
       "angeben, z.B. 14.2\n"},
      {{"14.2", "1x", "100", "1"},
       "ravudivu: HALBWELLEN „1x“ ist keine lesbare Zahl; bitte eine Zahl mit Dezimalpunkt "
       "angeben, z.B. 1\n"},
      {{"1E39", "1", "100", "1"},
       "ravudivu: FREQUENZ „1E39“ ist keine lesbare Zahl (Überlauf); bitte eine Zahl mit "
       "Dezimalpunkt angeben, z.B. 14.2\n"},
      {{"14.2", "5.5%", "100", "1"},
       "ravudivu: HALBWELLEN „5.5%“ ist keine lesbare Zahl (Unverträgliche Datentypen); bitte "
       "eine Zahl mit Dezimalpunkt angeben, z.B. 1\n"},
      {{"14.2", "1", "0", "1"},
       "ravudivu: KAPAZITÄT „0“ ergibt keine Induktivität; die Kapazität muss größer als 0 pF "
       "sein\n"},
      {{"14.2", "1", "-5", "1"},
       "ravudivu: KAPAZITÄT „-5“ ergibt keine Induktivität; die Kapazität muss größer als 0 pF "
       "sein\n"},
      {{"14.2", "1", "1E-40", "1"},
       "ravudivu: KAPAZITÄT „1E-40“ ist zu klein: die Induktivität wäre zu groß, um sie zu "
       "speichern; bitte eine größere Kapazität angeben\n"},
      {{"14.2", "1", "100", "11"},
       "ravudivu: KERN „11“ wählt keinen Ringkern; bitte eine Kernnummer von 1 bis 10 angeben\n"},
      {{"14.2", "1", "100", "01"},
       "ravudivu: KERN „01“ wählt keinen Ringkern; bitte eine Kernnummer von 1 bis 10 angeben\n"},
      {{"14.2", "1", "100", ""},
       "ravudivu: KERN „“ wählt keinen Ringkern; bitte eine Kernnummer von 1 bis 10 angeben\n"},
      {{"14.2", "1", "100", "T 50-2"},
       "ravudivu: KERN „T 50-2“ wählt keinen Ringkern; bitte eine Kernnummer von 1 bis 10 "
       "angeben\n"},
      {{"14.2", "1", "100", "1,2"},
       "ravudivu: KERN „1,2“ ist keine einzelne Antwort; bitte eine Kernnummer von 1 bis 10 "
       "angeben\n"},
      // Outside text never reaches the terminal as it came.
      {{"\x1b[31m", "1", "100", "1"},
       "ravudivu: FREQUENZ „\\x1B[31m“ ist keine lesbare Zahl; bitte eine Zahl mit "
       "Dezimalpunkt angeben, z.B. 14.2\n"},
      {{"14.2", "1", "100", "\xff"},
       "ravudivu: KERN „\\xFF“ enthält ein Zeichen, das die Eingabe nicht annimmt; bitte nur "
       "Ziffern, Buchstaben und die üblichen Satzzeichen verwenden\n"},
      {{"14.2", "1", "100", "1€"},
       "ravudivu: KERN „1€“ enthält ein Zeichen, das die Eingabe nicht annimmt; bitte nur "
       "Ziffern, Buchstaben und die üblichen Satzzeichen verwenden\n"},
      {{"14.2", "1", long_entry, "1"},
       "ravudivu: KAPAZITÄT „" + long_entry +
           "“ ist länger als 255 Zeichen, mehr nimmt die Eingabe nicht an\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    for (bool json : {false, true}) {
      const PlainReport report = run_plain_calculation(c.entered, json);
      EXPECT_EQ(report.exit_code, 2);
      EXPECT_EQ(report.error, c.line);
      // With --json the refusal is an error object on standard output as well.
      if (json)
        EXPECT_TRUE(report.output.starts_with("{\"format\":1,\"error\":{\"value\":\"") &&
                    report.output.ends_with("\"}}\n"))
            << report.output;
      else
        EXPECT_EQ(report.output, "");
    }
  }
}

TEST(PlainCalculation, JsonRefusalNamesTheInputsKeyTheEntryAndTheReason) {
  struct Case {
    PlainEntries entered;
    const char* object;
  };
  const Case cases[] = {
      {{"70", "1", "100", "1"},
       "{\"format\":1,\"error\":{\"value\":\"frequency_mhz\",\"entered\":\"70\","
       "\"reason\":\"liegt außerhalb des Bereichs 1.5 bis 60\"}}\n"},
      {{"14.2", "10.5", "100", "1"},
       "{\"format\":1,\"error\":{\"value\":\"half_waves\",\"entered\":\"10.5\","
       "\"reason\":\"liegt außerhalb des Bereichs 1 bis 10\"}}\n"},
      {{"14.2", "1", "0", "1"},
       "{\"format\":1,\"error\":{\"value\":\"capacitance_pf\",\"entered\":\"0\","
       "\"reason\":\"ergibt keine Induktivität; die Kapazität muss größer als 0 pF sein\"}}\n"},
      // The entry as given: controls escaped, a byte that is not UTF-8 as U+FFFD.
      {{"14.2", "1", "100", "\x1b\"\xff"},
       "{\"format\":1,\"error\":{\"value\":\"core_answer\",\"entered\":\"\\u001b\\\"\xEF\xBF\xBD\","
       "\"reason\":\"enthält ein Zeichen, das die Eingabe nicht annimmt; bitte nur Ziffern, "
       "Buchstaben und die üblichen Satzzeichen verwenden\"}}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entered[3]);
    EXPECT_EQ(run_plain_calculation(c.entered, true).output, c.object);
  }
}

TEST(PlainCalculation, JsonHoldsTheEntriesTheValuesAndTheCore) {
  const PlainReport report = run_plain_calculation({"\t14.2\n", "1.5", "&H64", "\"5\"\n"}, true);
  EXPECT_EQ(report.exit_code, 0);
  EXPECT_EQ(report.output,
            "{\"format\":1,"
            "\"inputs\":{\"frequency_mhz\":{\"entered\":\"\\u000914.2\\u000a\",\"read\":14.2},"
            "\"half_waves\":{\"entered\":\"1.5\",\"read\":1.5},"
            "\"capacitance_pf\":{\"entered\":\"&H64\",\"read\":100},"
            "\"core_answer\":{\"entered\":\"\\\"5\\\"\\u000a\",\"read\":5}},"
            "\"radiator_length_m\":15.31,\"inductance_uh\":1.25,\"turns\":7,"
            "\"core\":{\"number\":5,\"display_name\":\"T 200-2a\",\"al_value\":218}}\n");
}

TEST(PlainCalculation, PrintableEscapesControlsAndBrokenUtf8) {
  EXPECT_EQ(printable("Kapazität 1€"), "Kapazität 1€");
  EXPECT_EQ(printable("a\x1b"
                      "b\x07\x7f"),
            "a\\x1Bb\\x07\\x7F");
  EXPECT_EQ(printable("\xc2\x9b"
                      "2J"),
            "\\xC2\\x9B2J");                                // C1 CSI
  EXPECT_EQ(printable("\xe4\xc3"), "\\xE4\\xC3");           // Latin-1, cut UTF-8
  EXPECT_EQ(printable("\xc0\xaf"), "\\xC0\\xAF");           // overlong
  EXPECT_EQ(printable("\xed\xa0\x80"), "\\xED\\xA0\\x80");  // surrogate
}

}  // namespace

namespace {

std::size_t columns(std::string_view line) {
  std::size_t n = 0;
  for (const char c : line) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

TEST(PlainDetails, FirstWorkedExampleInFull) {
  const PlainReport report =
      run_plain_calculation({"14.2", "1", "100", "1"}, false, DetailEntries{});
  EXPECT_EQ(report.exit_code, 0);
  EXPECT_EQ(report.error, "");
  // The six lines as without --details, the estimates after an empty line.
  EXPECT_EQ(report.output, run_plain_calculation({"14.2", "1", "100", "1"}, false).output);
  EXPECT_EQ(report.estimates,
            "\n"
            "Schätzungen für den Bau (aus Formeln gerechnet, nicht gemessen):\n"
            "  Windungen genau:    16.18; 16 Windungen ergeben 1.229 µH\n"
            "  Abgleich:           102.2 pF für 14.2 MHz mit 16 Windungen\n"
            "  Abstimmbereich:     10.15 bis 28.71 MHz mit 25 bis 200 pF\n"
            "  Koppelspule 'Lk':   1.6 bis 2.53 Windungen für 5000 bis 2000 Ohm\n"
            "  Kern T 50-2:        außen 12.7 mm, innen 7.7 mm, Höhe 4.83 mm,\n"
            "                      Ae 0.112 cm², le 3.19 cm\n"
            "  Draht 0.8 mm:       16.26 mm je Windung, 0.2602 m für 16 Windungen\n"
            "                      (dazu die Anschlüsse)\n"
            "  Eine Lage:          höchstens 27 Windungen, 16 passen\n"
            "  Dickster Draht:     1.257 mm für 16 Windungen in einer Lage\n"
            "  Bei 5 W, 3000 Ohm:  122.5 V effektiv, 173.2 V Spitze\n"
            "  Spule:              Blindwiderstand 109.6 Ohm, Kreisstrom 1.117 A\n"
            "  Flussdichte:        108.4 Gauss im Kern\n"
            "                      hoch für Eisenpulver: Richtwert 57 Gauss bei 7 MHz\n"
            "  Betriebsgüte:       27.36, Bandbreite 518.9 kHz\n"
            "  Resonanzen des Drahts (Halbwellen: MHz): 1: 14.2, 2: 29.15, 3: 44.09,\n"
            "    4: 59.04\n");
}

TEST(PlainDetails, EveryLineFitsAndNamesItsUnit) {
  struct Case {
    PlainEntries entered;
    DetailEntries options;
    bool flux_high;
  };
  const Case cases[] = {
      {{"14.2", "1", "100", "1"}, {}, true},
      {{"3.6", "1", "200", "5"}, {}, false},
      {{"1.5", "1", "200", "5"}, {"2000", "50", "5", "1:1000"}, false},
      {{"60", "10", "0.01", "6"}, {"0.1", "20000", "0.05", "0.5:1"}, false},
      // No whole turn: the coil's figures have no value.
      {{"60", "1", "3.4E38", "1"}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entered[0]) + " " + std::string(c.entered[2]));
    const PlainReport report = run_plain_calculation(c.entered, false, c.options);
    ASSERT_EQ(report.exit_code, 0) << report.error;
    const std::vector<std::string> lines = lines_of(report.estimates);
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[0], "");
    EXPECT_TRUE(lines[1].starts_with("Schätzungen")) << lines[1];
    for (const std::string& line : lines) {
      EXPECT_LE(columns(line), 79u) << line;
      EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    }
    for (const char* unit : {" µH", " pF", " MHz", " Ohm", " mm", " cm²", " m ", " W", " V "})
      EXPECT_NE(report.estimates.find(unit), std::string::npos) << unit;
    EXPECT_EQ(report.estimates.find("hoch für Eisenpulver") != std::string::npos, c.flux_high);
  }
  const PlainReport none =
      run_plain_calculation({"60", "1", "3.4E38", "1"}, false, DetailEntries{});
  EXPECT_NE(none.estimates.find("Blindwiderstand entfällt, Kreisstrom entfällt"),
            std::string::npos);
}

TEST(PlainDetails, RefusedOptionValuesNameTheOptionAndTheRange) {
  struct Case {
    DetailEntries options;
    const char* core;
    const char* line;
    const char* key;
  };
  const Case cases[] = {
      {{"abc"},
       "1",
       "ravudivu: --power „abc“ ist keine lesbare Zahl; bitte eine Zahl mit Dezimalpunkt "
       "angeben, z.B. 5\n",
       "power"},
      {{""},
       "1",
       "ravudivu: --power „“ ist keine lesbare Zahl; bitte eine Zahl mit Dezimalpunkt angeben, "
       "z.B. 5\n",
       "power"},
      {{"inf"},
       "1",
       "ravudivu: --power „inf“ ist keine lesbare Zahl; bitte eine Zahl mit Dezimalpunkt "
       "angeben, z.B. 5\n",
       "power"},
      {{"0.09"},
       "1",
       "ravudivu: --power „0.09“ liegt außerhalb des Bereichs 0.1 bis 2000 W\n",
       "power"},
      {{"2001"},
       "1",
       "ravudivu: --power „2001“ liegt außerhalb des Bereichs 0.1 bis 2000 W\n",
       "power"},
      {{std::nullopt, "49"},
       "1",
       "ravudivu: --load „49“ liegt außerhalb des Bereichs 50 bis 20000 Ohm\n",
       "load"},
      {{std::nullopt, "5k"},
       "1",
       "ravudivu: --load „5k“ ist keine lesbare Zahl; bitte eine Zahl mit Dezimalpunkt angeben, "
       "z.B. 3000\n",
       "load"},
      {{std::nullopt, std::nullopt, "0.01"},
       "1",
       "ravudivu: --wire „0.01“ liegt außerhalb des Bereichs 0.05 bis 5 mm\n",
       "wire"},
      {{std::nullopt, std::nullopt, "0,8"},
       "1",
       "ravudivu: --wire „0,8“ ist keine lesbare Zahl; bitte eine Zahl mit Dezimalpunkt "
       "angeben, z.B. 0.8\n",
       "wire"},
      {{std::nullopt, std::nullopt, "4"},
       "6",
       "ravudivu: --wire „4“ ist nicht dünner als der halbe Innendurchmesser des Kerns T 50-6 "
       "(3.85 mm); bitte dünneren Draht oder einen größeren Kern wählen\n",
       "wire"},
      {{std::nullopt, std::nullopt, std::nullopt, "200:25"},
       "1",
       "ravudivu: --cap-range „200:25“ ist kein Bereich mit 0 < CMIN < CMAX; bitte z.B. 25:200 "
       "angeben\n",
       "cap_range"},
      {{std::nullopt, std::nullopt, std::nullopt, "0:200"},
       "1",
       "ravudivu: --cap-range „0:200“ ist kein Bereich mit 0 < CMIN < CMAX; bitte z.B. 25:200 "
       "angeben\n",
       "cap_range"},
      {{std::nullopt, std::nullopt, std::nullopt, "200"},
       "1",
       "ravudivu: --cap-range „200“ ist kein Bereich CMIN:CMAX aus zwei Zahlen; bitte z.B. "
       "25:200 angeben\n",
       "cap_range"},
      {{std::nullopt, std::nullopt, std::nullopt, "25:"},
       "1",
       "ravudivu: --cap-range „25:“ ist kein Bereich CMIN:CMAX aus zwei Zahlen; bitte z.B. "
       "25:200 angeben\n",
       "cap_range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const PlainEntries entered = {"14.2", "1", "100", c.core};
    const PlainReport text = run_plain_calculation(entered, false, c.options);
    EXPECT_EQ(text.exit_code, 2);
    EXPECT_EQ(text.error, c.line);
    EXPECT_EQ(text.output, "");
    EXPECT_EQ(text.estimates, "");
    const PlainReport json = run_plain_calculation(entered, true, c.options);
    EXPECT_EQ(json.exit_code, 2);
    EXPECT_EQ(json.error, c.line);
    EXPECT_TRUE(json.output.starts_with("{\"format\":1,\"error\":{\"value\":\"" +
                                        std::string(c.key) + "\","))
        << json.output;
  }
  // A value of the calculation is refused before the details are looked at.
  const PlainReport first =
      run_plain_calculation({"99", "1", "100", "1"}, false, DetailEntries{"0"});
  EXPECT_EQ(first.error, "ravudivu: FREQUENZ „99“ liegt außerhalb des Bereichs 1.5 bis 60\n");
}

TEST(PlainInfo, IsTheInfoPagesRowsFourToTwentyTwo) {
  // The page as the screen road shows it, checked against its golden.
  AppRun app({typed("2")});
  EXPECT_EQ(app.run(), -1);
  ASSERT_TRUE(info_golden().matches(app.screen()));
  std::string shown;
  for (int row = 4; row <= 22; ++row) {
    std::string cells;
    for (int column = 1; column <= 80; ++column)
      cells.push_back(static_cast<char>(app.screen().cell(row, column).ch));
    cells.erase(cells.find_last_not_of(' ') + 1);
    shown += cp437::to_utf8(cells) + "\n";
  }
  EXPECT_EQ(info_text(), shown);
  EXPECT_EQ(lines_of(info_text()).size(), 19u);
  EXPECT_TRUE(info_text().starts_with("- Die Ravudivuenne besteht"));
}

}  // namespace
