// Renders the icon and the logo that the Qt window draws (src/ui/qt/artwork.cpp) into the files
// that the Windows program carries as resources, so that both windows show the same pictures:
//   icon-<N>.png   the icon at N x N pixels (16, 24, 32, 48, 64), to be packed into corvane.ico,
//                  and (48, 128, 256) the Linux desktop's icons in packaging/linux/icons;
//   logo.bmp       the logo at 104 x 54 pixels (its place at 96 dpi) as a 32-bit bottom-up
//                  bitmap with premultiplied alpha, the form AlphaBlend takes.
// Built and run by hand on a machine with Qt 6 and the Qt window's library built:
//   g++ -std=c++20 -fPIC -I src tools/render_artwork.cpp BUILD/src/ui/qt/libcorvane_qt_ui.a \
//       $(pkg-config --cflags --libs Qt6Widgets) -o /tmp/render_artwork
//   QT_QPA_PLATFORM=offscreen /tmp/render_artwork OUTPUT_FOLDER
//   convert OUTPUT_FOLDER/icon-{16,24,32,48,64}.png src/ui/win32/corvane.ico
//   for n in 48 128 256; do cp OUTPUT_FOLDER/icon-$n.png packaging/linux/icons/corvane-$n.png; done
#include <QGuiApplication>
#include <QImage>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "ui/qt/artwork.h"

namespace {

void Put16(std::ofstream& out, std::uint16_t value) {
    const char bytes[2] = {static_cast<char>(value & 0xff), static_cast<char>(value >> 8)};
    out.write(bytes, 2);
}

void Put32(std::ofstream& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.put(static_cast<char>((value >> shift) & 0xff));
}

// A BITMAPFILEHEADER, a BITMAPINFOHEADER (32 bits, BI_RGB) and the rows bottom-up in B, G, R, A.
bool WritePremultipliedBitmap(const QImage& source, const std::string& path) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::ofstream out(path, std::ios::binary);
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(image.width() * image.height() * 4);
    out.write("BM", 2);
    Put32(out, 14 + 40 + pixelBytes);
    Put32(out, 0);
    Put32(out, 14 + 40);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(image.width()));
    Put32(out, static_cast<std::uint32_t>(image.height()));
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0);
    Put32(out, pixelBytes);
    Put32(out, 3780);  // 96 dpi in pixels per metre
    Put32(out, 3780);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = image.height() - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            out.put(static_cast<char>(qBlue(row[x])));
            out.put(static_cast<char>(qGreen(row[x])));
            out.put(static_cast<char>(qRed(row[x])));
            out.put(static_cast<char>(qAlpha(row[x])));
        }
    }
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_artwork OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString path = QString::fromStdString(folder + "/icon-" + std::to_string(size) + ".png");
        if (!corvane::DrawProgramIcon(size).toImage().save(path)) return 1;
    }
    const QImage logo = corvane::DrawProgramLogo(QSize(104, 54)).toImage();
    return WritePremultipliedBitmap(logo, folder + "/logo.bmp") ? 0 : 1;
}
