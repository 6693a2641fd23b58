/*
 * Fills one state record with the box's texts and turns its events into calls on two ports, one to
 * the view and one to the system. Load has to run before the mail link is used, because the
 * address is taken from the shown state and not from the version record.
 */
#include "app/about_box.h"

namespace corvane {
namespace {

constexpr const char* kMsinfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
constexpr const char* kMsinfoPathValue = "PATH";
constexpr const char* kSharedToolsKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
constexpr const char* kSharedToolsMsinfoValue = "MSINFO";
constexpr const char* kMsinfoProgram = "\\MSINFO32.EXE";

}  // namespace

// Only references are kept, so the version record, the view and the system port must outlive the
// box.
AboutBox::AboutBox(const VersionRecord& version, AboutBoxView& view, SystemPort& system)
    : m_version(version), m_view(view), m_system(system) {}

void AboutBox::Load() {
    m_state.caption = "About " + m_version.productName;
    m_state.lblVersion = VersionText(m_version);
    m_state.lblTitle = m_version.productName;
    m_state.lblDescription =
        m_version.description + "\r" + m_version.legalNotice + "\r" + m_version.company + "\r\r" + m_version.comments;
    m_state.lblEmail = m_version.contactAddress;
    m_view.Refresh();
}

void AboutBox::OkClick() { m_view.Close(); }

void AboutBox::SysInfoClick() { StartSysInfo(); }

void AboutBox::EmailClick() { m_system.OpenAddress(mailAddress()); }

void AboutBox::MouseMove() { setEmailColour(LinkColour::Blue); }

void AboutBox::EmailMouseMove() { setEmailColour(LinkColour::HighlightText); }

void AboutBox::setEmailColour(LinkColour colour) {
    // Pointer moves come in streams; this keeps Refresh to the moments when the pointer enters or
    // leaves the address.
    if (m_state.emailColour == colour) return;
    m_state.emailColour = colour;
    m_view.Refresh();
}

std::string AboutBox::mailAddress() const {
    return "mailto:" + m_state.lblEmail + "?subject=" + m_version.productName + ": Bug Report or comments";
}

// The tool that the registry names, then the one in the shared-tools folder; where there is
// no registry, the system's own tool. A value that names nothing that starts ends here too.
void AboutBox::StartSysInfo() {
    std::string path;
    if (GetKeyValue(m_system, RegistryRoot::LocalMachine, kMsinfoKey, kMsinfoPathValue, path)) {
        if (!path.empty() && m_system.RunProgram(path)) return;
    } else if (GetKeyValue(m_system, RegistryRoot::LocalMachine, kSharedToolsKey, kSharedToolsMsinfoValue, path)) {
        // The value names a folder: "C:\Tools" becomes "C:\Tools\MSINFO32.EXE". Unlike the first
        // key's program, this one must exist on disk before it is started.
        path += kMsinfoProgram;
        if (m_system.FileExists(path) && m_system.RunProgram(path)) return;
    } else if (const std::optional<std::string> tool = m_system.SystemInfoTool()) {
        if (m_system.RunProgram(*tool)) return;
    }
    MessageBoxRequest box;
    box.text = kSystemInfoUnavailable;
    m_view.ShowMessage(box);
}

bool GetKeyValue(SystemPort& system, RegistryRoot keyRoot, const std::string& keyName, const std::string& subKeyRef,
                 std::string& keyVal) {
    keyVal.clear();
    const std::optional<RegistryValue> value =
        system.ReadRegistryValue(keyRoot, keyName, subKeyRef, kRegistryKeyAccess, kRegistryValueBufferBytes);
    if (!value) return false;
    std::string_view bytes = value->bytes;
    // At most one NUL goes: "ABC" with one NUL gives "ABC"; with two, the first of them stays in
    // the text.
    if (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
    if (value->type == kRegistryStringType) keyVal.assign(bytes);
    return true;
}

}  // namespace corvane
