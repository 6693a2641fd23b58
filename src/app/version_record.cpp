#include "app/version_record.h"

namespace corvane {

const VersionRecord& ProgramVersion() {
    static const VersionRecord version{
        "Corvane",
        1,
        4,
        5,
        // The About box shows these four in six lines of about thirty characters.
        "IDF 2.0 board and library files of the open PCB design",
        "Copyright (C) 2026",
        "The Corvane developers",
        "Check the files before use.",
        "corvane@example.com",
    };
    return version;
}

std::string VersionText(const VersionRecord& version) {
    return "Version " + std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
           std::to_string(version.revision);
}

}  // namespace corvane
