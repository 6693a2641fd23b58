// The component walk: placements into grdCompInst, footprint definitions into grdCompDef.
#pragma once

#include <cstddef>
#include <cstdint>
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
//
// The letters end at code 255. From there on a new variant takes the letter rule's name while
// no row has it yet; once it is taken, a variant is numbered instead: "[256]", "[257]" ... (the
// codes the letters would go on with, in plain ASCII digits), each the first number that gives
// a name no row has. A numbered name keeps to the type field's 100 bytes, cutting the type name
// (at a whole character) where it must; the row is still found under the type's own name.
class CompDefIndex {
public:
    // Indexes rows 1 to the last of the table.
    explicit CompDefIndex(const WorkTable& grdCompDef);

    struct Match {
        bool found = false;
        std::string typeName;  // the matching row's whole "Type" text, or the name for a new row
        // A new numbered name that had to cut the type name: the type name it stands for.
        std::optional<std::string> cutFrom{};
    };
    Match find(std::string_view typeName, std::string_view heightText);

    // Takes in the row that has just been appended as the table's last row, made for `match`.
    void addLastRow(const WorkTable& grdCompDef, const Match& match);

private:
    void addRow(std::string_view typeText, std::string_view heightText);
    // A numbered variant name of `typeName` that no row has; true when the type name was cut.
    bool numberedName(std::string_view typeName, std::string& name);
    // The key of a base name and a height: the two joined by TAB, which no cell holds.
    const std::string& keyOf(std::string_view base, std::string_view heightText);

    // Base name and height -> the "Type" text of the first row with both.
    TextTable m_typeByBaseAndHeight;
    // Base name -> nothing: the base names that some row has.
    TextTable m_baseNames;
    // Every row's whole "Type" text -> nothing.
    TextTable m_typeTexts;
    std::optional<unsigned char> m_highestLetter;
    std::uint32_t m_nextNumber = 256;
    std::string m_key;
};

}  // namespace corvane
