// The CP437 glyph table against two independent sources: glibc's iconv for the
// printable codes, and the Linux console's font map (package console-data) for
// the pictures of the control codes.
#include <iconv.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cp437.h"

namespace {

constexpr const char* kConsoleMap = "/usr/share/consoletrans/cp437.sfm.gz";

TEST(Cp437Table, MatchesIconvForPrintableCodes) {
  iconv_t cd = iconv_open("UTF-32LE", "CP437");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "glibc iconv has no CP437 converter";
  for (int code = 0x20; code <= 0xFF; ++code) {
    if (code == 0x7F) continue;  // DEL: its picture comes from the console map
    char in = static_cast<char>(code);
    char* in_ptr = &in;
    std::size_t in_left = 1;
    unsigned char out[4] = {};
    char* out_ptr = reinterpret_cast<char*>(out);
    std::size_t out_left = sizeof out;
    ASSERT_NE(iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left), static_cast<std::size_t>(-1))
        << "code " << code;
    const char32_t expected = out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24);
    EXPECT_EQ(static_cast<std::uint32_t>(cp437::kToUnicode[code]),
              static_cast<std::uint32_t>(expected))
        << "code 0x" << std::hex << code;
  }
  iconv_close(cd);
}

// Code -> the Unicode characters the console draws with that code's glyph.
std::map<int, std::vector<char32_t>> read_console_map() {
  std::map<int, std::vector<char32_t>> map;
  const std::string command = std::string("gzip -dc ") + kConsoleMap + " 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return map;
  char line[512];
  while (fgets(line, sizeof line, pipe.get())) {
    std::istringstream in(line);
    std::string code_text;
    if (!(in >> code_text) || code_text.rfind("0x", 0) != 0) continue;
    const int code = std::stoi(code_text, nullptr, 16);
    std::string u;
    while (in >> u) {
      if (u.rfind("U+", 0) != 0) break;
      map[code].push_back(static_cast<char32_t>(std::stoul(u.substr(2), nullptr, 16)));
    }
  }
  return map;
}

TEST(Cp437Table, ControlCodePicturesMatchTheConsoleFontMap) {
  ASSERT_EQ(access(kConsoleMap, R_OK), 0)
      << kConsoleMap << " is missing: install the Debian package console-data "
      << "(apt-get install console-data)";
  const auto map = read_console_map();
  ASSERT_FALSE(map.empty()) << "could not read " << kConsoleMap << " with gzip -dc";
  std::vector<int> codes;
  for (int code = 0x01; code <= 0x1F; ++code) codes.push_back(code);
  codes.push_back(0x7F);
  for (int code : codes) {
    const auto it = map.find(code);
    ASSERT_NE(it, map.end()) << "the console map has no entry for 0x" << std::hex << code;
    bool listed = false;
    for (char32_t c : it->second) listed = listed || c == cp437::kToUnicode[code];
    EXPECT_TRUE(listed) << "code 0x" << std::hex << code << " has U+"
                        << static_cast<std::uint32_t>(cp437::kToUnicode[code])
                        << ", which the console map does not list";
  }
  // Where the map offers both, the pointers are the ones drawn like the font's.
  EXPECT_EQ(cp437::kToUnicode[0x10], U'\u25BA');
  EXPECT_EQ(cp437::kToUnicode[0x11], U'\u25C4');
}

TEST(Cp437Table, EveryGlyphLeadsBackToItsCode) {
  EXPECT_EQ(cp437::kToUnicode[0x00], U' ');
  for (int code = 1; code < 256; ++code) {
    const auto back = cp437::from_unicode(cp437::kToUnicode[code]);
    ASSERT_TRUE(back.has_value()) << "code " << code;
    EXPECT_EQ(*back, code) << "code 0x" << std::hex << code;
  }
}

}  // namespace
