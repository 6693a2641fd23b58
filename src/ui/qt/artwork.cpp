#include "ui/qt/artwork.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>

namespace corvane {
namespace {

const QColor kBoardGreen(0x1e, 0x7b, 0x3c);
const QColor kBoardEdge(0x0f, 0x4d, 0x23);
const QColor kBoardSide(0x13, 0x5c, 0x2b);
const QColor kCopper(0xd9, 0xa4, 0x41);
const QColor kChip(0x26, 0x26, 0x2b);
const QColor kChipTop(0x3a, 0x3a, 0x42);
const QColor kHole(0xf4, 0xf4, 0xf0);
const QColor kLettering(0x1a, 0x3f, 0x8f);

QPixmap BlankPixmap(QSize size, qreal devicePixelRatio) {
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A plated hole: a copper ring with the drilled hole in it.
void DrawHole(QPainter& painter, QPointF centre, qreal radius) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(kCopper);
    painter.drawEllipse(centre, radius, radius);
    painter.setBrush(kHole);
    painter.drawEllipse(centre, radius * 0.5, radius * 0.5);
}

}  // namespace

// Drawn on a 32-unit grid and scaled to the size asked for.
QPixmap DrawProgramIcon(int sizePixels, qreal devicePixelRatio) {
    QPixmap pixmap = BlankPixmap(QSize(sizePixels, sizePixels), devicePixelRatio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(sizePixels / 32.0, sizePixels / 32.0);

    painter.setPen(QPen(kBoardEdge, 1.0));
    painter.setBrush(kBoardGreen);
    painter.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 4, 4);

    for (const QPointF corner : {QPointF(6.5, 6.5), QPointF(25.5, 6.5), QPointF(6.5, 25.5), QPointF(25.5, 25.5)}) {
        DrawHole(painter, corner, 3.0);
    }

    // A chip with three pins on each side.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kCopper);
    for (int pin = 0; pin < 3; ++pin) {
        const qreal y = 11.5 + pin * 3.5;
        painter.drawRect(QRectF(9.5, y, 3, 1.6));
        painter.drawRect(QRectF(19.5, y, 3, 1.6));
    }
    painter.setBrush(kChip);
    painter.drawRoundedRect(QRectF(11.5, 10, 9, 12), 1, 1);
    painter.setBrush(kChipTop);
    painter.drawEllipse(QPointF(13.8, 12.3), 0.9, 0.9);
    return pixmap;
}

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(DrawProgramIcon(size));
    return icon;
}

// Drawn on a 104 x 54 grid (the logo's place at 96 dpi) and scaled to fit, centred.
QPixmap DrawProgramLogo(QSize size, qreal devicePixelRatio) {
    QPixmap pixmap = BlankPixmap(size, devicePixelRatio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal scale = std::min(size.width() / 104.0, size.height() / 54.0);
    painter.translate((size.width() - 104.0 * scale) / 2, (size.height() - 54.0 * scale) / 2);
    painter.scale(scale, scale);

    // The board as a slab seen from above and to the front: top face, front and right sides.
    const QPolygonF top({QPointF(4, 30), QPointF(46, 14), QPointF(100, 24), QPointF(58, 40)});
    const QPolygonF front({QPointF(4, 30), QPointF(58, 40), QPointF(58, 45), QPointF(4, 35)});
    const QPolygonF side({QPointF(58, 40), QPointF(100, 24), QPointF(100, 29), QPointF(58, 45)});
    painter.setPen(QPen(kBoardEdge, 0.8));
    painter.setBrush(kBoardSide);
    painter.drawPolygon(front);
    painter.drawPolygon(side);
    QLinearGradient shine(QPointF(4, 14), QPointF(100, 40));
    shine.setColorAt(0, kBoardGreen.lighter(125));
    shine.setColorAt(1, kBoardGreen);
    painter.setBrush(shine);
    painter.drawPolygon(top);

    // Holes near the corners of the top face (ellipses, as the face is seen at a slant).
    painter.setPen(Qt::NoPen);
    for (const QPointF hole : {QPointF(12, 29.5), QPointF(46, 17.5), QPointF(91, 25), QPointF(57, 36.5)}) {
        painter.setBrush(kCopper);
        painter.drawEllipse(hole, 3.0, 1.6);
        painter.setBrush(kHole);
        painter.drawEllipse(hole, 1.5, 0.8);
    }

    // Two parts standing on the board: boxes whose edges run along the board's edges.
    auto drawBox = [&painter](QPointF base, qreal width, qreal depth, qreal height) {
        const QPointF right(width, width * 10.0 / 54.0);
        const QPointF back(depth, depth * -16.0 / 42.0);
        const QPointF up(0, -height);
        const QPointF a = base;
        const QPointF b = base + right;
        const QPointF c = b + back;
        const QPointF d = a + back;
        painter.setPen(QPen(Qt::black, 0.5));
        painter.setBrush(kChip.lighter(150));
        painter.drawPolygon(QPolygonF({a, b, b + up, a + up}));
        painter.setBrush(kChip);
        painter.drawPolygon(QPolygonF({b, c, c + up, b + up}));
        painter.setBrush(kChipTop.lighter(160));
        painter.drawPolygon(QPolygonF({a + up, b + up, c + up, d + up}));
    };
    drawBox(QPointF(30, 27), 18, 10, 8);
    drawBox(QPointF(64, 27), 8, 6, 13);

    // The name across the top left.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(kLettering);
    painter.drawText(QRectF(2, 0, 60, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("IDF"));
    return pixmap;
}

}  // namespace corvane
