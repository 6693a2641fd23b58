/*
 * Turns the text of an IDF board or library file into plain structs and gathers the problems met
 * on the way as findings with line numbers. LineReader holds the text and looks one line ahead:
 * the section readers test for the end and for a keyword, take a line, check its field count and
 * only then index its fields. They stop in front of a keyword line, which is left for closeSection
 * to judge. The header is read first because its version sets the field counts of holes and
 * placements. Loop records are collected as one flat list, which GroupLoops cuts into loops.
 */
#include "idfread/idf_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

#include "base/ascii_text.h"

namespace corvane::idfread {
namespace {

// How far apart (in the file's units) two points may be and still be the same point.
constexpr double kSamePoint = 1e-6;

// A thou is a thousandth of an inch, so 25.4 mm / 1000 = 0.0254.
double MmPer(const std::string& units) { return units == "THOU" ? 0.0254 : 1.0; }

struct TextLine {
    // Counted from 1 over the whole text, blank and comment lines included, so that it matches
    // what an editor shows.
    int number = 0;
    // On a line that LineReader hands out there is at least one field, which is why callers use
    // front() without a test. That field may be empty, as a pair of quotes with nothing between
    // them gives an empty field.
    std::vector<std::string> fields;
    bool openQuote = false;  // a quoted field runs to the end of the line
};

// The carriage return counts as blank, so a file with CR LF line ends does not carry it along in
// the last unquoted field of a line.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The line's fields: runs of non-blank characters; a field that begins with a double quote runs
// to the next double quote, blanks included (the quotes are kept off the field). `line` is
// filled again in place, so the room of its fields is used from line to line.
void SplitFields(std::string_view text, int number, TextLine& line) {
    line.number = number;
    line.openQuote = false;
    std::size_t count = 0;
    // Writes over a string left from an earlier line while there is one, and grows the vector only
    // past that.
    auto field = [&](std::string_view value) {
        if (count < line.fields.size()) {
            line.fields[count].assign(value);
        } else {
            line.fields.emplace_back(value);
        }
        ++count;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        if (i >= text.size()) break;
        // A quote opens a quoted field only at the start of a field: a"b c gives the two fields
        // a"b and c", with no quote treated specially, if the text is a"b c".
        if (text[i] == '"') {
            const std::size_t close = text.find('"', i + 1);
            if (close == std::string_view::npos) {
                line.openQuote = true;
                field(text.substr(i + 1));
                break;
            }
            field(text.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            const std::size_t start = i;
            while (i < text.size() && !IsBlank(text[i])) ++i;
            field(text.substr(start, i - start));
        }
    }
    // Cuts off what an earlier, longer line left behind: with room for 6 fields and 4 found now,
    // the last 2 must go or the field counts would be wrong.
    line.fields.resize(count);
}

// A number as the format writes one: optional sign, digits with an optional fraction (or a
// fraction alone), optional exponent.
std::optional<double> ParseNumber(const std::string& text) {
    // The shape is checked by hand before the conversion because from_chars also takes words such
    // as "inf" and "nan", and stops without an error at trailing text such as the "mm" in "12mm".
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Counts digits on both sides of the point, so "5." and ".5" pass while "." and "-" fail.
    std::size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++exponentDigits;
        if (exponentDigits == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    // from_chars does not accept a leading plus sign, so it is stepped over. Reading text[0] is
    // fine here because at least one digit was found.
    const std::size_t from = text[0] == '+' ? 1 : 0;
    double value = 0;
    const auto result = std::from_chars(text.data() + from, text.data() + text.size(), value);
    // A well-formed number can still be too large for a double: "1e999" gives a range error and
    // counts as no number.
    if (result.ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The whole text has to be used up, so "1.0" and "1a" are refused, as are an empty field, "+1",
// negative values and numbers that do not fit an int.
std::optional<int> ParseLabel(const std::string& text) {
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

std::string Upper(std::string_view text) { return UpperAsciiText(text); }

// The letter after the dot keeps a record that starts with a fraction such as ".5" from being
// taken for a keyword. The line must have at least one field.
bool IsKeywordLine(const TextLine& line) {
    const std::string& first = line.fields.front();
    return first.size() > 1 && first[0] == '.' && UpperAscii(first[1]) >= 'A' && UpperAscii(first[1]) <= 'Z';
}

std::string FieldWord(std::size_t count) { return count == 1 ? "1 field" : std::to_string(count) + " fields"; }

// Walks the meaningful lines of one file and writes findings about them.
class LineReader {
public:
    // Only a view of the text is kept, so the text and the findings vector must outlive the
    // reader; the path is copied. The first line is read at once, so that peek and atEnd answer
    // before anything is taken.
    LineReader(std::string_view text, const std::string& path, std::vector<Finding>& findings)
        : m_text(text), m_path(path), m_findings(findings) {
        advance();
    }

    bool atEnd() const { return !m_hasNext; }
    // Meaningful only while atEnd is false. At the end the lookahead holds whatever an earlier
    // line left in it, so callers test atEnd before peek or take.
    const TextLine& peek() const { return m_next; }
    // The next line; what it returns stays valid until three more lines are taken.
    const TextLine& take() {
        // The slot's old line (four takes back) becomes the room the next line is read into.
        TextLine& slot = m_taken[m_takeCount++ % m_taken.size()];
        // Swapping hands the line over without copying its strings. As there are four slots, a
        // caller can hold one line while it takes the next, which ReadPlacements does with the two
        // lines of a placement.
        std::swap(slot, m_next);
        if (m_capture != nullptr) capture(slot);
        advance();
        return slot;
    }
    // At the end of the file: the number of its last line.
    int lastLineNumber() const { return std::max(1, m_number); }
    bool peekIsKeyword() const { return !atEnd() && IsKeywordLine(peek()); }
    // At most the number of lines still to come (blank and comment lines included).
    std::size_t linesLeft() const {
        // After a last line without a newline the position is one past the size, and substr would
        // throw there, hence the min.
        const std::string_view rest = m_text.substr(std::min(m_position, m_text.size()));
        // The newlines still ahead, plus 1 for a last line that may have no newline, plus 1 more
        // for the line already read ahead.
        return static_cast<std::size_t>(std::count(rest.begin(), rest.end(), '\n')) + (m_hasNext ? 2 : 1);
    }

    void error(int line, const std::string& subject, const std::string& text) {
        m_findings.push_back(Finding{Severity::error, m_path, line, subject, text, std::nullopt});
    }

    // The next line when it is `keyword`; otherwise an error naming what was found.
    bool expectKeyword(const std::string& keyword, const std::string& subject) {
        // On failure nothing is taken. Both file readers give up when this first check fails,
        // since without the header the version is unknown.
        if (atEnd()) {
            error(lastLineNumber(), subject, "The file ends where " + keyword + " is expected.");
            return false;
        }
        if (Upper(peek().fields.front()) != keyword) {
            error(peek().number, subject, keyword + " is expected here, not \"" + peek().fields.front() + "\".");
            return false;
        }
        take();
        return true;
    }

    // A record of the section: the next line, when it is not a keyword; an error when the file
    // ends first.
    const TextLine* record(const std::string& subject, const std::string& what) {
        if (atEnd()) {
            error(lastLineNumber(), subject, "The file ends where " + what + " is expected.");
            return nullptr;
        }
        // The keyword is left in place, so after a null result the caller's closeSection can still
        // find the end of the section.
        if (peekIsKeyword()) {
            error(peek().number, subject, what + " is expected before " + peek().fields.front() + ".");
            return nullptr;
        }
        return &take();
    }

    // A true result is what allows the caller to index the fields up to `expected`. The open quote
    // is tested first because such a field swallows the rest of the line, and a message about the
    // count would mislead.
    bool fieldCount(const TextLine& line, const std::string& subject, const std::string& what, std::size_t expected) {
        if (line.openQuote) {
            error(line.number, subject, "A quoted name is not closed on its line.");
            return false;
        }
        if (line.fields.size() == expected) return true;
        error(line.number, subject,
              what + " has " + FieldWord(line.fields.size()) + " where readers expect " + FieldWord(expected) +
                  (line.fields.size() > expected ? " (a name holding a blank splits into two fields)." : "."));
        return false;
    }

    // The caller must have checked the field count, as `field` is not tested here. Returning an
    // empty value instead of stopping lets callers read all numbers of a line first, so that each
    // bad one gets its own finding.
    std::optional<double> number(const TextLine& line, std::size_t field, const std::string& subject,
                                 const std::string& what) {
        std::optional<double> value = ParseNumber(line.fields[field]);
        if (!value) error(line.number, subject, what + " \"" + line.fields[field] + "\" is not a number.");
        return value;
    }

    // Skips to the line after `endKeyword`, reporting the lines in between as not belonging.
    void skipTo(const std::string& endKeyword) {
        while (!atEnd() && !(IsKeywordLine(peek()) && Upper(peek().fields.front()) == endKeyword)) take();
        // Takes the end keyword too, so the caller goes on with the line after it. If the file has
        // no such keyword, the rest of the file has been passed over by now.
        if (!atEnd()) take();
    }

    // The end of a section: `endKeyword` next, or an error naming what came instead.
    void closeSection(const std::string& section, const std::string& endKeyword) {
        if (atEnd()) {
            error(lastLineNumber(), section, "The file ends before " + endKeyword + " closes the section.");
            return;
        }
        if (Upper(peek().fields.front()) == endKeyword) {
            take();
            return;
        }
        // The line that came instead is not taken: when a section lacks its end and the next one
        // opens, the main loop still sees that opening keyword.
        error(peek().number, section,
              "The section is not closed by " + endKeyword + " before " + peek().fields.front() + ".");
    }

    const std::string& path() const { return m_path; }

    // From now on each line taken is added to `section` (its fields, one line of text each);
    // nullptr stops it.
    void captureInto(OtherSection* section) { m_capture = section; }

    // Adds `line` to the section set by captureInto.
    void capture(const TextLine& line) {
        // Joins the fields with one blank and ends with a newline, so lines that differ only in
        // spacing give the same text. A section must be set, as the pointer is not tested here.
        for (std::size_t i = 0; i < line.fields.size(); ++i) {
            m_capture->content.append(line.fields[i]).append(i + 1 < line.fields.size() ? " " : "\n");
        }
        m_capture->endLine = line.number;
    }

private:
    // Finds the next line that carries something: blank lines and "#" comment lines are left out.
    void advance() {
        m_hasNext = false;
        while (m_position < m_text.size()) {
            std::size_t end = m_text.find('\n', m_position);
            if (end == std::string_view::npos) end = m_text.size();
            // Counted before the line is judged, so skipped lines keep the numbers in step with
            // the file.
            ++m_number;
            const std::string_view line = m_text.substr(m_position, end - m_position);
            m_position = end + 1;
            std::size_t first = 0;
            while (first < line.size() && IsBlank(line[first])) ++first;
            if (first == line.size() || line[first] == '#') continue;
            SplitFields(line, m_number, m_next);
            m_hasNext = true;
            return;
        }
    }

    std::string_view m_text;
    // Start of the first line not yet read, which is the one after the lookahead line.
    std::size_t m_position = 0;
    int m_number = 0;
    bool m_hasNext = false;
    TextLine m_next;
    // Lines handed out lately, used in turn. Fewer slots would shorten the time a reference from
    // take stays valid.
    std::array<TextLine, 4> m_taken;
    std::size_t m_takeCount = 0;
    OtherSection* m_capture = nullptr;
    std::string m_path;
    std::vector<Finding>& m_findings;
};

// The first header line: FILE_TYPE VERSION "SOURCE" DATE FILE_VERSION.
std::string ReadHeaderFirstLine(LineReader& in, const std::string& fileType) {
    const TextLine* line = in.record("header", "the header's first line");
    if (line == nullptr) return {};
    std::string version;
    // Kept before the count check, so that a first line with a missing or extra field can still
    // tell a 3.0 file.
    if (line->fields.size() >= 2) version = line->fields[1];
    // The result picks the record layout later, so a damaged line falls back to 2.0 unless its
    // second field is exactly "3.0". With no line at all the version stays empty, and the
    // comparisons with "3.0" then treat it like 2.0.
    if (!in.fieldCount(*line, "header", "The header's first line", 5)) return version == "3.0" ? version : "2.0";
    const std::string type = Upper(line->fields[0]);
    // A board file may also be a panel file; a library file has just the one type.
    if (type != fileType && !(fileType == "BOARD_FILE" && type == "PANEL_FILE")) {
        in.error(line->number, "header",
                 "The file type is \"" + line->fields[0] + "\" where readers expect " + fileType + ".");
    }
    if (version != "2.0" && version != "3.0") {
        in.error(line->number, "header", "The version is \"" + version + "\"; readers know 2.0 and 3.0.");
        version = "2.0";
    }
    return version;
}

// Loop records up to the next keyword line.
std::vector<LoopRecord> ReadLoopRecords(LineReader& in, const std::string& subject) {
    std::vector<LoopRecord> records;
    while (!in.atEnd() && !in.peekIsKeyword()) {
        const TextLine& line = in.take();
        // A bad record is reported and left out, and reading goes on with the next line, so one
        // slip does not hide later ones.
        if (!in.fieldCount(line, subject, "An outline record", 4)) continue;
        const std::optional<int> label = ParseLabel(line.fields[0]);
        if (!label) {
            in.error(line.number, subject,
                     "The loop label \"" + line.fields[0] + "\" is not a whole number of 0 or more.");
            continue;
        }
        const std::optional<double> x = in.number(line, 1, subject, "The x coordinate");
        const std::optional<double> y = in.number(line, 2, subject, "The y coordinate");
        const std::optional<double> angle = in.number(line, 3, subject, "The angle");
        // Tested after all three were read, so a record with two bad numbers gives two findings.
        if (!x || !y || !angle) continue;
        records.push_back(LoopRecord{*label, *x, *y, *angle, line.number});
    }
    return records;
}

std::string UnitsWord(LineReader& in, const TextLine& line, std::size_t field, const std::string& subject) {
    const std::string& units = line.fields[field];
    // Compared as written: "mm" in small letters is reported too, and MM is then assumed so the
    // caller has a usable unit.
    if (units == "MM" || units == "THOU") return units;
    in.error(line.number, subject, "The units word is \"" + units + "\" where readers expect MM or THOU.");
    return "MM";
}

// The rank of a board section in the order readers expect them: header, board outline, the
// other outlines and keepouts (in any order), drilled holes, notes, placement.
int SectionRank(const std::string& keyword) {
    if (keyword == ".BOARD_OUTLINE" || keyword == ".PANEL_OUTLINE") return 1;
    if (keyword == ".OTHER_OUTLINE" || keyword == ".ROUTE_OUTLINE" || keyword == ".PLACE_OUTLINE" ||
        keyword == ".ROUTE_KEEPOUT" || keyword == ".VIA_KEEPOUT" || keyword == ".PLACE_KEEPOUT" ||
        keyword == ".PLACE_REGION") {
        return 2;
    }
    if (keyword == ".DRILLED_HOLES") return 3;
    if (keyword == ".NOTES") return 4;
    if (keyword == ".PLACEMENT") return 5;
    return 0;
}

void ReadBoardOutline(LineReader& in, BoardFile& board, int openLine) {
    const std::string subject = "board outline";
    board.outlineLine = openLine;
    if (const TextLine* line = in.record(subject, "the board thickness")) {
        if (in.fieldCount(*line, subject, "The thickness line", 1)) {
            board.thickness = in.number(*line, 0, subject, "The thickness");
            // A thickness of 0 or less is reported but kept, while one that is no number leaves
            // the field empty.
            if (board.thickness && *board.thickness <= 0) {
                in.error(line->number, subject, "The board thickness is not above 0.");
            }
        }
    }
    // Assigned, not appended: if the outline section appears twice, the loops of the later one
    // stand.
    board.outline = GroupLoops(ReadLoopRecords(in, subject));
}

void ReadHoles(LineReader& in, BoardFile& board) {
    // The two extra fields of 3.0 are only counted; nothing below reads them.
    const std::size_t expected = board.version == "3.0" ? 7 : 5;
    while (!in.atEnd() && !in.peekIsKeyword()) {
        const TextLine& line = in.take();
        if (!in.fieldCount(line, "hole", "A drilled hole", expected)) continue;
        const std::optional<double> diameter = in.number(line, 0, "hole", "The diameter");
        const std::optional<double> x = in.number(line, 1, "hole", "The x coordinate");
        const std::optional<double> y = in.number(line, 2, "hole", "The y coordinate");
        const std::string plating = Upper(line.fields[3]);
        if (plating != "PTH" && plating != "NPTH") {
            in.error(line.number, "hole",
                     "The plating is \"" + line.fields[3] + "\" where readers expect PTH or NPTH.");
        }
        // A hole without a full position or diameter is dropped, whereas one with an unknown
        // plating word is reported above and still kept.
        if (!diameter || !x || !y) continue;
        board.holes.push_back(Hole{*diameter, *x, *y, plating, line.fields[4], line.number});
    }
}

void ReadPlacements(LineReader& in, BoardFile& board) {
    const bool version3 = board.version == "3.0";
    const std::size_t secondCount = version3 ? 6 : 5;
    // Two lines a placement: room for all of them at once, not grown step by step.
    board.placements.reserve(board.placements.size() + in.linesLeft() / 2);
    while (!in.atEnd() && !in.peekIsKeyword()) {
        const TextLine& names = in.take();
        const std::string subject =
            names.fields.size() >= 3 ? "part " + names.fields[2] : "placement at line " + std::to_string(names.number);
        const bool namesOk = in.fieldCount(names, subject, "A placement's first line", 3);
        // Taken even when the first line was bad, so the lines stay paired. Otherwise the second
        // line of a faulty placement would be read as the names of the next one.
        const TextLine* place = in.record(subject, "the placement's second line (position, rotation, side, status)");
        if (place == nullptr || !namesOk) continue;
        if (!in.fieldCount(*place, subject, "A placement's second line", secondCount)) continue;
        Placement part;
        part.geometry = names.fields[0];
        part.partNumber = names.fields[1];
        part.refDes = names.fields[2];
        part.line = names.number;
        std::size_t field = 0;
        const std::optional<double> x = in.number(*place, field++, subject, "The x coordinate");
        const std::optional<double> y = in.number(*place, field++, subject, "The y coordinate");
        // Starts at 0 so that a 2.0 placement, which has no offset field, passes the test for
        // missing numbers below.
        std::optional<double> offset = 0.0;
        if (version3) offset = in.number(*place, field++, subject, "The mounting offset");
        const std::optional<double> rotation = in.number(*place, field++, subject, "The rotation");
        // With 3.0 the side is field 4 and the status field 5; with 2.0 they are 3 and 4. After
        // this line `field` stands on the status, so the side is at field - 1 in the message
        // below.
        const std::string side = Upper(place->fields[field++]);
        part.status = Upper(place->fields[field]);
        if (side != "TOP" && side != "BOTTOM") {
            in.error(place->number, subject,
                     "The side is \"" + place->fields[field - 1] + "\" where readers expect TOP or BOTTOM.");
        }
        if (part.status != "PLACED" && part.status != "UNPLACED" && part.status != "MCAD" && part.status != "ECAD" &&
            part.status != "FIXED") {
            in.error(place->number, subject,
                     "The placement status is \"" + place->fields[field] +
                         "\" where readers expect PLACED, UNPLACED, MCAD, ECAD or FIXED.");
        }
        if (!x || !y || !offset || !rotation) continue;
        part.x = *x;
        part.y = *y;
        part.mountOffset = *offset;
        part.rotation = *rotation;
        // A side word that is neither TOP nor BOTTOM was reported above, and the part then counts
        // as being on top.
        part.bottom = side == "BOTTOM";
        board.placements.push_back(std::move(part));
    }
}

void ReadNotes(LineReader& in) {
    while (!in.atEnd() && !in.peekIsKeyword()) {
        const TextLine& line = in.take();
        if (!in.fieldCount(line, "note", "A note", 5)) continue;
        // Only the checks matter here: the values are not stored, and the fifth field, the text,
        // is not looked at.
        for (std::size_t field = 0; field < 4; ++field) in.number(line, field, "note", "The note's value");
    }
}

// Sections with outlines of their own (keepouts, regions, other outlines): the lines before the
// first loop record are the section's own (side, height, layers), the rest are loop records.
void ReadOtherOutline(LineReader& in, const std::string& subject) {
    // The first line with 4 fields and a whole-number label starts the records: "TOP 1.5" is
    // passed over, "0 10 20 0" is not. From there on each line up to the keyword must be a loop
    // record.
    while (!in.atEnd() && !in.peekIsKeyword() && (in.peek().fields.size() != 4 || !ParseLabel(in.peek().fields[0]))) {
        in.take();
    }
    // Called for its findings alone; the records are thrown away, and the section's text is kept
    // through the capture set by ReadBoardFile.
    ReadLoopRecords(in, subject);
}

}  // namespace

double MillimetresPerUnit(const std::string& units) { return MmPer(units); }

std::vector<Loop> GroupLoops(const std::vector<LoopRecord>& records) {
    std::vector<Loop> loops;
    for (const LoopRecord& record : records) {
        // A closed loop ends even when the label goes on, so two outlines with the same label stay
        // apart. A label that comes back after another one also starts a new loop.
        if (loops.empty() || loops.back().label != record.label || loops.back().closed) {
            loops.push_back(Loop{record.label, {}, false});
        }
        Loop& loop = loops.back();
        loop.records.push_back(record);
        const LoopRecord& first = loop.records.front();
        // A full circle never returns to its first point, which is the centre. Records (5,5) with
        // angle 0 and (8,5) with angle 360 make a closed circle of radius 3.
        if (loop.records.size() == 2 && std::fabs(record.angle) >= 360) {
            loop.closed = true;
        } else if (loop.records.size() > 1 && std::fabs(record.x - first.x) <= kSamePoint &&
                   std::fabs(record.y - first.y) <= kSamePoint) {
            loop.closed = true;
        }
    }
    return loops;
}

ReadResult<BoardFile> ReadBoardFile(std::string_view text, const std::string& path) {
    ReadResult<BoardFile> result;
    BoardFile& board = result.file;
    board.path = path;
    LineReader in(text, path, result.findings);
    // Without the opening keyword the result holds just the path and this one finding; even the
    // units stay empty.
    if (!in.expectKeyword(".HEADER", "header")) return result;
    board.version = ReadHeaderFirstLine(in, "BOARD_FILE");
    if (const TextLine* line = in.record("header", "the header's second line (board name and units)")) {
        board.unitsLine = line->number;
        if (in.fieldCount(*line, "header", "The header's second line", 2)) {
            board.name = line->fields[0];
            board.units = UnitsWord(in, *line, 1, "header");
        }
    }
    // Reached with no units when the second header line is absent or has the wrong number of
    // fields.
    if (board.units.empty()) board.units = "MM";
    in.closeSection("header", ".END_HEADER");

    int lastRank = 0;
    bool seen[6] = {};
    while (!in.atEnd()) {
        // A copy, not a reference: the opening line is still needed after the section's lines have
        // been taken, when its slot has long been used again.
        const TextLine open = in.take();
        if (!IsKeywordLine(open)) {
            in.error(open.number, "file", "This line lies outside any section.");
            continue;
        }
        const std::string keyword = Upper(open.fields.front());
        const int rank = SectionRank(keyword);
        if (rank == 0) {
            in.error(open.number, "file", "\"" + open.fields.front() + "\" is not a section readers know.");
            // The lines of an unknown section are passed over up to its own end keyword, so they
            // do not each count as lying outside a section.
            in.skipTo(".END_" + keyword.substr(1));
            continue;
        }
        const std::string section = keyword.substr(1);
        if (rank < lastRank) {
            in.error(open.number, "file", keyword + " comes after a section that readers expect after it.");
        }
        // Rank 2 may repeat, since a board can have many keepouts. The board and panel outlines
        // share rank 1, so one after the other counts as a repeat.
        if (rank != 2 && seen[rank]) in.error(open.number, "file", keyword + " appears a second time.");
        seen[rank] = true;
        // Keeps the highest rank so far: after ranks 1, 5, 2, 3 both the 2 and the 3 are reported,
        // not only the 2.
        lastRank = std::max(lastRank, rank);
        // In 3.0 the opening line may name an owner after the keyword; in 2.0 the keyword stands
        // alone.
        const std::size_t ownerFields = board.version == "3.0" ? 2 : 1;
        if (open.fields.size() > ownerFields) {
            in.error(open.number, "file", keyword + " has more fields than the section's owner.");
        }
        if (rank == 1) {
            ReadBoardOutline(in, board, open.number);
        } else if (rank == 2 || rank == 4) {
            OtherSection& other = board.otherSections.emplace_back();
            other.keyword = keyword;
            other.line = open.number;
            // Points into the vector, so no section may be added while the capture runs; it is
            // stopped below before the loop can come round to the next one.
            in.captureInto(&other);
            // The opening line was taken before the capture began, so it is added by hand. The end
            // keyword is taken after the capture stops and is not part of the content.
            in.capture(open);
            if (rank == 2) {
                ReadOtherOutline(in,
                                 Upper(section.substr(0, section.find('_'))) == "OTHER" ? "other outline" : "keepout");
            } else {
                ReadNotes(in);
            }
            in.captureInto(nullptr);
        } else if (rank == 3) {
            ReadHoles(in, board);
        } else {
            ReadPlacements(in, board);
        }
        in.closeSection(section == "PANEL_OUTLINE" ? "panel outline" : std::string(keyword), ".END_" + section);
    }
    return result;
}

ReadResult<LibraryFile> ReadLibraryFile(std::string_view text, const std::string& path) {
    ReadResult<LibraryFile> result;
    LibraryFile& library = result.file;
    library.path = path;
    LineReader in(text, path, result.findings);
    if (!in.expectKeyword(".HEADER", "header")) return result;
    library.version = ReadHeaderFirstLine(in, "LIBRARY_FILE");
    in.closeSection("header", ".END_HEADER");

    while (!in.atEnd()) {
        const TextLine open = in.take();
        if (!IsKeywordLine(open)) {
            in.error(open.number, "file", "This line lies outside any block.");
            continue;
        }
        const std::string keyword = Upper(open.fields.front());
        if (keyword != ".ELECTRICAL" && keyword != ".MECHANICAL") {
            in.error(open.number, "file",
                     "\"" + open.fields.front() + "\" is not a block readers know (.ELECTRICAL or .MECHANICAL).");
            in.skipTo(".END_" + keyword.substr(1));
            continue;
        }
        LibraryBlock block;
        block.kind = keyword.substr(1);
        const TextLine* names = in.record("block", "the block's names, units and height");
        // When the names line is absent or has the wrong number of fields, the block is not added
        // to the library.
        if (names != nullptr && in.fieldCount(*names, "block", "A block's first line", 4)) {
            block.geometry = names->fields[0];
            block.partNumber = names->fields[1];
            block.line = names->number;
            const std::string subject = "block " + block.geometry + " " + block.partNumber;
            block.units = UnitsWord(in, *names, 2, subject);
            // A height that is no number is reported and leaves the block at 0; the block itself
            // is kept.
            if (std::optional<double> height = in.number(*names, 3, subject, "The height")) block.height = *height;
            // Properties of 3.0 electrical blocks come before the outline.
            while (!in.atEnd() && !in.peekIsKeyword() && Upper(in.peek().fields.front()) == "PROP") {
                // Property lines are checked for their three fields but not stored.
                in.fieldCount(in.take(), subject, "A property line", 3);
            }
            block.loops = GroupLoops(ReadLoopRecords(in, subject));
            library.blocks.push_back(std::move(block));
        } else {
            // Reads past the outline of the rejected block, still reporting its bad records, so
            // that closeSection finds the end keyword next.
            ReadLoopRecords(in, "block");
        }
        in.closeSection(keyword.substr(1) == "ELECTRICAL" ? "electrical block" : "mechanical block",
                        ".END_" + keyword.substr(1));
    }
    return result;
}

}  // namespace corvane::idfread
