#include "errors.h"

#include <string>

#include "cp437.h"

namespace errors {

std::string_view error_message(int number) {
  switch (number) {
    case kIllegalFunctionCall:
      return "Unzulässiger Funktionsaufruf"_cp;
    case kOverflow:
      return "Überlauf"_cp;
    case kOutOfMemory:
      return "Speicherkapazität reicht nicht aus"_cp;
    case kDivisionByZero:
      return "Division durch Null"_cp;
    case kTypeMismatch:
      return "Unverträgliche Datentypen"_cp;
    case kInputPastEnd:
      return "Eingabe nach Dateiende"_cp;
    default:
      return "Fehler kann nicht ausgegeben werden"_cp;
  }
}

namespace {

constexpr std::string_view kModule = "RAVUDIVU";

std::string hex4(std::uint16_t value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out(4, '0');
  for (int i = 3; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = kHex[value & 0xF];
  return out;
}

}  // namespace

std::string report_text(int number, Location where) {
  std::string text(error_message(number));
  text += " in ";
  text += "Modul ";
  text += kModule;
  text += " an Adresse ";
  text += hex4(where.segment) + ":" + hex4(where.offset);
  return text;
}

}  // namespace errors
