#include "options.h"

#include <algorithm>
#include <optional>

#include "antenna_model.h"
#include "builder_details.h"
#include "message_text.h"
#include "version.h"

namespace {

enum class Id {
  kHelp,
  kVersion,
  kQuiet,
  kPlain,
  kJson,
  kDetails,
  kPower,
  kLoad,
  kWire,
  kCapRange,
  kInfo
};

struct OptionEntry {
  Id id;
  char short_name;  // 0: long only
  std::string_view long_name;
  bool takes_value = false;
  std::string_view example = {};  // of the value
};

constexpr std::array<OptionEntry, 11> kOptions = {{
    {Id::kHelp, 'h', "help"},
    {Id::kVersion, 'V', "version"},
    {Id::kQuiet, 'q', "quiet"},
    {Id::kPlain, 0, "plain"},
    {Id::kJson, 0, "json"},
    {Id::kDetails, 0, "details"},
    {Id::kPower, 0, "power", true, "5"},
    {Id::kLoad, 0, "load", true, "3000"},
    {Id::kWire, 0, "wire", true, "0.8"},
    {Id::kCapRange, 0, "cap-range", true, "25:200"},
    {Id::kInfo, 0, "info"},
}};

std::string quoted(std::string_view argument) {
  return "„" + printable(argument) + "“";
}

std::string long_name(const OptionEntry& option) {
  return "„--" + std::string(option.long_name) + "“";
}

// An exact long name, or else the one option that it begins.
std::variant<const OptionEntry*, UsageError> find_long(std::string_view name,
                                                       std::string_view argument) {
  const OptionEntry* begun = nullptr;
  int count = 0;
  for (const OptionEntry& option : kOptions) {
    if (option.long_name == name) return &option;
    if (!name.empty() && option.long_name.starts_with(name)) begun = &option, ++count;
  }
  if (count == 1) return begun;
  if (count == 0) return UsageError{"unbekannte Option " + quoted(argument)};
  std::string names;
  for (const OptionEntry& option : kOptions)
    if (option.long_name.starts_with(name))
      names += (names.empty() ? "--" : ", --") + std::string(option.long_name);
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

// Reads the arguments one at a time; each step either takes an argument (and
// what belongs to it) or names the mistake.
class Parser {
 public:
  explicit Parser(std::span<const char* const> arguments) : arguments_(arguments) {}

  std::variant<Options, UsageError> run() {
    for (; next_ < arguments_.size() && !done_;) {
      if (std::optional<UsageError> error = step()) return std::move(*error);
    }
    return done_ ? std::variant<Options, UsageError>(options_) : finish();
  }

 private:
  std::optional<UsageError> step() {
    const std::string_view argument = arguments_[next_++];
    if (ended_ || argument == "-" || !argument.starts_with("-"))
      return UsageError{"überzähliges Argument " + quoted(argument)};
    if (argument == "--") {
      ended_ = true;
      return std::nullopt;
    }
    if (argument.starts_with("--")) return take_long(argument);
    for (std::size_t k = 1; k < argument.size() && !done_; ++k) {
      const char letter = argument[k];
      const auto* entry = std::find_if(kOptions.begin(), kOptions.end(), [&](const auto& o) {
        return o.short_name != 0 && o.short_name == letter;
      });
      if (entry == kOptions.end())
        return UsageError{"unbekannte Option " + quoted(std::string("-") + letter)};
      if (auto error = apply(*entry, std::nullopt)) return error;
    }
    return std::nullopt;
  }

  std::optional<UsageError> take_long(std::string_view argument) {
    const std::string_view body = argument.substr(2);
    const std::size_t equals = body.find('=');
    auto found = find_long(body.substr(0, equals), argument);
    if (auto* error = std::get_if<UsageError>(&found)) return std::move(*error);
    const OptionEntry& entry = *std::get<const OptionEntry*>(found);
    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) {
      if (!entry.takes_value)
        return UsageError{"Option " + long_name(entry) + " nimmt keinen Wert mit „=“ an"};
      value = body.substr(equals + 1);
    }
    return apply(entry, value);
  }

  // The value of an option that takes one: after "=", or else the next
  // argument as it stands.
  std::optional<UsageError> take_value(const OptionEntry& entry,
                                       std::optional<std::string_view> value,
                                       std::optional<std::string_view>& into) {
    if (into) return UsageError{"Option " + long_name(entry) + " ist doppelt angegeben"};
    if (!value) {
      if (next_ >= arguments_.size())
        return UsageError{"Option " + long_name(entry) + " braucht einen Wert; bitte z.B. --" +
                              std::string(entry.long_name) + " " + std::string(entry.example) +
                              " angeben",
                          false};
      value = arguments_[next_++];
    }
    into = value;
    return std::nullopt;
  }

  std::optional<UsageError> take_plain() {
    if (plain_) return UsageError{"Option „--plain“ ist doppelt angegeben"};
    plain_ = true;
    // "--" may end the options before the values; they are taken as they
    // stand, even one that begins with "-".
    if (next_ < arguments_.size() && std::string_view(arguments_[next_]) == "--") {
      ended_ = true;
      ++next_;
    }
    for (std::string_view& value : options_.plain_values) {
      if (next_ >= arguments_.size())
        return UsageError{"Option „--plain“ braucht vier Werte:" + plain_values()};
      value = arguments_[next_++];
    }
    return std::nullopt;
  }

  std::optional<UsageError> apply(const OptionEntry& entry, std::optional<std::string_view> value) {
    DetailEntries& d = options_.detail_entries;
    switch (entry.id) {
      case Id::kHelp:
      case Id::kVersion:
        options_.action =
            entry.id == Id::kHelp ? Options::Action::kHelp : Options::Action::kVersion;
        done_ = true;
        return std::nullopt;
      case Id::kQuiet:
        options_.quiet = true;
        return std::nullopt;
      case Id::kJson:
        options_.json = true;
        return std::nullopt;
      case Id::kDetails:
        options_.details = true;
        return std::nullopt;
      case Id::kInfo:
        info_ = true;
        return std::nullopt;
      case Id::kPlain:
        return take_plain();
      case Id::kPower:
        return take_value(entry, value, d.power);
      case Id::kLoad:
        return take_value(entry, value, d.load);
      case Id::kWire:
        return take_value(entry, value, d.wire);
      case Id::kCapRange:
        return take_value(entry, value, d.cap_range);
    }
    return std::nullopt;
  }

  // What needs another option, once all are read.
  std::variant<Options, UsageError> finish() {
    const DetailEntries& d = options_.detail_entries;
    const char* const needs_details = d.power       ? "--power"
                                      : d.load      ? "--load"
                                      : d.wire      ? "--wire"
                                      : d.cap_range ? "--cap-range"
                                                    : nullptr;
    if (needs_details && !options_.details)
      return UsageError{"Option „" + std::string(needs_details) +
                        "“ gilt nur zusammen mit „--details“"};
    for (const auto& [given, name] :
         {std::pair{options_.json, "--json"}, std::pair{options_.details, "--details"}})
      if (given && !plain_)
        return UsageError{"Option „" + std::string(name) + "“ gilt nur zusammen mit „--plain“"};
    if (info_ && plain_) return UsageError{"Option „--info“ gilt nicht zusammen mit „--plain“"};
    if (plain_) options_.action = Options::Action::kPlain;
    if (info_) options_.action = Options::Action::kInfo;
    return options_;
  }

  std::span<const char* const> arguments_;
  std::size_t next_ = 0;
  Options options_;
  bool plain_ = false;
  bool info_ = false;
  bool ended_ = false;  // after "--": no more options
  bool done_ = false;   // --help or --version: nothing after it counts
};

}  // namespace

