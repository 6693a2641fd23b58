/*
 * Checks the work table, a grid of text cells whose row 0 is the header, through its public calls
 * only. The tests append TAB-separated rows, change cells, the column count or the row order, and
 * then read whole rows back through RowCells, so that damage to a neighbouring cell shows as well.
 * Cell changes and sorts run as parameterised cases; tests with many rows cover storage growth,
 * copying and the stability of the sort.
 */
#include "collect/work_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

// Copies the cells into strings, so the result stays valid and unchanged when the table is altered
// afterwards; the sort test relies on this for its picture of the rows before the sort. The column
// count decides the length, so a row given fewer cells still yields one entry per column.
std::vector<std::string> RowCells(const WorkTable& table, std::size_t row) {
    std::vector<std::string> cells;
    for (std::size_t c = 0; c < table.columnCount(); ++c) cells.emplace_back(table.cell(row, c));
    return cells;
}

using Cells = std::vector<std::string>;

TEST(WorkTableTest, StartsWithTheHeaderRowOnly) {
    const WorkTable table({"Type", "X", "Y"});
    // The header counts as a row, so the first appended row gets index 1.
    EXPECT_EQ(table.rowCount(), 1u);
    EXPECT_EQ(table.columnCount(), 3u);
    EXPECT_EQ(RowCells(table, 0), (Cells{"Type", "X", "Y"}));
}

TEST(WorkTableTest, AppendsRowsInOrderAndLeavesMissingCellsEmpty) {
    WorkTable table({"Type", "X", "Y", "ItemNo"});
    table.appendRow("Line1\t0\t-5\t1");
    table.appendRow("Fin");
    // Two TABs in a row enclose an empty cell, so the 7 lands in column Y and not in X.
    table.appendRow("A\t\t7");
    table.appendRow("");
    // The header and four appended rows; even a row without any text takes its place.
    ASSERT_EQ(table.rowCount(), 5u);
    EXPECT_EQ(RowCells(table, 1), (Cells{"Line1", "0", "-5", "1"}));
    EXPECT_EQ(RowCells(table, 2), (Cells{"Fin", "", "", ""}));
    EXPECT_EQ(RowCells(table, 3), (Cells{"A", "", "7", ""}));
    EXPECT_EQ(RowCells(table, 4), (Cells{"", "", "", ""}));
}

TEST(WorkTableTest, SetsCellsBeyondTheCellsARowWasGiven) {
    WorkTable table({"Type", "X", "Y", "ItemNo", "Angle", "Flag"});
    table.appendRow("Fin");
    // The row was given one cell and this is the sixth column, so the cells between must come to
    // read as empty.
    table.setCell(1, 5, "True");
    table.setCell(1, 2, "-12700");
    EXPECT_EQ(RowCells(table, 1), (Cells{"Fin", "", "-12700", "", "", "True"}));
    // a longer and then a shorter text leave the neighbours as they are
    table.setCell(1, 2, "123456789");
    table.setCell(1, 0, "");
    EXPECT_EQ(RowCells(table, 1), (Cells{"", "", "123456789", "", "", "True"}));
    // The header row can be written like any other.
    table.setCell(0, 1, "Xh");
    EXPECT_EQ(table.cell(0, 1), "Xh");
}

// A new cell text no longer than the old one is written in place of it: the row's other cells
// and the rows stored next to it keep theirs, and so does a text taken from the table itself.
struct SetCellCase {
    const char* name;
    std::size_t row;
    std::size_t column;
    std::string text;     // the new text, unless taken from the table:
    std::size_t fromRow;  // 0: `text`; else the cell (fromRow, fromColumn)
    std::size_t fromColumn;
    Cells row1;
    Cells row2;
};

class WorkTableSetCellTest : public ::testing::TestWithParam<SetCellCase> {};

TEST_P(WorkTableSetCellTest, ChangesOnlyTheCell) {
    // Each case starts from the same three rows, changes one cell in row 1 or 2 and states both
    // rows in full.
    const SetCellCase& c = GetParam();
    WorkTable table({"A", "B", "C"});
    table.appendRow("a\tbb\tccc");
    table.appendRow("d\tee\tfff");
    table.appendRow("g\thh\tiii");
    // The table's own text is passed on as a view, without a copy. In the cases with a fromRow,
    // setCell therefore reads its new text from the very table it is changing.
    const std::string_view text = c.fromRow == 0 ? std::string_view(c.text) : table.cell(c.fromRow, c.fromColumn);
    table.setCell(c.row, c.column, text);
    EXPECT_EQ(RowCells(table, 1), c.row1);
    EXPECT_EQ(RowCells(table, 2), c.row2);
    // No case writes to row 3, so it shows whether a change to row 2 spilled over.
    EXPECT_EQ(RowCells(table, 3), (Cells{"g", "hh", "iii"}));
}

