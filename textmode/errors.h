// Run-time errors and the unwinding to main. Every place that raises a run-time
// error has a fixed location of its own, printed in the report as XXXX:XXXX, so
// that a report tells us where it came from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace errors {

inline constexpr int kIllegalFunctionCall = 5;  // "Unzulässiger Funktionsaufruf"
inline constexpr int kOverflow = 6;             // "Überlauf"
inline constexpr int kOutOfMemory = 7;          // "Speicherkapazität reicht nicht aus"
inline constexpr int kDivisionByZero = 11;      // "Division durch Null"
inline constexpr int kTypeMismatch = 13;        // "Unverträgliche Datentypen"
inline constexpr int kInputPastEnd = 62;        // "Eingabe nach Dateiende"

// Segment and offset of the raising place, as the report prints them.
struct Location {
  std::uint16_t segment;
  std::uint16_t offset;
};

// The locations, one per raising place. Segments group them by source file.
namespace at {
inline constexpr Location kSetColour{0x1A2B, 0x0010};
inline constexpr Location kMoveCursor{0x1A2B, 0x0024};
inline constexpr Location kRepeatChar{0x1A2B, 0x0038};
inline constexpr Location kTuneText{0x1C40, 0x0112};
inline constexpr Location kToneQueueMemory{0x1C40, 0x0008};
inline constexpr Location kTextMemory{0x1000, 0x0020};
// A thread or a descriptor that cannot be had after the start.
inline constexpr Location kSystemResources{0x1000, 0x0034};
inline constexpr Location kPromptInputEnded{0x1D07, 0x01A6};
}  // namespace at

// The German text of an error number (CP437); "Fehler kann nicht ausgegeben
// werden" for a number without one.
std::string_view error_message(int number);

// The report line, e.g. "Speicherkapazität reicht nicht aus in Modul RAVUDIVU an Adresse
// 1C40:0008" (CP437).
std::string report_text(int number, Location where);

// Thrown by the place that raises; turned into the report by the life cycle.
struct RuntimeError {
  int number;
  Location location;
};

}  // namespace errors
