// The component walk: placements into grdCompInst, footprint definitions into grdCompDef.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "collect/conversion.h"
#include "collect/text_table.h"
#include "collect/work_table.h"

namespace corvane {

void CollectComponents(Conversion& run);

// The definition search over the rows of grdCompDef, kept as an index so that each component
// costs a few hash look-ups instead of a pass over the table.
//
// A row's base name is its "Type" text up to its first "[" (the whole text without one); the
// character right after that "[", when there is one, is the row's variant letter. A component
// matches the first row, in table order, with its type name as base name and its height text
// as "Hauteur". Without a match it needs a new row, named after the component's type, with a
// variant suffix when some row already has that base name: "[A]" when no row of the whole
// table has a letter, otherwise the letter after the highest one of all rows, whatever their
// base name.
class CompDefIndex {
public:
    // Indexes rows 1 to the last of the table.
    explicit CompDefIndex(const WorkTable& grdCompDef);

    struct Match {
        bool found = false;
        std::string typeName;  // the matching row's whole "Type" text, or the name for a new row
    };
    Match find(std::string_view typeName, std::string_view heightText);

    // Takes in the row that has just been appended as the table's last row.
    void addLastRow(const WorkTable& grdCompDef);

private:
    void addRow(std::string_view typeText, std::string_view heightText);
    // The key of a base name and a height: the two joined by TAB, which no cell holds.
    const std::string& keyOf(std::string_view base, std::string_view heightText);

    // Base name and height -> the "Type" text of the first row with both.
    TextTable m_typeByBaseAndHeight;
    // Base name -> nothing: the base names that some row has.
    TextTable m_baseNames;
    std::optional<unsigned char> m_highestLetter;
    std::string m_key;
};

}  // namespace corvane
