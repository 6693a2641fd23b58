// corvane_window_probe: prints what a person sees of a top-level window of another program
// under the same window system: the window, then each of its controls, one line each, fields
// separated by tabs, texts in UTF-8. The Wine checks of corvane.exe read the window's status
// lines, the message boxes' texts, buttons and icons, and the controls' places (to click them)
// through it; the program it looks at needs no hook of its own.
//
//   corvane_window_probe [--wait SECONDS] [--class CLASS] TITLE
//
//   window   TITLE  CLASS  LEFT TOP RIGHT BOTTOM
//   control  CLASS  ID  STYLE  LEFT TOP RIGHT BOTTOM  ENABLED  TEXT
//
// The window is the first visible top-level window with exactly that title (and that window
// class, where one is given: "#32770" for message boxes and dialogs). STYLE is the control's
// style in hexadecimal; places are screen pixels. A picture control's TEXT says whether it
// shows an icon: "[icon]" or "[no icon]". Exit status 0 when the window was found, 1 when none
// appeared in time, 2 for a wrong command line.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr, nullptr);
    return utf8;
}

std::wstring Wide(const char* text) {
    const int size = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size - 1 : 0), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), size);
    return wide;
}

// The text through WM_GETTEXT, which the window system carries across programs; line breaks
// are shown as \n so that each control stays on one line.
std::string TextOf(HWND window) {
    wchar_t buffer[4096] = {};
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutW(window, WM_GETTEXT, sizeof buffer / sizeof buffer[0], reinterpret_cast<LPARAM>(buffer),
                          SMTO_ABORTIFHUNG, 2000, &copied);
    std::wstring text;
    for (const wchar_t* c = buffer; *c != L'\0'; ++c) {
        if (*c == L'\r') continue;
        if (*c == L'\n') {
            text += L"\\n";
        } else {
            text += *c;
        }
    }
    return Utf8(text);
}

std::string ClassOf(HWND window) {
    wchar_t name[256] = {};
    ::GetClassNameW(window, name, 256);
    return Utf8(name);
}

struct Search {
    std::wstring title;
    std::string windowClass;
    HWND found = nullptr;
};

BOOL CALLBACK FindTopLevel(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    if (!::IsWindowVisible(window)) return TRUE;
    wchar_t title[512] = {};
    ::GetWindowTextW(window, title, 512);
    if (search->title != title) return TRUE;
    if (!search->windowClass.empty() && ClassOf(window) != search->windowClass) return TRUE;
    search->found = window;
    return FALSE;
}

BOOL CALLBACK PrintControl(HWND control, LPARAM) {
    if (!::IsWindowVisible(control)) return TRUE;
    RECT place{};
    ::GetWindowRect(control, &place);
    const LONG style = ::GetWindowLongW(control, GWL_STYLE);
    std::string text = TextOf(control);
    if (ClassOf(control) == "Static" && (style & SS_TYPEMASK) == SS_ICON) {
        DWORD_PTR icon = 0;
        ::SendMessageTimeoutW(control, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 2000, &icon);
        text = icon != 0 ? "[icon]" : "[no icon]";
    }
    std::printf("control\t%s\t%d\t%08lx\t%ld %ld %ld %ld\t%d\t%s\n", ClassOf(control).c_str(), ::GetDlgCtrlID(control),
                static_cast<unsigned long>(style), place.left, place.top, place.right, place.bottom,
                ::IsWindowEnabled(control) ? 1 : 0, text.c_str());
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    double waitSeconds = 0;
    std::string windowClass;
    while (arguments.size() > 2 && (arguments[0] == "--wait" || arguments[0] == "--class")) {
        if (arguments[0] == "--wait") {
            waitSeconds = std::atof(arguments[1].c_str());
        } else {
            windowClass = arguments[1];
        }
        arguments.erase(arguments.begin(), arguments.begin() + 2);
    }
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: corvane_window_probe [--wait SECONDS] [--class CLASS] TITLE\n");
        return 2;
    }
    Search search{Wide(arguments[0].c_str()), windowClass};
    const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(waitSeconds * 1000);
    for (;;) {
        ::EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr || ::GetTickCount64() >= deadline) break;
        ::Sleep(100);
    }
    if (search.found == nullptr) {
        std::fprintf(stderr, "corvane_window_probe: no visible window titled \"%s\"\n", arguments[0].c_str());
        return 1;
    }
    RECT place{};
    ::GetWindowRect(search.found, &place);
    std::printf("window\t%s\t%s\t%ld %ld %ld %ld\n", TextOf(search.found).c_str(), ClassOf(search.found).c_str(),
                place.left, place.top, place.right, place.bottom);
    ::EnumChildWindows(search.found, PrintControl, 0);
    std::fflush(stdout);
    return 0;
}
