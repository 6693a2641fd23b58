// Outline loops compared in millimetres: the same shape within a tolerance whichever corner each
// begins at and whichever way it runs, and how far apart two loops are at most.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "idfread/idf_geometry.h"
#include "idfread/idf_model.h"
#include "idfread/pair_compare.h"

namespace corvane::idfread {

// One edge of a loop in millimetres: from a point to the next, straight or turning by `angle`.
struct Edge {
    Point from;
    Point to;
    double angle = 0;
};

struct LoopShape {
    bool circle = false;
    Point centre;  // of a circle
    double radius = 0;
    std::vector<Edge> edges;  // of any other loop, in the file's order
    Box box;
    std::size_t index = 0;  // in the file's outline loops
};

// The loop's shape with its values times `mm` (millimetres per value); `index` names it.
LoopShape ShapeOf(const Loop& loop, double mm, std::size_t index);

double Distance(Point a, Point b);
Point BoxCentre(const Box& box);

// Whether two loops are the same shape within the tolerance, whichever point each begins at and
// whichever way it runs.
bool SameLoop(const LoopShape& a, const LoopShape& b, const CompareTolerance& tolerance);

// The largest distance between two loops (each point of one to the nearest of the other), or
// nothing when the loops have too many points to measure, or their measurements would take more
// than `budget` has left (what they take is taken from it).
std::optional<double> LargestDistance(const LoopShape& a, const LoopShape& b, double& budget);

}  // namespace corvane::idfread
