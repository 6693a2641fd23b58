// The searches the check leans on for large boards: pairs of overlapping boxes and the polygons
// that hold a point, each against the plain answer of trying everything.
#include "idfread/idf_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>

namespace corvane::idfread {
namespace {

using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;

// Every two boxes that overlap or touch, in the order of one sweep by left edge: by the
// sweep place of the pair's first box, then of its second. The boxes' left edges differ.
Pairs AllPairsInSweepOrder(const std::vector<Box>& boxes) {
    std::vector<std::size_t> byLeft(boxes.size());
    for (std::size_t i = 0; i < byLeft.size(); ++i) byLeft[i] = i;
    std::sort(byLeft.begin(), byLeft.end(),
              [&](std::size_t l, std::size_t r) { return boxes[l].minX < boxes[r].minX; });
    Pairs pairs;
    for (std::size_t a = 0; a < byLeft.size(); ++a) {
        for (std::size_t b = a + 1; b < byLeft.size(); ++b) {
            const Box& p = boxes[byLeft[a]];
            const Box& q = boxes[byLeft[b]];
            if (p.minX <= q.maxX && q.minX <= p.maxX && p.minY <= q.maxY && q.minY <= p.maxY) {
                pairs.emplace_back(std::min(byLeft[a], byLeft[b]), std::max(byLeft[a], byLeft[b]));
            }
        }
    }
    return pairs;
}

struct BoxesCase {
    const char* name;
    std::vector<Box> (*make)();
};

// Small boxes strewn at random: many strips, pairs across their borders.
std::vector<Box> Strewn() {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> place(0, 100), size(0.2, 4);
    std::vector<Box> boxes;
    for (int i = 0; i < 1500; ++i) {
        const double x = place(random) + i * 1e-9, y = place(random);
        boxes.push_back(Box{x, y, x + size(random), y + size(random) * (i % 50 == 0 ? 20 : 1)});
    }
    return boxes;
}

// A grid of unit boxes that touch their neighbours, their edges on whole numbers as the strip
// borders are: each touching pair once.
std::vector<Box> TouchingGrid() {
    std::vector<Box> boxes;
    for (int row = 0; row < 30; ++row) {
        for (int column = 0; column < 30; ++column) {
            const double x = column + row * 1e-7;
            boxes.push_back(Box{x, static_cast<double>(row), x + 1, row + 1.0});
        }
    }
    return boxes;
}

// Flat boxes (no height) and boxes as high as all the others.
std::vector<Box> FlatAndTall() {
    std::vector<Box> boxes;
    for (int i = 0; i < 200; ++i) {
        const double x = i * 0.37, y = (i * 7) % 50;
        boxes.push_back(i % 10 == 0 ? Box{x, 0, x + 1, 50} : Box{x, y, x + 2, y});
    }
    return boxes;
}

std::vector<Box> OneBox() { return {Box{0, 0, 1, 1}}; }
std::vector<Box> NoBoxes() { return {}; }

class OverlappingPairsTest : public ::testing::TestWithParam<BoxesCase> {};

TEST_P(OverlappingPairsTest, FindsEveryPairOnceInSweepOrder) {
    const std::vector<Box> boxes = GetParam().make();
    Pairs found;
    ForEachOverlappingPair(boxes, [&](std::size_t i, std::size_t j) { found.emplace_back(i, j); });
    EXPECT_EQ(found, AllPairsInSweepOrder(boxes));
}

INSTANTIATE_TEST_SUITE_P(Layouts, OverlappingPairsTest,
                         ::testing::Values(BoxesCase{"strewn", Strewn}, BoxesCase{"touching_grid", TouchingGrid},
                                           BoxesCase{"flat_and_tall", FlatAndTall}, BoxesCase{"one_box", OneBox},
                                           BoxesCase{"no_boxes", NoBoxes}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Many small squares in a narrow strip and one large outline around them: the count of polygons
// holding a point agrees with trying every polygon.
TEST(PolygonIndex, CountsThePolygonsHoldingAPointAsTryingEachDoes) {
    std::vector<std::vector<Point>> polygons{{{-1, -1}, {301, -1}, {301, 4}, {-1, 4}}};
    for (int i = 0; i < 300; ++i) {
        const double x = i, y = (i % 3) * 0.5;
        polygons.push_back({{x, y}, {x + 0.8, y}, {x + 0.8, y + 2}, {x, y + 2}});
    }
    const PolygonIndex index(polygons);
    auto holds = [](const std::vector<Point>& polygon, Point p) {
        bool inside = false;
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const Point a = polygon[i], b = polygon[(i + 1) % polygon.size()];
            if ((a.y > p.y) != (b.y > p.y) && a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y) > p.x) inside = !inside;
        }
        return inside;
    };
    std::mt19937 random(3);
    std::uniform_real_distribution<double> x(-2, 302), y(-2, 5);
    int holdingTwo = 0;
    for (int i = 0; i < 5000; ++i) {
        const Point p{x(random), i % 5 == 0 ? (i % 7) * 0.5 : y(random)};
        int expected = 0;
        for (const std::vector<Point>& polygon : polygons) expected += holds(polygon, p) ? 1 : 0;
        ASSERT_EQ(index.countHolding(p), expected) << p.x << " " << p.y;
        holdingTwo += expected == 2 ? 1 : 0;
    }
    EXPECT_GT(holdingTwo, 1000);
}

}  // namespace
}  // namespace corvane::idfread
