// The program's version record as the Windows version resource of its file carries it.
#pragma once

#include <optional>
#include <string>

#include "app/version_record.h"

namespace corvane {

// Reads the version resource of the module file at `modulePath`: the product name, the
// version (major, minor and revision from the first three parts of the file version) and the
// description, legal notice, company and comments of its first language. What a version
// resource has no place for (the contact address) and texts that this one lacks come from
// `base`. Nothing when the file has no version resource.
std::optional<VersionRecord> ReadVersionResource(const std::wstring& modulePath, const VersionRecord& base);

// The full path of the running program's file.
std::wstring ProgramFilePath();

// The version record of the running program from its own resource; ProgramVersion() when the
// program carries none.
VersionRecord ProgramVersionFromResource();

}  // namespace corvane
