// The STEP module: reads a model through OpenCASCADE. The highest point along a direction d is taken over the
// exact shape: the shape is placed in a frame whose Z axis is d / |d|, and the top of its optimal
// bounding box there (from the surfaces themselves, not a triangulation, with no tolerance
// added) is the largest d . v divided by |d|. The same box answers the directions along the
// frame's other axes and the opposite ones.
#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Shape.hxx>
#include <array>
#include <cmath>
#include <gp_Ax3.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>
#include <new>
#include <vector>

#include "models/step_module.h"

namespace corvane {
namespace {

using Direction = std::array<double, 3>;

double Length(const Direction& d) { return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]); }

// How much of b lies along a, for directions of length la and lb: 1 for one direction, -1 for
// opposite ones, 0 for directions at right angles.
double Cosine(const Direction& a, const Direction& b, double la, double lb) {
    return (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb);
}

// Directions this close to parallel (or to right angles) are taken as exactly so: they differ
// only by the rounding of the sines and cosines that made them.
constexpr double kSameLine = 1e-12;

// A part asks along a few directions at once (up, and across the board at right angles to one
// another), listed side by side; a partner at right angles is looked for this far ahead.
constexpr std::size_t kPartnerWindow = 32;

// The largest d . v over the shape for every direction d. The shape's optimal box in a frame
// gives it along the frame's three axes, both ways, so one box answers every direction asked
// along them: the frame's Z axis is a direction not yet answered, its X axis one at right angles
// to it when one was asked.
std::vector<double> HighestAlong(const TopoDS_Shape& shape, const std::vector<Direction>& directions) {
    const std::size_t count = directions.size();
    std::vector<double> highest(count, 0);
    std::vector<double> lengths(count);
    std::vector<bool> answered(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        lengths[i] = Length(directions[i]);
        answered[i] = !(lengths[i] > 0);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (answered[i]) continue;
        const Direction& z = directions[i];
        const gp_Dir zAxis(z[0] / lengths[i], z[1] / lengths[i], z[2] / lengths[i]);
        gp_Ax3 frame(gp_Pnt(0, 0, 0), zAxis);
        for (std::size_t j = i + 1; j < count && j <= i + kPartnerWindow; ++j) {
            if (answered[j] || std::abs(Cosine(z, directions[j], lengths[i], lengths[j])) > kSameLine) continue;
            const Direction& x = directions[j];
            frame = gp_Ax3(gp_Pnt(0, 0, 0), zAxis, gp_Dir(x[0] / lengths[j], x[1] / lengths[j], x[2] / lengths[j]));
            break;
        }
        gp_Trsf toFrame;
        toFrame.SetTransformation(frame);
        Bnd_Box box;
        BRepBndLib::AddOptimal(shape.Moved(TopLoc_Location(toFrame)), box, Standard_False, Standard_False);
        double low[3] = {0, 0, 0};
        double high[3] = {0, 0, 0};
        if (!box.IsVoid()) box.Get(low[0], low[1], low[2], high[0], high[1], high[2]);
        const gp_Dir axes[3] = {frame.XDirection(), frame.YDirection(), frame.Direction()};
        for (std::size_t k = i; k < count && k <= i + kPartnerWindow; ++k) {
            if (answered[k]) continue;
            for (int axis = 0; axis < 3; ++axis) {
                const Direction along = {axes[axis].X(), axes[axis].Y(), axes[axis].Z()};
                const double cosine = Cosine(along, directions[k], 1.0, lengths[k]);
                if (std::abs(std::abs(cosine) - 1) > kSameLine) continue;
                highest[k] = (cosine > 0 ? high[axis] : -low[axis]) * lengths[k];
                answered[k] = true;
                break;
            }
        }
    }
    return highest;
}

// Reads the STEP file once and measures its shape along each direction.
StepMaxima Measure(const std::string& path, const std::vector<std::array<double, 3>>& directions) {
    StepMaxima result;
    try {
        // OpenCASCADE's own progress and warning lines would land on the program's output.
        static const bool quiet = [] {
            Message::DefaultMessenger()->ChangePrinters().Clear();
            return true;
        }();
        (void)quiet;
        STEPControl_Reader reader;
        if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) {
            result.error = path + ": not a STEP file OpenCASCADE can read";
            return result;
        }
        if (reader.TransferRoots() == 0) {
            result.error = path + ": the STEP file holds no shape";
            return result;
        }
        const TopoDS_Shape shape = reader.OneShape();
        Bnd_Box whole;
        if (!shape.IsNull()) BRepBndLib::Add(shape, whole, Standard_False);
        if (shape.IsNull() || whole.IsVoid()) {
            result.error = path + ": the STEP file holds no shape";
            return result;
        }
        result.maxima = HighestAlong(shape, directions);
    } catch (const Standard_Failure& failure) {
        result.maxima.clear();
        result.error = path + ": OpenCASCADE could not read it (" + std::string(failure.GetMessageString()) + ")";
    } catch (const std::bad_alloc&) {
        result.maxima.clear();
        result.error = path + ": too large to read into memory";
    }
    return result;
}

}  // namespace
}  // namespace corvane

// The entry the programs look up by name (kStepMeasureEntryName).
extern "C" __attribute__((visibility("default"))) void corvane_measure_step_model(
    const std::string& path, const std::vector<std::array<double, 3>>& directions,
    corvane::StepMaxima& result) noexcept {
    try {
        result = corvane::Measure(path, directions);
    } catch (...) {
        result = corvane::StepMaxima{{}, path + ": OpenCASCADE could not read it"};
    }
}
