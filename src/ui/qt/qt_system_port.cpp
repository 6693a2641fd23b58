/*
 * Carries out the About box's requests to the system: registry reads through the Win32 API, file
 * checks, program starts and address opening through Qt. Strings handed to Qt are read as UTF-8.
 * No state is kept between calls, so they can come in any order. What a platform does not offer
 * comes back as an empty optional: registry values off Windows, a system-information tool on
 * Windows.
 */
#include "ui/qt/qt_system_port.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace corvane {

std::optional<RegistryValue> QtSystemPort::ReadRegistryValue([[maybe_unused]] RegistryRoot root,
                                                             [[maybe_unused]] const std::string& keyName,
                                                             [[maybe_unused]] const std::string& valueName,
                                                             [[maybe_unused]] std::uint32_t accessMask,
                                                             [[maybe_unused]] std::size_t bufferBytes) {
#ifdef _WIN32
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, accessMask, &key) != ERROR_SUCCESS) return std::nullopt;
    std::vector<BYTE> buffer(bufferBytes);
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(buffer.size());
    // `size` goes in as the buffer's capacity and comes back as the bytes stored; a value longer
    // than `bufferBytes` fails here and ends as nullopt.
    const LONG read = RegQueryValueExA(key, valueName.c_str(), nullptr, &type, buffer.data(), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS) return std::nullopt;
    // Keeps the bytes as stored, so a text value can still end in its terminating null.
    return RegistryValue{type, std::string(reinterpret_cast<const char*>(buffer.data()), size)};
#else
    return std::nullopt;
#endif
}

bool QtSystemPort::FileExists(const std::string& path) { return QFileInfo(QString::fromStdString(path)).isFile(); }

// True means the program was started; it runs on its own and its exit code is not seen.
bool QtSystemPort::RunProgram(const std::string& path) {
    return QProcess::startDetached(QString::fromStdString(path), QStringList());
}

std::optional<std::string> QtSystemPort::SystemInfoTool() {
#ifdef _WIN32
    return std::nullopt;
#else
    for (const char* name : {"hardinfo2", "hardinfo", "kinfocenter"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty()) return path.toStdString();
    }
    return std::nullopt;
#endif
}

void QtSystemPort::OpenAddress(const std::string& address) {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(address), QUrl::TolerantMode));
}

}  // namespace corvane
