// What the two windows share in how they look and where they appear.
#pragma once

#include <windows.h>

#include "ui/win32/twips.h"

namespace corvane {

// The screen's dots per inch.
int ScreenDotsPerInch();

// The windows' text: 8.25 points in the sans-serif face the layout was drawn for.
HFONT CreateWindowFont(int dotsPerInch, bool bold = false, bool underline = false);
// lblTitre: Arial 15.75 points, bold italic.
HFONT CreateTitleFont(int dotsPerInch);

// The width of the text in `font`, in pixels.
int TextWidth(HWND window, HFONT font, const wchar_t* text);

// Sizes the window so that its client area (below its menu, if it has one) has the given size,
// and puts it in the middle of the screen's work area.
void PlaceCentred(HWND window, int clientWidth, int clientHeight);

// The etched line of the About box and the two lines under the main window's menu: white, two
// pixels high, with a grey line over its upper half.
void DrawEtchedLine(HDC dc, int left, int right, int top);

}  // namespace corvane
