#include "idf/idf_lines.h"

#include "base/number_text.h"

namespace corvane {

std::string IdfName(std::string_view name) { return name.empty() ? "_" : std::string(name); }

std::string IdfRefDes(std::string_view refDes) { return refDes.empty() ? "NOREFDES" : std::string(refDes); }

std::int32_t IntegerCells::read(std::size_t row, std::size_t column) {
    if (m_failure) return 0;
    const std::string_view cell = m_table.cell(row, column);
    if (const std::optional<std::int32_t> value = CellInteger(cell)) return *value;
    m_failure = std::string(m_tableName) + " row " + std::to_string(row) + ", column " +
                std::string(m_table.cell(0, column)) + ": \"" + std::string(cell) + "\" is not a 32-bit integer";
    return 0;
}

}  // namespace corvane
