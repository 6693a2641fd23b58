/*
 * Feeds hand-made shapes to OutlineOfBodies and hand-written boxes to DrawingOfOutline, and checks
 * the box, the round flag and the drawn points. The first half samples corner points into a
 * BodyReach, one distance per direction, because that is the form OutlineOfBodies takes. The
 * second half starts from literal OutlineBox values, so a fault in the outline step cannot hide or
 * cause a failure in the drawing step. Outlines are in millimetres with Y growing towards the
 * back, while drawn points are in nanometres with Y growing downwards.
 */
#include "standin/kicad/body_outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace corvane {
namespace {

using Points = std::vector<std::pair<double, double>>;

// How far points seen from above reach along each body direction.
BodyReach ReachOf(const Points& points) {
    BodyReach reach;
    for (std::size_t k = 0; k < kBodyDirectionCount; ++k) {
        const double a = 2 * std::numbers::pi * static_cast<double>(k) / kBodyDirectionCount;
        // Starting from minus infinity lets a body that lies wholly on one side have a negative
        // reach. Box(2, 3, 4, 5) reaches -2 towards negative x; a start of 0 would stretch it to
        // the origin.
        reach[k] = -HUGE_VAL;
        for (const auto& [x, y] : points) reach[k] = std::max(reach[k], std::cos(a) * x + std::sin(a) * y);
    }
    return reach;
}

// The four corners are enough, since the furthest point of a box in a given direction is a corner.
// The arguments go left, front, right, back, unlike OutlineCase, which lists left, right, front,
// back.
Points Box(double left, double front, double right, double back) {
    return {{left, front}, {right, front}, {right, back}, {left, back}};
}

// A regular polygon of `sides` about (cx, cy), its first corner at `startDegrees`.
Points Polygon(double cx, double cy, double radius, int sides, double startDegrees = 0) {
    Points points;
    for (int i = 0; i < sides; ++i) {
        // 360.0 keeps the division in floating point: with 16 sides the second corner stands at
        // 22.5 degrees, where integer division would give 22.
        const double a = (startDegrees + 360.0 * i / sides) * std::numbers::pi / 180;
        points.emplace_back(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
    return points;
}

// A square of half side `half` whose corners are rounded with radius `corner`.
Points RoundedSquare(double half, double corner) {
    Points points;
    const double inner = half - corner;
    // Each sign pair mirrors the same quarter arc into another quadrant. For half 1 and corner 0.5
    // the arc centres lie at 0.5, so the diagonal reach is 0.5 * sqrt(2) + 0.5 = 1.21, well beyond
    // a circle of radius 1.
    for (const auto& [sx, sy] : {std::pair{1, 1}, {-1, 1}, {-1, -1}, {1, -1}}) {
        for (int degree = 0; degree <= 90; ++degree) {
            const double a = degree * std::numbers::pi / 180;
            points.emplace_back(sx * (inner + corner * std::cos(a)), sy * (inner + corner * std::sin(a)));
        }
    }
    return points;
}

struct OutlineCase {
    const char* name;
    std::vector<Points> bodies;
    bool round;
    double left, right, front, back;
};

class OutlineOfBodiesTest : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(OutlineOfBodiesTest, GivesTheBoxAndTellsRoundBodies) {
    std::vector<BodyReach> bodies;
    for (const Points& body : GetParam().bodies) bodies.push_back(ReachOf(body));
    const std::optional<OutlineBox> outline = OutlineOfBodies(bodies);
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->round, GetParam().round);
    // The reaches pass through sine and cosine, which leave tiny rounding errors, so the sides are
    // compared with a tolerance.
    EXPECT_NEAR(outline->left, GetParam().left, 1e-12);
    EXPECT_NEAR(outline->right, GetParam().right, 1e-12);
    EXPECT_NEAR(outline->front, GetParam().front, 1e-12);
    EXPECT_NEAR(outline->back, GetParam().back, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, OutlineOfBodiesTest,
    ::testing::Values(
        OutlineCase{"off_centre_box", {Box(-0.4, -1.1, 1.6, 0.9)}, false, -0.4, 1.6, -1.1, 0.9},
        OutlineCase{"square", {Box(-1, -1, 1, 1)}, false, -1, 1, -1, 1},
        OutlineCase{"circle_off_centre", {Polygon(1, -0.5, 2.5, 360)}, true, -1.5, 3.5, -3, 2},
        // A cylinder as a model library writes it, its sides on the circle.
        OutlineCase{"sixteen_sides", {Polygon(0, 0, 2, 16)}, true, -2, 2, -2, 2},
        OutlineCase{"thirty_six_sides_and_the_pins_inside",
                    {Polygon(0, 0, 2, 36), Box(-1.3, -0.3, 1.3, 0.3)},
                    true,
                    -2,
                    2,
                    -2,
                    2},
        // Flat sides at the axes: the corners at 22.5 degrees stand 8% beyond the circle.
        OutlineCase{"octagon", {Polygon(0, 0, 1 / std::cos(std::numbers::pi / 8), 8, 22.5)}, false, -1, 1, -1, 1},
        OutlineCase{"rounded_square", {RoundedSquare(1, 0.5)}, false, -1, 1, -1, 1},
        OutlineCase{
            "nearly_round_but_long", {Polygon(0, 0, 2, 360), Box(-2.1, -0.2, 2.1, 0.2)}, false, -2.1, 2.1, -2, 2},
        OutlineCase{"two_bodies", {Box(-1, -1, 0, 0), Box(2, 3, 4, 5)}, false, -1, 4, -1, 5},
        OutlineCase{"round_can_on_a_square_plate", {Polygon(0, 0, 2, 360), Box(-2, -2, 2, 2)}, false, -2, 2, -2, 2}),
    [](const auto& named) { return std::string(named.param.name); });

// One bad body voids the whole outline, even beside a good one. The NaN needs a check of its own,
// because comparisons with it are false and a plain maximum can silently drop it.
TEST(OutlineOfBodies, NoBodyAFlatOneOrOneBeyondNumbersGivesNone) {
    EXPECT_FALSE(OutlineOfBodies({}));
    EXPECT_FALSE(OutlineOfBodies({ReachOf(Box(0, 0, 2, 0.005))}));
    BodyReach broken = ReachOf(Box(0, 0, 1, 1));
    broken[3] = std::nan("");
    EXPECT_FALSE(OutlineOfBodies({ReachOf(Box(0, 0, 1, 1)), broken}));
}

// A box is drawn as four corners starting at front left; a circle as its centre and then a point
// on its right edge.
struct DrawingCase {
    const char* name;
    OutlineBox outline;
    bool bottom;
    bool circle;
    std::vector<KicadPoint> points;
};

class DrawingOfOutlineTest : public ::testing::TestWithParam<DrawingCase> {};

TEST_P(DrawingOfOutlineTest, IsInKicadsOwnFootprintCoordinates) {
    const std::optional<BodyDrawing> drawing = DrawingOfOutline(GetParam().outline, GetParam().bottom);
    ASSERT_TRUE(drawing);
    EXPECT_EQ(drawing->circle, GetParam().circle);
    EXPECT_EQ(drawing->points, GetParam().points);
}

// The circle case has its centre at (1, -0.5) and radius 2.5, hence the points (1000000, 500000)
// and (3500000, 500000) once Y is flipped. The small circle's radius of 0.25 mm is just under 10
// mils, which is 0.254 mm. In the rounding case, -0.4 nm becomes 0 and 1.6 nm becomes 2.
INSTANTIATE_TEST_SUITE_P(
    Outlines, DrawingOfOutlineTest,
    ::testing::Values(
        // KiCad's Y points down: the back of the body (up on the screen) has the lowest Y.
        DrawingCase{"box_on_top",
                    {-0.4, 1.6, -1.1, 0.9, false},
                    false,
                    false,
                    {{-400000, 1100000}, {1600000, 1100000}, {1600000, -900000}, {-400000, -900000}}},
        // A bottom footprint keeps its own coordinates mirrored in Y.
        DrawingCase{"box_on_the_bottom",
                    {-0.4, 1.6, -1.1, 0.9, false},
                    true,
                    false,
                    {{-400000, -1100000}, {1600000, -1100000}, {1600000, 900000}, {-400000, 900000}}},
        DrawingCase{"circle", {-1.5, 3.5, -3, 2, true}, false, true, {{1000000, 500000}, {3500000, 500000}}},
        DrawingCase{
            "circle_on_the_bottom", {-1.5, 3.5, -3, 2, true}, true, true, {{1000000, -500000}, {3500000, -500000}}},
        // The footprint-extent scan passes over circles under 10 mils radius: the box stands in.
        DrawingCase{"circle_too_small_to_count",
                    {-0.25, 0.25, -0.25, 0.25, true},
                    false,
                    false,
                    {{-250000, 250000}, {250000, 250000}, {250000, -250000}, {-250000, -250000}}},
        DrawingCase{"to_the_nearest_nanometre",
                    {-0.0000004, 0.0000016, 0, 1, false},
                    false,
                    false,
                    {{0, 0}, {2, 0}, {2, -1000000}, {0, -1000000}}}),
    [](const auto& named) { return std::string(named.param.name); });

// KiCad keeps coordinates as signed 32-bit nanometres, which end near 2147 mm, so right edges at
// 3000 and 2200 mm do not fit.
TEST(DrawingOfOutline, AnOutlineBeyondKicadsRangeGivesNone) {
    EXPECT_FALSE(DrawingOfOutline({-1, 3000, -1, 1, false}, false));
    EXPECT_FALSE(DrawingOfOutline({-2000, 2200, -1, 1, true}, false));
}

}  // namespace
}  // namespace corvane
