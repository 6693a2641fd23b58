// The STEP module: reads a model through OpenCASCADE. The highest point along a direction d is taken over the
// exact shape: the shape is placed in a frame whose Z axis is d / |d|, and the top of its optimal
// bounding box there (from the surfaces themselves, not a triangulation, with no tolerance
// added) is the largest d . v divided by |d|.
#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Shape.hxx>
#include <cmath>
#include <gp_Ax3.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>
#include <new>

#include "models/step_module.h"

namespace corvane {
namespace {

// The largest d . v over the shape.
double HighestAlong(const TopoDS_Shape& shape, const std::array<double, 3>& d) {
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(length > 0)) return 0;
    gp_Trsf toFrame;
    toFrame.SetTransformation(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(d[0] / length, d[1] / length, d[2] / length)));
    Bnd_Box box;
    BRepBndLib::AddOptimal(shape.Moved(TopLoc_Location(toFrame)), box, Standard_False, Standard_False);
    if (box.IsVoid()) return 0;
    double xMin = 0, yMin = 0, zMin = 0, xMax = 0, yMax = 0, zMax = 0;
    box.Get(xMin, yMin, zMin, xMax, yMax, zMax);
    return zMax * length;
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
        for (const auto& d : directions) result.maxima.push_back(HighestAlong(shape, d));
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
