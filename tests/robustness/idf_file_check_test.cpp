// The well-formedness check that the fault matrix and the fuzz target rely on: a good file
// passes, and each kind of damage is found.
#include "robustness/idf_file_check.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::testing {
namespace {

// Lines joined with CR LF, each ended by it.
std::string Crlf(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\r\n";
    return text;
}

// headerLine wants exactly this beginning, the three blanks before the date included, and " 1" at
// the end.
const std::string kHeader = "board_file 2.0 \"DAVO CAD rel. 5.0\"   2001/11/20.14:10:18 1";

// Builds a board file that is correct but for what the arguments bring in. Each argument must be
// empty or end with CR LF, because the next marker is put straight behind it.
std::string Board(const std::string& outline, const std::string& holes, const std::string& placement) {
    return ".HEADER\r\n" + kHeader + "\r\ntest_design THOU\r\n.END_HEADER\r\n.BOARD_OUTLINE\r\n.0625\r\n" + outline +
           ".END_BOARD_OUTLINE\r\n.DRILLED_HOLES\r\n" + holes + ".END_DRILLED_HOLES\r\n.PLACEMENT\r\n" + placement +
           ".END_PLACEMENT\r\n";
}

// Loop 0 is a 4 by 3 rectangle that ends on its first vertex; loop 1 is a circle made of two 180
// degree halves.
const std::string kOutline =
    Crlf({"0 0 0 0", "0 4 0 0", "0 4 3 0", "0 0 3 0", "0 0 0 0", "1 1 1 0", "1 2 1 180", "1 1 1 180"});
const std::string kHoles = Crlf({".125 1 .5  NPTH U1", "1.25E-05 -1 2  NPTH BOARD"});
// The blank after each reference designator belongs to the format; ReadPlacement reports a line
// without it.
const std::string kPlacement =
    Crlf({"DIP14 7400 U1 ", "1 .5 90 TOP PLACED", "SO8 LM358[A] U2 ", "-2 1E+07 -0.5 BOTTOM PLACED"});

std::string Library(const std::string& blocks) {
    return ".HEADER\r\nlibrary_file 2.0 \"DAVO CAD rel. 5.0\"   2001/11/20.14:10:19 1\r\n.END_HEADER\r\n" + blocks;
}

const std::string kRectangle = Crlf({".ELECTRICAL", "DIP14 7400 THOU .2", "0 -.05 -.05 0", "0 .75 -.05 0",
                                     "0 .75 .35 0", "0 -.05 .35 0", "0 -.05 -.05 0", ".END_ELECTRICAL"});
const std::string kCircle =
    Crlf({".ELECTRICAL", "RAD0.3 CAP THOU 400", "0 100 0 0", "0 -100 0 180", "0 100 0 180", ".END_ELECTRICAL"});

struct Case {
    const char* name;
    bool board;
    std::string text;
    const char* problem;  // a part of the first problem's text; nullptr: well formed
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class IdfFileCheck : public ::testing::TestWithParam<Case> {};

TEST_P(IdfFileCheck, FindsTheDamage) {
    const Case& c = GetParam();
    const std::vector<std::string> problems = c.board ? BoardFileProblems(c.text) : LibraryFileProblems(c.text);
    if (c.problem == nullptr) {
        // front() is evaluated only when the expectation fails, and then the list has an entry.
        EXPECT_TRUE(problems.empty()) << problems.front();
        return;
    }
    // ASSERT ends the test here, so front() below is not called on an empty list. Only the first
    // problem is compared, since one damage can bring further messages after it.
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems.front().find(c.problem), std::string::npos) << problems.front();
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // Changes the first match only. The text must contain from, because replace() throws
    // std::out_of_range when find() returns npos.
    text.replace(text.find(from), from.size(), to);
    return text;
}

std::string CutAfter(const std::string& text, const std::string& mark) {
    // The mark must occur in the text; npos plus its size would wrap round to a small length.
    return text.substr(0, text.find(mark) + mark.size());
}

// The patterns are chosen so that the first match is the wanted row: "0 0 0 0\r\n1" hits the
// closing row of loop 0, as its opening row is followed by another 0. Some messages come from a
// later line: without ".END_DRILLED_HOLES" the line ".PLACEMENT" is read as a hole, hence the
// complaint about NPTH. The lambda turns each case's name into part of a test name, so names must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, IdfFileCheck,
    ::testing::Values(
        Case{"board_well_formed", true, Board(kOutline, kHoles, kPlacement), nullptr},
        Case{"board_empty_sections", true, Board("", "", ""), nullptr},
        Case{"board_cut_short", true, CutAfter(Board(kOutline, kHoles, kPlacement), ".DRILLED_HOLES\r\n"),
             "should follow"},
        Case{"board_last_line_unended", true, CutAfter(Board(kOutline, kHoles, kPlacement), ".END_PLACEMENT"),
             "no CR LF"},
        Case{"board_bare_line_feed", true, Replace(Board(kOutline, kHoles, kPlacement), "0 4 0 0\r\n", "0 4 0 0\n"),
             "CR or LF"},
        Case{"board_open_loop", true, Board(Replace(kOutline, "0 0 0 0\r\n1", "0 0 1 0\r\n1"), "", ""), "not closed"},
        Case{"board_loop_skipped", true,
             Board(Replace(kOutline, "1 1 1 0\r\n1 2 1 180\r\n1 1 1 180", "2 1 1 0\r\n2 2 1 180\r\n2 1 1 180"), "", ""),
             "where loop 1 should start"},
        Case{"board_outline_field_missing", true, Board(Replace(kOutline, "0 4 3 0", "0 4 3"), "", ""), "3 fields"},
        Case{"board_not_a_number", true, Board(Replace(kOutline, "0 4 3 0", "0 inf 3 0"), "", ""), "not a number"},
        Case{"board_hole_without_owner", true, Board("", Replace(kHoles, "NPTH U1", "NPTH "), ""), "not a name"},
        Case{"board_placement_name_missing", true, Board("", "", Replace(kPlacement, "DIP14 7400 U1 ", "DIP14  U1 ")),
             "not a name"},
        Case{"board_placement_side_missing", true, Board("", "", Replace(kPlacement, "90 TOP", "90 ")), "side"},
        Case{"board_section_end_missing", true, Replace(Board("", "", ""), ".END_DRILLED_HOLES\r\n", ""),
             "without \"  NPTH \""},
        Case{"board_sections_swapped", true,
             CutAfter(Board("", "", ""), ".END_BOARD_OUTLINE\r\n") +
                 Crlf({".PLACEMENT", ".END_PLACEMENT", ".DRILLED_HOLES", ".END_DRILLED_HOLES"}),
             "should stand"},
        Case{"board_text_after_the_end", true, Board("", "", "") + "extra\r\n", "follow the last section"},
        Case{"library_well_formed", false, Library(kRectangle + kCircle), nullptr},
        Case{"library_header_only", false, Library(""), nullptr},
        Case{"library_rectangle_not_closed", false,
             Library(Replace(kRectangle, "0 -.05 -.05 0\r\n.END", "0 -.05 .35 0\r\n.END")), "not closed"},
        Case{"library_circle_not_closed", false, Library(Replace(kCircle, "0 100 0 180", "0 99 0 180")), "not closed"},
        Case{"library_block_not_ended", false, Library(Replace(kCircle, ".END_ELECTRICAL\r\n", "")), "should follow"},
        Case{"library_four_outline_lines", false, Library(Replace(kRectangle, "0 -.05 .35 0\r\n", "")),
             "outline of 4 lines"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Several refused texts miss a single rule: "1E5" lacks the sign, "1E+5" the second exponent
// digit, "4." the fraction, and "1e+05" has a small e. "inf" and "nan" are what the standard
// library prints for values that are not finite.
TEST(IdfNumberText, TakesTheFilesNumberFormOnly) {
    for (const char* good : {"0", "4", "-4", ".0625", "-.5", "0.5", "12345.68", "5E-05", "1.234568E+07", "1E+100"}) {
        EXPECT_TRUE(IsIdfNumberText(good)) << good;
    }
    for (const char* bad : {"", "-", ".", "4.", "1E5", "1E+5", "1e+05", "inf", "nan", "1,5", " 4", "4 ", "--4"}) {
        EXPECT_FALSE(IsIdfNumberText(bad)) << bad;
    }
}

}  // namespace
}  // namespace corvane::testing
