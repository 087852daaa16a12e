#include "platform/xlsx/xml_edit.h"

namespace xlsx::detail {

void copyToken(const QXmlStreamReader& in, QXmlStreamWriter& out)
{
    switch (in.tokenType()) {
    case QXmlStreamReader::StartDocument:
        if (in.isStandaloneDocument())
            out.writeStartDocument(
                in.documentVersion().isEmpty() ? QStringLiteral("1.0") : in.documentVersion().toString(), true);
        else
            out.writeStartDocument(in.documentVersion().isEmpty() ? QStringLiteral("1.0")
                                                                  : in.documentVersion().toString());
        break;
    case QXmlStreamReader::EndDocument: out.writeEndDocument(); break;
    case QXmlStreamReader::StartElement: writeStartTag(in, out); break;
    case QXmlStreamReader::EndElement: out.writeEndElement(); break;
    case QXmlStreamReader::Characters:
        if (in.isCDATA())
            out.writeCDATA(in.text().toString());
        else
            out.writeCharacters(in.text().toString());
        break;
    case QXmlStreamReader::Comment: out.writeComment(in.text().toString()); break;
    case QXmlStreamReader::DTD: out.writeDTD(in.text().toString()); break;
    case QXmlStreamReader::EntityReference: out.writeEntityReference(in.name().toString()); break;
    case QXmlStreamReader::ProcessingInstruction:
        out.writeProcessingInstruction(in.processingInstructionTarget().toString(),
                                       in.processingInstructionData().toString());
        break;
    case QXmlStreamReader::NoToken:
    case QXmlStreamReader::Invalid: break;
    }
}

namespace {

bool isHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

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
    return colon < 0 ? QString() : qualified.left(colon + 1).toString();
}

void writeStartTag(const QXmlStreamReader& in, QXmlStreamWriter& out, QStringView attribute, const QString& value,
                   QStringView dropped)
{
    out.writeStartElement(in.qualifiedName().toString());
    bool replaced = false;
    for (const QXmlStreamAttribute& a : in.attributes()) {
        const QStringView name = a.qualifiedName();
        if (!dropped.isEmpty() && name == dropped)
            continue;
        if (!attribute.isEmpty() && name == attribute) {
            out.writeAttribute(name.toString(), value);
            replaced = true;
        } else {
            out.writeAttribute(name.toString(), a.value().toString());
        }
    }
    if (!attribute.isEmpty() && !replaced)
        out.writeAttribute(attribute.toString(), value);
}

std::optional<QByteArray> rewriteXml(const QByteArray& xml, const XmlEdit& edit)
{
    QByteArray result;
    result.reserve(xml.size() + 1024);
    QXmlStreamReader in(xml);
    in.setNamespaceProcessing(false); // keep prefixes and declarations exactly as written
    QXmlStreamWriter out(&result);
    int depth = 0;
    while (!in.atEnd()) {
        in.readNext();
        if (in.hasError())
            break;
        if (in.isStartElement()) {
            ++depth;
            if (edit.start && edit.start(in, out, depth)) {
                if (in.isEndElement()) // the element was skipped
                    --depth;
                continue;
            }
        } else if (in.isEndElement()) {
            if (edit.beforeEnd)
                edit.beforeEnd(in, out, depth);
            --depth;
        }
        copyToken(in, out);
    }
    if (in.hasError())
        return std::nullopt;
    return result;
}

QString escapeCellText(const QString& text, bool controls)
{
    qsizetype i = 0;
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
            escaped += QStringLiteral("_x005F_");
        } else if (controls && ((u < 0x20 && u != u'\t' && u != u'\n') || u == 0xFFFE || u == 0xFFFF)) {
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
    if (value == u"1" || value == u"true")
        return true;
    if (value == u"0" || value == u"false")
        return false;
    return std::nullopt;
}

} // namespace xlsx::detail
