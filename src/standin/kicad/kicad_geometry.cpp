#include "standin/kicad/kicad_geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include "dbx/number_text.h"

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
    const Exact s = ToExact(start);
    const Exact m = ToExact(mid);
    const Exact e = ToExact(end);
    // The centre, found with the start as the origin to keep the products small.
    const double bx = m.x - s.x;
    const double by = m.y - s.y;
    const double cx = e.x - s.x;
    const double cy = e.y - s.y;
    const double cross = bx * cy - by * cx;  // > 0: start, mid, end turn counter-clockwise
    if (cross == 0 || start == end) return StraightLine(start, end);
    const double b2 = bx * bx + by * by;
    const double c2 = cx * cx + cy * cy;
    const Exact center{s.x + (cy * b2 - by * c2) / (2 * cross), s.y + (bx * c2 - cx * b2) / (2 * cross)};
    const double radius = std::hypot(s.x - center.x, s.y - center.y);

    const std::optional<std::int32_t> centerX = RoundToDbx(center.x);
    const std::optional<std::int32_t> centerY = RoundToDbx(center.y);
    const std::optional<std::int32_t> roundedRadius = RoundToDbx(radius);
    if (!centerX || !centerY || !roundedRadius || *roundedRadius == 0) return StraightLine(start, end);

    const Exact& from = cross > 0 ? s : e;
    const Exact& to = cross > 0 ? e : s;
    DesignArc arc;
    arc.center = {*centerX, *centerY};
    arc.radius = *roundedRadius;
    arc.startAngleTenths = DegreesToTenths(AngleDegrees(center, from));
    arc.endAngleTenths = DegreesToTenths(AngleDegrees(center, to));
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

}  // namespace corvane
