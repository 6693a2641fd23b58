// What the About box asks of Windows: the registry, starting a program, opening an address.
#pragma once

#include <windows.h>

#include "app/about_box.h"

namespace corvane {

class Win32SystemPort final : public SystemPort {
public:
    // `owner` is the window that the shell's messages (a missing mail program) belong to.
    explicit Win32SystemPort(HWND owner = nullptr) : m_owner(owner) {}

    std::optional<RegistryValue> ReadRegistryValue(RegistryRoot root, const std::string& keyName,
                                                   const std::string& valueName, std::uint32_t accessMask,
                                                   std::size_t bufferBytes) override;
    bool FileExists(const std::string& path) override;
    bool RunProgram(const std::string& path) override;
    std::optional<std::string> SystemInfoTool() override;
    void OpenAddress(const std::string& address) override;

private:
    HWND m_owner;
};

}  // namespace corvane
