#include "platform/vb/strings.h"

namespace vb {

namespace {
constexpr QChar kBlank = u' ';

qsizetype FirstNonBlank(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == kBlank)
        ++i;
    return i;
}

qsizetype EndWithoutBlanks(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == kBlank)
        --end;
    return end;
}
} // namespace

QString LTrim(const QString& text) { return text.mid(FirstNonBlank(text)); }

QString RTrim(const QString& text) { return text.left(EndWithoutBlanks(text)); }

QString Trim(const QString& text)
{
    const qsizetype begin = FirstNonBlank(text);
    if (begin == text.size())
        return QString();
    return text.mid(begin, EndWithoutBlanks(text) - begin);
}

QString ToHalfWidth(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFF01 + 0x21));
        else if (u == 0x3000)
            c = kBlank;
    }
    return result;
}

int LenB(const QString& text) { return int(text.size()) * 2; }

int AnsiLenB(const QString& text)
{
    int bytes = 0;
    for (QChar c : text)
        bytes += c.unicode() < 0x80 ? 1 : 2;
    return bytes;
}

namespace {
QString PadTo(const QString& text, int width, int used)
{
    if (used >= width)
        return text;
    return text + QString(width - used, kBlank);
}
} // namespace

QString PadLenB(const QString& text, int width) { return PadTo(text, width, LenB(text)); }

QString PadAnsiLenB(const QString& text, int width) { return PadTo(text, width, AnsiLenB(text)); }

} // namespace vb
