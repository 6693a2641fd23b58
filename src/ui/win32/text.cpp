/*
 * Converts texts between the system code page and UTF-16, and reads and writes control texts
 * through those conversions. Each conversion asks Windows for the size first and converts in a
 * second call.
 */
#include "ui/win32/text.h"

namespace corvane {

std::wstring WideFromSystem(std::string_view text) {
    // Windows treats a length of 0 as an error, so an empty text is answered before the call.
    if (text.empty()) return {};
    const int size = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string SystemFromWide(std::wstring_view text) {
    if (text.empty()) return {};
    const int size =
        ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size, nullptr, nullptr);
    return narrow;
}

std::string WithWindowsLineBreaks(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            shown += "\r\n";
            // Skips the line feed of a pair, so "\r\n" gives one break while "\n\r" gives two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string ControlText(HWND control) {
    const int length = ::GetWindowTextLengthW(control);
    // One character more for the NUL. The reported length can exceed the real one, so the count
    // actually copied sets the final size.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return SystemFromWide(text);
}

bool SetControlText(HWND control, std::string_view text) {
    const std::wstring wide = WideFromSystem(text);
    const int length = ::GetWindowTextLengthW(control);
    std::wstring shown(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(control, shown.data(), length + 1);
    shown.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    // Writing an equal text again could make the control redraw or send change notices for
    // nothing.
    if (shown == wide) return false;
    ::SetWindowTextW(control, wide.c_str());
    return true;
}

}  // namespace corvane
