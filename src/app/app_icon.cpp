#include "app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
// Draws the icon on a 256 × 256 canvas scaled to `side`.
QPixmap drawIcon(int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / 256.0, side / 256.0);
    painter.setPen(Qt::NoPen);

    painter.setBrush(QColor(0x3F, 0x51, 0xB5));
    painter.drawRoundedRect(QRectF(8, 8, 240, 240), 48, 48);

    // The folder: a tab on the upper left, rounded corners of radius 12.
    QPainterPath folder;
    folder.moveTo(48, 84);
    folder.arcTo(QRectF(48, 72, 24, 24), 180, -90);
    folder.lineTo(104, 72);
    folder.lineTo(120, 88);
    folder.lineTo(196, 88);
    folder.arcTo(QRectF(184, 88, 24, 24), 90, -90);
    folder.lineTo(208, 188);
    folder.arcTo(QRectF(184, 176, 24, 24), 0, -90);
    folder.lineTo(60, 200);
    folder.arcTo(QRectF(48, 176, 24, 24), 270, -90);
    folder.closeSubpath();
    painter.setBrush(Qt::white);
    painter.drawPath(folder);

    // A calendar inside it.
    painter.setBrush(QColor::fromRgba(0xFF5383FE));
    painter.drawRoundedRect(QRectF(72, 112, 112, 64), 6, 6);
    painter.setBrush(QColor(0x30, 0x3F, 0x9F));
    painter.drawRoundedRect(QRectF(72, 112, 112, 14), 6, 6);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            if (row == 1 && column == 3)
                break;
            const bool today = row == 1 && column == 2;
            painter.setBrush(today ? QColor(0xFF, 0xC1, 0x07) : QColor(Qt::white));
            painter.drawRoundedRect(QRectF(82 + 22 * column, 134 + 20 * row, 14, 12), 2, 2);
        }
    }
    painter.end();
    return pixmap;
}
} // namespace

QIcon appIcon() {
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(drawIcon(side));
    return icon;
}
