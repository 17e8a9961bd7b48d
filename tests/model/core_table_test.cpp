// The toroid cores: the stored rows, the exact-text lookup and the legend.
#include <gtest/gtest.h>

#include <string>

#include "antenna_model.h"

namespace {

struct Row {
  const char* answer;
  const char* display_name;
  float al_value;
};
constexpr Row kStoredOrder[] = {
    {"1", "T 50-2", 48},    {"6", "T 50-6", 40},     {"2", "T 80-2", 55},   {"7", "T 80-6", 45},
    {"3", "T 130-2", 110},  {"8", "T 130-6", 96},    {"4", "T 200-2", 120}, {"9", "T 200-6", 100},
    {"5", "T 200-2a", 218}, {"10", "T 200-6a", 180},
};

TEST(CoreTable, RowsInStoredOrder) {
  const auto& table = antenna::core_table();
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].answer, kStoredOrder[i].answer) << "row " << i;
    EXPECT_EQ(table[i].display_name, kStoredOrder[i].display_name) << "row " << i;
    EXPECT_EQ(table[i].al_value, kStoredOrder[i].al_value) << "row " << i;
  }
}

TEST(FindCore, EveryAnswerChoosesItsOwnRow) {
  for (const Row& row : kStoredOrder) {
    const antenna::CoreType* core = antenna::find_core(row.answer);
    ASSERT_NE(core, nullptr) << row.answer;
    EXPECT_EQ(core->display_name, row.display_name);
    EXPECT_EQ(core->al_value, row.al_value);
    EXPECT_TRUE(antenna::chooses_core(row.answer));
  }
  // "10" is not taken for "1".
  EXPECT_EQ(antenna::find_core("10")->display_name, "T 200-6a");
  EXPECT_EQ(antenna::find_core("10")->al_value, 180.0f);
}

TEST(FindCore, OnlyTheExactTextMatches) {
  for (const char* answer : {"", "0", "01", "1.0", "11", "T50-2", "T 50-2", " 1", "1 ", "1\t", "+1",
                             "5a", "10 ", "100", "-1"}) {
    EXPECT_EQ(antenna::find_core(answer), nullptr) << '"' << answer << '"';
    EXPECT_FALSE(antenna::chooses_core(answer)) << '"' << answer << '"';
  }
  // A text with an embedded NUL is not cut short at it.
  EXPECT_EQ(antenna::find_core(std::string_view("1\0", 2)), nullptr);
}

// Each legend entry names its core without the blank after the T.
TEST(Legend, NamesEveryCoreAndIs66Long) {
  EXPECT_EQ(antenna::kLegendLine1.size(), 66u);
  EXPECT_EQ(antenna::kLegendLine2.size(), 66u);
  const std::string legend =
      std::string(antenna::kLegendLine1) + ",   " + std::string(antenna::kLegendLine2);
  for (const Row& row : kStoredOrder) {
    std::string name = row.display_name;
    name.erase(1, 1);
    const std::string entry = std::string(row.answer) + " = " + name;
    EXPECT_NE(legend.find(entry), std::string::npos) << entry;
  }
  EXPECT_EQ(antenna::kLegendLine1.substr(0, 10), "1 = T50-2,");
  EXPECT_NE(antenna::kLegendLine1.find("T200-2,    5 = "), std::string::npos);
  EXPECT_NE(antenna::kLegendLine2.find("T200-6,   10 = "), std::string::npos);
}

}  // namespace
