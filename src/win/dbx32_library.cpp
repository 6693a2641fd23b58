/*
 * Finds dbx32.dll, loads it and forwards each design-access operation to the function the DLL
 * exports for it. LoadDbx32Library gathers the folders to search, LoadDbx32LibraryFrom picks the
 * first that holds the file, and LoadDbx32LibraryFile loads it and binds the entries. The
 * Dbx32Library that results owns the module and calls through the bound pointers, which are valid
 * only while the module stays loaded. Failures on the way are thrown as Dbx32LoadError with a text
 * that names the file and the reason.
 */
#include "win/dbx32_library.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <type_traits>

#include "dbx/dbx_operations.h"

namespace corvane {
namespace {

// A wide text in the system code page, the code page of every text the program shows.
std::string Narrow(std::wstring_view text) {
    if (text.empty()) return {};
    const int size =
        ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(std::max(size, 0)), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size, nullptr, nullptr);
    return narrow;
}

// The system's text for an error code, without its line end, followed by the code.
std::string SystemReason(DWORD error) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the function stores a pointer to its own buffer at the address passed,
    // hence the cast here and the LocalFree below. IGNORE_INSERTS leaves placeholders such as %1
    // alone, as no arguments are given for them.
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // For a code without a text the length is 0 and the buffer null; the result then reads
    // "Unknown error" with the code.
    std::wstring text(buffer != nullptr ? buffer : L"", length);
    if (buffer != nullptr) ::LocalFree(buffer);
    while (!text.empty() && std::iswspace(text.back())) text.pop_back();
    if (text.empty()) text = L"Unknown error";
    return Narrow(text) + " (error " + std::to_string(error) + ")";
}

// A null module means the running program's own file. The buffer doubles until the path fits with
// its NUL; a failed call gives an empty path.
std::wstring ModulePath(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring FolderOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    // A path without a separator gives an empty folder, which IsAbsoluteFolder refuses later on.
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring JoinPath(const std::wstring& folder, std::wstring_view name) {
    std::wstring path = folder;
    // The separator is added only where it is missing, so "C:\" does not end up with two.
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path.push_back(L'\\');
    path.append(name);
    return path;
}

// A folder named without reference to the current drive or directory: "C:\x", "C:/x" or "\\server\share".
bool IsAbsoluteFolder(std::wstring_view folder) {
    if (folder.size() >= 3 && std::iswalpha(folder[0]) && folder[1] == L':' &&
        (folder[2] == L'\\' || folder[2] == L'/')) {
        return true;
    }
    return folder.size() >= 2 && (folder[0] == L'\\' || folder[0] == L'/') && folder[1] == folder[0];
}

// A key for comparing folders, not for opening them: "C:/Tools/" and "c:\tools" both become
// "c:\tools". Stripping stops at three characters, so the root "C:\" keeps its separator.
std::wstring SameFolderKey(std::wstring folder) {
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    for (wchar_t& c : folder) c = c == L'/' ? L'\\' : static_cast<wchar_t>(std::towlower(c));
    return folder;
}

std::wstring SystemFolder(UINT(WINAPI* query)(LPWSTR, UINT)) {
    std::wstring folder(MAX_PATH, L'\0');
    UINT length = query(folder.data(), static_cast<UINT>(folder.size()));
    // When the buffer is too short, the query returns the size needed, NUL included; otherwise it
    // returns the length without the NUL. One more call with the larger buffer follows, and if
    // that does not fit either, the folder is left empty.
    if (length > folder.size()) {
        folder.resize(length);
        length = query(folder.data(), static_cast<UINT>(folder.size()));
    }
    folder.resize(length <= folder.size() ? length : 0);
    return folder;
}

std::wstring EnvironmentText(const wchar_t* name) {
    // This first call counts the closing NUL, the second does not. If the variable has grown in
    // between, the second returns at least `size`, and the text counts as empty.
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(name, value.data(), size);
    value.resize(length < size ? length : 0);
    return value;
}

// Finds one operation under its names; throws naming it when none is exported.
template <typename Entry>
void Bind(HMODULE module, const std::string& path, const Dbx32Export& operation, Entry& entry) {
    const std::vector<std::string> names = Dbx32ExportNames(operation);
    for (const std::string& name : names) {
        // The first name that is found wins, so the order of Dbx32ExportNames is the order of
        // preference.
        if (FARPROC address = ::GetProcAddress(module, name.c_str())) {
            // void (*)() is the generic function pointer that any other may be cast through.
            entry = reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(address));
            return;
        }
    }
    // Read before the message is put together, because later calls could overwrite the thread's
    // error code. It belongs to the last name tried.
    const DWORD error = ::GetLastError();
    std::string tried;
    for (const std::string& name : names) tried += (tried.empty() ? "" : ", ") + name;
    throw Dbx32LoadError("The DBX library " + path + " has no operation " + operation.name + " (looked up as " + tried +
                         "): " + SystemReason(error));
}

// An argument as the entry's parameter of type Parameter takes it: the wire image of a record
// as the record's block (the blocks are byte-aligned arrays of the wire size), anything else
// as it is.
template <typename Parameter, typename Argument>
Parameter AsParameter(Argument argument) {
    if constexpr (std::is_same_v<Argument, WireByte*>) {
        return reinterpret_cast<Parameter>(argument);
    } else {
        return argument;
    }
}

