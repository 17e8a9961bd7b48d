// The title screen of its layout table as the real terminal should show it
// (see screen_expectations.h).
#pragma once

#include <string>

#include "screen_expectations.h"
#include "title_layout.h"

namespace e2e {

// What differs from the title screen; empty when every cell is as expected.
inline std::string title_mismatches(const VtermPty& t) {
  static const ExpectedScreen expected = expected_screen(layout::kTitle);
  return screen_mismatches(t, expected);
}

}  // namespace e2e
