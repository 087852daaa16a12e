#pragma once
// Pictures of seal impressions for the demo databases: a red ring with a five-pointed star,
// drawn without fonts, so that a program without a GUI can make them.

#include <QByteArray>

// A picture `width` × `height` pixels, encoded in the format Qt names ("PNG", "BMP").
QByteArray DrawSealPicture(int width, int height, const char* format);
