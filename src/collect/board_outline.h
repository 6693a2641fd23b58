// The board outline: the lines and arcs of the layer "BOARD" as segment rows in grdPoint, and
// those segments chained into closed loops in grdPointTri (the board outline first, then the
// cutouts).
#pragma once

#include "collect/conversion.h"
#include "collect/work_table.h"

namespace corvane {

// Appends two rows per line or arc of the layer "BOARD" (four for a full circle) to grdPoint,
// then the "Fin" row. A failed layer look-up is reported and leaves only the "Fin" row.
void CollectBoardOutline(Conversion& run);

// Chains the segment rows of grdPoint into loops in grdPointTri, flagging each row it uses.
void OrderBoardOutline(Conversion& run);

// The ordering itself, on the two tables.
void OrderOutlineRows(WorkTable& grdPoint, WorkTable& grdPointTri);

// Half the width of the window in which two end points meet: 5 mils.
inline constexpr double kOutlineMatchWindowDbx = 12700;

}  // namespace corvane
