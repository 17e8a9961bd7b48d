// The title's layout table (tests/support/title_layout.h) as JSON, one object
// a cell, for the browser tests: {"row", "column", "fg", "glyph", "free"}.
#include <cstdio>
#include <string>

#include "title_layout.h"

int main() {
  std::string out = "[";
  for (const layout::Run& run : layout::kTitle)
    layout::for_each_cell(run, [&](int row, int column, std::string_view glyph) {
      if (out.size() > 1) out += ",\n";
      std::string escaped;
      for (const char c : glyph) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
      }
      out += "{\"row\":" + std::to_string(row) + ",\"column\":" + std::to_string(column) +
             ",\"fg\":" + std::to_string(run.fg) + ",\"glyph\":\"" + escaped +
             "\",\"free\":" + (run.free_wording ? "true" : "false") + "}";
    });
  std::puts((out + "]").c_str());
}
