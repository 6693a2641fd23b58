#include "ui/win32/system_port.h"

#include <shellapi.h>

#include <vector>

#include "ui/win32/text.h"

namespace corvane {
namespace {

HKEY RootKey(RegistryRoot root) {
    switch (root) {
        case RegistryRoot::LocalMachine:
            break;
    }
    return HKEY_LOCAL_MACHINE;
}

}  // namespace

// The key is opened for reading only, whatever mask the caller asks for: the about box's mask
// (0x2003F) also asks for the right to write, which a standard user does not have under the
// local-machine root, so the look-up would fail for everyone but administrators. A value that
// does not fit the buffer is not read.
std::optional<RegistryValue> Win32SystemPort::ReadRegistryValue(RegistryRoot root, const std::string& keyName,
                                                                const std::string& valueName,
                                                                std::uint32_t /*accessMask*/, std::size_t bufferBytes) {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(RootKey(root), keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    std::vector<BYTE> buffer(bufferBytes);
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(buffer.size());
    const LONG read = ::RegQueryValueExA(key, valueName.c_str(), nullptr, &type, buffer.data(), &size);
    ::RegCloseKey(key);
    if (read != ERROR_SUCCESS) return std::nullopt;
    return RegistryValue{type, std::string(reinterpret_cast<const char*>(buffer.data()), size)};
}

bool Win32SystemPort::FileExists(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(WideFromSystem(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Started as its own process, shown with normal focus; the program's path goes alone on its
// command line, quoted, so that blanks in it do not split it.
bool Win32SystemPort::RunProgram(const std::string& path) {
    const std::wstring program = WideFromSystem(path);
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process)) {
        return false;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

// Windows has the registry; the tool is found through it.
std::optional<std::string> Win32SystemPort::SystemInfoTool() { return std::nullopt; }

// The shell opens the address with the mail program, from the current directory, in the
// default show state; whether it managed is not needed.
void Win32SystemPort::OpenAddress(const std::string& address) {
    std::wstring folder(MAX_PATH, L'\0');
    const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
    folder.resize(length < folder.size() ? length : 0);
    ::ShellExecuteW(m_owner, L"open", WideFromSystem(address).c_str(), nullptr,
                    folder.empty() ? nullptr : folder.c_str(), SW_SHOWDEFAULT);
}

}  // namespace corvane
