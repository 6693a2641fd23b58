// Numbers and geometry of KiCad boards, turned into what the stand-in editor answers.
//
// KiCad keeps lengths as whole nanometres with the Y axis pointing down, and turns a footprint's
// own coordinates onto the board by its orientation in degrees, counter-clockwise as seen on the
// screen. The editor answers in DBX units (10 nm) with the Y axis pointing up and angles in
// tenths of a degree, counter-clockwise. Lengths are read and turned exactly as KiCad reads and
// turns them, so every point lands on the nanometre where KiCad puts it, and only then goes to
// DBX units, halves to even.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "standin/design.h"

namespace corvane {

// A point on the board as KiCad keeps it: nanometres, Y pointing down.
struct KicadPoint {
    std::int64_t x = 0;
    std::int64_t y = 0;
    friend bool operator==(const KicadPoint&, const KicadPoint&) = default;
};

// A plain decimal number as KiCad writes it ("-1.27", "0.5", "1e-05"), or nothing for any other
// text (a sign other than "-", "inf", "nan", trailing characters).
std::optional<double> ParseKicadNumber(std::string_view text);

// A length in millimetres as KiCad reads it: millimetres times 10^6, rounded half away from zero,
// within KiCad's 32-bit range; nothing for any other text.
std::optional<std::int64_t> ParseKicadLength(std::string_view text);

// Nanometres to DBX units, halves to even; nothing outside the 32-bit range.
std::optional<std::int32_t> NanometresToDbx(std::int64_t nanometres);

// A board point in DBX units: X as it is, Y turned upwards.
std::optional<DesignPoint> ToDbxPoint(KicadPoint point);

// Degrees to tenths of a degree, halves to even, in 0 to 3599.
std::int32_t DegreesToTenths(double degrees);

// KiCad's rotation of a point about the origin: whole quarter turns exactly, any other angle in
// double precision rounded half away from zero to the nanometre.
KicadPoint RotateKicadPoint(KicadPoint point, double degrees);

// Where a footprint puts its own coordinates on the board.
struct KicadPlacement {
    KicadPoint origin;
    double degrees = 0;
    KicadPoint place(KicadPoint local) const;
};

// What the editor answers for a curve: a straight line or an arc (a full circle when the start
// and end angles are equal).
using DbxSegment = std::variant<DesignLine, DesignArc>;

// The arc from `start` through `mid` to `end` (board points), running counter-clockwise in DBX's
// frame from its start angle to its end angle. Points on one line, an arc whose radius rounds to
// 0, and an arc so short that its two end angles round to the same whole degree (which would
// read as a full circle) give the straight line from `start` to `end`. Nothing when a point lies
// outside the 32-bit range.
std::optional<DbxSegment> ArcThroughPoints(KicadPoint start, KicadPoint mid, KicadPoint end);

// The arc from `start` through `mid` to `end` (board points) as items of the board outline, so
// that the outline closes where KiCad's does: segments whose end points, as the outline scan
// computes them from the whole tenths of their angles, lie within 0.009 mm (900 DBX units) of
// KiCad's, and whose curves stay within 0.009 mm of KiCad's arc. The first of these that meets
// the bound: the arc as ArcThroughPoints gives it; one arc with a centre and radius fitted to
// whole-tenth angles at KiCad's end points; the arc cut into 2, 3, ... such pieces (at most 64);
// a chain of lines along the arc. Points on one line give the straight line. Nothing when a
// point lies outside the 32-bit range.
std::optional<std::vector<DbxSegment>> OutlineArcSegments(KicadPoint start, KicadPoint mid, KicadPoint end);

// The full circle about `center` through `onCircle`.
std::optional<DesignArc> CircleThroughPoint(KicadPoint center, KicadPoint onCircle);

// A cubic Bezier curve as short straight lines: its points from the first to the last control
// point, one every half millimetre of the control polygon or so, 4 to 64 lines.
std::vector<KicadPoint> FlattenBezier(KicadPoint p0, KicadPoint p1, KicadPoint p2, KicadPoint p3);

}  // namespace corvane
