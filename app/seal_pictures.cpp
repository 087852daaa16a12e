/*
 * Renders a seal impression into an in-memory image and encodes it in the requested format. It
 * draws only a ring and a star, so no fonts are needed. White RGB32 is the background; red is used
 * for both shapes.
 */
#include "app/seal_pictures.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

QByteArray DrawSealPicture(int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives in its own block, so it has finished with the image before the image
        // is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor red(210, 30, 30);
        // The ring's stroke grows with the smaller side but never drops below 1.5 pixels; a
        // 220-pixel side gives a 10-pixel pen.
        const double pen = std::max(1.5, std::min(width, height) / 22.0);
        painter.setPen(QPen(red, pen));
        painter.setBrush(Qt::NoBrush);
        // The ellipse is inset by the pen width, so the stroke stays inside the image.
        painter.drawEllipse(QRectF(pen, pen, width - 2 * pen, height - 2 * pen));

        const QPointF centre(width / 2.0, height / 2.0);
        const double outer = std::min(width, height) / 5.0;
        QPainterPath star;
        // Ten corners, 36 degrees apart and starting straight up at -90 degrees, alternate between
        // the outer radius and 40% of it, giving five points.
        for (int point = 0; point < 10; ++point) {
            const double radius = point % 2 == 0 ? outer : outer * 0.4;
            const double angle = qDegreesToRadians(-90.0 + point * 36.0);
            const QPointF corner = centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
            if (point == 0)
                star.moveTo(corner);
            else
                star.lineTo(corner);
        }
        star.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(red);
        painter.drawPath(star);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}
