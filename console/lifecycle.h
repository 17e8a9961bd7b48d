// The program's run: its body, then the common end sequence, whatever way it ends.
#pragma once

#include "console.h"
#include "errors.h"

// Runs the program's body and everything after it: a run-time error that
// escapes becomes the fatal report, every end runs the common end sequence once.
// Returns the exit code.
int run_program(Console& console, void (*body)(Console&));
