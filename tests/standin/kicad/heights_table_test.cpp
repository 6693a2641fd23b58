// The heights table: the entries it finds for a footprint and its value, and the message of every
// line that is not an entry.
#include "standin/kicad/heights_table.h"

#include <gtest/gtest.h>

#include <string>

#include "standin/design_loader.h"
#include "standin/kicad/height_text.h"

namespace corvane {
namespace {

TEST(HeightsTable, FindsTheFirstMatchingEntry) {
    const HeightsTable table = HeightsTable::parse(
        "# footprint, [value,] height\n"
        "\n"
        "Resistor_SMD:R_0603*, 0.55 mm\n"
        "C_0805*, 10uF, 1.4mm\n"
        "C_0805*, 0.9mm\n"
        "\"Conn, 2 pin\", 315 mil\n"
        "SOT-23-?, , 0.05in\n"
        "*, 1mm\n",
        "heights.csv");
    const auto height = [&](const char* footprint, const char* value) -> std::string {
        const HeightsTable::Entry* entry = table.find(footprint, value);
        if (!entry) return "none";
        return std::to_string(entry->line) + ": " + ComponentHeightText(entry->heightMm);
    };
    EXPECT_EQ(height("Resistor_SMD:R_0603_1608Metric", "10k"), "3: 0.55mm");
    // A pattern without ":" is compared with the name without its library.
    EXPECT_EQ(height("Capacitor_SMD:C_0805_2012Metric", "10uF"), "4: 1.4mm");
    EXPECT_EQ(height("Capacitor_SMD:C_0805_2012Metric", "100nF"), "5: 0.9mm");
    // The quotes keep the comma inside the name; 315 mil * 0.0254 = 8.001 mm.
    EXPECT_EQ(height("Connector:Conn, 2 pin", "X"), "6: 8.001mm");
    // The empty value field accepts LDO, the ? stands for the 5, and 0.05 in * 25.4 = 1.27 mm.
    EXPECT_EQ(height("Package_TO_SOT_SMD:SOT-23-5", "LDO"), "7: 1.27mm");
    EXPECT_EQ(height("Other:R_0603_1608Metric", "1k"), "8: 1mm");
}

struct TableErrorCase {
    const char* name;
    const char* text;
    const char* message;
};

class HeightsTableErrorTest : public ::testing::TestWithParam<TableErrorCase> {};

TEST_P(HeightsTableErrorTest, NamesTheFileAndLine) {
    // FAIL() returns from the test when the text is accepted. An exception of another type is not
    // caught here, and GoogleTest reports it as a failure.
    try {
        HeightsTable::parse(GetParam().text, "parts/heights.csv");
        FAIL() << "no error";
    } catch (const DesignError& error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HeightsTableErrorTest,
    ::testing::Values(
        TableErrorCase{"height_without_unit", "# heights\nR_0603*, 0.55\n",
                       "parts/heights.csv: line 2: expected a height with its unit (mm, mil or in), such as 1.8mm, "
                       "found \"0.55\""},
        TableErrorCase{"one_field", "R_0603*\n",
                       "parts/heights.csv: line 1: expected \"footprint, height\" or \"footprint, value, height\", "
                       "found 1 fields"},
        TableErrorCase{"four_fields", "\nR, 1k, 2mm, x\n",
                       "parts/heights.csv: line 2: expected \"footprint, height\" or \"footprint, value, height\", "
                       "found 4 fields"},
        TableErrorCase{"open_quote", "\"R_0603, 1mm\n",
                       "parts/heights.csv: line 1: a quoted field without its closing quote, or text after it"},
        TableErrorCase{"no_footprint", ", 1mm\n", "parts/heights.csv: line 1: no footprint name or pattern"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(HeightsTable, NamesAFileThatCannotBeRead) {
    EXPECT_THROW(HeightsTable::read("/nonexistent/heights.csv"), DesignError);
}

}  // namespace
}  // namespace corvane
