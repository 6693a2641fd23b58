// The editor's dbx32.dll behind the 21-operation interface, so that everything above it runs
// the same code as against the stand-in editor.
//
// The library is looked for in the program's own folder, then in the system's standard search
// path (the system folder, the Windows folder and the absolute folders on PATH), never in the
// current directory, so a dbx32.dll planted beside a design cannot be loaded. Each operation
// is looked up by its plain name, then by its stdcall decorations (_TOpenDesign@16, then
// TOpenDesign@16). Windows only.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dbx/dbx_library.h"
#include "win/dbx32_abi.h"

namespace corvane {

// The library could not be loaded or lacks an operation. The message names the library's
// path or the missing operation and gives the system's reason; the window shows it in a
// message box and ends, as after a failed first connection.
class Dbx32LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::wstring_view kDbx32FileName = L"dbx32.dll";

// One operation as the library exports it: its name and the bytes of arguments it pops.
struct Dbx32Export {
    const char* name;
    int stackBytes;
};

// The names an operation is looked up by, in order: plain, _Name@N, Name@N.
std::vector<std::string> Dbx32ExportNames(const Dbx32Export& operation);

// The folders searched for dbx32.dll, in order: the program's folder, the system folder, the
// Windows folder, then each absolute folder of PATH (quotes removed). Relative entries of PATH
// ("." among them) would name the current directory, so they are left out, as are empty ones
// and repeats.
std::vector<std::wstring> Dbx32SearchFolders(const std::wstring& programFolder, const std::wstring& systemFolder,
                                             const std::wstring& windowsFolder, const std::wstring& pathVariable);

// The 21 entry points, in the order of the operations table: the member Name of type Dbx32Name.
struct Dbx32Entries {
#define CORVANE_DBX32_ENTRY(name, stackBytes, ...) Dbx32##name name = nullptr;
    CORVANE_DBX_OPERATIONS(CORVANE_DBX32_ENTRY)
#undef CORVANE_DBX32_ENTRY
};

class Dbx32Library final : public DbxLibrary {
public:
    // Takes ownership of the loaded module; frees it when destroyed.
    Dbx32Library(void* module, std::string path, const Dbx32Entries& entries);
    ~Dbx32Library() override;
    Dbx32Library(const Dbx32Library&) = delete;
    Dbx32Library& operator=(const Dbx32Library&) = delete;

    // The full path of the library that was loaded, in the system code page.
    const std::string& path() const { return m_path; }

#define CORVANE_DBX32_OVERRIDE(name, stackBytes, ...) \
    DbxStatus name(CORVANE_DBX_WIRE_PARAMETERS(__VA_ARGS__)) noexcept override;
    CORVANE_DBX_OPERATIONS(CORVANE_DBX32_OVERRIDE)
#undef CORVANE_DBX32_OVERRIDE

private:
    void* m_module;
    std::string m_path;
    Dbx32Entries m_entries;
};

// Loads the library file at `path` and looks up the 21 operations. Throws Dbx32LoadError.
std::unique_ptr<Dbx32Library> LoadDbx32LibraryFile(const std::wstring& path);

// Loads dbx32.dll from the first of `folders` that holds one. Throws Dbx32LoadError.
std::unique_ptr<Dbx32Library> LoadDbx32LibraryFrom(const std::vector<std::wstring>& folders);

// Loads the editor's dbx32.dll from the folders of Dbx32SearchFolders for this program and
// this system. Throws Dbx32LoadError.
std::unique_ptr<DbxLibrary> LoadDbx32Library();

}  // namespace corvane