// The cell (1, 1) starts as "bb", so "x", "xy" and "xyz" are shorter, as long and longer. Where
// fromRow is not 0 the text member is ignored: own_shorter_cell puts "a" over "ccc",
// own_longer_cell puts "ccc" over "a", and cell_of_the_next_row puts "ee" from row 2 over "ccc".
// The source cell must keep its text in all three.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorkTableSetCellTest,
    ::testing::Values(SetCellCase{"shorter", 1, 1, "x", 0, 0, {"a", "x", "ccc"}, {"d", "ee", "fff"}},
                      SetCellCase{"as_long", 1, 1, "xy", 0, 0, {"a", "xy", "ccc"}, {"d", "ee", "fff"}},
                      SetCellCase{"longer", 1, 1, "xyz", 0, 0, {"a", "xyz", "ccc"}, {"d", "ee", "fff"}},
                      SetCellCase{"emptied", 1, 2, "", 0, 0, {"a", "bb", ""}, {"d", "ee", "fff"}},
                      SetCellCase{"first_cell", 2, 0, "", 0, 0, {"a", "bb", "ccc"}, {"", "ee", "fff"}},
                      SetCellCase{"last_cell", 2, 2, "F", 0, 0, {"a", "bb", "ccc"}, {"d", "ee", "F"}},
                      SetCellCase{"own_shorter_cell", 1, 2, "", 1, 0, {"a", "bb", "a"}, {"d", "ee", "fff"}},
                      SetCellCase{"own_longer_cell", 1, 0, "", 1, 2, {"ccc", "bb", "ccc"}, {"d", "ee", "fff"}},
                      SetCellCase{"cell_of_the_next_row", 1, 2, "", 2, 1, {"a", "bb", "ee"}, {"d", "ee", "fff"}}),
    [](const ::testing::TestParamInfo<SetCellCase>& param) { return std::string(param.param.name); });

TEST(WorkTableTest, ColumnCountDecidesWhichCellsExist) {
    WorkTable table({"A", "B", "C"});
    // One cell more than there are columns; the fourth cannot be read.
    table.appendRow("1\t2\t3\t4");
    EXPECT_EQ(RowCells(table, 1), (Cells{"1", "2", "3"}));
    table.setColumnCount(5);
    EXPECT_EQ(table.columnCount(), 5u);
    // Widening does not bring the surplus "4" back: column 3 reads as empty.
    EXPECT_EQ(RowCells(table, 1), (Cells{"1", "2", "3", "", ""}));
    table.setCell(1, 4, "e");
    // Narrowing drops the cells beyond the new count for good. After widening again "3" and "e"
    // are gone, and so is the header "C".
    table.setColumnCount(2);
    EXPECT_EQ(RowCells(table, 1), (Cells{"1", "2"}));
    EXPECT_EQ(table.cell(1, 2), "");
    table.setColumnCount(5);
    EXPECT_EQ(RowCells(table, 1), (Cells{"1", "2", "", "", ""}));
    EXPECT_EQ(RowCells(table, 0), (Cells{"A", "B", "", "", ""}));
}

TEST(WorkTableTest, ReadsOutsideTheTableAsEmpty) {
    WorkTable table({"A", "B"});
    table.appendRow("1\t2");
    // Row 2 is one past the last row and column 2 one past the last column, the nearest positions
    // outside.
    EXPECT_EQ(table.cell(2, 0), "");
    EXPECT_EQ(table.cell(1, 2), "");
}

