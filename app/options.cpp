#include "options.h"

#include <algorithm>
#include <vector>

#include "antenna_model.h"
#include "message_text.h"
#include "plain_calculation.h"
#include "version.h"

namespace {

enum class Id { kHelp, kVersion, kQuiet, kPlain, kJson };

struct OptionEntry {
  Id id;
  char short_name;  // 0: long only
  std::string_view long_name;
};

constexpr std::array<OptionEntry, 5> kOptions = {{
    {Id::kHelp, 'h', "help"},
    {Id::kVersion, 'V', "version"},
    {Id::kQuiet, 'q', "quiet"},
    {Id::kPlain, 0, "plain"},
    {Id::kJson, 0, "json"},
}};

std::string quoted(std::string_view argument) {
  return "„" + printable(argument) + "“";
}

// An exact long name, or else the one option that it begins.
std::variant<const OptionEntry*, UsageError> find_long(std::string_view name,
                                                       std::string_view argument) {
  std::vector<const OptionEntry*> begun;
  if (name.empty()) return UsageError{"unbekannte Option " + quoted(argument)};
  for (const OptionEntry& option : kOptions) {
    if (option.long_name == name) return &option;
    if (option.long_name.starts_with(name)) begun.push_back(&option);
  }
  if (begun.size() == 1) return begun.front();
  if (begun.empty()) return UsageError{"unbekannte Option " + quoted(argument)};
  std::string names;
  for (const OptionEntry* option : begun)
    names += (names.empty() ? "--" : ", --") + std::string(option->long_name);
  return UsageError{"Option " + quoted(argument) + " ist mehrdeutig: " + names};
}

std::string plain_values() {
  std::string names;
  for (std::string_view name : kPlainValueNames) {
    names += ' ';
    names += name;
  }
  return names;
}

}  // namespace

std::variant<Options, UsageError> parse_options(std::span<const char* const> arguments) {
  Options options;
  bool plain = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    std::vector<const OptionEntry*> found;
    if (argument == "--") {
      if (i + 1 < arguments.size())
        return UsageError{"überzähliges Argument " + quoted(arguments[i + 1])};
      break;
    }
    if (argument.starts_with("--")) {
      const std::string_view body = argument.substr(2);
      const std::size_t equals = body.find('=');
      auto option = find_long(body.substr(0, equals), argument);
      if (auto* error = std::get_if<UsageError>(&option)) return std::move(*error);
      const OptionEntry* entry = std::get<const OptionEntry*>(option);
      if (equals != std::string_view::npos)
        return UsageError{"Option „--" + std::string(entry->long_name) +
                          "“ nimmt keinen Wert mit „=“ an"};
      found.push_back(entry);
    } else if (argument.size() > 1 && argument.front() == '-') {
      for (const char letter : argument.substr(1)) {
        const auto* entry = std::find_if(kOptions.begin(), kOptions.end(), [&](const auto& o) {
          return o.short_name != 0 && o.short_name == letter;
        });
        if (entry == kOptions.end())
          return UsageError{"unbekannte Option " + quoted(std::string("-") + letter)};
        found.push_back(entry);
      }
    } else {
      return UsageError{"überzähliges Argument " + quoted(argument)};
    }

    for (const OptionEntry* entry : found) {
      switch (entry->id) {
        case Id::kHelp:
          options.action = Options::Action::kHelp;
          return options;
        case Id::kVersion:
          options.action = Options::Action::kVersion;
          return options;
        case Id::kQuiet:
          options.quiet = true;
          break;
        case Id::kJson:
          options.json = true;
          break;
        case Id::kPlain:
          if (plain) return UsageError{"Option „--plain“ ist doppelt angegeben"};
          plain = true;
          // The values are taken as they stand, even one that begins with "-".
          for (std::string_view& value : options.plain_values) {
            if (++i >= arguments.size())
              return UsageError{"Option „--plain“ braucht vier Werte:" + plain_values()};
            value = arguments[i];
          }
          break;
      }
    }
  }
  if (options.json && !plain) return UsageError{"Option „--json“ gilt nur zusammen mit „--plain“"};
  if (plain) options.action = Options::Action::kPlain;
  return options;
}

std::string usage_error_text(const UsageError& error) {
  return "ravudivu: " + error.message + "\n" + "Aufruf: ravudivu [-q] | --plain" + plain_values() +
         " [--json] | --help | --version\n";
}

std::string version_text() {
  return std::string("ravudivu ") + std::string(ravudivu::kVersion) + "\n" +
         "Copyright (c) 2026 The ravudivu authors. Lizenz: MIT, ohne jede Gewährleistung.\n";
}

std::string help_text() {
  std::string text =
      "Aufruf: ravudivu [-q]\n"
      "   oder: ravudivu --plain" +
      plain_values() +
      " [--json]\n"
      "\n"
      "Berechnet eine endgespeiste Halbwellenantenne mit Schwingkreis: die Länge des\n"
      "Strahlers, die Induktivität der Schwingkreisspule und die Windungen auf einem\n"
      "Ringkern. Ohne Optionen läuft das Programm bildschirmfüllend im Terminal\n"
      "(mindestens 80 x 25 Zeichen).\n"
      "\n"
      "Optionen:\n"
      "  -h, --help     diese Hilfe zeigen und beenden\n"
      "  -V, --version  Version und Lizenz zeigen und beenden\n"
      "  -q, --quiet    ohne Ton; die Melodien behalten ihre Dauer\n"
      "      --plain" +
      plain_values() +
      "\n"
      "                 ohne Bildschirm rechnen: die sechs Ergebniszeilen ausgeben\n"
      "      --json     mit --plain: das Ergebnis als ein JSON-Objekt ausgeben\n"
      "\n"
      "Die Werte von --plain werden gelesen wie an den Eingabeaufforderungen\n"
      "(Dezimalpunkt, z.B. 14.2; auch 1.42E1 oder &H0E):\n"
      "  FREQUENZ    Resonanzfrequenz in MHz, " +
      limits_text(antenna::kFrequencyLimits) +
      "\n"
      "  HALBWELLEN  Antennenlänge in Halbwellen, " +
      limits_text(antenna::kHalfWaveLimits) +
      "\n"
      "  KAPAZITÄT   Schwingkreiskondensator in pF, größer als 0 (üblich: 25 bis 200)\n"
      "  KERN        Ringkerntyp:\n"
      "                " +
      std::string(antenna::kLegendLine1) + "\n                " +
      std::string(antenna::kLegendLine2) +
      "\n"
      "\n"
      "Exit-Status:\n"
      "  0  normales Ende (auch nach einem Abbruch mit Strg+C)\n"
      "  1  Laufzeitfehler (die Meldung nennt Fehler und Adresse) oder ein Start, der\n"
      "     scheitert (kein Terminal, TERM=dumb, zu wenig Deskriptoren oder Speicher)\n"
      "  2  falscher Aufruf oder ein abgelehnter Wert von --plain\n"
      "  Jedes Signal, das einen Prozess sonst beendet (SIGTERM, SIGHUP, SIGINT, …),\n"
      "  beendet das Programm durch eben dieses Signal (die Shell zeigt 128 +\n"
      "  Signalnummer), nachdem das Terminal zurückgegeben wurde.\n"
      "\n"
      "Mehr in der Handbuchseite: man ravudivu\n";
  return text;
}
