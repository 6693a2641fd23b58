// Placeholders for the hole and component phases until they land.
#include "collect/component_extents.h"
#include "collect/components.h"
#include "collect/drilled_holes.h"

namespace corvane {

void CollectBoardHoles(Conversion&) {}
void CollectCompPadHoles(Conversion&, const DbxComponent&) {}
void CollectComponents(Conversion&) {}
CompExtents GetCompExtents(Conversion&, const DbxComponent&) { return {}; }

}  // namespace corvane
