// Drilled holes: the board's pads and each component's pads with a large enough hole, into
// grdHoles.
#pragma once

#include "collect/conversion.h"

namespace corvane {

// The pads met in the walk of layer 0, owner "BOARD".
void CollectBoardHoles(Conversion& run);

// The pads of one component, owner its reference designator.
void CollectCompPadHoles(Conversion& run, const DbxComponent& component);

}  // namespace corvane
