// The About box's system services on the desktop: the Windows registry where there is one,
// programs started through Qt, addresses opened by the desktop's own handler.
#pragma once

#include "app/about_box.h"

namespace corvane {

class QtSystemPort final : public SystemPort {
public:
    std::optional<RegistryValue> ReadRegistryValue(RegistryRoot root, const std::string& keyName,
                                                   const std::string& valueName, std::uint32_t accessMask,
                                                   std::size_t bufferBytes) override;
    bool FileExists(const std::string& path) override;
    bool RunProgram(const std::string& path) override;
    // Elsewhere than on Windows, the first of the desktops' system-information tools that is on
    // the PATH.
    std::optional<std::string> SystemInfoTool() override;
    void OpenAddress(const std::string& address) override;
};

}  // namespace corvane
