// KiCad's numbers and geometry as the stand-in editor answers them: lengths, ties, rotations,
// arcs through three points and curves.
#include "standin/kicad/kicad_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "dbx/units.h"

namespace corvane {
namespace {

struct LengthCase {
    const char* name;
    const char* text;
    std::optional<std::int64_t> nanometres;
};

class KicadLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(KicadLengthTest, ReadsAsKicadDoes) { EXPECT_EQ(ParseKicadLength(GetParam().text), GetParam().nanometres); }

INSTANTIATE_TEST_SUITE_P(
    Numbers, KicadLengthTest,
    ::testing::Values(LengthCase{"decimal", "1.27", 1270000}, LengthCase{"negative", "-58.535534", -58535534},
                      LengthCase{"no_integer_part", ".5", 500000}, LengthCase{"exponent", "1e-05", 10},
                      // Below a nanometre, to the nearest whole one.
                      LengthCase{"part_of_a_nanometre", "0.0000006", 1}, LengthCase{"negative_part", "-0.0000006", -1},
                      LengthCase{"large", "-2147.48", -2147480000}, LengthCase{"beyond_kicad", "2147.5", std::nullopt},
                      LengthCase{"plus_sign", "+1", std::nullopt}, LengthCase{"infinity", "inf", std::nullopt},
                      LengthCase{"not_a_number", "nan", std::nullopt}, LengthCase{"trailing", "1.5mm", std::nullopt},
                      LengthCase{"empty", "", std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

struct DbxCase {
    const char* name;
    std::int64_t nanometres;
    std::optional<std::int32_t> dbx;
};

class NanometresToDbxTest : public ::testing::TestWithParam<DbxCase> {};

TEST_P(NanometresToDbxTest, RoundsHalvesToEven) { EXPECT_EQ(NanometresToDbx(GetParam().nanometres), GetParam().dbx); }

INSTANTIATE_TEST_SUITE_P(Numbers, NanometresToDbxTest,
                         ::testing::Values(DbxCase{"exact", 1270000, 127000}, DbxCase{"below_half", 14, 1},
                                           DbxCase{"half_to_even_down", 25, 2}, DbxCase{"half_to_even_up", 15, 2},
                                           DbxCase{"half_of_zero", 5, 0}, DbxCase{"above_half", 16, 2},
                                           DbxCase{"negative_half_down", -25, -2}, DbxCase{"negative_half_up", -15, -2},
                                           DbxCase{"negative_above_half", -16, -2},
                                           DbxCase{"too_large", 21474836480, std::nullopt}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(KicadGeometry, TurnsYUpwardsAndAnglesIntoTenths) {
    const std::optional<DesignPoint> p = ToDbxPoint({30000000, 40000000});
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->x, 3000000);
    EXPECT_EQ(p->y, -4000000);
    EXPECT_EQ(DegreesToTenths(90), 900);
    EXPECT_EQ(DegreesToTenths(-90), 2700);
    EXPECT_EQ(DegreesToTenths(0.05), 0);    // half a tenth, to the even 0
    EXPECT_EQ(DegreesToTenths(0.25), 2);    // 2.5 tenths, to the even 2
    EXPECT_EQ(DegreesToTenths(359.96), 0);  // 3600 tenths is a whole turn
    EXPECT_EQ(DegreesToTenths(-180), 1800);
}

TEST(KicadGeometry, TurnsPointsAsKicadDoes) {
    const KicadPoint p{3000000, -2000000};
    // Quarter turns are exact; positive angles turn counter-clockwise on the screen (Y down).
    EXPECT_EQ(RotateKicadPoint(p, 90), (KicadPoint{-2000000, -3000000}));
    EXPECT_EQ(RotateKicadPoint(p, -270), (KicadPoint{-2000000, -3000000}));
    EXPECT_EQ(RotateKicadPoint(p, 180), (KicadPoint{-3000000, 2000000}));
    EXPECT_EQ(RotateKicadPoint(p, 270), (KicadPoint{2000000, 3000000}));
    EXPECT_EQ(RotateKicadPoint(p, 360), p);
    // Other angles round to the nanometre: x' = x cos + y sin, y' = y cos - x sin.
    EXPECT_EQ(RotateKicadPoint({1000000, 0}, 30), (KicadPoint{866025, -500000}));

    const KicadPlacement placement{{45000000, 35000000}, 90};
    EXPECT_EQ(placement.place({2000000, 0}), (KicadPoint{45000000, 33000000}));
}

TEST(KicadGeometry, ArcRunsCounterClockwiseWhicheverWayItIsWritten) {
    // A quarter circle about (55, 55) mm from (60, 55) to (55, 60), on the screen clockwise
    // from the right to the bottom: with Y up it runs counter-clockwise from 270 to 0 degrees.
    const KicadPoint start{60000000, 55000000};
    const KicadPoint mid{58535534, 58535534};
    const KicadPoint end{55000000, 60000000};
    DesignArc expected;
    expected.center = {5500000, -5500000};
    expected.radius = 500000;
    expected.startAngleTenths = 2700;
    expected.endAngleTenths = 0;
    for (const auto& [a, b] : {std::pair{start, end}, std::pair{end, start}}) {
        const std::optional<DbxSegment> segment = ArcThroughPoints(a, mid, b);
        ASSERT_TRUE(segment.has_value());
        const auto* arc = std::get_if<DesignArc>(&*segment);
        ASSERT_NE(arc, nullptr);
        EXPECT_EQ(arc->center.x, expected.center.x);
        EXPECT_EQ(arc->center.y, expected.center.y);
        EXPECT_EQ(arc->radius, expected.radius);
        EXPECT_EQ(arc->startAngleTenths, expected.startAngleTenths);
        EXPECT_EQ(arc->endAngleTenths, expected.endAngleTenths);
    }
}

TEST(KicadGeometry, ArcsThatWouldReadAsCirclesBecomeLines) {
    const auto isLineFromTo = [](const std::optional<DbxSegment>& segment, DesignPoint a, DesignPoint b) {
        const auto* line = segment ? std::get_if<DesignLine>(&*segment) : nullptr;
        return line && line->start.x == a.x && line->start.y == a.y && line->end.x == b.x && line->end.y == b.y;
    };
    // Three points on one line.
    EXPECT_TRUE(isLineFromTo(ArcThroughPoints({0, 0}, {1000000, 0}, {2000000, 0}), {0, 0}, {200000, 0}));
    // A sweep of 0.4 degrees whose end angles both round to 180 whole degrees.
    const double r = 100e6;
    const auto onCircle = [r](double degrees) {
        const double radians = degrees * 3.14159265358979323846 / 180;
        return KicadPoint{static_cast<std::int64_t>(r * std::cos(radians)),
                          static_cast<std::int64_t>(-r * std::sin(radians))};
    };
    const std::optional<DbxSegment> sliver = ArcThroughPoints(onCircle(179.8), onCircle(180.0), onCircle(180.2));
    ASSERT_TRUE(sliver.has_value());
    EXPECT_TRUE(std::holds_alternative<DesignLine>(*sliver));
    // A sweep of 2 degrees stays an arc.
    const std::optional<DbxSegment> arc = ArcThroughPoints(onCircle(179.0), onCircle(180.0), onCircle(181.0));
    ASSERT_TRUE(arc.has_value());
    EXPECT_TRUE(std::holds_alternative<DesignArc>(*arc));
}

TEST(KicadGeometry, CircleHasEqualAnglesAndTheDistanceAsRadius) {
    const std::optional<DesignArc> circle = CircleThroughPoint({40000000, 50000000}, {41500000, 50000000});
    ASSERT_TRUE(circle.has_value());
    EXPECT_EQ(circle->center.x, 4000000);
    EXPECT_EQ(circle->center.y, -5000000);
    EXPECT_EQ(circle->radius, 150000);
    EXPECT_EQ(circle->startAngleTenths, circle->endAngleTenths);
}

TEST(KicadGeometry, CurveRunsFromItsFirstToItsLastControlPointInShortLines) {
    const KicadPoint p0{0, 0};
    const KicadPoint p3{10000000, 0};
    const std::vector<KicadPoint> points = FlattenBezier(p0, {0, 5000000}, {10000000, 5000000}, p3);
    ASSERT_GE(points.size(), 5u);
    EXPECT_EQ(points.front(), p0);
    EXPECT_EQ(points.back(), p3);
    // Halfway along, a symmetric curve is at 3/4 of its control height.
    EXPECT_EQ(points[points.size() / 2], (KicadPoint{5000000, 3750000}));
    // Short: no line longer than a millimetre on this 1 cm curve.
    for (std::size_t i = 1; i < points.size(); ++i) {
        EXPECT_LE(std::hypot(static_cast<double>(points[i].x - points[i - 1].x),
                             static_cast<double>(points[i].y - points[i - 1].y)),
                  1e6);
    }
}

// Outline arcs: KiCad's arc of `radiusMm` about (100, -50) mm from `startDegrees` through
// `sweepDegrees` (counter-clockwise with Y up), given by three points as KiCad writes it.
struct OutlineArcCase {
    const char* name;
    double radiusMm;
    double startDegrees;
    double sweepDegrees;
    std::size_t mostSegments;
};
class OutlineArcs : public ::testing::TestWithParam<OutlineArcCase> {};

// The segments run from KiCad's start to its end, each end point (of an arc: as the outline scan
// computes it from the whole tenths) within 0.01 mm of KiCad's, and every point of every segment
// within 0.01 mm of KiCad's circle.
TEST_P(OutlineArcs, StayWithinAHundredthOfAMillimetreOfKicadsArc) {
    const OutlineArcCase& c = GetParam();
    const double centerX = 10000000;  // DBX units, Y up
    const double centerY = -5000000;
    const double radius = c.radiusMm * 100000;
    const auto onArc = [&](double degrees) {
        const double radians = degrees * std::numbers::pi / 180;
        return KicadPoint{std::llround((centerX + radius * std::cos(radians)) * 10),
                          -std::llround((centerY + radius * std::sin(radians)) * 10)};
    };
    const KicadPoint start = onArc(c.startDegrees);
    const KicadPoint end = onArc(c.startDegrees + c.sweepDegrees);
    for (const bool reversed : {false, true}) {
        const std::optional<std::vector<DbxSegment>> segments =
            reversed ? OutlineArcSegments(end, onArc(c.startDegrees + c.sweepDegrees / 2), start)
                     : OutlineArcSegments(start, onArc(c.startDegrees + c.sweepDegrees / 2), end);
        ASSERT_TRUE(segments.has_value());
        ASSERT_GE(segments->size(), 1u);
        EXPECT_LE(segments->size(), c.mostSegments);
        const auto off = [&](double x, double y) { return std::fabs(std::hypot(x - centerX, y - centerY) - radius); };
        std::vector<std::pair<double, double>> ends;  // each segment's two ends, counter-clockwise
        for (const DbxSegment& segment : *segments) {
            if (const auto* line = std::get_if<DesignLine>(&segment)) {
                for (int i = 0; i <= 16; ++i) {
                    const double t = i / 16.0;
                    EXPECT_LE(off(line->start.x + t * (line->end.x - line->start.x),
                                  line->start.y + t * (line->end.y - line->start.y)),
                              1000);
                }
                ends.emplace_back(line->start.x, line->start.y);
                ends.emplace_back(line->end.x, line->end.y);
                continue;
            }
            const DesignArc& arc = std::get<DesignArc>(segment);
            const auto scan = [&](std::int32_t tenths) {
                return std::pair{std::floor(arc.radius * std::cos(DegToRad(tenths / 10.0)) + arc.center.x),
                                 std::floor(arc.radius * std::sin(DegToRad(tenths / 10.0)) + arc.center.y)};
            };
            ends.push_back(scan(arc.startAngleTenths));
            ends.push_back(scan(arc.endAngleTenths));
            const int sweep = ((arc.endAngleTenths - arc.startAngleTenths) % 3600 + 3600) % 3600;
            for (int i = 0; i <= 64; ++i) {
                const double radians = (arc.startAngleTenths + sweep * i / 64.0) / 10 * std::numbers::pi / 180;
                EXPECT_LE(
                    off(arc.center.x + arc.radius * std::cos(radians), arc.center.y + arc.radius * std::sin(radians)),
                    1000);
            }
        }
        // The chain runs between KiCad's two end points (arcs counter-clockwise, lines either
        // way); where two pieces meet, each end lies within 0.01 mm of the point between them.
        const auto distance = [](std::pair<double, double> a, std::pair<double, double> b) {
            return std::hypot(a.first - b.first, a.second - b.second);
        };
        const auto exact = [](KicadPoint p) { return std::pair{p.x / 10.0, -p.y / 10.0}; };
        const bool forwards = distance(ends.front(), exact(start)) <= 1000;
        EXPECT_LE(distance(ends.front(), exact(forwards ? start : end)), 1000);
        EXPECT_LE(distance(ends.back(), exact(forwards ? end : start)), 1000);
        for (std::size_t i = 1; i + 1 < ends.size(); i += 2) {
            EXPECT_LE(distance(ends[i], ends[i + 1]), 2000) << i;
            EXPECT_LE(off(ends[i].first, ends[i].second), 1000) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Arcs, OutlineArcs,
                         ::testing::Values(OutlineArcCase{"corner_of_3mm", 3, 90, 90, 1},
                                           OutlineArcCase{"radius_324mm_12_degrees", 324, 83.3, 12.4, 8},
                                           OutlineArcCase{"radius_324mm_40_degrees", 324, 251.17, 40.05, 16},
                                           OutlineArcCase{"radius_324mm_2_degrees", 324, 269.03, 2.07, 4},
                                           OutlineArcCase{"radius_324mm_sliver", 324, 90.02, 0.43, 4},
                                           OutlineArcCase{"radius_50mm_half_turn", 50, 10.013, 180, 8},
                                           OutlineArcCase{"radius_20mm_three_quarters", 20, 33.37, 270, 8},
                                           OutlineArcCase{"radius_5m_one_degree", 5000, 200.5, 1.01, 64}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace corvane