// Sorting: each case lists the rows as "tag key1 key2" (the tag in column 0, the keys in columns
// 1 and 2), the rows, key columns and direction of the sort, and the tags in the order expected.
// Many rows, a row longer than any block, rows rewritten by setCell and a copy that goes on
// on its own: every row keeps its own cells.
TEST(WorkTableTest, ManyAndLongRowsKeepTheirCells) {
    WorkTable table({"Type", "X", "Y"});
    // Makes every row different: i = 3 gives "Row3", "21" and "-3".
    const auto rowFor = [](int i) {
        return "Row" + std::to_string(i) + "\t" + std::to_string(i * 7) + "\t-" + std::to_string(i);
    };
    const std::string longCell(200000, 'x');
    // Row 5000 gets a cell of 200000 characters between rows of ordinary length.
    for (int i = 1; i <= 20000; ++i) table.appendRow(i == 5000 ? "Long\t" + longCell : rowFor(i));
    // Rewrites rows 1, 4, 7 and so on. "set4" is longer than the "-4" it replaces, so the new text
    // never fits in the old one's place. Row 5000 is not among them, as 5000 % 3 is 2.
    for (int i = 1; i <= 20000; i += 3) table.setCell(static_cast<std::size_t>(i), 2, "set" + std::to_string(i));
    // Copied after the rewrites, so the copy must carry the changed cells too. Both tables then
    // append a different row at the same index, 20001, which would show if they still shared
    // storage.
    WorkTable copy = table;
    copy.appendRow("Copy\t1\t2");
    table.appendRow("Own\t3\t4");
    for (int i = 1; i <= 20000; ++i) {
        const auto row = static_cast<std::size_t>(i);
        if (i == 5000) {
            EXPECT_EQ(table.cell(row, 1), longCell);
            continue;
        }
        EXPECT_EQ(table.cell(row, 0), "Row" + std::to_string(i)) << i;
        EXPECT_EQ(table.cell(row, 1), std::to_string(i * 7)) << i;
        EXPECT_EQ(table.cell(row, 2), i % 3 == 1 ? "set" + std::to_string(i) : "-" + std::to_string(i)) << i;
        // An assertion instead of an expectation, so that a broken copy stops the test at its
        // first wrong row.
        ASSERT_EQ(copy.rowText(row), table.rowText(row)) << i;
    }
    EXPECT_EQ(RowCells(copy, 20001), (Cells{"Copy", "1", "2"}));
    EXPECT_EQ(RowCells(table, 20001), (Cells{"Own", "3", "4"}));
}

// One sort and its expected outcome. Tags must be unique within a case, because the test uses them
// to find each row's original cells. `first` and `last` are row indexes and both are included; the
// same holds for the key columns.
struct SortCase {
    const char* name;
    std::vector<std::string> rows;  // data rows 1..n, cells separated by TAB
    std::size_t first;
    std::size_t last;
    std::size_t firstKey;
    std::size_t lastKey;
    bool ascending;
    std::vector<std::string> expectedTags;  // column 0 of rows 1..n after the sort
};
class WorkTableSortTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(WorkTableSortTest, SortsWholeRows) {
    const SortCase& c = GetParam();
    WorkTable table({"Tag", "X", "Y"});
    for (const std::string& row : c.rows) table.appendRow(row);
    // The rows as they were, the header included; its "Tag" equals no data tag, so it never
    // matches in the search below.
    std::vector<std::vector<std::string>> before;
    for (std::size_t r = 0; r < table.rowCount(); ++r) before.push_back(RowCells(table, r));

    table.sortRows(c.first, c.last, c.firstKey, c.lastKey, c.ascending);

    // The sort must neither add nor lose rows, nor touch the header.
    ASSERT_EQ(table.rowCount(), c.rows.size() + 1);
    EXPECT_EQ(RowCells(table, 0), (Cells{"Tag", "X", "Y"}));
    std::vector<std::string> tags;
    for (std::size_t r = 1; r < table.rowCount(); ++r) {
        tags.emplace_back(table.cell(r, 0));
        // rows move whole: each tag keeps its own key cells
        for (const auto& original : before) {
            if (original[0] == tags.back()) {
                EXPECT_EQ(RowCells(table, r), original) << tags.back();
            }
        }
    }
    EXPECT_EQ(tags, c.expectedTags);
}

