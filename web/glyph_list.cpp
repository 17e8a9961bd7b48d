// Prints every code point the screen can show, one a line in hexadecimal: the
// font of the page is cut to them.
#include <cstdio>

#include "cp437_glyphs.h"

int main() {
  for (const char32_t c : cp437::kToUnicode) std::printf("%X\n", static_cast<unsigned>(c));
}
