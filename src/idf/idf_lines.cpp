/*
 * Puts IDF text together line by line and reads the table cells that must hold integers. The first
 * cell that fails is remembered and stops further reading, so a writer can read a run of cells and
 * test for failure once.
 */
#include "idf/idf_lines.h"

#include <cmath>

#include "base/number_text.h"

namespace corvane {

std::string IdfName(std::string_view name) { return name.empty() ? "_" : std::string(name); }

std::string IdfRefDes(std::string_view refDes) { return refDes.empty() ? "NOREFDES" : std::string(refDes); }

void IdfTextBuilder::fields(std::initializer_list<std::string_view> parts) {
    bool first = true;
    for (std::string_view part : parts) {
        if (!first) m_text.push_back(' ');
        m_text += part;
        first = false;
    }
    m_text += kIdfLineEnd;
}

std::int32_t IntegerCells::read(std::size_t row, std::size_t column) {
    return static_cast<std::int32_t>(std::nearbyint(readNumber(row, column)));
}

double IntegerCells::readNumber(std::size_t row, std::size_t column) {
    // Later reads must not replace the stored reason, so they give 0 without looking at the cell.
    if (m_failure) return 0;
    const std::string_view cell = m_table.cell(row, column);
    if (const std::optional<double> number = CellIntegerNumber(cell)) return *number;
    m_failure = std::string(m_tableName) + " row " + std::to_string(row) + ", column " +
                std::string(m_table.cell(0, column)) + ": \"" + std::string(cell) + "\" is not a 32-bit integer";
    return 0;
}

}  // namespace corvane
