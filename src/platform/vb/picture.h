#pragma once
// Every picture the program decodes, from a file or from bytes, goes through here. It takes the
// raster formats that pictures of the suite come in (BMP, PNG, JPEG, GIF and ICO) and nothing
// else: among Qt's other image formats is SVG, whose <image> elements have Qt open whatever
// files they name, the open database included, and formats so loose (TGA) that any bytes pass
// for them. Anything else is no picture: a null image.

#include <QByteArray>
#include <QImage>
#include <QString>

QImage DecodePicture(const QByteArray& bytes);
// VB's LoadPicture. A file that cannot be read is no picture either, nor one that is no regular
// file (a FIFO, a device) or larger than any picture of the suite: those are never read.
QImage LoadPicture(const QString& file);
