// The component walk: placements into grdCompInst, footprint definitions into grdCompDef.
#pragma once

#include "collect/conversion.h"

namespace corvane {

void CollectComponents(Conversion& run);

}  // namespace corvane
