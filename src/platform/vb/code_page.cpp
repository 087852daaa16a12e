#include "platform/vb/code_page.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace vb {

namespace {

const char* converterName(int codePage)
{
    switch (codePage) {
    case 936: return "GBK";
    case 950: return "Big5";
    case 932: return "Shift_JIS";
    case 949: return "windows-949";
    case 874: return "windows-874";
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 65001: return "UTF-8";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1252: return "windows-1252";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    default: return nullptr;
    }
}

} // namespace

std::optional<QByteArray> EncodeGbk(QStringView text)
{
    QStringEncoder encoder("GBK", QStringEncoder::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError() || !encoder.isValid())
        return std::nullopt;
    return bytes;
}

QByteArray EncodeGbk(QStringView text, char replacement)
{
    if (std::optional<QByteArray> whole = EncodeGbk(text))
        return *whole;
    QByteArray out;
    out.reserve(text.size() * 2);
    qsizetype i = 0;
    while (i < text.size()) {
        // One character at a time, a surrogate pair being one character.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        const std::optional<QByteArray> bytes = EncodeGbk(text.mid(i, length));
        if (bytes)
            out += *bytes;
        else
            out += replacement;
        i += length;
    }
    return out;
}

bool KnownCodePage(int codePage)
{
    const char* name = converterName(codePage);
    return name && QStringDecoder(name).isValid();
}

QString DecodeCodePage(QByteArrayView bytes, int codePage)
{
    const char* name = converterName(codePage);
    QStringDecoder decoder(name ? name : "windows-1252", QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        decoder = QStringDecoder("windows-1252", QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return QString::fromLatin1(bytes.data(), bytes.size());
    return decoder.decode(bytes);
}

} // namespace vb
