// The STEP files of the tests, written by OpenCASCADE.
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <STEPControl_Writer.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pnt.hxx>
#include <stdexcept>

#include "models/model_files.h"

namespace corvane::testing {
namespace {

// Translates the shape into a STEP model and writes it to path. Either step failing throws, so a
// test stops at its preparation instead of measuring a file that is absent or incomplete.
void Write(const TopoDS_Shape& shape, const std::string& path) {
    // OpenCASCADE reports each transfer on the output; the tests' output stays theirs.
    static const bool quiet = [] {
        // Runs on the first call only, but empties the default messenger for the whole process.
        Message::DefaultMessenger()->ChangePrinters().Clear();
        return true;
    }();
    (void)quiet;
    STEPControl_Writer writer;
    // The transfer must come first, as it fills the writer; if it fails, nothing is written.
    if (writer.Transfer(shape, STEPControl_AsIs) != IFSelect_RetDone ||
        writer.Write(path.c_str()) != IFSelect_RetDone) {
        throw std::runtime_error("cannot write the STEP file " + path);
    }
}

}  // namespace

bool CanWriteStep() { return true; }

void WriteStepBox(const std::string& path, double x0, double y0, double z0, double x1, double y1, double z1) {
    Write(BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape(), path);
}

// The compound keeps the boxes as separate solids, without fusing those that touch or overlap.
void WriteStepBoxes(const std::string& path, const std::vector<std::array<double, 6>>& boxes) {
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (const auto& b : boxes)
        builder.Add(compound, BRepPrimAPI_MakeBox(gp_Pnt(b[0], b[1], b[2]), gp_Pnt(b[3], b[4], b[5])).Shape());
    Write(compound, path);
}

// The primitive's axis is Z and its base lies at z = 0.
void WriteStepCylinder(const std::string& path, double radius, double height) {
    Write(BRepPrimAPI_MakeCylinder(radius, height).Shape(), path);
}

}  // namespace corvane::testing
