// The five work tables that a conversion run fills and the IDF writers read.
#pragma once

#include "collect/work_table.h"

namespace corvane {

struct WorkTables {
    // Raw outline segments: two rows per segment, then one "Fin" row.
    WorkTable grdPoint{{"Type", "X", "Y", "ItemNo", "Angle", "Flag"}};
    // Outline loops in order, the board outline first.
    WorkTable grdPointTri{{"Type", "X", "Y", "ItemNo", "Angle"}};
    // Drilled holes of the board's pads, then of each component's pads.
    WorkTable grdHoles{{"Type", "X", "Y", "Diametre", "RefDes"}};
    // One placement per component.
    WorkTable grdCompInst{{"FP", "Type", "RefDes", "OrgX", "OrgY", "Rotation", "Side"}};
    // One footprint definition per component type and height.
    WorkTable grdCompDef{{"FP", "Type", "Hauteur", "LLX", "LLY", "URX", "URY", "If Circle", "NbCircle"}};
};

}  // namespace corvane
