// libFuzzer target: any bytes as a VRML model file. The reader either refuses them with a
// message naming the file and a line, or gives points that are all finite numbers (transforms of huge numbers that
// overflow are refused), read alone and with every file its Inline nodes name holding the same bytes. Nothing may
// crash, read out of bounds, overflow, recurse without bound or loop without end.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "models/vrml_reader.h"

namespace {

void Check(const corvane::VrmlModel& model, const char* fileNames) {
    if (model.error.empty() == model.points.empty()) std::abort();  // points, or a reason for none
    if (!model.error.empty() && model.error.rfind(fileNames, 0) != 0) std::abort();
    for (const corvane::ModelPoint& p : model.points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Check(corvane::ReadVrml(text, "fuzz.wrl"), "fuzz.wrl:");
    // Every file an Inline names holds the same bytes again: Inline within Inline, its limits and
    // its errors, with no disk.
    const corvane::VrmlFileLoader sameBytes = [text](const std::string&, std::uint64_t) {
        return std::optional<std::string>(text);
    };
    Check(corvane::ReadVrml(text, "/fuzz/fuzz.wrl", 1 << 20, sameBytes), "/fuzz/");
    return 0;
}
