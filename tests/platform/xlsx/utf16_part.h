#pragma once
// A part's XML turned from UTF-8 into UTF-16, as some writers store it.

#include <QByteArray>
#include <QString>

namespace xlsx_test {

// The part, given in UTF-8, in UTF-16 with its byte order mark, its declaration saying so.
inline QByteArray inUtf16(const QByteArray& utf8, bool littleEndian)
{
    const QString text = QString::fromUtf8(utf8).replace(QStringLiteral("encoding=\"UTF-8\""),
                                                         QStringLiteral("encoding=\"UTF-16\""));
    QByteArray out = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        out.append(char(littleEndian ? u & 0xFF : u >> 8));
        out.append(char(littleEndian ? u >> 8 : u & 0xFF));
    }
    return out;
}

} // namespace xlsx_test
