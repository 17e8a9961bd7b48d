// The named keys count from 0 as the index of their table, and scan codes of
// the same names are other numbers (Up is 0 there, 72 on the PC). Neither may
// pass for the other: a named key taken for a scan code would make Up code 0,
// key number 0, which is Ctrl+Break.
#include "pc_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <type_traits>
#include <utility>

#include "key_code.h"

namespace {

using platform::pc::Named;

template <class Key>
constexpr bool makes_extended_key = requires(Key k) {
  extended_key(k);
};
template <class Key>
constexpr bool makes_key_code = requires(Key k) {
  KeyCode{0, k};
};
template <class Key>
constexpr bool picks = requires(Key k) {
  platform::pc::pick(k, 0u);
};

static_assert(makes_extended_key<Scan>);
static_assert(!makes_extended_key<Named>);
static_assert(makes_key_code<Scan>);
static_assert(!makes_key_code<Named>);
static_assert(picks<Named>);
static_assert(!picks<Scan>);
static_assert(!picks<int>);
static_assert(!std::is_convertible_v<Named, Scan>);
static_assert(!std::is_convertible_v<Scan, Named>);
static_assert(!std::is_convertible_v<Named, std::uint8_t>);
static_assert(!std::is_convertible_v<Scan, std::uint8_t>);

// Every named key, alone and with each modifier, has a code of its own, and
// none of them is Ctrl+Break.
TEST(PcKeys, EveryNamedKeyHasItsOwnCode) {
  using platform::pc::kAlt;
  using platform::pc::kCtrl;
  using platform::pc::kShift;
  std::set<std::pair<int, int>> seen;
  int count = 0;
  for (int k = 0; k < static_cast<int>(Named::kCount); ++k) {
    for (unsigned mods : {0u, kShift, kCtrl, kAlt}) {
      const KeyCode code = platform::pc::pick(static_cast<Named>(k), mods);
      EXPECT_NE(code, kCtrlBreak) << "named key " << k << " with modifiers " << mods;
      seen.insert({code.ch, code.key_number()});
      ++count;
    }
  }
  // Shift gives the plain code for the cursor keys, Enter, Backspace and Esc,
  // and Ctrl the plain Esc: 10 + 1 + 1 + 1 + 1 codes twice.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(count - 14));
}

TEST(PcKeys, NamedKeysGiveThePcKeyNumbers) {
  struct Case {
    Named key;
    unsigned mods;
    KeyCode code;
  } const cases[] = {
      {Named::kUp, 0, {0, 72}},
      {Named::kUp, platform::pc::kCtrl, {0, 141}},
      {Named::kUp, platform::pc::kAlt, {0, 152}},
      {Named::kLeft, platform::pc::kCtrl, {0, 115}},
      {Named::kDel, 0, {0, 83}},
      {Named::kF1, 0, {0, 59}},
      {platform::pc::function_key(10), platform::pc::kShift, {0, 93}},
      {platform::pc::function_key(12), platform::pc::kAlt, {0, 140}},
      {Named::kEnter, 0, {13, 28}},
      {Named::kEnter, platform::pc::kCtrl, {10, 28}},
      {Named::kTab, platform::pc::kShift, {0, 15}},
      {Named::kBackspace, platform::pc::kCtrl, {127, 14}},
      {Named::kEscape, 0, {27, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::pc::pick(c.key, c.mods), c.code)
        << "named key " << static_cast<int>(c.key) << " with modifiers " << c.mods;
  }
}

}  // namespace
