/*
 * Builds a VersionRecord from the version resource of a module file. ReadVersionResource loads the
 * whole resource into one block, takes the numbers from its fixed part and the texts from the
 * string table of the first language, and keeps the base record's values for what it does not
 * find. ProgramVersionFromResource applies this to the running program's own file.
 */
#include "ui/win32/version_resource.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "ui/win32/text.h"

namespace corvane {
namespace {

// One text of the resource's string table for the given language and code page.
std::optional<std::string> StringValue(std::vector<BYTE>& block, WORD language, WORD codePage, const wchar_t* name) {
    wchar_t query[96];
    // Language 0x0409 and code page 0x04B0 with ProductName give
    // \StringFileInfo\040904b0\ProductName.
    std::swprintf(query, sizeof query / sizeof query[0], L"\\StringFileInfo\\%04x%04x\\%ls", language, codePage, name);
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(block.data(), query, &value, &length) || value == nullptr) return std::nullopt;
    // Points into `block`, so nothing is freed here. The reported length can include the closing
    // NUL, which the loop takes off.
    std::wstring_view text(static_cast<const wchar_t*>(value), length);
    while (!text.empty() && text.back() == L'\0') text.remove_suffix(1);
    return SystemFromWide(text);
}

}  // namespace

std::optional<VersionRecord> ReadVersionResource(const std::wstring& modulePath, const VersionRecord& base) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(modulePath.c_str(), &ignored);
    if (size == 0) return std::nullopt;
    std::vector<BYTE> block(size);
    if (!::GetFileVersionInfoW(modulePath.c_str(), 0, size, block.data())) return std::nullopt;

    VersionRecord record = base;
    void* value = nullptr;
    UINT length = 0;
    if (::VerQueryValueW(block.data(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
        const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
        record.major = HIWORD(fixed->dwFileVersionMS);
        record.minor = LOWORD(fixed->dwFileVersionMS);
        record.revision = HIWORD(fixed->dwFileVersionLS);
    }

    struct Translation {
        WORD language;
        WORD codePage;
    };
    // Without a language and code page no string table can be addressed, so the record goes back
    // with the base's texts.
    if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length) ||
        length < sizeof(Translation)) {
        return record;
    }
    const Translation first = *static_cast<const Translation*>(value);
    const struct {
        const wchar_t* name;
        std::string VersionRecord::*field;
    } texts[] = {
        {L"ProductName", &VersionRecord::productName},    {L"FileDescription", &VersionRecord::description},
        {L"LegalCopyright", &VersionRecord::legalNotice}, {L"CompanyName", &VersionRecord::company},
        {L"Comments", &VersionRecord::comments},
    };
    for (const auto& text : texts) {
        if (std::optional<std::string> read = StringValue(block, first.language, first.codePage, text.name)) {
            record.*text.field = std::move(*read);
        }
    }
    return record;
}

std::wstring ProgramFilePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A buffer that is too small is filled and its full size returned, so only a smaller
        // length proves the path complete. A path of 300 characters fails at 260 and fits at 520.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

VersionRecord ProgramVersionFromResource() {
    return ReadVersionResource(ProgramFilePath(), ProgramVersion()).value_or(ProgramVersion());
}

}  // namespace corvane
