// The program's version record: its name, version and the texts of the About box. These are
// settings of the product; the Windows build carries the same values as its version resource.
#pragma once

#include <string>

namespace corvane {

struct VersionRecord {
    std::string productName;
    int major = 0;
    int minor = 0;
    int revision = 0;
    std::string description;
    std::string legalNotice;
    std::string company;
    std::string comments;
    std::string contactAddress;
};

const VersionRecord& ProgramVersion();

// "Version 1.4.5": major, minor and revision in plain decimal.
std::string VersionText(const VersionRecord& version);

}  // namespace corvane
