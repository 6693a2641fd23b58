// How much memory the readers of STEP files may take, and how many read at once.
#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>

#include "models/step_reader.h"

namespace corvane {
namespace {

std::optional<std::string> TextOf(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The number at the start of `text`, after any spaces.
std::optional<std::uint64_t> LeadingNumber(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

// MemAvailable of /proc/meminfo, in bytes: the memory that can be taken without swapping.
std::optional<std::uint64_t> MemAvailableBytes() {
    std::ifstream meminfo("/proc/meminfo");
    const std::string key = "MemAvailable:";
    for (std::string line; std::getline(meminfo, line);) {
        if (line.rfind(key, 0) != 0) continue;
        const std::optional<std::uint64_t> kibibytes = LeadingNumber(std::string_view(line).substr(key.size()));
        if (kibibytes) return *kibibytes * 1024;
    }
    return std::nullopt;
}

// What the cgroup of this process may still take (memory.max less memory.current); nothing when
// it has no limit ("max") or none can be read.
std::optional<std::uint64_t> CgroupRoomBytes() {
    const std::optional<std::string> max = TextOf("/sys/fs/cgroup/memory.max");
    const std::optional<std::string> current = TextOf("/sys/fs/cgroup/memory.current");
    if (!max || !current) return std::nullopt;
    const std::optional<std::uint64_t> maxBytes = LeadingNumber(*max);
    const std::optional<std::uint64_t> currentBytes = LeadingNumber(*current);
    if (!maxBytes || !currentBytes) return std::nullopt;
    return *maxBytes - std::min(*maxBytes, *currentBytes);
}

}  // namespace

// A reader may take at most 4 GiB of address space beyond what it inherits from the program: a
// STEP model of 68 MB took 3 GB to read, so the cap lets models of up to about 90 MB through,
// while the 256 MiB a model file may have could take over 10 GB each. A reader of a small model
// takes little (1 MiB beyond the 44 MiB corvane-cli hands down; a 1.7 MB model 10 MiB), so
// ordinary models read far within the cap. The cap is on address space, which is more than the
// memory a reader touches, so dividing the free memory by it leaves room to spare. When less than
// the cap is free, one reader may take all of it, but never less than kStepReaderBytesMin: models
// of a few MB still read there.
StepReadLimits StepReadLimitsFor(std::uint64_t availableBytes, unsigned processors) {
    StepReadLimits limits;
    limits.readerBytes = std::clamp(availableBytes, kStepReaderBytesMin, kStepReaderBytesMax);
    const std::uint64_t byMemory = availableBytes / limits.readerBytes;
    const std::uint64_t byProcessors = std::clamp<std::uint64_t>(processors, 1, 8);
    limits.atOnce = static_cast<std::size_t>(std::clamp<std::uint64_t>(byMemory, 1, byProcessors));
    return limits;
}

std::optional<std::uint64_t> AvailableMemoryBytes() {
    const std::optional<std::uint64_t> available = MemAvailableBytes();
    const std::optional<std::uint64_t> cgroupRoom = CgroupRoomBytes();
    if (available && cgroupRoom) return std::min(*available, *cgroupRoom);
    return available ? available : cgroupRoom;
}

StepReadLimits MachineStepReadLimits() {
    const unsigned processors = std::thread::hardware_concurrency();
    const std::uint64_t enoughForAll = kStepReaderBytesMax * std::max(processors, 1U);
    return StepReadLimitsFor(AvailableMemoryBytes().value_or(enoughForAll), processors);
}

}  // namespace corvane
