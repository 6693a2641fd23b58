// Large design descriptions for measuring Corvane: boards of any size with a realistic mix of
// parts (chips, small transistors, dual-row and quad packages, ball grids, through-hole parts,
// connectors, LEDs, fiducials), their pads, silk-screen items and attributes, and a board
// outline with cutouts whose segments come in no particular order or direction.
//
// The same options and seed give the same text on every machine: the generator draws from its
// own random sequence, not from the standard library's distributions.
#pragma once

#include <cstdint>
#include <string>

namespace corvane::bench {

struct GeneratorOptions {
    std::int64_t components = 1000;
    std::int64_t padsPerPart = 10;       // the average over the components
    std::int64_t outlineSegments = 100;  // lines and arcs of the layer "BOARD"
    std::int64_t definitions = 200;      // distinct component type and height pairs
    std::uint64_t seed = 1;
};

// What a generated description holds, counted while it is written.
struct GeneratedCounts {
    std::int64_t components = 0;
    std::int64_t pads = 0;  // component pads
    std::int64_t componentItems = 0;
    std::int64_t freeItems = 0;
    std::int64_t outlineSegments = 0;
    std::int64_t definitions = 0;
};

// The description as JSON text. Throws std::invalid_argument for options out of range: at
// least one component, pad per part and definition, no more definitions than components, at
// least 8 outline segments, and a board that fits in 32-bit coordinates.
std::string GenerateDesignDescription(const GeneratorOptions& options, GeneratedCounts* counts = nullptr);

}  // namespace corvane::bench