std::variant<Options, UsageError> parse_options(std::span<const char* const> arguments) {
  return Parser(arguments).run();
}

std::string usage_error_text(const UsageError& error) {
  if (!error.with_usage) return "ravudivu: " + error.message + "\n";
  return "ravudivu: " + error.message + "\n" + "Aufruf: ravudivu [-q] | --plain" + plain_values() +
         " ... | --help\n";
}

std::string version_text() {
  return std::string("ravudivu ") + std::string(ravudivu::kVersion) + "\n" +
         "Copyright (c) 2026 The ravudivu authors. Lizenz: MIT, ohne jede Gewährleistung.\n";
}

namespace {

std::string range(antenna::RangeD r) {
  const auto number = [](double x) {
    std::string text = std::to_string(x);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
  };
  return number(r.lowest) + " bis " + number(r.highest);
}

// The options' part of the help.
std::string help_options() {
  using namespace antenna;
  return "Optionen:\n"
         "  -h, --help     diese Hilfe zeigen und beenden\n"
         "  -V, --version  Version und Lizenz zeigen und beenden\n"
         "  -q, --quiet    ohne Ton; die Melodien behalten ihre Dauer\n"
         "      --plain" +
         plain_values() +
         "\n"
         "                 ohne Bildschirm rechnen: die sechs Ergebniszeilen ausgeben\n"
         "      --json     mit --plain: das Ergebnis als ein JSON-Objekt ausgeben\n"
         "      --details  mit --plain: dazu Schätzungen für den Bau: genaue Windungen,\n"
         "                 Abgleich, Koppelspule, Draht, Spannung, Strom, Flussdichte,\n"
         "                 Güte und die Resonanzen des Drahts\n"
         "      --power W  mit --details: Sendeleistung in Watt, " +
         range(kPowerLimits) +
         " (sonst 5)\n"
         "      --load OHM mit --details: Last am Schwingkreis in Ohm, " +
         range(kLoadLimits) +
         "\n"
         "                 (sonst 3000, für die Koppelspule 2000 bis 5000)\n"
         "      --wire MM  mit --details: Drahtdurchmesser in mm, " +
         range(kWireLimits) +
         " (sonst 0.8),\n"
         "                 dünner als der halbe Innendurchmesser des Kerns\n"
         "      --cap-range CMIN:CMAX\n"
         "                 mit --details: Drehkondensator in pF (sonst 25:200)\n"
         "      --info     den Text der Infoseite ausgeben und beenden\n"
         "      --         Ende der Optionen\n";
}

}  // namespace

