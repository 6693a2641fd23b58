// The 3D-model heights of a large board, measured cold and warm.
//
//   corvane-bench-models FOLDER [vrml|step] [runs]
//
// Writes FOLDER/board.kicad_pcb, a board of 500 footprints that name 150 distinct models in
// FOLDER/models (VRML written here; STEP written through OpenCASCADE where the build has it),
// each footprint placing its model its own way (offset, scale, turns about X, Y and Z as boards
// do). Then answers the footprints' model requests as a conversion asks them: once with an empty
// cache folder (cold: every model read) and once more (warm: every answer from the cache), and
// prints the wall time of each, best of `runs` (default 3).
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "models/model_files.h"
#include "models/model_heights.h"

namespace {

namespace fs = std::filesystem;
using corvane::ModelAnswer;
using corvane::ModelOptions;
using corvane::ModelOutcome;
using corvane::ModelPlacement;
using corvane::ModelRequest;

constexpr int kFootprints = 500;
constexpr int kModels = 150;

// A part as KiCad's library draws one: a body and two rows of pins, each a box (in millimetres).
struct Part {
    std::vector<std::array<double, 6>> boxes;
};

Part PartFor(int model) {
    Part part;
    const int pinsPerSide = 1 + (model * 7) % 50;  // 2 to 100 pins: small passives to large ICs
    const double pitch = 0.5 + 0.05 * (model % 10);
    const double length = pinsPerSide * pitch + 0.5;
    const double height = 0.4 + 0.1 * (model % 40);
    part.boxes.push_back({-length / 2, -2, 0.1, length / 2, 2, height});
    for (int side = -1; side <= 1; side += 2) {
        for (int pin = 0; pin < pinsPerSide; ++pin) {
            const double x = -length / 2 + 0.25 + pitch * (pin + 0.5);
            part.boxes.push_back({x - 0.12, side < 0 ? -2.6 : 2.0, 0, x + 0.12, side < 0 ? -2.0 : 2.6, 0.2});
        }
    }
    return part;
}

// The part as VRML 2.0 the way KiCad's library writes it (units of 2.54 mm), materials defined
// once and used again.
std::string VrmlOf(const Part& part) {
    std::ostringstream text;
    text.precision(6);
    text << "#VRML V2.0 utf8\n#bench part\n";
    for (std::size_t i = 0; i < part.boxes.size(); ++i) {
        const auto& b = part.boxes[i];
        text << "Shape {\n  appearance Appearance {material ";
        if (i < 2) {
            text << "DEF MAT" << i << " Material {\n    ambientIntensity 0.271\n    diffuseColor 0.82 0.82 0.78\n"
                 << "    specularColor 0.33 0.26 0.17\n    transparency 0.0\n    shininess 0.7\n  }";
        } else {
            text << "USE MAT1";
        }
        text << "}\n  geometry IndexedFaceSet {\n    creaseAngle 0.50\n"
             << "    coordIndex [0,1,3,2,-1,4,6,7,5,-1,0,4,5,1,-1,2,3,7,6,-1,0,2,6,4,-1,1,5,7,3,-1]\n"
             << "    coord Coordinate { point [";
        for (int k = 0; k < 8; ++k) {
            text << (k ? "," : "") << (k & 1 ? b[3] : b[0]) / 2.54 << ' ' << (k & 2 ? b[4] : b[1]) / 2.54 << ' '
                 << (k & 4 ? b[5] : b[2]) / 2.54;
        }
        text << "]}\n  }\n}\n";
    }
    return text.str();
}

ModelPlacement PlacementFor(int footprint) {
    ModelPlacement placement;
    const double turns[4] = {0, 90, 180, -90};
    placement.rotateDegrees[2] = turns[footprint % 4];
    if (footprint % 7 == 0) placement.rotateDegrees[0] = 90;  // a part standing up
    if (footprint % 11 == 0) placement.rotateDegrees[1] = -90;
    if (footprint % 5 == 0) placement.offsetMm[2] = 0.5;
    if (footprint % 13 == 0) placement.scale[2] = 1.5;
    return placement;
}

std::string Number(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

void WriteBoard(const fs::path& folder, const std::string& extension) {
    std::ofstream out(folder / "board.kicad_pcb");
    out << "(kicad_pcb\n\t(version 20240108)\n\t(generator \"pcbnew\")\n\t(general\n\t\t(thickness 1.6)\n\t)\n"
        << "\t(paper \"A4\")\n\t(layers\n\t\t(0 \"F.Cu\" signal)\n\t\t(31 \"B.Cu\" signal)\n"
        << "\t\t(44 \"Edge.Cuts\" user)\n\t)\n\t(net 0 \"\")\n";
    for (int i = 0; i < kFootprints; ++i) {
        const int model = i % kModels;
        const ModelPlacement p = PlacementFor(i);
        out << "\t(footprint \"Bench:PART_" << model << "\"\n\t\t(layer \"" << (i % 9 == 0 ? "B.Cu" : "F.Cu")
            << "\")\n\t\t(at " << 10 + (i % 25) * 8 << ' ' << 10 + (i / 25) * 8 << ' ' << p.rotateDegrees[2] << ")\n"
            << "\t\t(property \"Reference\" \"U" << i + 1 << "\" (at 0 -3 0) (layer \"F.SilkS\"))\n"
            << "\t\t(property \"Value\" \"PART_" << model << "\" (at 0 3 0) (layer \"F.Fab\"))\n"
            << "\t\t(attr smd)\n\t\t(pad \"1\" smd rect (at -1 0) (size 1 1) (layers \"F.Cu\"))\n"
            << "\t\t(pad \"2\" smd rect (at 1 0) (size 1 1) (layers \"F.Cu\"))\n"
            << "\t\t(model \"${KIPRJMOD}/models/PART_" << model << extension << "\"\n"
            << "\t\t\t(offset (xyz " << Number(p.offsetMm[0]) << ' ' << Number(p.offsetMm[1]) << ' '
            << Number(p.offsetMm[2]) << "))\n\t\t\t(scale (xyz " << Number(p.scale[0]) << ' ' << Number(p.scale[1])
            << ' ' << Number(p.scale[2]) << "))\n\t\t\t(rotate (xyz " << Number(p.rotateDegrees[0]) << ' '
            << Number(p.rotateDegrees[1]) << " 0))\n\t\t)\n\t)\n";
    }
    out << "\t(gr_rect (start 0 0) (end 220 180) (stroke (width 0.05) (type default)) (fill none) "
           "(layer \"Edge.Cuts\"))\n)\n";
}

void WriteModels(const fs::path& folder, bool step) {
    fs::create_directories(folder / "models");
    for (int model = 0; model < kModels; ++model) {
        const Part part = PartFor(model);
        const fs::path base = folder / "models" / ("PART_" + std::to_string(model));
        if (step) {
            corvane::testing::WriteStepBoxes(base.string() + ".step", part.boxes);
        } else {
            std::ofstream(base.string() + ".wrl") << VrmlOf(part);
        }
    }
    // Model files that changed a moment ago are not cached (their time may not show the next
    // change): these are set an hour back, as installed libraries are.
    for (const auto& entry : fs::directory_iterator(folder / "models")) {
        fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
}

double Seconds(const std::vector<ModelRequest>& requests, const ModelOptions& options, int& reads, int& heights) {
    reads = 0;
    ModelOptions counted = options;
    counted.onFileRead = [&](const std::string&) { ++reads; };
    const auto start = std::chrono::steady_clock::now();
    const std::vector<ModelAnswer> answers = corvane::MeasureModels(requests, counted);
    const auto end = std::chrono::steady_clock::now();
    heights = static_cast<int>(std::count_if(answers.begin(), answers.end(), [](const ModelAnswer& answer) {
        return answer.outcome == ModelOutcome::height;
    }));
    return std::chrono::duration<double>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: corvane-bench-models FOLDER [vrml|step] [runs]\n");
        return 2;
    }
    const fs::path folder = fs::absolute(argv[1]);
    const bool step = argc > 2 && std::string(argv[2]) == "step";
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    if (step && !corvane::testing::CanWriteStep()) {
        std::fprintf(stderr, "error: this build has no OpenCASCADE: it neither writes nor reads STEP models\n");
        return 1;
    }
    fs::create_directories(folder);
    WriteModels(folder, step);
    WriteBoard(folder, step ? ".step" : ".wrl");
    std::vector<ModelRequest> requests;
    for (int i = 0; i < kFootprints; ++i) {
        requests.push_back(
            {(folder / "models" / ("PART_" + std::to_string(i % kModels) + (step ? ".step" : ".wrl"))).string(),
             PlacementFor(i)});
    }
    ModelOptions options;
    options.cacheFolder = (folder / "cache").string();
    double cold = 1e9, warm = 1e9;
    int reads = 0, heights = 0;
    for (int run = 0; run < runs; ++run) {
        fs::remove_all(options.cacheFolder);
        cold = std::min(cold, Seconds(requests, options, reads, heights));
        std::printf("cold run %d: %d models read, %d heights\n", run + 1, reads, heights);
        warm = std::min(warm, Seconds(requests, options, reads, heights));
        std::printf("warm run %d: %d models read, %d heights\n", run + 1, reads, heights);
    }
    std::printf("%s, %d footprints, %d models: cold %.3f s, warm %.4f s (best of %d)\n", step ? "STEP" : "VRML",
                kFootprints, kModels, cold, warm, runs);
    return 0;
}
