#pragma once
// The parts of a package that are read whole (relationships, content types, the workbook,
// styles, tables, notes, and what a sheet keeps beside its cells) read and edited through the one
// reader of the program, XmlScanner, as sheets are read: no byte of a workbook reaches another
// XML reader, whose cost or verdict could differ. An edit copies the bytes of what it leaves
// alone as they came and writes only what it changes; the elements it adds are written by Qt's
// XML writer.

#include "platform/xlsx/xml_scan.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QXmlStreamWriter>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

namespace xlsx::detail {

// A whole part read a token at a time: an empty tag reads as a start and an end, as Qt's reader
// gives it, and names and values are given as the part spells them.
class XmlReader {
public:
    enum class Token : quint8 { None, Start, End, Text, Other };

    explicit XmlReader(QByteArrayView xml);

    // Reads the next token; false at the end of the document, or where it is not well-formed
    // XML (problem() then says why).
    bool next();
    Token kind() const { return m_token; }
    bool isStart() const { return m_token == Token::Start; }
    bool isEnd() const { return m_token == Token::End; }
    // Of a start: whether the tag was an empty one, whose end comes next.
    bool isEmptyElement() const { return m_empty; }
    bool failed() const { return m_problem != XmlScanner::Problem::None; }
    XmlScanner::Problem problem() const { return m_problem; }

    // Of a start or an end: the depth of the element (the root's is 1), its qualified name, the
    // name without prefix, and the prefix with its colon.
    int depth() const { return m_scanner.depth(); }
    QByteArrayView qualifiedName() const { return m_scanner.name(); }
    QByteArrayView localName() const { return m_scanner.localName(); }
    QByteArrayView prefix() const { return qualifiedName().first(qualifiedName().size() - localName().size()); }
    QString name() const { return utf8Text(localName()); }
    // Of a start: the namespace of the element.
    QString namespaceUri() const { return namespaceOf(prefix()); }

    // The attributes of a start, namespace declarations among them, in the order written.
    qsizetype attributeCount() const { return m_token == Token::Start ? m_scanner.attributeCount() : 0; }
    QByteArrayView attributeName(qsizetype i) const { return m_scanner.attribute(i).name; }
    QString attributeValue(qsizetype i) const;
    // The namespace of a prefixed attribute; empty for one without a prefix and for a namespace
    // declaration.
    QString attributeNamespace(qsizetype i) const;
    bool hasAttribute(QByteArrayView qualified) const;
    // The value of the attribute of that qualified name, empty without one (hasAttribute tells
    // an empty value from none).
    QString attribute(QByteArrayView qualified) const;

    // From a start: the text its element holds, up to its end, where the reader is left. With
    // `children` the text of the elements within counts; without, an element within is a
    // failure, as an element that should hold text alone does not.
    QString readElementText(bool children);
    // From a start: passes over its element, leaving the reader on its end.
    void skipElement();

    // Where the token lies in the part (in UTF-8), and its bytes; an empty tag's end takes none.
    qint64 tokenStart() const { return m_synthetic ? m_scanner.tokenEnd() : m_scanner.tokenStart(); }
    qint64 tokenEnd() const { return m_scanner.tokenEnd(); }
    QByteArrayView token() const { return m_scanner.bytes(tokenStart(), tokenEnd()); }
    // The bytes [from, to) of the part, all of which are held.
    QByteArrayView bytes(qint64 from, qint64 to) const { return m_scanner.bytes(from, to); }
    // The byte order mark the part starts with, if any.
    QByteArrayView byteOrderMark() const { return m_mark; }

    static bool isDeclaration(QByteArrayView attributeName);

private:
    QString namespaceOf(QByteArrayView prefix) const;

    XmlScanner m_scanner;
    QByteArrayView m_mark;
    Token m_token = Token::None;
    bool m_empty = false;
    bool m_endPending = false; // an empty tag's end comes next
    bool m_synthetic = false;  // the token is that end
    XmlScanner::Problem m_problem = XmlScanner::Problem::None;
    mutable QByteArray m_scratch;
};

// The bytes of a part being rewritten: bytes copied as they came, and elements written by Qt's
// XML writer, in the order they are given.
class XmlOutput {
public:
    // Appends to `bytes`, calling `grown` after each append.
    explicit XmlOutput(QByteArray& bytes, std::function<void()> grown = {});
    ~XmlOutput();
    XmlOutput(const XmlOutput&) = delete;
    XmlOutput& operator=(const XmlOutput&) = delete;

    // Bytes as they came. A start tag the writer holds open is closed before them.
    void append(QByteArrayView raw);
    // For the elements written anew.
    QXmlStreamWriter& writer() { return m_writer; }
    void writeEmptyElement(const QString& name) { m_writer.writeEmptyElement(name); }
    void writeStartElement(const QString& name) { m_writer.writeStartElement(name); }
    void writeAttribute(const QString& name, const QString& value) { m_writer.writeAttribute(name, value); }
    void writeEndElement() { m_writer.writeEndElement(); }
    void writeTextElement(const QString& name, const QString& text) { m_writer.writeTextElement(name, text); }
    // Closes what the writer holds open: what is appended to the bytes so far is whole.
    QByteArray& settled();

private:
    class Device;
    QByteArray& m_bytes;
    std::unique_ptr<Device> m_device;
    QXmlStreamWriter m_writer;
};

// The start tag `tag`, as read, with `attribute` set to `value` (where it was, or added after
// the last attribute) and the attributes of `dropped` left out; the rest of it as it came.
QByteArray tagWith(QByteArrayView tag, QByteArrayView attribute, const QString& value,
                   std::initializer_list<QByteArrayView> dropped = {});

// What an edit does with an element, told at its start tag.
enum class TagEdit : quint8 {
    Copied,  // its start tag is copied as it came
    Written, // the edit wrote the start tag itself; its content and end tag are copied
    Dropped, // it goes, with all it holds (the edit may have written something in its place)
};

struct PartEdit {
    // At each start tag, with `depth` counting its element (the root is 1).
    std::function<TagEdit(XmlReader& in, XmlOutput& out, int depth)> start;
    // Before each end tag is copied; `depth` counts the element being closed. What it writes
    // goes into that element, an empty one included.
    std::function<void(XmlReader& in, XmlOutput& out, int depth)> beforeEnd;
};

// The part copied with the edits; nullopt when it is not well-formed XML, with why in
// `problem`.
std::optional<QByteArray> editXml(QByteArrayView xml, const PartEdit& edit, XmlScanner::Problem* problem = nullptr);

} // namespace xlsx::detail
