// The comparison of a returned pair with the pair sent: every kind of change alone and all at
// once, the files' rounding told apart from a change whatever the versions and units, inch
// mode, sections the comparison does not read, and references given twice.
#include "idfread/pair_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "idfread/changes_report.h"
#include "idfread/compare_preview.h"
#include "idfread/idf_reader.h"

namespace corvane::idfread {
namespace {

// A board in millimetres, written as either version in either units.
struct MiniPart {
    std::string geometry = "BOX4";
    std::string partNumber = "PART1";
    // The cases fill parts by field name, and such initialisers have to follow the order of
    // declaration; moving a field here can stop them from compiling.
    std::string ref;
    double x = 0;
    double y = 0;
    double rotation = 0;
    bool bottom = false;
    // Written as it stands, except that BoardOf turns PLACED into ECAD for version 3.0, so an
    // untouched part carries the usual word of either version.
    std::string status = "PLACED";
    double offset = 0;  // IDF 3.0 only
};

// Filled by position in the cases, as in {3.2, 5, 75}, where plating and owner keep their
// defaults. Swapping two of the numbers would still compile and give a wrong hole.
struct MiniHole {
    double diameter = 0;
    double x = 0;
    double y = 0;
    std::string plating = "NPTH";
    // Either BOARD or the reference of the part the hole belongs to; BoardOf derives the two extra
    // fields of version 3.0 from it.
    std::string owner = "BOARD";
};

// One line of a loop. The records of a loop share a label and follow each other; a polygon repeats
// its first point to close, while a circle takes two records, the second with an angle of 360 or
// -360.
struct MiniRecord {
    int label = 0;
    double x = 0;
    double y = 0;
    double angle = 0;
};

// Parts refer to a block by geometry and part number together, so a case that renames either on a
// part also adds a block under the new names.
struct MiniBlock {
    std::string geometry = "BOX4";
    std::string partNumber = "PART1";
    double height = 2;
    std::vector<MiniRecord> loop{{0, -2, -1, 0}, {0, 2, -1, 0}, {0, 2, 1, 0}, {0, -2, 1, 0}, {0, -2, -1, 0}};
};

// The cases reach into these lists by position. In the outline, records 0 to 4 are the board, 5 to
// 9 the square cutout and 10 to 11 the round one; among the parts U1 is 0, U2 is 1 and J1 is 2.
// Reordering the defaults changes what the cases do.
struct MiniPair {
    double thickness = 1.6;
    // A 100 x 80 board counter-clockwise, a 10 x 10 cutout and a round one clockwise.
    std::vector<MiniRecord> outline{{0, 0, 0, 0},   {0, 100, 0, 0}, {0, 100, 80, 0}, {0, 0, 80, 0},
                                    {0, 0, 0, 0},   {1, 50, 50, 0}, {1, 50, 60, 0},  {1, 60, 60, 0},
                                    {1, 60, 50, 0}, {1, 50, 50, 0}, {2, 80, 20, 0},  {2, 83, 20, -360}};
    // The last hole belongs to J1 and lies 1.27 mm to the right of it, at (21.27, 20) for the part
    // at (20, 20). The cases that move or remove J1 count on that distance and on the hole being
    // last.
    std::vector<MiniHole> holes{{3.2, 5, 5}, {3.2, 95, 5}, {1.0, 21.27, 20.0, "PTH", "J1"}};
    std::vector<MiniPart> parts{{.ref = "U1", .x = 20.3, .y = 40.1, .rotation = 33.3},
                                {.ref = "U2", .x = 40, .y = 20, .rotation = 90, .bottom = true},
                                {.ref = "J1", .x = 20, .y = 20}};
    std::vector<MiniBlock> blocks{MiniBlock{}};
    std::string sections;  // written as they are, after the outline
};

// How a pair is written: the version, the units and the decimals, as MCAD tools round.
struct Form {
    // Compared as text with "3.0"; another value is written with the layout of version 2.0.
    const char* version = "2.0";
    const char* units = "MM";
    // Applies to lengths. Angles are written with three decimals in each form.
    int decimals = 4;
    bool inches = false;  // THOU in the header, inches in the values
};

// Writes a plain decimal without exponent. The largest double has 309 digits before the point, so
// the buffer of 400 leaves room for the sign, the point and the few decimals used here.
std::string Num(double value, int decimals) {
    char text[400];
    std::string out(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr);
    // Zeros are cut only behind a decimal point, so "20.000" becomes "20" while a value written
    // without decimals, such as "100", keeps its zeros.
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    // A small negative value can round to "-0.000", which the trimming leaves as "-0".
    return out == "-0" ? "0" : out;
}

double PerMm(const Form& form) {
    // Has to come before the units are looked at: inch mode still has THOU in its header, and the
    // test below would scale its values a thousand times too large.
    if (form.inches) return 1 / 25.4;
    // The units are a plain character pointer; the string makes this compare the text, not the
    // address.
    return std::string(form.units) == "THOU" ? 1 / 0.0254 : 1;
}

// Converts first and rounds afterwards, so the error is that of the written units. 20.3 mm is
// 799.2126 thou, is written as 799.2 and reads back as 20.29968 mm.
std::string Length(double mm, const Form& form) { return Num(mm * PerMm(form), form.decimals); }

std::string Loop(const std::vector<MiniRecord>& loop, const Form& form) {
    std::string text;
    for (const MiniRecord& r : loop) {
        text +=
            std::to_string(r.label) + " " + Length(r.x, form) + " " + Length(r.y, form) + " " + Num(r.angle, 3) + "\n";
    }
    return text;
}

// The version changes more than the number in the header: 3.0 adds the section owner, two more
// fields on each hole and the mounting offset on each part. In the 2.0 layout the offset is
// dropped, so a part's offset is lost when the pair is written that way.
std::string BoardOf(const MiniPair& pair, const Form& form) {
    const bool v3 = std::string(form.version) == "3.0";
    const std::string owner = v3 ? " MCAD" : "";
    std::string text = ".HEADER\n" + std::string(v3 ? "BOARD_FILE" : "board_file") + " " + form.version +
                       " \"Test\" 2026/12/18.10:00:00 1\ntest_board " + form.units + "\n.END_HEADER\n";
    // The extra sections are inserted unchanged, so their text has to end in a line break and use
    // the units of the form the pair is written in.
    text += ".BOARD_OUTLINE" + owner + "\n" + Length(pair.thickness, form) + "\n" + Loop(pair.outline, form) +
            ".END_BOARD_OUTLINE\n" + pair.sections + ".DRILLED_HOLES\n";
    for (const MiniHole& h : pair.holes) {
        // A hole of the board becomes a mounting hole and any other a pin, which brings the line
        // to the seven fields of version 3.0.
        text += Length(h.diameter, form) + " " + Length(h.x, form) + " " + Length(h.y, form) + " " + h.plating + " " +
                h.owner + (v3 ? (h.owner == "BOARD" ? " MTG ECAD" : " PIN ECAD") : "") + "\n";
    }
    text += ".END_DRILLED_HOLES\n.PLACEMENT\n";
    for (const MiniPart& p : pair.parts) {
        const std::string status = v3 && p.status == "PLACED" ? "ECAD" : p.status;
        text += p.geometry + " " + p.partNumber + " " + p.ref + "\n" + Length(p.x, form) + " " + Length(p.y, form) +
                (v3 ? " " + Length(p.offset, form) : "") + " " + Num(p.rotation, 3) + " " +
                (p.bottom ? "BOTTOM" : "TOP") + " " + status + "\n";
    }
    return text + ".END_PLACEMENT\n";
}

// Each block names its own units. In inch mode that word is THOU over values in inches, the same
// contradiction as in the board.
std::string LibraryOf(const MiniPair& pair, const Form& form) {
    const bool v3 = std::string(form.version) == "3.0";
    std::string text = ".HEADER\n" + std::string(v3 ? "LIBRARY_FILE" : "library_file") + " " + form.version +
                       " \"Test\" 2026/12/18.10:00:00 1\n.END_HEADER\n";
    for (const MiniBlock& b : pair.blocks) {
        text += ".ELECTRICAL\n" + b.geometry + " " + b.partNumber + " " + form.units + " " + Length(b.height, form) +
                "\n" + Loop(b.loop, form) + ".END_ELECTRICAL\n";
    }
    return text;
}

// Takes the two files as text, and name is used just for the file names in findings and reports:
// "sent" gives sent.BRD and sent.LIB.
CheckedFiles Read(const std::string& board, const std::string& library, const std::string& name) {
    CheckedFiles files;
    ReadResult<BoardFile> readBoard = ReadBoardFile(board, name + ".BRD");
    ReadResult<LibraryFile> readLibrary = ReadLibraryFile(library, name + ".LIB");
    // The files move into the result before the check runs, so the check sees the same objects
    // that the comparison is given later.
    files.board = std::move(readBoard.file);
    files.library = std::move(readLibrary.file);
    std::vector<Finding> findings = std::move(readBoard.findings);
    findings.insert(findings.end(), readLibrary.findings.begin(), readLibrary.findings.end());
    // The reader's findings, the board's before the library's, are handed to the check along with
    // the files, so that problems of reading are not lost on the way.
    files.result = CheckIdfFiles(files.board, files.libraryFile(), std::move(findings));
    return files;
}

CheckedFiles Write(const MiniPair& pair, const Form& form, const std::string& name) {
    return Read(BoardOf(pair, form), LibraryOf(pair, form), name);
}

// "kind ref" (or "kind subject" for the board's changes), sorted.
std::vector<std::string> KindsOf(const PairComparison& comparison) {
    // Repeats are kept, so a change reported twice makes the list differ from the expected one.
    std::vector<std::string> kinds;
    for (const Change& change : comparison.changes) {
        kinds.push_back(std::string(ChangeKindName(change.kind)) + " " +
                        (change.ref.empty() ? change.subject : change.ref));
    }
    // Sorting frees the tests from the order in which the comparison reports; the expected lists
    // have to be written in sorted order themselves.
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

// MCAD's usual answer: IDF 3.0 in millimetres, three decimals.
constexpr Form kMcadForm{"3.0", "MM", 3, false};

struct ChangeCase {
    const char* name;
    // Gets a fresh default pair, so the cases do not see each other's edits.
    std::function<void(MiniPair&)> change;  // made to the returned pair
    std::vector<std::string> expected;      // as KindsOf gives them
};

class PairChangeTest : public ::testing::TestWithParam<ChangeCase> {};

// Sent as Corvane writes in thou (one decimal), returned as MCAD writes: rounding is no change,
// every change is found once.
TEST_P(PairChangeTest, FindsExactlyTheChangeMade) {
    const MiniPair sentPair;
    MiniPair returnedPair;
    GetParam().change(returnedPair);
    const CheckedFiles sent = Write(sentPair, Form{"2.0", "THOU", 1, false}, "sent");
    const CheckedFiles returned = Write(returnedPair, kMcadForm, "returned");
    // A pair with errors would compare something other than the board meant, so the test stops
    // here, on either side, before comparing.
    ASSERT_EQ(sent.result.errors, 0) << sent.result.findings.front().text;
    ASSERT_EQ(returned.result.errors, 0) << returned.result.findings.front().text;
    // Equality of the whole lists checks both directions: a missing change fails, and so does one
    // too many.
    EXPECT_EQ(KindsOf(ComparePairs(sent, returned, CompareTolerance{})), GetParam().expected);
}

MiniPart& Part(MiniPair& pair, const std::string& ref) {
    // The result is dereferenced without a test for the end, so the reference has to exist. With a
    // repeated reference it is the first part that is returned.
    return *std::find_if(pair.parts.begin(), pair.parts.end(), [&](const MiniPart& p) { return p.ref == ref; });
}

// The two cases about rounding sit on either side of the default 0.005 mm. U1's y of 40.1 mm is
// sent as 1578.7 thou, which is 40.09898 mm. Adding 0.002 returns 40.102, about 0.003 away and no
// move; adding 0.008 returns 40.108, about 0.009 away and a move.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PairChangeTest,
    ::testing::Values(
        ChangeCase{"nothing", [](MiniPair&) {}, {}},
        ChangeCase{"moved", [](MiniPair& p) { Part(p, "U1").x += 2.5; }, {"moved U1"}},
        ChangeCase{"moved_just_beyond_rounding", [](MiniPair& p) { Part(p, "U1").y += 0.008; }, {"moved U1"}},
        ChangeCase{"rounding_is_no_move", [](MiniPair& p) { Part(p, "U1").y += 0.002; }, {}},
        ChangeCase{"turned", [](MiniPair& p) { Part(p, "U2").rotation = 180; }, {"turned U2"}},
        // 359.995 degrees is 0.005 from 0: the same orientation.
        ChangeCase{"turned_round_to_the_same", [](MiniPair& p) { Part(p, "J1").rotation = 359.995; }, {}},
        ChangeCase{"other_side", [](MiniPair& p) { Part(p, "U1").bottom = true; }, {"side U1"}},
        ChangeCase{"removed", [](MiniPair& p) { p.parts.erase(p.parts.begin() + 1); }, {"removed U2"}},
        ChangeCase{"added", [](MiniPair& p) { p.parts.push_back({.ref = "U9", .x = 70, .y = 70}); }, {"added U9"}},
        ChangeCase{"status_mcad", [](MiniPair& p) { Part(p, "U1").status = "MCAD"; }, {"status U1"}},
        ChangeCase{"status_fixed", [](MiniPair& p) { Part(p, "U2").status = "FIXED"; }, {"status U2"}},
        ChangeCase{"package",
                   [](MiniPair& p) {
                       // The new block has the same body as the old one, so the changed package is
                       // the one difference expected; neither height nor outline may be reported.
                       Part(p, "U1").geometry = "BOX4W";
                       MiniBlock wide;
                       wide.geometry = "BOX4W";
                       p.blocks.push_back(wide);
                   },
                   {"package U1"}},
        ChangeCase{"package_with_another_body",
                   [](MiniPair& p) {
                       // Here the body differs too, 5 mm high against 2, and the same swap gives
                       // two changes.
                       Part(p, "U1").partNumber = "PART2";
                       MiniBlock tall;
                       tall.partNumber = "PART2";
                       tall.height = 5;
                       p.blocks.push_back(tall);
                   },
                   {"height U1", "package U1"}},
        // Every part of the block changes with it.
        ChangeCase{"height", [](MiniPair& p) { p.blocks[0].height = 2.5; }, {"height J1", "height U1", "height U2"}},
        ChangeCase{"outline",
                   [](MiniPair& p) { p.blocks[0].loop[1].x = p.blocks[0].loop[2].x = 3; },
                   {"outline J1", "outline U1", "outline U2"}},
        // The same outline begun at another corner and run the other way is no change.
        ChangeCase{"outline_begun_elsewhere",
                   [](MiniPair& p) {
                       // The corners are those of the default loop, but it starts at (2, 1)
                       // instead of (-2, -1) and runs clockwise.
                       p.blocks[0].loop = {{0, 2, 1, 0}, {0, 2, -1, 0}, {0, -2, -1, 0}, {0, -2, 1, 0}, {0, 2, 1, 0}};
                   },
                   {}},
        ChangeCase{"offset", [](MiniPair& p) { Part(p, "U1").offset = 1.2; }, {"offset U1"}},
        ChangeCase{"board_outline_corner", [](MiniPair& p) { p.outline[2].x = 110; }, {"board-outline loop 0"}},
        ChangeCase{"cutout_removed",
                   [](MiniPair& p) { p.outline.erase(p.outline.begin() + 5, p.outline.begin() + 10); },
                   {"board-outline loop 1"}},
        ChangeCase{"cutout_added",
                   [](MiniPair& p) {
                       p.outline.insert(p.outline.end(), {{3, 10, 60, 0}, {3, 12, 60, -360}});
                   },
                   {"board-outline loop 3"}},
        ChangeCase{"cutout_grown", [](MiniPair& p) { p.outline[11].x = 84; }, {"board-outline loop 2"}},
        // MCAD numbers the cutouts its own way and writes them in another order.
        ChangeCase{"cutouts_in_another_order",
                   [](MiniPair& p) {
                       // Built apart from p.outline, because the square's records are still read
                       // from there. The round cutout becomes loop 1 and the square loop 2, so
                       // pairing loops by their labels would report two changes.
                       std::vector<MiniRecord> outline(p.outline.begin(), p.outline.begin() + 5);
                       outline.push_back({1, 80, 20, 0});
                       outline.push_back({1, 83, 20, -360});
                       for (int i = 5; i < 10; ++i) outline.push_back({2, p.outline[i].x, p.outline[i].y, 0});
                       p.outline = outline;
                   },
                   {}},
        ChangeCase{"thickness", [](MiniPair& p) { p.thickness = 1.0; }, {"thickness board"}},
        ChangeCase{"hole_added",
                   [](MiniPair& p) {
                       p.holes.push_back({3.2, 5, 75});
                   },
                   {"hole-added hole of BOARD"}},
        ChangeCase{"hole_removed", [](MiniPair& p) { p.holes.erase(p.holes.begin()); }, {"hole-removed hole of BOARD"}},
        ChangeCase{"hole_moved", [](MiniPair& p) { p.holes[1].x = 90; }, {"hole-moved hole of BOARD"}},
        // A part's hole goes where its part takes it: only the part is said to move.
        ChangeCase{"part_with_its_hole",
                   [](MiniPair& p) {
                       // At 0 degrees the hole is 1.27 mm along x from J1. Turned by 90 degrees
                       // that becomes 1.27 mm along y, and from the new place (30, 20) it gives
                       // (30, 21.27), the position written for the hole.
                       Part(p, "J1").x = 30;
                       Part(p, "J1").rotation = 90;
                       p.holes[2] = {1.0, 30, 21.27, "PTH", "J1"};
                   },
                   {"moved J1", "turned J1"}},
        ChangeCase{"part_moved_without_its_hole", [](MiniPair& p) { Part(p, "J1").x = 30; }, {"moved J1"}},
        ChangeCase{"keepout",
                   [](MiniPair& p) {
                       // The section is written in millimetres with an owner word because the
                       // returned pair has the 3.0 form.
                       p.sections =
                           ".PLACE_KEEPOUT MCAD\nTOP 0\n0 10 10 0\n0 20 10 0\n0 20 20 0\n0 10 10 0\n"
                           ".END_PLACE_KEEPOUT\n";
                   },
                   {"not-compared .PLACE_KEEPOUT"}},
        ChangeCase{"all_at_once",
                   [](MiniPair& p) {
                       Part(p, "U1").x += 1;
                       Part(p, "U1").rotation = 0;
                       Part(p, "U1").status = "MCAD";
                       Part(p, "U2").bottom = false;
                       // Position 2 is J1, and the last hole is J1's. Both have to go before H1
                       // and the new board hole are appended, or the wrong entries would be
                       // removed.
                       p.parts.erase(p.parts.begin() + 2);
                       p.holes.pop_back();
                       p.parts.push_back({.ref = "H1", .x = 90, .y = 70});
                       p.holes.push_back({3.2, 50, 75});
                       p.thickness = 2;
                       p.outline[1].x = 101;
                       // The block is shared by each part, yet the height is expected for U1 and
                       // U2 alone: J1 is gone and H1 is new, so neither has a counterpart to
                       // compare with.
                       p.blocks[0].height = 3;
                   },
                   {"added H1", "board-outline loop 0", "height U1", "height U2", "hole-added hole of BOARD",
                    "hole-removed hole of J1", "moved U1", "removed J1", "side U2", "status U1", "thickness board",
                    "turned U1"}}),
    [](const auto& named) { return std::string(named.param.name); });

// J1's hole: removed with its part, it is not a change of its own.
TEST(PairCompare, HoleOfARemovedPartIsRemovedWithIt) {
    MiniPair returnedPair;
    // J1 and its hole are the last entries of their lists.
    returnedPair.parts.pop_back();
    returnedPair.holes.pop_back();
    const PairComparison comparison =
        ComparePairs(Write(MiniPair{}, Form{}, "sent"), Write(returnedPair, kMcadForm, "returned"), CompareTolerance{});
    // The hole is listed: MCAD took it away, and nothing else says so.
    EXPECT_EQ(KindsOf(comparison), (std::vector<std::string>{"hole-removed hole of J1", "removed J1"}));
}

struct FormCase {
    const char* name;
    Form sent;
    Form returned;
};

class PairFormTest : public ::testing::TestWithParam<FormCase> {};

// The same board in any version and units, rounded as the tools round, is no change.
TEST_P(PairFormTest, RoundingIsNoChange) {
    const MiniPair pair;
    const CheckedFiles sent = Write(pair, GetParam().sent, "sent");
    const CheckedFiles returned = Write(pair, GetParam().returned, "returned");
    ASSERT_EQ(returned.result.errors, 0);
    const PairComparison comparison = ComparePairs(sent, returned, CompareTolerance{});
    EXPECT_EQ(KindsOf(comparison), std::vector<std::string>{});
    const bool inches = GetParam().sent.inches || GetParam().returned.inches;
    // One note is expected even if just one side is in inch mode, and none otherwise, so notes of
    // other kinds fail the test as well.
    EXPECT_EQ(comparison.notes.size(), inches ? 1u : 0u);
    if (inches) {
        EXPECT_NE(comparison.notes.front().find("inch mode"), std::string::npos);
    }
}

// The inch forms put THOU in the header over values a thousand times smaller: the 1.6 mm thickness
// is written as 0.062992 where true thou would be 63. The comparison has to recognise this from
// the values, or the whole board would seem to have shrunk.
INSTANTIATE_TEST_SUITE_P(Forms, PairFormTest,
                         ::testing::Values(FormCase{"thou_to_mm_3", Form{"2.0", "THOU", 1}, kMcadForm},
                                           FormCase{"mm_to_thou_2", Form{"2.0", "MM", 4}, Form{"2.0", "THOU", 1}},
                                           FormCase{"inches_to_mm_3", Form{"2.0", "THOU", 6, true}, kMcadForm},
                                           FormCase{"mm_to_inches", Form{"2.0", "MM", 4}, Form{"2.0", "THOU", 6, true}},
                                           FormCase{"mm_3_to_mm_3", kMcadForm, kMcadForm}),
                         [](const auto& named) { return std::string(named.param.name); });

TEST(PairCompare, ToleranceDecidesWhatIsAMove) {
    MiniPair returnedPair;
    // Both pairs are written in millimetres with four decimals, so the 0.05 survives exactly: ten
    // times the default tolerance, but below the 0.06 given in the second comparison.
    Part(returnedPair, "U1").x += 0.05;
    const CheckedFiles sent = Write(MiniPair{}, Form{}, "sent");
    const CheckedFiles returned = Write(returnedPair, Form{}, "returned");
    EXPECT_EQ(KindsOf(ComparePairs(sent, returned, CompareTolerance{})), std::vector<std::string>{"moved U1"});
    EXPECT_EQ(KindsOf(ComparePairs(sent, returned, CompareTolerance{0.06, 0.01})), std::vector<std::string>{});
}

// A reference given twice pairs its parts in the files' order, and says so.
TEST(PairCompare, RepeatedReferencesPairInOrder) {
    MiniPair sentPair;
    sentPair.parts.push_back({.ref = "U1", .x = 70, .y = 60});
    MiniPair returnedPair = sentPair;
    returnedPair.parts.back().x = 75;
    // The first U1 pairs with its unmoved counterpart, the second is 5 mm off, from 70 to 75, and
    // this third one finds no partner left and counts as added.
    returnedPair.parts.push_back({.ref = "U1", .x = 10, .y = 60});
    const PairComparison comparison =
        ComparePairs(Write(sentPair, Form{}, "sent"), Write(returnedPair, kMcadForm, "returned"), CompareTolerance{});
    EXPECT_EQ(KindsOf(comparison), (std::vector<std::string>{"added U1", "moved U1"}));
    ASSERT_EQ(comparison.notes.size(), 1u);
    EXPECT_EQ(comparison.notes[0],
              "The reference U1 stands for 2 parts in the sent board and 3 in the returned one: they are paired in the "
              "files' order.");
}

// The lines as printed, in mm and in the sent file's units, and the same as JSON.
TEST(PairCompare, ReportsSayFromWhereToWhereAndByHowMuch) {
    MiniPair returnedPair;
    Part(returnedPair, "U1").x = 22.8;
    Part(returnedPair, "U1").rotation = 303.3;
    ComparedPairs pairs{
        Write(MiniPair{}, Form{"2.0", "THOU", 1}, "sent"), Write(returnedPair, kMcadForm, "returned"), {}};
    // The comparison is filled in afterwards from the files the struct already holds, and the
    // report writers take files and changes together from it.
    pairs.comparison = ComparePairs(pairs.sent, pairs.returned, CompareTolerance{});
    std::ostringstream text;
    WriteChangesText(pairs, text);
    EXPECT_NE(text.str().find("returned.BRD:26: moved: part U1: Moved 2.500 mm, from (20.300, 40.099) to (22.800, "
                              "40.100); as sent: 98.4 thou, from (799.2, 1578.7) to (897.6, 1578.7).\n"),
              std::string::npos)
        << text.str();
    // From 33.3 to 303.3 is 270 degrees one way and 90 the other; the report gives the shorter
    // turn with its sign.
    EXPECT_NE(text.str().find("returned.BRD:26: turned: part U1: Turned from 33.30 to 303.30 degrees, by -90.00.\n"),
              std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find("compare: 2 changes (tolerance 0.005 mm, 0.01 degrees)\n"), std::string::npos);

    std::ostringstream json;
    WriteChangesJson(pairs, json);
    const nlohmann::json document = nlohmann::json::parse(json.str());
    ASSERT_EQ(document["changes"].size(), 2u);
    const nlohmann::json& moved = document["changes"][0];
    EXPECT_EQ(moved["kind"], "moved");
    EXPECT_EQ(moved["ref"], "U1");
    EXPECT_EQ(moved["line"], 26);
    // The start is 20.29968 mm after rounding to thou, so the distance is 2.50032 and needs some
    // room; the new x below comes straight from a file in millimetres and is held to 1e-9.
    EXPECT_NEAR(moved["by"].get<double>(), 2.5, 0.003);
    EXPECT_NEAR(moved["to"]["x"].get<double>(), 22.8, 1e-9);
    EXPECT_EQ(document["changes"][1]["by"], -90);
    EXPECT_EQ(document["sentBoard"], "sent.BRD");
}

// Every amount said in the sent file's units is converted, not only the places.
TEST(PairCompare, AmountsInTheSentUnits) {
    MiniPair returnedPair;
    returnedPair.thickness = 2.0;
    returnedPair.blocks[0].height = 4.6;
    // The sent form is version 2.0, which has no offset field, so the change is expected to start
    // from 0.
    Part(returnedPair, "J1").offset = 0.5;
    ComparedPairs pairs{
        Write(MiniPair{}, Form{"2.0", "THOU", 1}, "sent"), Write(returnedPair, kMcadForm, "returned"), {}};
    pairs.comparison = ComparePairs(pairs.sent, pairs.returned, CompareTolerance{});
    std::ostringstream text;
    WriteChangesText(pairs, text);
    // The old height reads 1.999 because 2 mm is sent as 78.7 thou, or 1.99898 mm. The difference
    // is taken before rounding for print: 2.60102 mm is 102.4 thou.
    for (const char* line :
         {"thickness: board: The thickness changed from 1.600 to 2.000 mm, by +0.400; as sent: from 63.0 to 78.7 "
          "thou, by +15.7.\n",
          "height: part U1: Its height changed from 1.999 to 4.600 mm, by +2.601; as sent: from 78.7 to 181.1 thou, "
          "by +102.4.\n",
          "offset: part J1: The mounting offset changed from 0.000 to 0.500 mm; as sent: from 0.0 to 19.7 thou.\n"}) {
        EXPECT_NE(text.str().find(line), std::string::npos) << line << "\nin\n" << text.str();
    }
}

// Numbers at the ends of a double's range are reported, never a broken document.
TEST(PairCompare, HugeNumbersStayValidJson) {
    MiniPair returnedPair;
    Part(returnedPair, "U1").x = 1e300;
    // Written in thou this is about -3.9e307, still inside a double's range of about 1.8e308. Ten
    // times more would overflow to infinity before it reached the file.
    returnedPair.holes[0].x = -1e306;
    ComparedPairs pairs{Write(MiniPair{}, Form{}, "sent"), Write(returnedPair, Form{"2.0", "THOU", 1}, "returned"), {}};
    pairs.comparison = ComparePairs(pairs.sent, pairs.returned, CompareTolerance{});
    EXPECT_EQ(KindsOf(pairs.comparison), (std::vector<std::string>{"hole-moved hole of BOARD", "moved U1"}));
    std::ostringstream json, text;
    WriteChangesJson(pairs, json);
    WriteChangesText(pairs, text);
    const nlohmann::json document = nlohmann::json::parse(json.str());
    // The value went to thou and back, and neighbouring doubles near 1e300 are about 1e284 apart,
    // so an absolute margin of ordinary size would demand exact equality.
    EXPECT_NEAR(document["changes"][1]["to"]["x"].get<double>(), 1e300, 1e290);
    // Just the leading digits are compared, since the later ones depend on the rounding of the
    // conversion.
    EXPECT_NE(text.str().find("moved: part U1: Moved 10000000000000000"), std::string::npos) << text.str();
    EXPECT_FALSE(CompareSvg(pairs).empty());
}

// The picture marks each change: the old place dashed, the number of each change.
TEST(PairCompare, PictureDrawsTheChanges) {
    MiniPair returnedPair;
    Part(returnedPair, "U1").x = 60;
    // With J1 and its hole removed and U1 moved there are three changes, which the numbered titles
    // below rely on.
    returnedPair.parts.pop_back();
    returnedPair.holes.pop_back();
    ComparedPairs pairs{Write(MiniPair{}, Form{}, "sent"), Write(returnedPair, kMcadForm, "returned"), {}};
    pairs.comparison = ComparePairs(pairs.sent, pairs.returned, CompareTolerance{});
    ASSERT_EQ(pairs.comparison.changes.size(), 3u);
    const std::string svg = CompareSvg(pairs);
    EXPECT_NE(svg.find("<title>test_board as returned, compared with the pair sent</title>"), std::string::npos);
    EXPECT_NE(svg.find("stroke-dasharray"), std::string::npos);
    EXPECT_NE(svg.find("<title>1. "), std::string::npos);
    EXPECT_NE(svg.find("<title>3. "), std::string::npos);
    EXPECT_NE(svg.find("Compared with the pair sent, sent.BRD (IDF 2.0): 3 changes"), std::string::npos);
    // The moved part's arrow ends at its new place in the top view.
    const PreviewLayout layout = LayoutComparePreview(pairs);
    // U1 lies on the top side, and false asks for that view.
    const PreviewView top = PreviewViewOf(layout, false);
    std::string end;
    // Formatting the expected point with the drawing's own helper makes the decimals agree, so the
    // search below depends on the place and not on how numbers are written.
    AppendSvgPoint(end, top.x(60), top.y(40.1));
    EXPECT_NE(svg.find("L" + end + "M"), std::string::npos) << end;
}

}  // namespace
}  // namespace corvane::idfread