// Keys compare as numbers, column by column: in two_keys, b (1, 9) and d (1, 3) tie on the first
// key, so d comes first, and c (5, -1) goes before a (5, 2). Text without a number counts as 0, so
// b and d tie in that case and keep their order. Ties keep their order when descending too:
// stable_descending gives a, c, e and not e, c, a. Likewise "1.0", "1" and "01" are equal and stay
// a, b, c.
INSTANTIATE_TEST_SUITE_P(
    Orders, WorkTableSortTest,
    ::testing::Values(
        SortCase{"numbers_not_text", {"a\t9", "b\t10", "c\t2", "d\t100"}, 1, 4, 1, 1, true, {"c", "a", "b", "d"}},
        SortCase{"negative_numbers", {"a\t2", "b\t-3", "c\t-10", "d\t0"}, 1, 4, 1, 1, true, {"c", "b", "d", "a"}},
        SortCase{"fractions_and_exponents",
                 {"a\t1.5", "b\t1.25", "c\t1e1", "d\t.5"},
                 1,
                 4,
                 1,
                 1,
                 true,
                 {"d", "b", "a", "c"}},
        SortCase{
            "text_without_number_is_zero", {"a\t1", "b\tx", "c\t-1", "d\t"}, 1, 4, 1, 1, true, {"c", "b", "d", "a"}},
        SortCase{"descending", {"a\t9", "b\t10", "c\t-3"}, 1, 3, 1, 1, false, {"b", "a", "c"}},
        SortCase{"two_keys", {"a\t5\t2", "b\t1\t9", "c\t5\t-1", "d\t1\t3"}, 1, 4, 1, 2, true, {"d", "b", "c", "a"}},
        SortCase{"two_keys_descending",
                 {"a\t5\t2", "b\t1\t9", "c\t5\t-1", "d\t1\t3"},
                 1,
                 4,
                 1,
                 2,
                 false,
                 {"a", "c", "b", "d"}},
        SortCase{"second_key_only", {"a\t5\t2", "b\t1\t9", "c\t5\t-1"}, 1, 3, 2, 2, true, {"c", "a", "b"}},
        SortCase{"stable_ascending",
                 {"a\t1\t0", "b\t0\t0", "c\t1\t0", "d\t0\t0", "e\t1\t0"},
                 1,
                 5,
                 1,
                 2,
                 true,
                 {"b", "d", "a", "c", "e"}},
        SortCase{"stable_descending",
                 {"a\t1\t0", "b\t0\t0", "c\t1\t0", "d\t0\t0", "e\t1\t0"},
                 1,
                 5,
                 1,
                 2,
                 false,
                 {"a", "c", "e", "b", "d"}},
        SortCase{"equal_as_numbers", {"a\t1.0", "b\t1", "c\t01", "d\t0"}, 1, 4, 1, 1, false, {"a", "b", "c", "d"}},
        // rows 2..4 only: row 1 and the end marker keep their places
        SortCase{"sub_range", {"a\t9", "b\t3", "c\t2", "d\t1", "Fin"}, 2, 4, 1, 1, true, {"a", "d", "c", "b", "Fin"}},
        SortCase{"one_row", {"a\t9", "b\t3"}, 2, 2, 1, 1, true, {"a", "b"}},
        SortCase{"reversed_keys_sort_nothing", {"a\t9", "b\t3"}, 1, 2, 2, 1, true, {"a", "b"}}),
    [](const ::testing::TestParamInfo<SortCase>& param) { return std::string(param.param.name); });

// Many rows with few distinct keys, more than a small-range sort handles by insertion alone.
TEST(WorkTableTest, SortKeepsTheOrderOfEqualKeysInLongRanges) {
    for (const bool ascending : {true, false}) {
        WorkTable table({"Tag", "X", "Y"});
        std::vector<std::vector<std::string>> expectedByKey(3);
        for (int i = 0; i < 60; ++i) {
            const std::string tag = "r" + std::to_string(i);
            // 7 leaves remainder 1 when divided by 3, so the keys run 0, 1, 2, 0, 1, 2 and each
            // gets 20 of the 60 rows.
            const int key = (i * 7) % 3;
            table.appendRow(tag + "\t" + std::to_string(key) + "\t0");
            // Tags join their group in the order of the rows, which is the order a stable sort
            // must keep.
            expectedByKey[std::size_t(key)].push_back(tag);
        }
        table.sortRows(1, 60, 1, 2, ascending);
        std::vector<std::string> expected;
        for (int k = 0; k < 3; ++k) {
            // Descending reverses the groups (2, 1, 0) but not the tags inside them.
            const auto& group = expectedByKey[std::size_t(ascending ? k : 2 - k)];
            expected.insert(expected.end(), group.begin(), group.end());
        }
        std::vector<std::string> tags;
        for (std::size_t r = 1; r < table.rowCount(); ++r) tags.emplace_back(table.cell(r, 0));
        EXPECT_EQ(tags, expected) << (ascending ? "ascending" : "descending");
    }
}

}  // namespace
}  // namespace corvane
