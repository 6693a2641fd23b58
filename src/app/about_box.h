// The About box's logic, without a toolkit: its texts, the mail link and System Info.
//
// `AboutBox` fills in what `frmAbout` shows from the program's version record and handles the
// box's events; a view (Qt, Win32, a test) shows its state and forwards the clicks. What the
// box asks of the system (the registry, starting a program, opening a "mailto:" address) goes
// through `SystemPort`, so that the same logic runs on Windows, elsewhere and in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "app/version_record.h"
#include "base/message_port.h"

namespace corvane {

// lblEmail's text colour: blue while the pointer is elsewhere on the box, the system's
// highlight-text colour while it is over the address.
enum class LinkColour { Blue, HighlightText };

// What a person sees of the About box.
struct AboutBoxState {
    std::string caption;
    std::string lblTitle = "Application Title";
    std::string lblVersion = "Version";
    // Lines separated by carriage returns (character 13).
    std::string lblDescription;
    std::string lblEmail;
    std::string lblDisclaimer;
    LinkColour emailColour = LinkColour::Blue;
};

enum class RegistryRoot { LocalMachine };

// A registry value as it was read: its type code and the bytes, as many as the value has.
struct RegistryValue {
    std::uint32_t type = 0;
    std::string bytes;
};

inline constexpr std::uint32_t kRegistryStringType = 1;
inline constexpr std::uint32_t kRegistryKeyAccess = 0x2003F;
inline constexpr std::size_t kRegistryValueBufferBytes = 1024;

// What the About box asks of the operating system.
class SystemPort {
public:
    virtual ~SystemPort() = default;
    // Opens `keyName` under `root` with `accessMask`, reads the value `valueName` into a buffer
    // of `bufferBytes` and closes the key. Nothing when the key cannot be opened or the value
    // cannot be read; always nothing on a system without a registry.
    virtual std::optional<RegistryValue> ReadRegistryValue(RegistryRoot root, const std::string& keyName,
                                                           const std::string& valueName, std::uint32_t accessMask,
                                                           std::size_t bufferBytes) = 0;
    virtual bool FileExists(const std::string& path) = 0;
    // Starts the program with normal focus; false when it could not be started.
    virtual bool RunProgram(const std::string& path) = 0;
    // On a system without a registry: the path of the system's own information tool when one
    // is installed.
    virtual std::optional<std::string> SystemInfoTool() = 0;
    // Asks the desktop to open the address; whether it managed is not needed.
    virtual void OpenAddress(const std::string& address) = 0;
};

// What the toolkit does for the About box.
class AboutBoxView : public MessagePort {
public:
    // The state changed; show it.
    virtual void Refresh() = 0;
    // Closes the box.
    virtual void Close() = 0;
};

inline constexpr const char* kSystemInfoUnavailable = "System Information Is Unavailable At This Time";

class AboutBox {
public:
    AboutBox(const VersionRecord& version, AboutBoxView& view, SystemPort& system);

    const AboutBoxState& state() const { return m_state; }

    // Events of the box.
    void Load();
    void OkClick();
    void SysInfoClick();
    void EmailClick();
    void MouseMove();
    void EmailMouseMove();

    // The address that the mail link opens: "mailto:", the shown address, "?subject=", the
    // product name and ": Bug Report or comments".
    std::string mailAddress() const;

    // Starts the system's information tool, or says that there is none.
    void StartSysInfo();

private:
    void setEmailColour(LinkColour colour);

    const VersionRecord& m_version;
    AboutBoxView& m_view;
    SystemPort& m_system;
    AboutBoxState m_state;
};

// Reads a string value of the registry. True when the value was read; `keyVal` then holds its
// characters (without the one terminating NUL), or nothing for a value that is not a string.
// False, with `keyVal` empty, when the key or the value cannot be read.
bool GetKeyValue(SystemPort& system, RegistryRoot keyRoot, const std::string& keyName, const std::string& subKeyRef,
                 std::string& keyVal);

}  // namespace corvane
