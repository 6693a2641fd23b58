/*
 * Checks the shape of a board or library file line by line and returns the problems as texts.
 * FileReader splits the text and keeps the reading position and the problem list, which the Read
 * functions share by reference. The board's section readers stop before the end marker, which
 * BoardFileProblems then expects itself, while ReadElectrical takes its own. Reading mostly goes
 * on after a problem, so one damaged line can bring several messages. Lines and fields are views
 * into the caller's text, which must stay alive during the check.
 */
#include "robustness/idf_file_check.h"

#include <cstddef>

namespace corvane::testing {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsIntegerText(std::string_view text) {
    if (!text.empty() && text[0] == '-') text.remove_prefix(1);
    if (text.empty()) return false;
    for (char c : text) {
        if (!IsDigit(c)) return false;
    }
    return true;
}

// The fields of a line, split at every single blank (two blanks give an empty field).
std::vector<std::string_view> Fields(std::string_view line) {
    // An empty line gives one empty field, so the result has at least one entry. "DIP14  U1" gives
    // "DIP14", "" and "U1", which lets a caller point at the missing field.
    std::vector<std::string_view> fields;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t blank = line.find(' ', begin);
        fields.push_back(line.substr(begin, blank == std::string_view::npos ? std::string_view::npos : blank - begin));
        if (blank == std::string_view::npos) return fields;
        begin = blank + 1;
    }
}

// A name field: not empty, and no blank, control character or line break in it.
bool IsNameField(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        // Without the cast, bytes above 127 would be negative where char is signed and would be
        // refused as control characters.
        const auto code = static_cast<unsigned char>(c);
        if (code <= 32 || code == 127) return false;
    }
    return true;
}

// Walks the lines of a file and writes down what is wrong with them.
class FileReader {
public:
    explicit FileReader(std::string_view text) {
        if (text.empty()) {
            problem("the file is empty");
            return;
        }
        // The size test comes first because size() - 2 would wrap round for a single character.
        // Reading goes on, and an unended last line is still taken as a line below.
        if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") problem("the last line has no CR LF");
        std::size_t begin = 0;
        while (begin < text.size()) {
            std::size_t end = text.find("\r\n", begin);
            if (end == std::string_view::npos) end = text.size();
            const std::string_view line = text.substr(begin, end - begin);
            if (line.find_first_of("\r\n") != std::string_view::npos) {
                m_problems.push_back("line " + std::to_string(m_lines.size() + 1) + ": a CR or LF inside the line");
            }
            m_lines.push_back(line);
            begin = end + 2;
        }
    }

    bool atEnd() const { return m_next >= m_lines.size(); }
    std::string_view peek() const { return atEnd() ? std::string_view() : m_lines[m_next]; }
    std::string_view take() { return atEnd() ? std::string_view() : m_lines[m_next++]; }
    std::size_t lineNumber() const { return m_next; }  // of the line last taken

    // The next line must be exactly `expected`.
    bool expect(std::string_view expected) {
        if (atEnd()) {
            problem("the file ends where \"" + std::string(expected) + "\" should follow");
            return false;
        }
        // The line is used up even when it is the wrong one, so the next check looks at the line
        // after it.
        const std::string_view line = take();
        if (line == expected) return true;
        problem("\"" + std::string(line) + "\" where \"" + std::string(expected) + "\" should stand");
        return false;
    }

    void problem(const std::string& text) {
        // m_next is the index of the next line and therefore the 1-based number of the line last
        // taken; at 0 nothing has been taken and no number is given.
        m_problems.push_back(m_next == 0 ? text : "line " + std::to_string(m_next) + ": " + text);
    }
    void number(std::string_view field, const char* what) {
        if (!IsIdfNumberText(field)) problem(std::string(what) + " \"" + std::string(field) + "\" is not a number");
    }
    void integer(std::string_view field, const char* what) {
        if (!IsIntegerText(field)) problem(std::string(what) + " \"" + std::string(field) + "\" is not an integer");
    }
    void name(std::string_view field, const char* what) {
        if (!IsNameField(field)) problem(std::string(what) + " \"" + std::string(field) + "\" is not a name");
    }
    // The header line: the file kind, "2.0", the quoted system, three blanks, the date, " 1".
    void headerLine(std::string_view kind) {
        const std::string prefix = std::string(kind) + " 2.0 \"DAVO CAD rel. 5.0\"   ";
        const std::string_view line = take();
        // The length test must stand before the last one, which computes size() - 2. The + 3 asks
        // for at least one character of date before " 1"; the date itself is not looked at.
        if (line.substr(0, prefix.size()) != prefix || line.size() < prefix.size() + 3 ||
            line.substr(line.size() - 2) != " 1") {
            problem("\"" + std::string(line) + "\" is not the " + std::string(kind) + " header line");
        }
    }

