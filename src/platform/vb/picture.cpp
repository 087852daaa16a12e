#include "platform/vb/picture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <iterator>

QImage DecodePicture(const QByteArray& bytes)
{
    static const QByteArray kRaster[] = {"bmp", "png", "jpeg", "gif", "ico"};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    // The format is told from the bytes alone, never from a name.
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (std::find(std::begin(kRaster), std::end(kRaster), reader.format()) == std::end(kRaster))
        return {};
    return reader.read();
}

QImage LoadPicture(const QString& file)
{
    QFile picture(file);
    if (!picture.open(QIODevice::ReadOnly))
        return {};
    return DecodePicture(picture.readAll());
}
