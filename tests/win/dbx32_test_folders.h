// Where the Windows tests find their DLLs: each is built or copied as dbx32.dll into its own
// folder dbx32\<variant>\ beside the test program. Includes <windows.h> for the tests.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <filesystem>
#include <string>

namespace corvane::testing {

// The folder of this test program.
inline std::filesystem::path TestFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(std::wstring(path, length)).parent_path();
}

inline std::filesystem::path VariantFolder(const char* variant) { return TestFolder() / "dbx32" / variant; }

}  // namespace corvane::testing
