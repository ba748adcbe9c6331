#include "app/app_icon.h"

#include "vorlane/version.h"

#include <QPainter>
#include <QString>

namespace vorlane::app {

QPixmap DrawAppIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Draw on a 32-unit grid; the small image is the same drawing scaled.
    painter.scale(size / 32.0, size / 32.0);

    const QColor outline(0x1f, 0x3b, 0x4d);
    const QColor body(0xe8, 0xb0, 0x4a);
    const QColor lid(0xf4, 0xcc, 0x7a);

    // Box body.
    painter.setPen(QPen(outline, 1.5));
    painter.setBrush(body);
    painter.drawRoundedRect(QRectF(4, 12, 24, 17), 2, 2);

    // Lid.
    painter.setBrush(lid);
    painter.drawRoundedRect(QRectF(2.5, 6, 27, 7), 1.5, 1.5);

    // Zipper running down the middle of the box.
    painter.setPen(QPen(outline, 1.2));
    for (int y = 15; y < 28; y += 3) {
        painter.drawLine(QPointF(14, y), QPointF(18, y));
    }
    painter.drawLine(QPointF(16, 13), QPointF(16, 28));

    // A diagonal cut through the lid: something is being trimmed away.
    painter.setPen(QPen(QColor(0xc0, 0x2b, 0x2b), 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(20, 2.5), QPointF(30, 12));
    painter.end();
    return pixmap;
}

QIcon AppIcon()
{
    QIcon drawn;
    drawn.addPixmap(DrawAppIcon(32));
    drawn.addPixmap(DrawAppIcon(16));
    // The installed icon where the desktop's theme has it, so that window,
    // launcher and menu show the same image.
    return QIcon::fromTheme(QString::fromUtf8(kApplicationId.data(), static_cast<qsizetype>(kApplicationId.size())),
                            drawn);
}

} // namespace vorlane::app
