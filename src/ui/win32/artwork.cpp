/*
 * Loads the program's icon and logo from the module's resources and draws them at given places.
 * The constructor loads two icons and the bitmap and the destructor frees them. An image that
 * failed to load is a null handle, which the drawing methods skip.
 */
#include "ui/win32/artwork.h"

#include <algorithm>

#include "ui/win32/resource_ids.h"

namespace corvane {
namespace {

HICON LoadProgramIcon(HINSTANCE instance, int size) {
    return static_cast<HICON>(
        ::LoadImageW(instance, MAKEINTRESOURCEW(kProgramIcon), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

}  // namespace

Artwork::Artwork(HINSTANCE instance) : m_instance(instance) {
    m_largeIcon = LoadProgramIcon(instance, ::GetSystemMetrics(SM_CXICON));
    m_smallIcon = LoadProgramIcon(instance, ::GetSystemMetrics(SM_CXSMICON));
    // Created as a DIB section, so that the fourth byte of each pixel stays the alpha.
    m_logo = static_cast<HBITMAP>(
        ::LoadImageW(instance, MAKEINTRESOURCEW(kProgramLogo), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    BITMAP bitmap{};
    // The size is read once here for the scaling in `drawLogo`.
    if (m_logo != nullptr && ::GetObjectW(m_logo, sizeof bitmap, &bitmap) != 0) {
        m_logoSize = {bitmap.bmWidth, bitmap.bmHeight};
    }
}

Artwork::~Artwork() {
    if (m_largeIcon != nullptr) ::DestroyIcon(m_largeIcon);
    if (m_smallIcon != nullptr) ::DestroyIcon(m_smallIcon);
    if (m_logo != nullptr) ::DeleteObject(m_logo);
}

void Artwork::drawIcon(HDC dc, int left, int top, int size) const {
    // Loaded at the wanted size instead of stretching a stored icon, so the closest image in the
    // resource is used. The copy belongs to this call and is destroyed after drawing.
    HICON icon = static_cast<HICON>(
        ::LoadImageW(m_instance, MAKEINTRESOURCEW(kProgramIcon), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    if (icon == nullptr) return;
    ::DrawIconEx(dc, left, top, icon, size, size, 0, nullptr, DI_NORMAL);
    ::DestroyIcon(icon);
}

void Artwork::drawLogo(HDC dc, const RECT& place) const {
    if (m_logo == nullptr || m_logoSize.cx <= 0 || m_logoSize.cy <= 0) return;
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    // The smaller ratio keeps the proportions and fits both ways: a 400 by 100 logo in a 104 by 54
    // place gets 0.26, is drawn 104 by 26, and sits 14 pixels down.
    const double scale =
        std::min(static_cast<double>(width) / m_logoSize.cx, static_cast<double>(height) / m_logoSize.cy);
    const int drawnWidth = static_cast<int>(m_logoSize.cx * scale + 0.5);
    const int drawnHeight = static_cast<int>(m_logoSize.cy * scale + 0.5);
    HDC source = ::CreateCompatibleDC(dc);
    // The earlier bitmap is selected back before the context is deleted, as a bitmap still
    // selected cannot be deleted later.
    HGDIOBJ previous = ::SelectObject(source, m_logo);
    // 255 adds no fading of its own; transparency comes from each pixel's alpha, and AlphaBlend
    // expects the colours already multiplied by it.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(dc, place.left + (width - drawnWidth) / 2, place.top + (height - drawnHeight) / 2, drawnWidth,
                 drawnHeight, source, 0, 0, m_logoSize.cx, m_logoSize.cy, blend);
    ::SelectObject(source, previous);
    ::DeleteDC(source);
}

}  // namespace corvane
