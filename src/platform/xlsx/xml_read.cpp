/*
 * Reads a whole part through XmlScanner and rewrites it, copying untouched tokens byte for byte.
 * XmlReader feeds the scanner all bytes at once and reports an empty tag as a start followed by an
 * end that has no bytes of its own. editXml moves a reader and an XmlOutput through the part
 * together: at each start and end it asks the PartEdit callbacks what to do, and otherwise appends
 * the token's raw bytes. XmlOutput routes Qt's writer through a device that appends to the same
 * byte array as the raw copies, so both kinds of output land in call order. tagWith rebuilds one
 * start tag's attributes from its bytes.
 */
#include "platform/xlsx/xml_read.h"

#include <QIODevice>

#include <algorithm>

namespace xlsx::detail {

// A named namespace: the library is compiled in batches of files, whose file-local names meet.
namespace xml_read {

inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// An attribute's value as Qt's XML writer writes it, so that a value set in a tag as it came
// reads as one the writer wrote: the quote, the markup characters and the blanks that a reader
// would make spaces are written as references, and what XML cannot carry is left out.
void appendAttribute(QByteArray& out, QByteArrayView name, const QString& value)
{
    out += ' ';
    out += name;
    out += "=\"";
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value.at(i).unicode();
        switch (c) {
        case u'&': out += "&amp;"; continue;
        case u'<': out += "&lt;"; continue;
        case u'>': out += "&gt;"; continue;
        case u'"': out += "&quot;"; continue;
        case u'\t': out += "&#9;"; continue;
        case u'\n': out += "&#10;"; continue;
        case u'\r': out += "&#13;"; continue;
        default: break;
        }
        if (c < 0x20 || c == 0xFFFE || c == 0xFFFF)
            continue;
        // A surrogate pair is encoded together as one four-byte UTF-8 character; a lone surrogate
        // has no UTF-8 form and is skipped below.
        if (QChar::isHighSurrogate(c) && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            out += QStringView(value).sliced(i, 2).toUtf8();
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c))
            continue;
        out += QStringView(value).sliced(i, 1).toUtf8();
    }
    out += '"';
}

} // namespace xml_read

// --- Reading --------------------------------------------------------------------------------

XmlReader::XmlReader(QByteArrayView xml)
{
    // Everything is fed and finished here, so the scanner never waits for more bytes; a More token
    // can only mean the part ends too early (see next()).
    m_scanner.feed(xml);
    m_scanner.finish();
    if (xml.startsWith("\xEF\xBB\xBF"))
        m_mark = m_scanner.bytes(0, 3);
}

bool XmlReader::next()
{
    // This is reset on every call, so tokenStart() gives the scanner's position again for every
    // real token.
    m_synthetic = false;
    if (failed())
        return false;
    // The end of the empty tag reported last time is given without the scanner, whose name and
    // depth still belong to that tag; m_empty stays true, so isEmptyElement() also holds on this
    // end, which editXml relies on.
    if (m_endPending) {
        m_endPending = false;
        m_synthetic = true;
        m_token = Token::End;
        return true;
    }
    m_empty = false;
    switch (m_scanner.next()) {
    case XmlScanner::Token::StartTag: m_token = Token::Start; return true;
    case XmlScanner::Token::EmptyTag:
        m_token = Token::Start;
        m_empty = m_endPending = true;
        return true;
    case XmlScanner::Token::EndTag: m_token = Token::End; return true;
    case XmlScanner::Token::Text:
    case XmlScanner::Token::CData: m_token = Token::Text; return true;
    case XmlScanner::Token::Comment:
    case XmlScanner::Token::Instruction:
    case XmlScanner::Token::Declaration: m_token = Token::Other; return true;
    case XmlScanner::Token::End: break;
    case XmlScanner::Token::Failed: m_problem = m_scanner.problem(); break;
    case XmlScanner::Token::More: m_problem = XmlScanner::Problem::Malformed; break; // all was fed
    }
    m_token = Token::None;
    return false;
}

bool XmlReader::isDeclaration(QByteArrayView attributeName)
{
    // "xmlns" and "xmlns:x" are declarations; "xmlnsx" is an ordinary attribute.
    return attributeName.startsWith("xmlns") && (attributeName.size() == 5 || attributeName[5] == ':');
}

