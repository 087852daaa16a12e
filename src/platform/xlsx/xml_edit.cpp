/*
 * Text helpers for editing workbook XML: splitting a qualified name at its colon, escaping cell
 * text in the _xHHHH_ form, escaping UTF-8 for element content, and reading a boolean value;
 * escapeCellText relies on escapedAt to find text a reader would otherwise decode.
 */
#include "platform/xlsx/xml_edit.h"

namespace xlsx::detail {

namespace {

bool isHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// True when the seven characters from i read "_x", four hex digits, "_"; i + 6 < size keeps every
// index in range.
bool escapedAt(const QString& text, qsizetype i)
{
    return i + 6 < text.size() && text.at(i) == u'_' && text.at(i + 1) == u'x' && isHex(text.at(i + 2))
        && isHex(text.at(i + 3)) && isHex(text.at(i + 4)) && isHex(text.at(i + 5)) && text.at(i + 6) == u'_';
}

} // namespace

QStringView localName(QStringView qualified)
{
    const auto colon = qualified.indexOf(u':');
    return colon < 0 ? qualified : qualified.mid(colon + 1);
}

QString prefixOf(QStringView qualified)
{
    const auto colon = qualified.indexOf(u':');
    // The prefix keeps its colon: "x:row" gives "x:" and localName gives "row", so prefix plus
    // local name rebuilds the name.
    return colon < 0 ? QString() : qualified.left(colon + 1).toString();
}

QString escapeCellText(const QString& text, bool controls)
{
    qsizetype i = 0;
    // Finds the first character that needs escaping; when there is none the text is returned as it
    // came.
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'_' && escapedAt(text, i))
            break;
        if (controls && ((c < 0x20 && c != u'\t' && c != u'\n') || c == 0xFFFE || c == 0xFFFF))
            break;
        if (controls && QChar::isSurrogate(c))
            break;
    }
    if (i == text.size())
        return text;

    QString escaped = text.left(i);
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u == u'_' && escapedAt(text, i)) {
            // Only the leading underscore is replaced, so "_x0041_" becomes "_x005F_x0041_" and
            // reads back as itself.
            escaped += QStringLiteral("_x005F_");
        } else if (controls && ((u < 0x20 && u != u'\t' && u != u'\n') || u == 0xFFFE || u == 0xFFFF)) {
            // Four uppercase hex digits, so U+0001 becomes "_x0001_".
            escaped += QStringLiteral("_x%1_").arg(QString::number(u, 16).toUpper().rightJustified(4, u'0'));
        } else if (controls && c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            escaped += c;
            escaped += text.at(++i);
        } else if (controls && c.isSurrogate()) {
            escaped += QChar(QChar::ReplacementCharacter); // half a character: not text
        } else {
            escaped += c;
        }
    }
    return escaped;
}

void appendEscaped(QByteArray& out, const QByteArray& utf8)
{
    const char* p = utf8.constData();
    const char* end = p + utf8.size();
    const char* run = p;
    // Copies the bytes between specials in runs; multi-byte UTF-8 sequences never match, as all
    // their bytes are 0x80 or above.
    for (; p < end; ++p) {
        const char* entity = nullptr;
        switch (*p) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        default: continue;
        }
        out.append(run, p - run);
        out.append(entity);
        run = p + 1;
    }
    out.append(run, end - run);
}

std::optional<bool> booleanValue(QStringView value)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    while (!value.isEmpty() && blank(value.front()))
        value = value.mid(1);
    while (!value.isEmpty() && blank(value.back()))
        value.chop(1);
    // Leading and trailing blanks are trimmed, and the words are matched case-sensitively, so
    // "True" gives nullopt.
    if (value == u"1" || value == u"true")
        return true;
    if (value == u"0" || value == u"false")
        return false;
    return std::nullopt;
}

} // namespace xlsx::detail
