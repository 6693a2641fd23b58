// IDF board and library files as read back: plain data in the units the files declare, every
// item with the line it was read from, and the problems found while reading.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corvane::idfread {

enum class Severity { error, warning };

// Where a finding can be marked on the board picture.
enum class MarkSide { both, top, bottom };
struct Mark {
    double x = 0;
    double y = 0;
    MarkSide side = MarkSide::both;
};

// One problem in one file: its severity, its place, what it concerns ("loop 1", "part U3",
// "header") and one sentence a board designer understands.
struct Finding {
    Severity severity = Severity::error;
    std::string file;
    int line = 0;
    std::string subject;
    std::string text;
    std::optional<Mark> mark;
};

// One record of an outline: the loop label, a point and the included angle in degrees of the
// arc that ends at the point (0 for a straight segment; 360 with the loop's centre as the
// previous point for a full circle).
struct LoopRecord {
    int label = 0;
    double x = 0;
    double y = 0;
    double angle = 0;
    int line = 0;
};

// Consecutive records with the same label, up to the record that returns to the first point.
struct Loop {
    int label = 0;
    std::vector<LoopRecord> records;
    bool closed = false;
};

struct Hole {
    double diameter = 0;
    double x = 0;
    double y = 0;
    std::string plating;
    std::string owner;  // the part's reference designator, BOARD, NOREFDES or PANEL
    int line = 0;
};

struct Placement {
    std::string geometry;    // the package name that matches a library block
    std::string partNumber;  // with the geometry, the key of the library block
    std::string refDes;
    double x = 0;
    double y = 0;
    double mountOffset = 0;  // IDF 3.0 only
    double rotation = 0;     // degrees, counter-clockwise seen from the top
    bool bottom = false;
    std::string status;
    int line = 0;  // the first of its two lines
};

// A section that only the check's structure rules read (keepouts, regions, other outlines,
// notes): its keyword, where it stands, and its lines as fields joined by one blank, so two
// sections can be told the same whatever their spacing.
struct OtherSection {
    std::string keyword;  // in capitals: ".PLACE_KEEPOUT"
    int line = 0;         // the opening line
    int endLine = 0;      // the last line read for it
    std::string content;
};

struct BoardFile {
    std::string path;
    std::string version;  // "2.0" or "3.0"
    std::string name;
    std::string units;  // "MM" or "THOU"
    int unitsLine = 0;
    std::optional<double> thickness;
    int outlineLine = 0;  // the .BOARD_OUTLINE (or .PANEL_OUTLINE) line; 0 without one
    std::vector<Loop> outline;
    std::vector<Hole> holes;
    std::vector<Placement> placements;
    std::vector<OtherSection> otherSections;
};

struct LibraryBlock {
    std::string kind;  // "ELECTRICAL" or "MECHANICAL"
    std::string geometry;
    std::string partNumber;
    std::string units;
    double height = 0;
    std::vector<Loop> loops;
    int line = 0;  // the line with the names and the height
};

struct LibraryFile {
    std::string path;
    std::string version;
    std::vector<LibraryBlock> blocks;
};

// Millimetres per unit of a units word ("MM" 1, "THOU" 0.0254); 1 for any other word.
double MillimetresPerUnit(const std::string& units);

}  // namespace corvane::idfread
