#include "standin/kicad/kicad_geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include "base/number_text.h"
#include "dbx/units.h"

namespace corvane {
namespace {

constexpr double kNanometresPerMillimetre = 1e6;
constexpr double kNanometresPerDbx = 10;
constexpr std::int64_t kKicadLimit = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kBezierStepNanometres = 500000;  // half a millimetre
constexpr int kBezierMinLines = 4;
constexpr int kBezierMaxLines = 64;

// KiCad's rounding of a double to a whole number: halves away from zero.
std::int64_t RoundLikeKicad(double value) { return static_cast<std::int64_t>(value < 0 ? value - 0.5 : value + 0.5); }

bool FitsInt32(double value) {
    return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

// A board point in DBX units, unrounded, Y up.
struct Exact {
    double x = 0;
    double y = 0;
};

Exact ToExact(KicadPoint p) {
    return {static_cast<double>(p.x) / kNanometresPerDbx, -static_cast<double>(p.y) / kNanometresPerDbx};
}

std::optional<std::int32_t> RoundToDbx(double value) {
    const double rounded = RoundHalfEven(value);
    if (!std::isfinite(rounded) || !FitsInt32(rounded)) return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

std::optional<DbxSegment> StraightLine(KicadPoint start, KicadPoint end) {
    const std::optional<DesignPoint> a = ToDbxPoint(start);
    const std::optional<DesignPoint> b = ToDbxPoint(end);
    if (!a || !b) return std::nullopt;
    return DesignLine{*a, *b};
}

double AngleDegrees(Exact from, Exact to) {
    return std::atan2(to.y - from.y, to.x - from.x) * 180.0 / std::numbers::pi;
}

// True when the outline scan would take these end angles for a full circle: both rounded to
// whole degrees, the end brought past the start, and the two equal.
bool ReadsAsFullCircle(std::int32_t startTenths, std::int32_t endTenths) {
    const double d1 = RoundHalfEven(startTenths / 10.0);
    double d2 = RoundHalfEven(endTenths / 10.0);
    if (d2 < d1) d2 += 360;
    return d1 == d2;
}

// ---------------------------------------------------------------------------------------------
// Arcs of the board outline

constexpr double kOutlineToleranceDbx = 900;  // 0.009 mm, inside the 0.01 mm that is asked
constexpr int kMostArcPieces = 64;
constexpr double kLeastPieceSweepDegrees = 0.1;  // a piece spans at least one whole tenth
constexpr std::int64_t kMostOutlineLines = 4096;
constexpr int kCurveSamples = 32;
constexpr std::int64_t kAngleSearchTenths = 2;
constexpr std::int64_t kFullTurnTenths = 3600;

double Distance(Exact a, Exact b) { return std::hypot(a.x - b.x, a.y - b.y); }

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// An arc running counter-clockwise from `fromDegrees` through `sweepDegrees`, with its end points.
struct ExactArc {
    Exact center;
    double radius = 0;
    double fromDegrees = 0;
    double sweepDegrees = 0;
    Exact from;
    Exact to;

    Exact at(double fraction) const {
        const double radians = Radians(fromDegrees + sweepDegrees * fraction);
        return {center.x + radius * std::cos(radians), center.y + radius * std::sin(radians)};
    }
};

double NormalizedDegrees(double degrees) {
    double turn = std::fmod(degrees, 360.0);
    if (turn < 0) turn += 360;
    return turn;
}

std::int32_t NormalizedTenths(std::int64_t tenths) {
    return static_cast<std::int32_t>(((tenths % kFullTurnTenths) + kFullTurnTenths) % kFullTurnTenths);
}

// How far `p` lies from the arc: from its circle where the arc runs past `p`'s direction, else
// from the nearer end.
double DistanceToArc(const ExactArc& arc, Exact p) {
    const double offset = NormalizedDegrees(AngleDegrees(arc.center, p) - arc.fromDegrees);
    if (offset <= arc.sweepDegrees) return std::fabs(Distance(p, arc.center) - arc.radius);
    return std::min(Distance(p, arc.from), Distance(p, arc.to));
}

// The point of an editor arc at an angle in tenths, as the outline scan computes it: with the
// program's own degree-to-radian conversion, each coordinate rounded towards minus infinity.
Exact ScanPoint(const DesignArc& arc, std::int32_t tenths) {
    const double radians = DegToRad(tenths / 10.0);
    return {std::floor(arc.radius * std::cos(radians) + arc.center.x),
            std::floor(arc.radius * std::sin(radians) + arc.center.y)};
}

ExactArc EditorArc(const DesignArc& arc) {
    ExactArc exact;
    exact.center = {static_cast<double>(arc.center.x), static_cast<double>(arc.center.y)};
    exact.radius = arc.radius;
    exact.fromDegrees = arc.startAngleTenths / 10.0;
    exact.sweepDegrees = NormalizedTenths(arc.endAngleTenths - arc.startAngleTenths) / 10.0;
    exact.from = exact.at(0);
    exact.to = exact.at(1);
    return exact;
}

// How far the editor arc strays from KiCad's: its end points as the scan computes them from
// KiCad's end points, and its curve from KiCad's curve both ways. An arc that the scan would
// take for a full circle is infinitely far.
double ArcError(const ExactArc& kicad, const DesignArc& arc) {
    if (ReadsAsFullCircle(arc.startAngleTenths, arc.endAngleTenths)) return std::numeric_limits<double>::infinity();
    double error = std::max(Distance(ScanPoint(arc, arc.startAngleTenths), kicad.from),
                            Distance(ScanPoint(arc, arc.endAngleTenths), kicad.to));
    const ExactArc editor = EditorArc(arc);
    for (int i = 0; i <= kCurveSamples; ++i) {
        const double fraction = static_cast<double>(i) / kCurveSamples;
        error = std::max({error, DistanceToArc(kicad, editor.at(fraction)), DistanceToArc(editor, kicad.at(fraction))});
    }
    return error;
}

// The arc with these whole-tenth angles whose points at them come nearest to KiCad's end points
// (least squares), its centre and radius rounded to whole units.
std::optional<DesignArc> FittedArc(const ExactArc& kicad, std::int64_t startTenths, std::int64_t endTenths) {
    const double a1 = DegToRad(static_cast<double>(startTenths) / 10.0);
    const double a2 = DegToRad(static_cast<double>(endTenths) / 10.0);
    const Exact u1{std::cos(a1), std::sin(a1)};
    const Exact u2{std::cos(a2), std::sin(a2)};
    const Exact du{u1.x - u2.x, u1.y - u2.y};
    const double size = du.x * du.x + du.y * du.y;
    if (size == 0) return std::nullopt;
    const double radius = ((kicad.from.x - kicad.to.x) * du.x + (kicad.from.y - kicad.to.y) * du.y) / size;
    const Exact center{(kicad.from.x + kicad.to.x - radius * (u1.x + u2.x)) / 2,
                       (kicad.from.y + kicad.to.y - radius * (u1.y + u2.y)) / 2};
    const std::optional<std::int32_t> x = RoundToDbx(center.x);
    const std::optional<std::int32_t> y = RoundToDbx(center.y);
    const std::optional<std::int32_t> r = RoundToDbx(radius);
    if (!x || !y || !r || *r <= 0) return std::nullopt;
    DesignArc arc;
    arc.center = {*x, *y};
    arc.radius = *r;
    arc.startAngleTenths = NormalizedTenths(startTenths);
    arc.endAngleTenths = NormalizedTenths(endTenths);
    return arc;
}

// Of the arcs fitted to angles within two tenths of KiCad's, the nearest, if within the bound.
std::optional<DesignArc> BestFittedArc(const ExactArc& kicad) {
    const auto start = static_cast<std::int64_t>(RoundHalfEven(kicad.fromDegrees * 10));
    const auto end = static_cast<std::int64_t>(RoundHalfEven((kicad.fromDegrees + kicad.sweepDegrees) * 10));
    std::optional<DesignArc> best;
    double bestError = kOutlineToleranceDbx;
    for (std::int64_t d1 = -kAngleSearchTenths; d1 <= kAngleSearchTenths; ++d1) {
        for (std::int64_t d2 = -kAngleSearchTenths; d2 <= kAngleSearchTenths; ++d2) {
            const std::optional<DesignArc> arc = FittedArc(kicad, start + d1, end + d2);
            if (!arc) continue;
            const double error = ArcError(kicad, *arc);
            if (error <= bestError) {
                best = arc;
                bestError = error;
            }
        }
    }
    return best;
}

// Piece `index` of `count` equal pieces of the arc; the end points of the whole are kept as they are.
ExactArc ArcPiece(const ExactArc& whole, int index, int count) {
    ExactArc piece = whole;
    piece.fromDegrees = whole.fromDegrees + whole.sweepDegrees * index / count;
    piece.sweepDegrees = whole.sweepDegrees / count;
    piece.from = index == 0 ? whole.from : whole.at(static_cast<double>(index) / count);
    piece.to = index == count - 1 ? whole.to : whole.at(static_cast<double>(index + 1) / count);
    return piece;
}

// The arc as lines between points on it, so many that no line strays from the arc by more than
// the bound (a line strays most at its middle: the radius times 1 - cos of half its sweep).
std::optional<std::vector<DbxSegment>> LinesAlongArc(const ExactArc& kicad) {
    const double allowed = (kOutlineToleranceDbx - 1) / kicad.radius;  // one unit for the rounding
    double lines = 1;
    if (allowed < 1) lines = std::ceil(Radians(kicad.sweepDegrees) / (2 * std::acos(1 - allowed)));
    const auto count = static_cast<std::int64_t>(std::clamp(lines, 1.0, static_cast<double>(kMostOutlineLines)));
    std::vector<DbxSegment> segments;
    std::optional<DesignPoint> previous;
    for (std::int64_t i = 0; i <= count; ++i) {
        const Exact p = i == 0 ? kicad.from : i == count ? kicad.to : kicad.at(static_cast<double>(i) / count);
        const std::optional<std::int32_t> x = RoundToDbx(p.x);
        const std::optional<std::int32_t> y = RoundToDbx(p.y);
        if (!x || !y) return std::nullopt;
        const DesignPoint point{*x, *y};
        if (previous) segments.emplace_back(DesignLine{*previous, point});
        previous = point;
    }
    return segments;
}

// KiCad's arc through three board points, exactly, running counter-clockwise; nothing when the
// points lie on one line or the arc ends where it starts. The centre is found with the start as
// the origin to keep the products small.
std::optional<ExactArc> KicadArc(KicadPoint start, KicadPoint mid, KicadPoint end) {
    const Exact s = ToExact(start);
    const Exact m = ToExact(mid);
    const Exact e = ToExact(end);
    const double bx = m.x - s.x;
    const double by = m.y - s.y;
    const double cx = e.x - s.x;
    const double cy = e.y - s.y;
    const double cross = bx * cy - by * cx;  // > 0: start, mid, end turn counter-clockwise
    if (cross == 0 || start == end) return std::nullopt;
    const double b2 = bx * bx + by * by;
    const double c2 = cx * cx + cy * cy;
    ExactArc arc;
    arc.center = {s.x + (cy * b2 - by * c2) / (2 * cross), s.y + (bx * c2 - cx * b2) / (2 * cross)};
    arc.radius = Distance(s, arc.center);
    arc.from = cross > 0 ? s : e;
    arc.to = cross > 0 ? e : s;
    arc.fromDegrees = AngleDegrees(arc.center, arc.from);
    arc.sweepDegrees = NormalizedDegrees(AngleDegrees(arc.center, arc.to) - arc.fromDegrees);
    return arc;
}

}  // namespace

std::optional<double> ParseKicadNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const char first = text.front();
    if (first != '-' && first != '.' && (first < '0' || first > '9')) return std::nullopt;
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::int64_t> ParseKicadLength(std::string_view text) {
    const std::optional<double> millimetres = ParseKicadNumber(text);
    if (!millimetres) return std::nullopt;
    const double nanometres = *millimetres * kNanometresPerMillimetre;
    if (!(std::fabs(nanometres) <= static_cast<double>(kKicadLimit))) return std::nullopt;
    return RoundLikeKicad(nanometres);
}

std::optional<std::int32_t> NanometresToDbx(std::int64_t nanometres) {
    std::int64_t quotient = nanometres / 10;
    const std::int64_t remainder = nanometres % 10;  // takes the sign of nanometres
    const std::int64_t away = nanometres < 0 ? -1 : 1;
    const std::int64_t size = remainder < 0 ? -remainder : remainder;
    if (size > 5 || (size == 5 && quotient % 2 != 0)) quotient += away;
    if (quotient < std::numeric_limits<std::int32_t>::min() || quotient > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(quotient);
}

std::optional<DesignPoint> ToDbxPoint(KicadPoint point) {
    const std::optional<std::int32_t> x = NanometresToDbx(point.x);
    const std::optional<std::int32_t> y = NanometresToDbx(-point.y);
    if (!x || !y) return std::nullopt;
    return DesignPoint{*x, *y};
}

std::int32_t DegreesToTenths(double degrees) {
    // Within one turn first (exactly), so that no angle overflows when it is made tenths.
    double tenths = std::fmod(RoundHalfEven(std::fmod(degrees, 360.0) * 10), 3600.0);
    if (tenths < 0) tenths += 3600;
    if (tenths >= 3600) tenths = 0;  // -0.0 and the like
    return static_cast<std::int32_t>(tenths);
}

KicadPoint RotateKicadPoint(KicadPoint p, double degrees) {
    double turn = std::fmod(degrees, 360.0);
    if (turn < 0) turn += 360;
    if (turn == 0) return p;
    if (turn == 90) return {p.y, -p.x};
    if (turn == 180) return {-p.x, -p.y};
    if (turn == 270) return {-p.y, p.x};
    const double radians = turn * std::numbers::pi / 180.0;
    const double sine = std::sin(radians);
    const double cosine = std::cos(radians);
    const auto x = static_cast<double>(p.x);
    const auto y = static_cast<double>(p.y);
    return {RoundLikeKicad(y * sine + x * cosine), RoundLikeKicad(y * cosine - x * sine)};
}

KicadPoint KicadPlacement::place(KicadPoint local) const {
    const KicadPoint turned = RotateKicadPoint(local, degrees);
    return {origin.x + turned.x, origin.y + turned.y};
}

std::optional<DbxSegment> ArcThroughPoints(KicadPoint start, KicadPoint mid, KicadPoint end) {
    const std::optional<ExactArc> kicad = KicadArc(start, mid, end);
    if (!kicad) return StraightLine(start, end);
    const std::optional<std::int32_t> centerX = RoundToDbx(kicad->center.x);
    const std::optional<std::int32_t> centerY = RoundToDbx(kicad->center.y);
    const std::optional<std::int32_t> roundedRadius = RoundToDbx(kicad->radius);
    if (!centerX || !centerY || !roundedRadius || *roundedRadius == 0) return StraightLine(start, end);

    DesignArc arc;
    arc.center = {*centerX, *centerY};
    arc.radius = *roundedRadius;
    arc.startAngleTenths = DegreesToTenths(kicad->fromDegrees);
    arc.endAngleTenths = DegreesToTenths(AngleDegrees(kicad->center, kicad->to));
    if (ReadsAsFullCircle(arc.startAngleTenths, arc.endAngleTenths)) return StraightLine(start, end);
    return arc;
}

std::optional<DesignArc> CircleThroughPoint(KicadPoint center, KicadPoint onCircle) {
    const std::optional<DesignPoint> c = ToDbxPoint(center);
    const double radius =
        std::hypot(static_cast<double>(onCircle.x - center.x), static_cast<double>(onCircle.y - center.y)) /
        kNanometresPerDbx;
    const std::optional<std::int32_t> r = RoundToDbx(radius);
    if (!c || !r) return std::nullopt;
    DesignArc arc;
    arc.center = *c;
    arc.radius = *r;
    return arc;
}

std::vector<KicadPoint> FlattenBezier(KicadPoint p0, KicadPoint p1, KicadPoint p2, KicadPoint p3) {
    const auto distance = [](KicadPoint a, KicadPoint b) {
        return std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y));
    };
    const double length = distance(p0, p1) + distance(p1, p2) + distance(p2, p3);
    const int lines =
        static_cast<int>(std::clamp(std::ceil(length / kBezierStepNanometres), static_cast<double>(kBezierMinLines),
                                    static_cast<double>(kBezierMaxLines)));
    std::vector<KicadPoint> points;
    points.reserve(static_cast<std::size_t>(lines) + 1);
    points.push_back(p0);
    for (int i = 1; i < lines; ++i) {
        const double t = static_cast<double>(i) / lines;
        const double u = 1 - t;
        const double w0 = u * u * u;
        const double w1 = 3 * u * u * t;
        const double w2 = 3 * u * t * t;
        const double w3 = t * t * t;
        const auto at = [&](std::int64_t KicadPoint::*axis) {
            return RoundLikeKicad(w0 * static_cast<double>(p0.*axis) + w1 * static_cast<double>(p1.*axis) +
                                  w2 * static_cast<double>(p2.*axis) + w3 * static_cast<double>(p3.*axis));
        };
        points.push_back({at(&KicadPoint::x), at(&KicadPoint::y)});
    }
    points.push_back(p3);
    return points;
}

std::optional<std::vector<DbxSegment>> OutlineArcSegments(KicadPoint start, KicadPoint mid, KicadPoint end) {
    const std::optional<DbxSegment> plain = ArcThroughPoints(start, mid, end);
    if (!plain) return std::nullopt;
    const std::optional<ExactArc> found = KicadArc(start, mid, end);
    if (!found) return std::vector<DbxSegment>{*plain};
    const ExactArc& kicad = *found;

    // The arc as it is, when it meets the bound.
    if (const auto* arc = std::get_if<DesignArc>(&*plain)) {
        if (ArcError(kicad, *arc) <= kOutlineToleranceDbx) return std::vector<DbxSegment>{*arc};
    } else if (kicad.radius * (1 - std::cos(Radians(kicad.sweepDegrees) / 2)) <= kOutlineToleranceDbx - 1) {
        return std::vector<DbxSegment>{*plain};
    }
    // One arc, or the arc in equal pieces, with fitted centres and radii.
    for (int count = 1; count <= kMostArcPieces && kicad.sweepDegrees / count >= kLeastPieceSweepDegrees; ++count) {
        std::vector<DbxSegment> pieces;
        for (int index = 0; index < count; ++index) {
            const std::optional<DesignArc> piece = BestFittedArc(ArcPiece(kicad, index, count));
            if (!piece) break;
            pieces.emplace_back(*piece);
        }
        if (pieces.size() == static_cast<std::size_t>(count)) return pieces;
    }
    return LinesAlongArc(kicad);
}

}  // namespace corvane
