// libFuzzer target: any bytes as a VRML model file. The reader either refuses them with a
// message naming the file and a line, or gives points that are all finite numbers (transforms of huge numbers that
// overflow are refused). Nothing may crash, read out of bounds, overflow, recurse without bound or loop without end.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "models/vrml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const corvane::VrmlModel model = corvane::ReadVrml(text, "fuzz.wrl");
    if (model.error.empty() == model.points.empty()) std::abort();  // points, or a reason for none
    if (!model.error.empty() && model.error.rfind("fuzz.wrl:", 0) != 0) std::abort();
    for (const corvane::ModelPoint& p : model.points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
    }
    return 0;
}
