// Reads a KiCad board file (*.kicad_pcb, KiCad 5 and later) into the Design that the stand-in
// editor serves, so that a real board answers DBX as a design description does.
//
// What maps to what is written for users in docs/kicad-boards.md. In short: Edge.Cuts becomes
// the layer "BOARD" with every outline item of the board and of its footprints as a free item;
// each footprint becomes a component whose pads and silk-screen items lie at their absolute
// board positions; the board thickness becomes the "BOARD THICKNESS" attribute of the layer
// "MFGATTR". Lists and tokens that the reader does not know are passed over, so newer files
// load; the ones it reads must be well formed, or a DesignError names the file, the line, the
// column and what was expected.
#pragma once

#include <cstdint>
#include <string_view>

#include "standin/design.h"
#include "standin/kicad/kicad_height_options.h"

namespace corvane {

// The oldest board file version read: the one that KiCad 5 writes. Boards of KiCad 6 and later
// (20211014 on) differ mainly in how they keep arcs and in calling footprints "footprint"
// rather than "module"; both forms are read.
inline constexpr std::int64_t kOldestKicadBoardVersion = 20171130;

// Reads a board from its text; `name` names the file in messages and is the design file that
// TGetDesignInfo reports.
Design ParseKicadBoard(std::string_view text, std::string_view name);

// The same, with each footprint's height taken from the sources that `heights` sets up (see
// footprint_heights.h); a footprint whose height no COMPONENTHEIGHT field gave gets one with it.
// Reference, value and footprint name come out in plain ASCII (PlainAsciiName), each change
// noted once among the design's notices, with the heights' summary line.
Design ParseKicadBoard(std::string_view text, std::string_view name, const KicadHeightOptions& heights);

}  // namespace corvane
