// frmAbout: the About box as a modeless Win32 dialog. It shows the state of an AboutBox and
// forwards its events; it decides nothing itself.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "app/about_box.h"
#include "ui/win32/artwork.h"
#include "ui/win32/twips.h"

namespace corvane {

class AboutDialog final : public AboutBoxView {
public:
    struct Events {
        // The box became the active window.
        std::function<void()> activated;
        // The box's window is gone.
        std::function<void()> closed;
    };

    AboutDialog(HINSTANCE instance, HWND owner, const VersionRecord& version, const Artwork& artwork,
                std::unique_ptr<SystemPort> system, Events events);
    ~AboutDialog() override;
    AboutDialog(const AboutDialog&) = delete;
    AboutDialog& operator=(const AboutDialog&) = delete;

    // Creates the box, Load, then shows it centred on the screen, not modal.
    void start();

    HWND hwnd() const { return m_hwnd; }
    const AboutBox& box() const { return m_box; }

    // AboutBoxView
    void Refresh() override;
    void Close() override;
    MessageAnswer ShowMessage(const MessageBoxRequest& request) override;

private:
    static INT_PTR CALLBACK dialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK emailProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                      DWORD_PTR self);
    INT_PTR handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void buildControls();
    HWND addControl(const wchar_t* kind, const wchar_t* text, DWORD style, int id, const PixelRect& place);
    void paint();

    HINSTANCE m_instance;
    HWND m_owner;
    const Artwork& m_artwork;
    std::unique_ptr<SystemPort> m_system;
    AboutBox m_box;
    Events m_events;
    TwipScale m_twips;
    HWND m_hwnd = nullptr;
    HFONT m_font = nullptr;
    HFONT m_emailFont = nullptr;
    HWND m_lblTitle = nullptr;
    HWND m_lblVersion = nullptr;
    HWND m_lblDescription = nullptr;
    HWND m_lblEmail = nullptr;
    HWND m_lblDisclaimer = nullptr;
};

}  // namespace corvane
