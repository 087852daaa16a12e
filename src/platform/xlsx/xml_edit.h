#pragma once
// Streaming edits of the XML parts of a package: every token is copied as it was read (with
// its prefixes and namespace declarations as written), and a caller adds, changes or drops
// elements on the way. No document tree is built.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <functional>
#include <optional>

namespace xlsx::detail {

// "sheet" from "x:sheet" or "sheet".
QStringView localName(QStringView qualified);
// "x:" from "x:sheet", "" from "sheet": the prefix to put before new sibling elements.
QString prefixOf(QStringView qualified);

struct XmlEdit {
    // At each start tag, with `depth` counting this element (the root is 1). Returns true when
    // it handled the start tag itself: it either wrote its own start tag (children and end tag
    // are still copied) or skipped the whole element with skipCurrentElement().
    std::function<bool(QXmlStreamReader&, QXmlStreamWriter&, int depth)> start;
    // Before each end tag is copied; `depth` counts the element being closed.
    std::function<void(QXmlStreamReader&, QXmlStreamWriter&, int depth)> beforeEnd;
};

// Writes the token the reader stands on as it was read.
void copyToken(const QXmlStreamReader& in, QXmlStreamWriter& out);

// The part copied with the edits; nullopt when it is not well-formed XML.
std::optional<QByteArray> rewriteXml(const QByteArray& xml, const XmlEdit& edit);

// Writes the reader's current start tag as read, with `attribute` set to `value` (replaced
// where it was, added at the end otherwise) and `dropped` left out.
void writeStartTag(const QXmlStreamReader& in, QXmlStreamWriter& out, QStringView attribute = {},
                   const QString& value = {}, QStringView dropped = {});

// Cell text in the form the file stores it: characters that XML cannot carry (control
// characters other than tab and line feed, a carriage return, U+FFFE, U+FFFF) become _xHHHH_,
// and an "_xHHHH_" already in the text keeps its meaning by escaping its underscore
// (_x005F_). With `controls` false only the latter is done (for a writer that escapes control
// characters itself).
QString escapeCellText(const QString& text, bool controls = true);

// Appends text to XML character content: &, < and > escaped.
void appendEscaped(QByteArray& out, const QByteArray& utf8);

// An attribute of the format's boolean type: "1" or "true", "0" or "false", blanks around them
// allowed; nullopt for any other text, whose meaning cannot be told.
std::optional<bool> booleanValue(QStringView value);

} // namespace xlsx::detail