// The two packs expand side by side, so the entry's own signature decides the type each argument
// is passed as, and a differing number of arguments does not compile.
template <typename... Parameters, typename... Arguments>
DbxStatus CallEntry(Dbx32Status(DBX32_CALL* entry)(Parameters...), Arguments... arguments) {
    return entry(AsParameter<Parameters>(arguments)...);
}

}  // namespace

// The undecorated name comes first, then the two decorated forms: TOpenDesign with 16 stack bytes
// gives TOpenDesign, _TOpenDesign@16 and TOpenDesign@16.
std::vector<std::string> Dbx32ExportNames(const Dbx32Export& operation) {
    const std::string plain = operation.name;
    const std::string suffix = "@" + std::to_string(operation.stackBytes);
    return {plain, "_" + plain + suffix, plain + suffix};
}

// Keeps the order program, system, Windows, then PATH, which decides the copy that is loaded when
// several exist. A folder that turns up again keeps its first place.
std::vector<std::wstring> Dbx32SearchFolders(const std::wstring& programFolder, const std::wstring& systemFolder,
                                             const std::wstring& windowsFolder, const std::wstring& pathVariable) {
    std::vector<std::wstring> folders;
    std::vector<std::wstring> keys;
    auto add = [&](std::wstring folder) {
        // A PATH entry may stand in quotes, which are not part of the folder's name.
        if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') {
            folder = folder.substr(1, folder.size() - 2);
        }
        // Empty and relative entries are dropped, so the search does not depend on the current
        // directory.
        if (!IsAbsoluteFolder(folder)) return;
        std::wstring key = SameFolderKey(folder);
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) return;
        keys.push_back(std::move(key));
        folders.push_back(std::move(folder));
    };
    add(programFolder);
    add(systemFolder);
    add(windowsFolder);
    std::size_t start = 0;
    while (start <= pathVariable.size()) {
        // Without a further semicolon the entry runs to the end of the text, and `start` then
        // passes the size and ends the loop. "C:\a;;D:\b" gives three pieces, of which `add` drops
        // the empty one.
        const std::size_t end = std::min(pathVariable.find(L';', start), pathVariable.size());
        add(pathVariable.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

// Takes over the module: the destructor releases it, so the creator must not free it once the
// object exists.
Dbx32Library::Dbx32Library(void* module, std::string path, const Dbx32Entries& entries)
    : m_module(module), m_path(std::move(path)), m_entries(entries) {}

Dbx32Library::~Dbx32Library() { ::FreeLibrary(static_cast<HMODULE>(m_module)); }

// Each operation calls its entry with the same arguments, each record as the block of its type.
#define CORVANE_DBX32_FORWARD(name, stackBytes, ...)                                  \
    DbxStatus Dbx32Library::name(CORVANE_DBX_WIRE_PARAMETERS(__VA_ARGS__)) noexcept { \
        return CallEntry(m_entries.name, CORVANE_DBX_ARGUMENTS(__VA_ARGS__));         \
    }
CORVANE_DBX_OPERATIONS(CORVANE_DBX32_FORWARD)
#undef CORVANE_DBX32_FORWARD

std::unique_ptr<Dbx32Library> LoadDbx32LibraryFile(const std::wstring& path) {
    // The library's own folder comes first for the DLLs it needs in turn.
    HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) {
        throw Dbx32LoadError("Could not load the DBX library " + Narrow(path) + ": " + SystemReason(::GetLastError()));
    }
    // The path Windows reports for the loaded module, used in the messages of Bind and kept by the
    // library object.
    const std::string loadedPath = Narrow(ModulePath(module));
    Dbx32Entries entries;
    // No object owns the module yet, so a failure while binding has to release it here before the
    // exception goes on.
    try {
#define CORVANE_BIND(name, stackBytes, ...) Bind(module, loadedPath, Dbx32Export{#name, stackBytes}, entries.name);
        // Expands to one Bind for each operation of the table. All of them have to be found; a
        // single missing one makes the load fail.
        CORVANE_DBX_OPERATIONS(CORVANE_BIND)
#undef CORVANE_BIND
    } catch (...) {
        ::FreeLibrary(module);
        throw;
    }
    return std::make_unique<Dbx32Library>(module, loadedPath, entries);
}

std::unique_ptr<Dbx32Library> LoadDbx32LibraryFrom(const std::vector<std::wstring>& folders) {
    for (const std::wstring& folder : folders) {
        const std::wstring path = JoinPath(folder, kDbx32FileName);
        // The first folder that has the file settles the search: if that file cannot be loaded,
        // the exception goes to the caller and later folders are not tried.
        if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return LoadDbx32LibraryFile(path);
    }
    std::string searched;
    for (const std::wstring& folder : folders) searched += (searched.empty() ? "" : "; ") + Narrow(folder);
    // The file was in none of the folders and no load was attempted, so the reason comes from a
    // fixed error code.
    throw Dbx32LoadError("Could not load the DBX library " + Narrow(kDbx32FileName) + " (looked in " + searched +
                         "): " + SystemReason(ERROR_MOD_NOT_FOUND));
}

std::unique_ptr<DbxLibrary> LoadDbx32Library() {
    return LoadDbx32LibraryFrom(Dbx32SearchFolders(FolderOf(ModulePath(nullptr)), SystemFolder(::GetSystemDirectoryW),
                                                   SystemFolder(::GetWindowsDirectoryW), EnvironmentText(L"PATH")));
}

}  // namespace corvane
