// The program's icon and logo as the windows draw them. Both come from the program's own
// resources; a program without them (a test) draws a plain frame in their place.
#pragma once

#include <windows.h>

namespace corvane {

class Artwork {
public:
    explicit Artwork(HINSTANCE instance);
    ~Artwork();
    Artwork(const Artwork&) = delete;
    Artwork& operator=(const Artwork&) = delete;

    // The icon at the system's large and small icon sizes, for the title bar and the task bar.
    HICON largeIcon() const { return m_largeIcon; }
    HICON smallIcon() const { return m_smallIcon; }

    // The icon filling the square of `size` pixels at left, top.
    void drawIcon(HDC dc, int left, int top, int size) const;
    // The logo scaled to fit the rectangle, keeping its shape, centred.
    void drawLogo(HDC dc, const RECT& place) const;

private:
    HINSTANCE m_instance;
    HICON m_largeIcon = nullptr;
    HICON m_smallIcon = nullptr;
    HBITMAP m_logo = nullptr;
    SIZE m_logoSize{};
};

}  // namespace corvane
