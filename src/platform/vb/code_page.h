#pragma once
// The Windows code pages the suite's other programs write their text in: GBK (code page 936)
// for the Chinese files and rich-text templates, and the others a rich-text document may name.
// The conversions go through Qt's converters by name (ICU).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

namespace vb {

// The text in GBK, or nothing when a character has no GBK form (emoji, Thai, …).
std::optional<QByteArray> EncodeGbk(QStringView text);

// The text in GBK with `replacement` for each character GBK cannot hold.
QByteArray EncodeGbk(QStringView text, char replacement);

// Bytes in the Windows code page `codePage` (936, 950, 932, 949, 1250–1258, 874, 437, 850,
// 65001 …) as text. Sequences the code page does not define become U+FFFD; an unknown code page
// reads as Windows-1252.
QString DecodeCodePage(QByteArrayView bytes, int codePage);

// Whether DecodeCodePage knows the code page.
bool KnownCodePage(int codePage);

} // namespace vb
