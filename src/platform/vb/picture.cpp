#include "platform/vb/picture.h"

#include "platform/vb/whole_file.h"

#include <QBuffer>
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
    // A picture of the suite (a seal, a photo, the main window's background) has a few MB; a
    // scan kept as an uncompressed BMP runs to some tens.
    constexpr qint64 pictureLimit = 64 * 1024 * 1024;
    const vb::WholeFile read = vb::ReadWholeFile(file, pictureLimit);
    return read ? DecodePicture(read.bytes) : QImage();
}