    std::vector<std::string> done() {
        if (!atEnd()) {
            // Moved to the end, so the message carries the number of the file's last line, not of
            // the first surplus one.
            m_next = m_lines.size();
            problem("lines follow the last section");
        }
        return std::move(m_problems);
    }

private:
    std::vector<std::string_view> m_lines;
    std::size_t m_next = 0;
    std::vector<std::string> m_problems;
};

// Outline rows: loop label, X, Y, angle; loops numbered 0, 1, 2 ..., each starting with angle 0
// and ending on its first vertex.
void ReadOutline(FileReader& in) {
    long long expectedLoop = 0;
    std::string_view loopLabel;
    std::string_view firstX, firstY, lastX, lastY;
    std::size_t loopRows = 0;
    auto closeLoop = [&]() {
        if (loopRows == 0) return;
        if (loopRows < 2) in.problem("loop " + std::string(loopLabel) + " has a single vertex");
        // Vertices are compared as text, so ".5" and "0.5" would count as different points.
        if (lastX != firstX || lastY != firstY) in.problem("loop " + std::string(loopLabel) + " is not closed");
        loopRows = 0;
        ++expectedLoop;
    };
    while (!in.atEnd() && in.peek() != ".END_BOARD_OUTLINE") {
        const std::vector<std::string_view> f = Fields(in.take());
        if (f.size() != 4) {
            in.problem("an outline line with " + std::to_string(f.size()) + " fields");
            continue;
        }
        in.integer(f[0], "loop label");
        in.number(f[1], "X");
        in.number(f[2], "Y");
        in.integer(f[3], "angle");
        // closeLoop sets loopRows to 0, which makes the next test start the new loop with this
        // row.
        if (loopRows > 0 && f[0] != loopLabel) closeLoop();
        if (loopRows == 0) {
            loopLabel = f[0];
            firstX = f[1];
            firstY = f[2];
            // expectedLoop counts the loops and is not taken from the labels: with labels 0, 2, 3
            // both the 2 (1 expected) and the 3 (2 expected) are reported.
            if (f[0] != std::to_string(expectedLoop)) {
                in.problem("loop " + std::string(f[0]) + " where loop " + std::to_string(expectedLoop) +
                           " should start");
            }
            if (f[3] != "0") in.problem("a loop that starts with angle " + std::string(f[3]));
        }
        lastX = f[1];
        lastY = f[2];
        ++loopRows;
    }
    // The last loop has no following label that would close it.
    closeLoop();
}

void ReadHoles(FileReader& in) {
    constexpr std::string_view kNpth = "  NPTH ";
    while (!in.atEnd() && in.peek() != ".END_DRILLED_HOLES") {
        const std::string_view line = in.take();
        const std::size_t npth = line.find(kNpth);
        if (npth == std::string_view::npos) {
            in.problem("a hole line without \"  NPTH \"");
            continue;
        }
        // Cut before splitting, since the two blanks before NPTH would give empty fields. ".125 1
        // .5  NPTH U1" gives ".125", "1" and ".5" here and the owner "U1" below.
        const std::vector<std::string_view> f = Fields(line.substr(0, npth));
        if (f.size() != 3) {
            in.problem("a hole line with " + std::to_string(f.size()) + " numbers");
            continue;
        }
        in.number(f[0], "diameter");
        in.number(f[1], "X");
        in.number(f[2], "Y");
        in.name(line.substr(npth + kNpth.size()), "owner");
    }
}

void ReadPlacement(FileReader& in) {
    while (!in.atEnd() && in.peek() != ".END_PLACEMENT") {
        const std::string_view first = in.take();
        if (first.empty() || first.back() != ' ') in.problem("a placement line that does not end with a blank");
        // The closing blank is cut off so that it does not give a fourth, empty name: "DIP14 7400
        // U1 " yields three.
        const std::vector<std::string_view> names = Fields(first.substr(0, first.empty() ? 0 : first.size() - 1));
        if (names.size() != 3) {
            in.problem("a placement line with " + std::to_string(names.size()) + " names");
        } else {
            in.name(names[0], "footprint");
            in.name(names[1], "type");
            in.name(names[2], "reference designator");
        }
        // The end marker is only peeked at, so BoardFileProblems still finds it.
        if (in.atEnd() || in.peek() == ".END_PLACEMENT") {
            in.problem("a placement without its position line");
            return;
        }
        const std::vector<std::string_view> f = Fields(in.take());
        if (f.size() != 5) {
            in.problem("a position line with " + std::to_string(f.size()) + " fields");
            continue;
        }
        in.number(f[0], "X");
        in.number(f[1], "Y");
        in.number(f[2], "rotation");
        if (f[3] != "TOP" && f[3] != "BOTTOM") in.problem("side \"" + std::string(f[3]) + "\"");
        if (f[4] != "PLACED") in.problem("\"" + std::string(f[4]) + "\" where PLACED should stand");
    }
}

struct OutlinePoint {
    std::string_view x, y, angle;
};

