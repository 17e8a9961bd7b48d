#include "errors.h"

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

}  // namespace errors
