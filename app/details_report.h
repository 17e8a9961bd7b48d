// The builder's details as the plain calculation prints them: German lines
// under a heading that calls them estimates, or the JSON "details" object.
#pragma once

#include <string>

#include "antenna_model.h"
#include "builder_details.h"

// Lines of at most 79 columns, each with its unit, each ending in a line end.
std::string details_text(const antenna::Calculation& calc, const antenna::BuilderDetails& d);
// The object alone, without its key.
std::string details_json(const antenna::BuilderDetails& d);
