// The 3D-model reader as the programs give it to the KiCad reader: each footprint's shown models
// measured in one call for the board, each model file read once per run and kept in the user's
// cache folder.
#pragma once

#include "standin/kicad/kicad_height_options.h"

namespace corvane {

// The measurer of this build; an empty one where the build has no model reader (the heights
// then come from fields, the heights table or the default, and say "models not read").
ModelMeasurer ProgramModelMeasurer();

// `given` with the program's measurer where it names none.
KicadHeightOptions ProgramHeightOptions(KicadHeightOptions given = {});

}  // namespace corvane
