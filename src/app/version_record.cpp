#include "app/version_record.h"

namespace corvane {

const VersionRecord& ProgramVersion() {
    static const VersionRecord version{
        "Corvane",
        1,
        4,
        5,
        "Writes the board outline, drilled holes, placement and footprint outlines of the open PCB design "
        "as IDF 2.0 board and library files for mechanical CAD.",
        "Copyright (C) 2026 The Corvane developers",
        "The Corvane developers",
        "Check every file against the design before you rely on it.",
        "corvane@example.com",
    };
    return version;
}

std::string VersionText(const VersionRecord& version) {
    return "Version " + std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
           std::to_string(version.revision);
}

}  // namespace corvane