std::string help_text() {
  using namespace antenna;
  return "Aufruf: ravudivu [-q]\n"
         "   oder: ravudivu --plain" +
         plain_values() +
         " [--json]\n"
         "                  [--details [--power W] [--load OHM] [--wire MM]\n"
         "                             [--cap-range CMIN:CMAX]]\n"
         "   oder: ravudivu --info\n"
         "\n"
         "Berechnet eine endgespeiste Halbwellenantenne mit Schwingkreis: die Länge des\n"
         "Strahlers, die Induktivität der Schwingkreisspule und die Windungen auf einem\n"
         "Ringkern. Ohne Optionen läuft das Programm bildschirmfüllend im Terminal\n"
         "(mindestens 80 x 25 Zeichen).\n"
         "\n" +
         help_options() +
         "\n"
         "Die Werte von --plain werden gelesen wie an den Eingabeaufforderungen\n"
         "(Dezimalpunkt, z.B. 14.2; auch 1.42E1 oder &H0E):\n"
         "  FREQUENZ    Resonanzfrequenz in MHz, " +
         limits_text(kFrequencyLimits) +
         "\n"
         "  HALBWELLEN  Antennenlänge in Halbwellen, " +
         limits_text(kHalfWaveLimits) +
         "\n"
         "  KAPAZITÄT   Schwingkreiskondensator in pF, größer als 0 (üblich: 25 bis 200)\n"
         "  KERN        Ringkerntyp:\n"
         "    " +
         std::string(kLegendLine1) + "\n    " + std::string(kLegendLine2) +
         "\n"
         "\n"
         "Die Ergebniszeilen, JSON und --info sind immer UTF-8, alle anderen Texte im\n"
         "Zeichensatz der Locale. Die Schätzungen von --details folgen einfachen Formeln\n"
         "(Quellen in der Handbuchseite); gewickelte Spulen weichen davon ab.\n"
         "\n"
         "Exit-Status:\n"
         "  0  normales Ende (auch nach einem Abbruch mit Strg+C)\n"
         "  1  Laufzeitfehler (die Meldung nennt Fehler und Adresse), ein Start, der\n"
         "     scheitert (kein Terminal, TERM=dumb, zu wenig Deskriptoren oder Speicher),\n"
         "     oder ein Schreibfehler auf der Standardausgabe\n"
         "  2  falscher Aufruf oder ein abgelehnter Wert von --plain oder --details\n"
         "  Jedes Signal, das einen Prozess sonst beendet (SIGTERM, SIGHUP, SIGINT, …),\n"
         "  beendet das Programm durch eben dieses Signal (die Shell zeigt 128 +\n"
         "  Signalnummer), nachdem das Terminal zurückgegeben wurde.\n"
         "\n"
         "Mehr in der Handbuchseite: man ravudivu\n";
}