QString XmlReader::namespaceOf(QByteArrayView prefix) const
{
    // An empty tag's declarations went with it; they are found among its attributes.
    if (m_empty) {
        // A prefix keeps its colon, so "x:" becomes "xmlns:x". The scanner has already dropped an
        // empty tag's bindings, which is why they are looked up among its attributes.
        const QByteArray declaration = prefix.isEmpty() ? QByteArray("xmlns") : "xmlns:" + prefix.chopped(1).toByteArray();
        if (const XmlScanner::Attribute a = m_scanner.attribute(declaration))
            return utf8Text(XmlScanner::value(a.raw, m_scratch));
    }
    return utf8Text(m_scanner.namespaceOf(prefix));
}

QString XmlReader::attributeValue(qsizetype i) const
{
    return utf8Text(XmlScanner::value(m_scanner.attribute(i).raw, m_scratch));
}

QString XmlReader::attributeNamespace(qsizetype i) const
{
    const QByteArrayView name = attributeName(i);
    const qsizetype colon = name.indexOf(':');
    if (colon < 0 || isDeclaration(name))
        return {};
    // The colon is kept, which is the form namespaceOf() expects.
    return namespaceOf(name.first(colon + 1));
}

bool XmlReader::hasAttribute(QByteArrayView qualified) const
{
    // On the end of an empty tag the token is End, so this is false even though the scanner still
    // holds that tag's attributes.
    return m_token == Token::Start && bool(m_scanner.attribute(qualified));
}

QString XmlReader::attribute(QByteArrayView qualified) const
{
    if (m_token != Token::Start)
        return {};
    const XmlScanner::Attribute a = m_scanner.attribute(qualified);
    return a ? utf8Text(XmlScanner::value(a.raw, m_scratch)) : QString();
}

QString XmlReader::readElementText(bool children)
{
    QString text;
    if (m_token != Token::Start)
        return text;
    // Counts the starts inside the element; an End seen while the count is zero is the element's
    // own end. An empty child's end balances its start.
    int nested = 0;
    while (next()) {
        if (m_token == Token::Text) {
            m_scanner.appendText(text);
        } else if (m_token == Token::Start) {
            if (!children) {
                // Once a problem is set, next() returns false, so editXml's loop stops and reports
                // it.
                m_problem = XmlScanner::Problem::Malformed;
                break;
            }
            ++nested;
        } else if (m_token == Token::End && nested-- == 0) {
            break;
        }
    }
    return text;
}

void XmlReader::skipElement()
{
    if (m_token != Token::Start)
        return;
    int nested = 0;
    while (next()) {
        if (m_token == Token::Start)
            ++nested;
        else if (m_token == Token::End && nested-- == 0)
            break;
    }
}

// --- Writing --------------------------------------------------------------------------------

