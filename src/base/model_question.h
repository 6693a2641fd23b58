// What is asked of a footprint's 3D model and what it answers: the one vocabulary of the KiCad
// reader of the stand-in editor, which asks (standin/kicad/footprint_heights.h), and of the model
// reader, which answers (models/model_heights.h). It lives in base, the layer that both link,
// because the stand-in does not link the model reader: the programs hand it a measuring function
// (ModelMeasurer) that takes these requests and gives these answers, and nothing maps one set of
// types onto another on the way. Plain structs, no code.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace corvane {

// How KiCad places a footprint's 3D model, in the footprint's own frame (Z up from the surface the part
// is mounted on). Offsets in millimetres (KiCad 5's inches converted by the caller), rotations in degrees as
// written in the board file, scale factors as written.
struct ModelPlacement {
    double offsetMm[3] = {0, 0, 0};
    double scale[3] = {1, 1, 1};
    double rotateDegrees[3] = {0, 0, 0};
};

struct ModelRequest {
    // The model file: as the board writes it until the KiCad reader resolves it, then absolute with
    // its variables replaced.
    std::string path;
    ModelPlacement placement;
};

enum class ModelOutcome {
    height,       // heightMm holds the highest point above the mounting surface (> 0)
    insideBoard,  // the model lies wholly at or below the surface: it gives no height
    notFound,     // neither the file nor the one with the other extension (.wrl <-> .step/.stp) exists
    unreadable,   // cannot be opened/read, too large, or malformed (detail says why, with file and place)
    unsupported,  // a STEP-only model in a build without OpenCASCADE (detail says so)
};

// The directions in the board's plane along which a model's body is measured: the k-th at
// k * 22.5 degrees counter-clockwise from +X in the footprint's frame (X to the right, Y up on
// the screen, as KiCad's 3D view shows a footprint).
inline constexpr std::size_t kBodyDirectionCount = 16;

struct ModelAnswer {
    ModelOutcome outcome = ModelOutcome::notFound;
    double heightMm = 0;
    std::string fileUsed;  // the file actually read (may be the other extension), empty when none
    std::string detail;    // for notFound/unreadable/unsupported: a message a person can act on
    // With a height or insideBoard: how far the placed model reaches along each body direction,
    // in millimetres from the footprint's origin. reachMm[0], [4], [8] and [12] are the right,
    // back, left and front of its box, the last two negated.
    std::array<double, kBodyDirectionCount> reachMm{};
};

}  // namespace corvane
