// What the two IDF writers share: the line end, the name of the writing system in the header,
// what a writer gives back, and how it reads the cells that must hold integers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "collect/work_table.h"

namespace corvane {

inline constexpr const char* kIdfLineEnd = "\r\n";
// Follows the file kind and "2.0" on the second header line, quotes included.
inline constexpr const char* kIdfSourceSystem = "\"DAVO CAD rel. 5.0\"";

// A name as the files write it: an empty one as "_", so that the line keeps its fields.
std::string IdfName(std::string_view name);
// A reference designator as the files write it: an empty one as NOREFDES, a part without one.
std::string IdfRefDes(std::string_view refDes);

// A writer's work: the whole file's text, or, when a cell that must hold a 32-bit integer
// does not, why the writer stopped there (the text is then incomplete and must not be kept).
struct IdfFileText {
    std::string text;
    std::optional<std::string> stoppedAt;
};

// The text of an IDF file, built line by line, each line ended with kIdfLineEnd.
class IdfTextBuilder {
public:
    void line(std::string_view text) {
        m_text += text;
        m_text += kIdfLineEnd;
    }
    // The fields joined by single blanks, as one line (an empty field gives two blanks).
    void fields(std::initializer_list<std::string_view> parts);
    // The text so far, and where the writer stopped when it could not go on.
    IdfFileText take(const std::optional<std::string>& stoppedAt = std::nullopt) {
        return IdfFileText{std::move(m_text), stoppedAt};
    }

private:
    std::string m_text;
};

// Reads the integer cells of one table for a writer and remembers the first that is not one.
class IntegerCells {
public:
    IntegerCells(const WorkTable& table, std::string_view tableName) : m_table(table), m_tableName(tableName) {}

    // The cell as a 32-bit integer; 0 once a cell failed, and then `failure()` says which.
    std::int32_t read(std::size_t row, std::size_t column);
    // The same cell's number as the cell writes it, before the rounding (CellIntegerNumber).
    double readNumber(std::size_t row, std::size_t column);
    const std::optional<std::string>& failure() const { return m_failure; }

private:
    const WorkTable& m_table;
    std::string_view m_tableName;
    std::optional<std::string> m_failure;
};

}  // namespace corvane
