// The program's run: its body, then the common end sequence, whatever way it ends.
#pragma once

#include <string>

#include "console.h"
#include "errors.h"

// "Speicherkapazität reicht nicht aus in Modul RAVUDIVU an Adresse 1C40:0008" (CP437).
std::string fatal_report_text(int error_number, errors::Location where);

// Runs the program's body and everything after it: a run-time error that
// escapes becomes the fatal report, every end runs the common end sequence once.
// Returns the exit code.
int run_program(Console& console, void (*body)(Console&));