// One line of a footprint outline: "0", X, Y, angle.
bool ReadOutlinePoint(FileReader& in, std::string_view line, OutlinePoint& point) {
    const std::vector<std::string_view> f = Fields(line);
    if (f.size() != 4 || f[0] != "0") {
        in.problem("\"" + std::string(line) + "\" is not a footprint outline line");
        return false;
    }
    in.number(f[1], "X");
    in.number(f[2], "Y");
    // The angle is stored unchecked, because what it must be depends on the shape, known only when
    // all points are read. On a false return the point is left as it was.
    point = {f[1], f[2], f[3]};
    return true;
}

void ReadElectrical(FileReader& in) {
    const std::vector<std::string_view> head = Fields(in.take());
    if (head.size() != 4 || head[2] != "THOU") {
        in.problem("a footprint line that is not: footprint, type, THOU, height");
    } else {
        in.name(head[0], "footprint");
        in.name(head[1], "type");
        in.number(head[3], "height");
    }
    std::vector<OutlinePoint> points;
    // Stops at the next ".ELECTRICAL" too, so a block without its end does not take the following
    // block's lines for outline points.
    while (!in.atEnd() && in.peek() != ".END_ELECTRICAL" && in.peek() != ".ELECTRICAL") {
        OutlinePoint point;
        if (ReadOutlinePoint(in, in.take(), point)) points.push_back(point);
    }
    // The number of well-formed lines decides the shape. A malformed line is not counted, so a
    // rectangle with one such line is also reported as an outline of 4 lines.
    if (points.size() == 3) {
        // A circle: right point, left point, right point again, the halves at 180 degrees.
        if (points[0].angle != "0" || points[1].angle != "180" || points[2].angle != "180") {
            in.problem("a circle whose angles are not 0, 180, 180");
        }
        if (points[0].x != points[2].x || points[0].y != points[2].y || points[1].y != points[0].y) {
            in.problem("a circle that is not closed");
        }
    } else if (points.size() == 5) {
        // A rectangle: four corners in turn and the first again, every angle 0.
        for (const OutlinePoint& p : points) {
            if (p.angle != "0") in.problem("a rectangle side with angle " + std::string(p.angle));
        }
        // The first side must run along X: (-.05, -.05), (.75, -.05), (.75, .35), (-.05, .35)
        // passes, while the same corners begun with a side along Y fail at points[1].y.
        const bool corners = points[1].y == points[0].y && points[2].x == points[1].x && points[3].y == points[2].y &&
                             points[3].x == points[0].x;
        if (!corners) in.problem("a rectangle whose corners do not follow each other");
        if (points[4].x != points[0].x || points[4].y != points[0].y) in.problem("a rectangle that is not closed");
    } else {
        in.problem("a footprint outline of " + std::to_string(points.size()) + " lines");
    }
    in.expect(".END_ELECTRICAL");
}

}  // namespace

bool IsIdfNumberText(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') ++i;
    // Counts the digits on both sides of the point: "4", ".5" and "0.5" pass, while "-" and "E+05"
    // are refused with a count of 0.
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        std::size_t fraction = 0;
        while (i < text.size() && IsDigit(text[i])) ++i, ++fraction;
        if (fraction == 0) return false;
        digits += fraction;
    }
    if (digits == 0) return false;
    if (i < text.size() && text[i] == 'E') {
        ++i;
        if (i >= text.size() || (text[i] != '+' && text[i] != '-')) return false;
        ++i;
        std::size_t exponent = 0;
        while (i < text.size() && IsDigit(text[i])) ++i, ++exponent;
        // "1E+05" and "1E+100" pass, "1E+5" does not.
        if (exponent < 2) return false;
    }
    // Whatever the scan did not take makes the text no number, such as the comma in "1,5".
    return i == text.size();
}

std::vector<std::string> BoardFileProblems(std::string_view text) {
    FileReader in(text);
    if (in.atEnd()) return in.done();
    in.expect(".HEADER");
    in.headerLine("board_file");
    in.expect("test_design THOU");
    in.expect(".END_HEADER");
    // A section's rows are read only behind its opening line; otherwise lines of another section
    // would be judged by the wrong rules.
    if (in.expect(".BOARD_OUTLINE")) {
        in.number(in.take(), "thickness");
        ReadOutline(in);
    }
    in.expect(".END_BOARD_OUTLINE");
    if (in.expect(".DRILLED_HOLES")) ReadHoles(in);
    in.expect(".END_DRILLED_HOLES");
    if (in.expect(".PLACEMENT")) ReadPlacement(in);
    in.expect(".END_PLACEMENT");
    return in.done();
}

std::vector<std::string> LibraryFileProblems(std::string_view text) {
    FileReader in(text);
    if (in.atEnd()) return in.done();
    in.expect(".HEADER");
    in.headerLine("library_file");
    in.expect(".END_HEADER");
    while (!in.atEnd()) {
        // A header without blocks is well formed. After a wrong line it is unclear where the next
        // block begins, so reading stops and done() reports any lines left.
        if (!in.expect(".ELECTRICAL")) break;
        ReadElectrical(in);
    }
    return in.done();
}

}  // namespace corvane::testing
