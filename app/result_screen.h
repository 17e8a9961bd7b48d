// The texts the calculation shows, written by one sequence for both the screen
// dialog and the plain calculation, so the two can never tell different things.
#pragma once

#include "antenna_model.h"
#include "text_screen.h"

// Row 9 from column 21, e.g. "Strahlerlänge = 10.03 m".
void write_radiator_length(TextScreen& screen, float radiator_length_m);

// Rows 18 to 23 blanked in the current colour, then the five result lines on
// rows 19 to 23. The cursor is left at row 24, column 1.
void write_result_lines(TextScreen& screen, const antenna::AntennaInputs& in,
                        const antenna::AntennaResult& out, const antenna::CoreType& core);
