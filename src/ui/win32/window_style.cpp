/*
 * Creates the windows' fonts, measures text, and places windows and draws lines for them. Fonts
 * are sized from the dots per inch that the caller passes, and both font functions go through
 * CreateFace. The HFONT that they return is a GDI object that the caller has to delete when it is
 * no longer in use.
 */
#include "ui/win32/window_style.h"

namespace corvane {
namespace {

// 1/100 points to a font height in pixels (negative: the character height, without the
// internal leading, as point sizes are meant).
int FontHeight(int hundredthsOfPoint, int dotsPerInch) { return -::MulDiv(hundredthsOfPoint, dotsPerInch, 7200); }

HFONT CreateFace(const wchar_t* face, int hundredthsOfPoint, int dotsPerInch, int weight, bool italic, bool underline) {
    LOGFONTW font{};
    // At 96 dpi, 825 gives 825 * 96 / 7200 = 11, so a height of -11, and 1575 gives -21. MulDiv
    // rounds to the nearest: 825 at 120 dpi is 13.75 and becomes -14.
    font.lfHeight = FontHeight(hundredthsOfPoint, dotsPerInch);
    font.lfWeight = weight;
    font.lfItalic = italic ? TRUE : FALSE;
    font.lfUnderline = underline ? TRUE : FALSE;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    // Copies at most LF_FACESIZE - 1 characters and closes them with a NUL, so a long name is cut,
    // not written past the field.
    lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
    return ::CreateFontIndirectW(&font);
}

}  // namespace

int ScreenDotsPerInch() {
    HDC screen = ::GetDC(nullptr);
    const int dotsPerInch = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) ::ReleaseDC(nullptr, screen);
    return dotsPerInch > 0 ? dotsPerInch : 96;
}

HFONT CreateWindowFont(int dotsPerInch, bool bold, bool underline) {
    return CreateFace(L"MS Sans Serif", 825, dotsPerInch, bold ? FW_BOLD : FW_NORMAL, false, underline);
}

HFONT CreateTitleFont(int dotsPerInch) { return CreateFace(L"Arial", 1575, dotsPerInch, FW_BOLD, true, false); }

int TextWidth(HWND window, HFONT font, const wchar_t* text) {
    HDC dc = ::GetDC(window);
    // The text is measured in the font selected into the device context; the previous font goes
    // back before the context is released.
    HGDIOBJ previous = ::SelectObject(dc, font);
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
    ::SelectObject(dc, previous);
    ::ReleaseDC(window, dc);
    return size.cx;
}

// Works in two passes: the frame is computed for a menu of one line, and the client height that
// results is then measured and corrected.
void PlaceCentred(HWND window, int clientWidth, int clientHeight) {
    RECT frame{0, 0, clientWidth, clientHeight};
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE));
    ::AdjustWindowRectEx(&frame, style, ::GetMenu(window) != nullptr, exStyle);
    const int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    RECT area{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    ::SetWindowPos(window, nullptr, area.left + (area.right - area.left - width) / 2,
                   area.top + (area.bottom - area.top - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // A menu bar that wraps onto a second line takes client height; make up for it.
    RECT client{};
    ::GetClientRect(window, &client);
    // With 400 pixels wanted and 380 left under a wrapped menu, the window grows by 20. SWP_NOMOVE
    // keeps its top left corner, so it grows downwards.
    if (client.bottom != clientHeight) {
        height += clientHeight - client.bottom;
        ::SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }
}

void DrawEtchedLine(HDC dc, int left, int right, int top) {
    // FillRect leaves out the right and bottom edges: with top 10, rows 10 and 11 turn white, then
    // row 10 grey.
    RECT white{left, top, right, top + 2};
    ::FillRect(dc, &white, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    // A created brush has to be deleted after use; the white one is a stock object and needs no
    // deletion.
    HBRUSH grey = ::CreateSolidBrush(RGB(0x80, 0x80, 0x80));
    RECT line{left, top, right, top + 1};
    ::FillRect(dc, &line, grey);
    ::DeleteObject(grey);
}

}  // namespace corvane
