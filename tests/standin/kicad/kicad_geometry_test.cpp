// KiCad's numbers and geometry as the stand-in editor answers them: lengths, ties, rotations,
// arcs through three points and curves.
#include "standin/kicad/kicad_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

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

}  // namespace
}  // namespace corvane
