// The five work tables that a conversion run fills and the IDF writers read, with the names of
// their columns. Each table's header row is the list of its column names below; the collectors
// and the writers reach a cell through these names, never through a bare number.
#pragma once

#include <cstddef>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "collect/work_table.h"

namespace corvane {

// The columns of each table, in the order of its header row; Count is the number of columns.
namespace grdPointColumn {
inline constexpr std::size_t Type = 0, X = 1, Y = 2, ItemNo = 3, Angle = 4, Flag = 5, Count = 6;
}
namespace grdPointTriColumn {
inline constexpr std::size_t Type = 0, X = 1, Y = 2, ItemNo = 3, Angle = 4, Count = 5;
}
namespace grdHolesColumn {
inline constexpr std::size_t Type = 0, X = 1, Y = 2, Diametre = 3, RefDes = 4, Count = 5;
}
namespace grdCompInstColumn {
inline constexpr std::size_t FP = 0, Type = 1, RefDes = 2, OrgX = 3, OrgY = 4, Rotation = 5, Side = 6, Count = 7;
}
namespace grdCompDefColumn {
inline constexpr std::size_t FP = 0, Type = 1, Hauteur = 2, LLX = 3, LLY = 4, URX = 5, URY = 6, IfCircle = 7,
                             NbCircle = 8, Count = 9;
}

// The header rows, one name per column.
inline constexpr std::string_view kGrdPointHeaders[] = {"Type", "X", "Y", "ItemNo", "Angle", "Flag"};
inline constexpr std::string_view kGrdPointTriHeaders[] = {"Type", "X", "Y", "ItemNo", "Angle"};
inline constexpr std::string_view kGrdHolesHeaders[] = {"Type", "X", "Y", "Diametre", "RefDes"};
inline constexpr std::string_view kGrdCompInstHeaders[] = {"FP", "Type", "RefDes", "OrgX", "OrgY", "Rotation", "Side"};
inline constexpr std::string_view kGrdCompDefHeaders[] = {"FP",  "Type", "Hauteur",   "LLX",     "LLY",
                                                          "URX", "URY",  "If Circle", "NbCircle"};
static_assert(std::size(kGrdPointHeaders) == grdPointColumn::Count &&
              std::size(kGrdPointTriHeaders) == grdPointTriColumn::Count &&
              std::size(kGrdHolesHeaders) == grdHolesColumn::Count &&
              std::size(kGrdCompInstHeaders) == grdCompInstColumn::Count &&
              std::size(kGrdCompDefHeaders) == grdCompDefColumn::Count);

// Each column's name is the text of its header cell (a blank in the header has no place in a name).
static_assert(kGrdPointHeaders[grdPointColumn::Type] == "Type" && kGrdPointHeaders[grdPointColumn::X] == "X" &&
              kGrdPointHeaders[grdPointColumn::Y] == "Y" && kGrdPointHeaders[grdPointColumn::ItemNo] == "ItemNo" &&
              kGrdPointHeaders[grdPointColumn::Angle] == "Angle" && kGrdPointHeaders[grdPointColumn::Flag] == "Flag");
static_assert(kGrdPointTriHeaders[grdPointTriColumn::Type] == "Type" &&
              kGrdPointTriHeaders[grdPointTriColumn::X] == "X" && kGrdPointTriHeaders[grdPointTriColumn::Y] == "Y" &&
              kGrdPointTriHeaders[grdPointTriColumn::ItemNo] == "ItemNo" &&
              kGrdPointTriHeaders[grdPointTriColumn::Angle] == "Angle");
static_assert(kGrdHolesHeaders[grdHolesColumn::Type] == "Type" && kGrdHolesHeaders[grdHolesColumn::X] == "X" &&
              kGrdHolesHeaders[grdHolesColumn::Y] == "Y" && kGrdHolesHeaders[grdHolesColumn::Diametre] == "Diametre" &&
              kGrdHolesHeaders[grdHolesColumn::RefDes] == "RefDes");
static_assert(kGrdCompInstHeaders[grdCompInstColumn::FP] == "FP" &&
              kGrdCompInstHeaders[grdCompInstColumn::Type] == "Type" &&
              kGrdCompInstHeaders[grdCompInstColumn::RefDes] == "RefDes" &&
              kGrdCompInstHeaders[grdCompInstColumn::OrgX] == "OrgX" &&
              kGrdCompInstHeaders[grdCompInstColumn::OrgY] == "OrgY" &&
              kGrdCompInstHeaders[grdCompInstColumn::Rotation] == "Rotation" &&
              kGrdCompInstHeaders[grdCompInstColumn::Side] == "Side");
static_assert(kGrdCompDefHeaders[grdCompDefColumn::FP] == "FP" &&
              kGrdCompDefHeaders[grdCompDefColumn::Type] == "Type" &&
              kGrdCompDefHeaders[grdCompDefColumn::Hauteur] == "Hauteur" &&
              kGrdCompDefHeaders[grdCompDefColumn::LLX] == "LLX" &&
              kGrdCompDefHeaders[grdCompDefColumn::LLY] == "LLY" &&
              kGrdCompDefHeaders[grdCompDefColumn::URX] == "URX" &&
              kGrdCompDefHeaders[grdCompDefColumn::URY] == "URY" &&
              kGrdCompDefHeaders[grdCompDefColumn::IfCircle] == "If Circle" &&
              kGrdCompDefHeaders[grdCompDefColumn::NbCircle] == "NbCircle");

inline std::vector<std::string> HeaderRow(std::span<const std::string_view> names) {
    return std::vector<std::string>(names.begin(), names.end());
}

struct WorkTables {
    // Raw outline segments: two rows per segment, then one "Fin" row.
    WorkTable grdPoint{HeaderRow(kGrdPointHeaders)};
    // Outline loops in order, the board outline first.
    WorkTable grdPointTri{HeaderRow(kGrdPointTriHeaders)};
    // Drilled holes of the board's pads, then of each component's pads.
    WorkTable grdHoles{HeaderRow(kGrdHolesHeaders)};
    // One placement per component.
    WorkTable grdCompInst{HeaderRow(kGrdCompInstHeaders)};
    // One footprint definition per component type and height.
    WorkTable grdCompDef{HeaderRow(kGrdCompDefHeaders)};
};

}  // namespace corvane
