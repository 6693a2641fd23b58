// Dialogue: the main window with the Win32 API. It shows the state of the window logic
// (`Dialogue`) and forwards every event of its controls to it; it decides nothing itself.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/dialogue.h"
#include "app/version_record.h"
#include "ui/win32/about_dialog.h"
#include "ui/win32/artwork.h"
#include "ui/win32/twips.h"

namespace corvane {

class DialogueWindow final : public DialogueView {
public:
    struct Options {
        // The version record the window and the About box show.
        VersionRecord version;
        // Makes the system services of each About box that the Help menu opens.
        std::function<std::unique_ptr<SystemPort>(HWND owner)> makeSystemPort;
        // Shows a message box over the window; the system's MessageBox unless a test replaces it.
        std::function<MessageAnswer(HWND owner, const MessageBoxRequest&)> showMessage;
        // Opens the picture of the Preview button with the system's viewer; the shell's own
        // (OpenWithSystemViewer) unless a test replaces it.
        std::function<ViewerOutcome(HWND owner, const std::string& path)> openPicture;
        // Asks for the board file of File > "Compare with a returned pair...", starting in
        // `folder`; the system's open dialog (ChooseReturnedBoardFile) unless a test replaces it.
        std::function<std::optional<std::string>(HWND owner, const std::string& folder)> chooseReturnedBoard;
    };

    // Creates the window and its controls, hidden.
    DialogueWindow(HINSTANCE instance, DialogueEnvironment environment, Options options);
    ~DialogueWindow() override;
    DialogueWindow(const DialogueWindow&) = delete;
    DialogueWindow& operator=(const DialogueWindow&) = delete;

    // Load: the captions, then the window is shown. Its activation by the system, which the
    // message loop delivers, then connects to the design.
    void start();

    // For the message loop: gives the message to the keyboard handling of the window or of the
    // About box (Tab, arrows, Enter, Esc, mnemonics); true when that took it.
    bool translateDialogMessage(MSG& message);

    HWND hwnd() const { return m_hwnd; }
    const Dialogue& dialogue() const { return *m_dialogue; }
    Dialogue& dialogue() { return *m_dialogue; }
    // The About box while it is open.
    AboutDialog* aboutDialog() const {
        return m_about != nullptr && m_about->hwnd() != nullptr ? m_about.get() : nullptr;
    }
    // True when the program ended at its first activation, without a connection.
    bool endedAtFirstActivation() const { return m_dialogue->endedAtFirstActivation(); }

    // DialogueView
    void Refresh() override;
    void StatusChanged(int line) override;
    void SetFocus(Control control) override;
    Control ActiveControl() override;
    void ShowWindow() override;
    void SetTimerEnabled(bool enabled) override;
    void ShowAbout() override;
    void Quit() override;
    MessageAnswer ShowMessage(const MessageBoxRequest& request) override;

private:
    enum class Form { none, main, about };

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK controlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                        DWORD_PTR self);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleControlMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
    void command(int id, int notification, HWND control);
    void buildControls();
    void buildMenus();
    HWND addControl(const wchar_t* kind, const wchar_t* text, DWORD style, int id, const PixelRect& place,
                    DWORD exStyle = 0);
    HWND addLabel(const wchar_t* text, int x, int y, int width = 0, int height = 255);
    void formActivated(Form form);
    void activated();
    HWND controlWindow(Control control) const;
    void showStatusLines();
    MousePointer pointerAt(POINT client) const;
    bool setPointer();
    void paint();

    HINSTANCE m_instance;
    Options m_options;
    TwipScale m_twips;
    Artwork m_artwork;
    std::unique_ptr<Dialogue> m_dialogue;
    std::unique_ptr<AboutDialog> m_about;
    Form m_lastActiveForm = Form::none;
    bool m_refreshing = false;
    ULONGLONG m_statusPaintedAt = 0;
    // While the logic handles Enter in the diameter box.
    bool m_inDiameterKeyPress = false;

    HWND m_hwnd = nullptr;
    HFONT m_font = nullptr;
    HFONT m_boldFont = nullptr;
    HFONT m_titleFont = nullptr;
    HMENU m_menu = nullptr;
    HMENU m_mnuFile = nullptr;
    HMENU m_mnuHelp = nullptr;
    HWND m_lblTitre = nullptr;
    HWND m_lblVersion = nullptr;
    HWND m_designName = nullptr;
    std::array<HWND, 2> m_optOrigin{};
    std::array<HWND, 2> m_optUnits{};
    HWND m_txtPCBThickness = nullptr;
    HWND m_txtDiameter = nullptr;
    HWND m_chkPin1 = nullptr;
    HWND m_cadreEtat = nullptr;
    std::array<HWND, 2> m_status{};
    HWND m_lblTime = nullptr;
    HWND m_cmdStart = nullptr;
    HWND m_cmdQuitter = nullptr;
    HWND m_cmdPreview = nullptr;
};

// The shell's viewer for a file (ShellExecute's "open"): no viewer when no program is
// registered for its kind.
ViewerOutcome OpenWithSystemViewer(HWND owner, const std::string& path);

// The system's open dialog for the board file mechanical CAD returned, starting in `folder`;
// nothing when the person cancels.
std::optional<std::string> ChooseReturnedBoardFile(HWND owner, const std::string& folder);

}  // namespace corvane