class XmlOutput::Device final : public QIODevice {
public:
    Device(QByteArray& bytes, std::function<void()> grown) : m_bytes(bytes), m_grown(std::move(grown))
    {
        // Unbuffered means each write from the writer reaches writeData at once, so its bytes fall
        // in order between raw appends.
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    void grown()
    {
        if (m_grown)
            m_grown();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        m_bytes.append(data, qsizetype(size));
        grown();
        return size;
    }

private:
    QByteArray& m_bytes;
    std::function<void()> m_grown;
};

XmlOutput::XmlOutput(QByteArray& bytes, std::function<void()> grown)
    : m_bytes(bytes), m_device(std::make_unique<Device>(bytes, std::move(grown))), m_writer(m_device.get())
{
}

XmlOutput::~XmlOutput() = default;

QByteArray& XmlOutput::settled()
{
    m_writer.writeCharacters(QString());
    return m_bytes;
}

void XmlOutput::append(QByteArrayView raw)
{
    if (raw.isEmpty())
        return;
    // Settling first gives a start tag the writer holds open its '>' before the raw bytes follow
    // it.
    settled().append(raw);
    // Raw bytes go straight into the array and bypass the device, so the callback is called here
    // by hand.
    m_device->grown();
}

QByteArray tagWith(QByteArrayView tag, QByteArrayView attribute, const QString& value,
                   std::initializer_list<QByteArrayView> dropped)
{
    // The tag was read as well-formed: its name, then each attribute after blanks, a name, '=',
    // a quoted value, then perhaps blanks and its end.
    const char* b = tag.data();
    const qsizetype n = tag.size();
    // Starts past '<' and runs to the end of the element name.
    qsizetype p = 1;
    while (p < n && !xml_read::isBlank(b[p]) && b[p] != '/' && b[p] != '>')
        ++p;
    QByteArray out;
    out.reserve(n + value.size() + attribute.size() + 8);
    out.append(b, p);
    bool set = attribute.isEmpty();
    for (;;) {
        const qsizetype from = p;
        while (p < n && xml_read::isBlank(b[p]))
            ++p;
        // A new attribute goes before the tag's closing bytes. For example, <c r="A1"/> with s set
        // to 3 becomes <c r="A1" s="3"/>.
        if (p >= n || b[p] == '/' || b[p] == '>') {
            if (!set)
                xml_read::appendAttribute(out, attribute, value);
            out.append(b + from, n - from);
            return out;
        }
        const qsizetype nameAt = p;
        while (p < n && !xml_read::isBlank(b[p]) && b[p] != '=')
            ++p;
        const QByteArrayView name(b + nameAt, p - nameAt);
        // Skips '=' and any blanks up to the opening quote; a value without a closing quote runs
        // to the end of the tag.
        while (p < n && b[p] != '"' && b[p] != '\'')
            ++p;
        const qsizetype close = p < n ? tag.indexOf(b[p], p + 1) : -1;
        p = close < 0 ? n : close + 1;
        // A dropped attribute is left out together with the blanks before it.
        if (std::find(dropped.begin(), dropped.end(), name) != dropped.end())
            continue;
        if (!set && name == attribute) {
            // Only the first attribute of that name is replaced; it is written with one space
            // before it, whatever blanks stood there.
            xml_read::appendAttribute(out, name, value);
            set = true;
            continue;
        }
        out.append(b + from, p - from);
    }
}

std::optional<QByteArray> editXml(QByteArrayView xml, const PartEdit& edit, XmlScanner::Problem* problem)
{
    XmlReader in(xml);
    QByteArray result;
    // The extra room is for what the edits add.
    result.reserve(xml.size() + 1024);
    {
        // The output refers to result, so it is destroyed within this scope, before result is
        // returned.
        XmlOutput out(result);
        out.append(in.byteOrderMark());
        while (in.next()) {
            if (in.isStart()) {
                // With no start callback every tag is copied. When the edit returns Written, the
                // token's bytes are not copied. When it returns Dropped, skipElement leaves the
                // reader on the end, which next() then passes, so that end is neither copied nor
                // given to beforeEnd.
                const TagEdit what = edit.start ? edit.start(in, out, in.depth()) : TagEdit::Copied;
                if (what == TagEdit::Dropped)
                    in.skipElement();
                else if (what == TagEdit::Copied)
                    out.append(in.token());
                continue;
            }
            if (in.isEnd() && in.isEmptyElement()) {
                // What goes into an empty element makes it one of a start tag and an end tag.
                QByteArray& bytes = out.settled();
                // The end of an empty tag has no bytes to copy; mark records where anything
                // beforeEnd writes would begin.
                const qsizetype mark = bytes.size();
                if (edit.beforeEnd)
                    edit.beforeEnd(in, out, in.depth());
                out.settled();
                // When content was added and the bytes before it end with "/>", the tag is
                // reopened. For example, <cols/> plus <col/> becomes <cols><col/></cols>.
                if (bytes.size() > mark && QByteArrayView(bytes).first(mark).endsWith("/>")) {
                    const QByteArray content = bytes.sliced(mark);
                    bytes.truncate(mark - 2);
                    bytes += '>';
                    bytes += content;
                    bytes += "</";
                    bytes += in.qualifiedName();
                    bytes += '>';
                }
                continue;
            }
            // beforeEnd writes before the end tag is copied, so its additions land inside the
            // element. Text, comments and instructions are copied as they came.
            if (in.isEnd() && edit.beforeEnd)
                edit.beforeEnd(in, out, in.depth());
            out.append(in.token());
        }
        out.settled();
    }
    // A part that is not well-formed yields no bytes, even if some output was already produced.
    if (in.failed()) {
        if (problem)
            *problem = in.problem();
        return std::nullopt;
    }
    return result;
}

} // namespace xlsx::detail
