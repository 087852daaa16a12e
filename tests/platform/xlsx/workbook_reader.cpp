/*
 * Reads an xlsx package back for tests: open unzips every entry into a map from entry name to
 * bytes, then parses the workbook relationships and workbook part to map each sheet name to its
 * worksheet part, and reads the shared strings into a list. The later queries (sheet, format,
 * relationshipsOf, contentTypeOf and the package checks) reparse the stored bytes with
 * QXmlStreamReader on each call, so open must succeed first, and nothing but the parts, sheet
 * lists and shared strings is kept. Relationship targets are resolved into entry names without a
 * leading slash, so they can be looked up directly in the parts map. unlinkedParts and
 * danglingRelationships both walk relationshipsOf across the whole package.
 */
#include "workbook_reader.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>
#include <zip.h>

namespace xlsx_test {

namespace {

// Turns a relationship target into an entry name: an absolute target loses its leading slash, and
// a relative one is joined to folder, skipping "." and dropping one segment for each "..". For
// example, folder "xl/worksheets" with target "../drawings/drawing1.xml" gives
// "xl/drawings/drawing1.xml".
QString resolve(const QString& folder, const QString& target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
    for (const QString& piece : target.split(u'/', Qt::SkipEmptyParts)) {
        if (piece == QLatin1String(".."))
            parts.removeLast();
        else if (piece != QLatin1String("."))
            parts.append(piece);
    }
    return parts.join(u'/');
}

// Whether XML 1.0 allows the character anywhere in a document: tab, line feed, carriage return,
// and everything from U+0020 but the surrogates, U+FFFE and U+FFFF.
bool xmlAllows(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Names the relationships part that belongs to a part, e.g. "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels". The empty part name has no folder and no file name, so it gives
// "_rels/.rels", the package's own relationships.
QString relationshipsPartOf(const QString& part)
{
    const QString folder = part.section(u'/', 0, -2);
    return (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/") + part.section(u'/', -1)
         + QStringLiteral(".rels");
}

} // namespace

// Decodes the bytes by hand, one sequence at a time, and stops at the first problem with its byte
// offset. Only when every sequence is valid does a second pass check the numeric character
// references.
QString characterXmlRefuses(const QByteArray& utf8)
{
    // Strictly UTF-8: an overlong form, an encoded surrogate or a cut sequence is no character.
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(utf8.at(i)); };
    for (qsizetype i = 0; i < utf8.size();) {
        const unsigned char lead = byte(i);
        int length = 1;
        char32_t c = lead;
        // F0–F4 are the only leads whose four-byte sequences can stay at or below U+10FFFF.
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
        } else if (lead >= 0xE0) {
            // Leads F5–FF also reach this branch and get length 0, so they are rejected.
            length = lead <= 0xEF ? 3 : 0;
            c = lead & 0x0F;
        } else if (lead >= 0xC2) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0x80) {
            length = 0;
        }
        // Length 0 means a stray continuation byte or a lead that is never allowed. The size test
        // catches a sequence cut off by the end of the part.
        if (length == 0 || i + length > utf8.size())
            return QStringLiteral("not UTF-8 at byte %1").arg(i);
        for (int k = 1; k < length; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80)
                return QStringLiteral("not UTF-8 at byte %1").arg(i);
            // Each continuation byte adds six bits. For example, E2 82 AC gives 2, then 0x82, then
            // 0x20AC.
            c = (c << 6) | (byte(i + k) & 0x3F);
        }
        // Sets the smallest code point each length may carry, so overlong forms fail. E0 80 80
        // decodes to 0, which is below 0x800.
        const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : length == 4 ? 0x10000 : 0;
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return QStringLiteral("not UTF-8 at byte %1").arg(i);
        if (!xmlAllows(c))
            return QStringLiteral("U+%1 at byte %2, which XML does not allow").arg(quint32(c), 4, 16, QChar(u'0')).arg(i);
        i += length;
    }
    // A character reference may not name what XML refuses as it is either.
    static const QRegularExpression reference(QStringLiteral("&#(x[0-9A-Fa-f]+|[0-9]+);"));
    // Every byte was checked above, so this conversion loses nothing.
    const QString text = QString::fromUtf8(utf8);
    for (auto found = reference.globalMatch(text); found.hasNext();) {
        const QString number = found.next().captured(1);
        bool ok = false;
        const qulonglong c = number.startsWith(u'x') ? number.mid(1).toULongLong(&ok, 16) : number.toULongLong(&ok);
        // A number too large for toULongLong leaves ok false. The range test comes before the
        // cast, so a large value cannot wrap into an allowed character.
        if (!ok || c > 0x10FFFF || !xmlAllows(char32_t(c)))
            return QStringLiteral("the reference &#%1; to a character XML does not allow").arg(number);
    }
    return {};
}

// Attributes are chosen by namespace URI, not prefix. Both the transitional and strict
// relationship namespaces count.
QStringList relationshipIdsIn(const QByteArray& xml)
{
    QStringList ids;
    QXmlStreamReader in(xml);
    while (!in.atEnd()) {
        if (in.readNext() != QXmlStreamReader::StartElement)
            continue;
        for (const QXmlStreamAttribute& a : in.attributes()) {
            if (a.namespaceUri() == u"http://schemas.openxmlformats.org/officeDocument/2006/relationships"
                || a.namespaceUri() == u"http://purl.oclc.org/ooxml/officeDocument/relationships")
                ids.append(a.value().toString());
        }
    }
    // On a parse error the ids already found are dropped, so a binary part such as an image yields
    // nothing rather than stray ids.
    return in.hasError() ? QStringList() : ids;
}

// Copies the text between matches and replaces each match with its UTF-16 unit. Matches do not
// overlap, so an underscore consumed by one escape never begins another.
QString unescapedCellText(const QString& stored)
{
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString text;
    qsizetype from = 0;
    for (auto found = escape.globalMatch(stored); found.hasNext();) {
        const QRegularExpressionMatch m = found.next();
        text.append(QStringView(stored).mid(from, m.capturedStart() - from));
        // Four hex digits always fit in an unsigned short, so the conversion flag is not needed.
        text += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        from = m.capturedEnd();
    }
    return text.append(QStringView(stored).mid(from));
}

bool WorkbookReader::open(const QString& path)
{
    int code = 0;
    // ZIP_CHECKCONS asks libzip to check the archive's consistency. code receives libzip's error
    // number when the open fails.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        m_error = QStringLiteral("not a zip (%1)").arg(code);
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
        // The buffer is sized from the entry's uncompressed size. A shorter read is treated as a
        // failure below.
        QByteArray data(static_cast<qsizetype>(st.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        const zip_int64_t n = file ? zip_fread(file, data.data(), st.size) : -1;
        if (file)
            zip_fclose(file);
        if (n != static_cast<zip_int64_t>(st.size)) {
            m_error = QStringLiteral("cannot read %1").arg(QString::fromUtf8(st.name));
            zip_close(archive);
            return false;
        }
        // Keys are entry names as stored, with no leading slash, matching what resolve produces.
        // Directory entries are stored too, with names ending in '/'.
        m_parts.insert(QString::fromUtf8(st.name), data);
    }
    zip_close(archive);

    // Sheets in workbook order, with their parts.
    QMap<QString, QString> targets;
    QXmlStreamReader rels(m_parts.value(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd()) {
        // Maps each relationship Id to a resolved path. Targets are resolved against "xl", the
        // folder of the workbook part read below.
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == u"Relationship")
            targets.insert(rels.attributes().value(QLatin1String("Id")).toString(),
                           resolve(QStringLiteral("xl"), rels.attributes().value(QLatin1String("Target")).toString()));
    }
    QXmlStreamReader book(m_parts.value(QStringLiteral("xl/workbook.xml")));
    while (!book.atEnd()) {
        if (book.readNext() != QXmlStreamReader::StartElement || book.name() != u"sheet")
            continue;
        const QString name = book.attributes().value(QLatin1String("name")).toString();
        m_sheetNames.append(name);
        m_states.insert(name, book.attributes().value(QLatin1String("state")).toString());
        for (const QXmlStreamAttribute& a : book.attributes()) {
            // The sheet's relationship attribute is matched by the local name "id" in any
            // non-empty namespace, whatever its prefix.
            if (a.name() == u"id" && !a.namespaceUri().isEmpty())
                m_sheetParts.insert(name, targets.value(a.value().toString()));
        }
    }
    if (rels.hasError() || book.hasError()) {
        m_error = QStringLiteral("workbook part not well-formed");
        return false;
    }
    QXmlStreamReader strings(m_parts.value(QStringLiteral("xl/sharedStrings.xml")));
    while (!strings.atEnd()) {
        // Each si starts a new string, and every t inside it is appended to that string, so
        // rich-text runs join into one. The emptiness guard keeps a t before any si from touching
        // last() on an empty list.
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"si")
            m_sharedStrings.append(QString());
        else if (strings.isStartElement() && strings.name() == u"t" && !m_sharedStrings.isEmpty())
            m_sharedStrings.last() += strings.readElementText();
    }
    return true;
}

// Reads the sheet in a single pass. row and cell hold the latest r attributes, so v and t elements
// attach to the cell most recently opened.
std::optional<ReadSheet> WorkbookReader::sheet(const QString& name) const
{
    if (!m_sheetParts.contains(name))
        return std::nullopt;
    ReadSheet sheet;
    QXmlStreamReader in(m_parts.value(m_sheetParts.value(name)));
    QString cell;
    int row = 0;
    while (!in.atEnd()) {
        if (in.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = in.attributes();
        if (in.name() == u"sheetView") {
            sheet.tabSelected = a.value(QLatin1String("tabSelected")) == u"1";
        } else if (in.name() == u"col") {
            const int min = a.value(QLatin1String("min")).toInt();
            const int max = a.value(QLatin1String("max")).toInt();
            // Every column from min to max gets the same width and hidden flag; min 2 and max 4
            // fill columns 2, 3 and 4.
            for (int c = min; c <= max; ++c) {
                sheet.widths.insert(c, a.value(QLatin1String("width")).toDouble());
                sheet.hiddenColumns.insert(c, a.value(QLatin1String("hidden")) == u"1");
            }
        } else if (in.name() == u"row") {
            row = a.value(QLatin1String("r")).toInt();
            if (a.value(QLatin1String("customFormat")) == u"1")
                sheet.rowFormats.insert(row, a.value(QLatin1String("s")).toInt());
        } else if (in.name() == u"c") {
            cell = a.value(QLatin1String("r")).toString();
            // Records the cell with its type, an empty value and its s attribute, which is 0 when
            // absent.
            sheet.cells.insert(cell,
                               {a.value(QLatin1String("t")).toString(), QString(), a.value(QLatin1String("s")).toInt()});
        } else if (in.name() == u"v") {
            ReadCell& c = sheet.cells[cell];
            const QString v = in.readElementText();
            // For a shared-string cell, v is an index into the list: "3" gives the fourth string.
            // An index out of range gives an empty string.
            c.value = c.type == u"s" ? m_sharedStrings.value(v.toInt()) : v;
        } else if (in.name() == u"t") {
            // Inline-string runs are appended, so an is with several t elements reads as one text.
            sheet.cells[cell].value += in.readElementText();
        } else if (in.name() == u"mergeCell") {
            sheet.merges.append(a.value(QLatin1String("ref")).toString());
        }
    }
    // A parse error yields no sheet at all rather than a partial one.
    if (in.hasError())
        return std::nullopt;
    return sheet;
}

ReadFormat WorkbookReader::format(int xf) const
{
    // Starts with the built-in codes 0 and 49. Any other id that numFmts does not define reads as
    // "?".
    QMap<int, QString> codes{{0, QStringLiteral("General")}, {49, QStringLiteral("@")}};
    QList<double> fonts;
    QList<bool> borders;
    ReadFormat format;
    QXmlStreamReader in(m_parts.value(QStringLiteral("xl/styles.xml")));
    QString section;
    int xfIndex = -1;
    int edges = 0;
    while (!in.atEnd()) {
        const auto token = in.readNext();
        // Checked before the start-element filter: a border counts as full only when all four
        // edges seen since its start were thin.
        if (token == QXmlStreamReader::EndElement && in.name() == u"border")
            borders.append(edges == 4);
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = in.attributes();
        const QStringView n = in.name();
        if (n == u"numFmts" || n == u"fonts" || n == u"borders" || n == u"cellXfs" || n == u"cellStyleXfs"
            || n == u"fills" || n == u"dxfs" || n == u"cellStyles") {
            // section records the latest container opened and is not reset at end tags. So xf
            // elements under cellStyleXfs never count toward xfIndex.
            section = n.toString();
        } else if (section == u"numFmts" && n == u"numFmt") {
            codes.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
        } else if (section == u"fonts" && n == u"font") {
            // A font with no sz keeps size 0.
            fonts.append(0);
        } else if (section == u"fonts" && n == u"sz") {
            fonts.last() = a.value(QLatin1String("val")).toDouble();
        } else if (section == u"borders" && n == u"border") {
            edges = 0;
        } else if (section == u"borders" && (n == u"left" || n == u"right" || n == u"top" || n == u"bottom")) {
            edges += a.value(QLatin1String("style")) == u"thin" ? 1 : 0;
        } else if (section == u"cellXfs" && n == u"xf") {
            // xfIndex counts the xf elements of cellXfs from 0, so xf 2 is the third. A font or
            // border id out of range gives 0 or false.
            if (++xfIndex == xf) {
                format.numberFormat = codes.value(a.value(QLatin1String("numFmtId")).toInt(), QStringLiteral("?"));
                format.fontSize = fonts.value(a.value(QLatin1String("fontId")).toInt());
                format.border = borders.value(a.value(QLatin1String("borderId")).toInt());
            }
        } else if (section == u"cellXfs" && n == u"alignment" && xfIndex == xf) {
            format.horizontal = a.value(QLatin1String("horizontal")).toString();
            format.vertical = a.value(QLatin1String("vertical")).toString();
        }
    }
    return format;
}

bool WorkbookReader::allXmlWellFormed(QString* which) const
{
    // Only .xml and .rels entries are checked, first byte by byte and then by a full parse. which
    // is written only on failure, so it must point to a string whenever a part can fail.
    for (auto it = m_parts.cbegin(); it != m_parts.cend(); ++it) {
        if (!it.key().endsWith(QLatin1String(".xml")) && !it.key().endsWith(QLatin1String(".rels")))
            continue;
        if (const QString bad = characterXmlRefuses(it.value()); !bad.isEmpty()) {
            *which = it.key() + QStringLiteral(": ") + bad;
            return false;
        }
        QXmlStreamReader in(it.value());
        while (!in.atEnd())
            in.readNext();
        if (in.hasError()) {
            *which = it.key() + QStringLiteral(": ") + in.errorString();
            return false;
        }
    }
    return true;
}

} // namespace xlsx_test

namespace xlsx_test {

QList<ReadRelationship> WorkbookReader::relationshipsOf(const QString& part) const
{
    QList<ReadRelationship> list;
    // For the empty part name, this reads the package's own "_rels/.rels".
    QXmlStreamReader in(m_parts.value(relationshipsPartOf(part)));
    while (!in.atEnd()) {
        if (in.readNext() != QXmlStreamReader::StartElement || in.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes a = in.attributes();
        ReadRelationship r;
        r.id = a.value(QLatin1String("Id")).toString();
        r.type = a.value(QLatin1String("Type")).toString().section(u'/', -1);
        r.external = a.value(QLatin1String("TargetMode")) == u"External";
        // Percent-decoding comes before resolution, so "a%20b.xml" matches the stored entry "a
        // b.xml".
        const QString target = QUrl::fromPercentEncoding(a.value(QLatin1String("Target")).toUtf8());
        // The part's folder is empty at the package root, so "xl/workbook.xml" stays as it is.
        r.target = r.external ? target : resolve(part.section(u'/', 0, -2), target);
        list.append(r);
    }
    return list;
}

QString WorkbookReader::contentTypeOf(const QString& part) const
{
    QXmlStreamReader in(m_parts.value(QStringLiteral("[Content_Types].xml")));
    QString byExtension;
    while (!in.atEnd()) {
        if (in.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = in.attributes();
        // A matching Override returns at once, compared case-insensitively after dropping the
        // leading slash. A matching Default is only kept as a fallback, and the last one seen
        // wins.
        if (in.name() == u"Override"
            && a.value(QLatin1String("PartName")).toString().mid(1).compare(part, Qt::CaseInsensitive) == 0)
            return a.value(QLatin1String("ContentType")).toString();
        if (in.name() == u"Default"
            && a.value(QLatin1String("Extension")).toString().compare(part.section(u'.', -1), Qt::CaseInsensitive) == 0)
            byExtension = a.value(QLatin1String("ContentType")).toString();
    }
    return byExtension;
}

QStringList WorkbookReader::unlinkedParts() const
{
    QSet<QString> reached;
    // Breadth-first walk from the package root. The reached set stops cycles and keeps each part
    // from being queued more than once.
    QStringList queue{QString()};
    while (!queue.isEmpty()) {
        const QString part = queue.takeFirst();
        for (const ReadRelationship& r : relationshipsOf(part)) {
            if (!r.external && !reached.contains(r.target)) {
                reached.insert(r.target);
                queue.append(r.target);
            }
        }
    }
    QStringList unlinked;
    for (auto it = m_parts.cbegin(); it != m_parts.cend(); ++it) {
        // The content types, relationships parts and directory entries are never relationship
        // targets, so they are left out.
        if (it.key() != u"[Content_Types].xml" && !it.key().endsWith(QLatin1String(".rels")) && !it.key().endsWith(u'/')
            && !reached.contains(it.key()))
            unlinked.append(it.key());
    }
    return unlinked;
}

QStringList WorkbookReader::danglingRelationships() const
{
    QStringList dangling;
    // The empty name stands for the package root, whose relationships are checked like any part's.
    QStringList sources{QString()};
    for (auto it = m_parts.cbegin(); it != m_parts.cend(); ++it)
        sources.append(it.key());
    for (const QString& source : sources) {
        QSet<QString> ids;
        for (const ReadRelationship& r : relationshipsOf(source)) {
            ids.insert(r.id);
            if (!r.external && !m_parts.contains(r.target))
                dangling.append(source + QStringLiteral(" -> ") + r.target);
        }
        // The root has no content of its own, and relationships parts are not searched for ids.
        if (source.isEmpty() || source.endsWith(QLatin1String(".rels")))
            continue;
        for (const QString& id : relationshipIdsIn(m_parts.value(source))) {
            if (!ids.contains(id))
                dangling.append(source + QStringLiteral(": ") + id);
        }
    }
    return dangling;
}

QStringList WorkbookReader::topElements(const QString& part) const
{
    QStringList names;
    QXmlStreamReader in(m_parts.value(part));
    int depth = 0;
    while (!in.atEnd()) {
        in.readNext();
        // depth counts open elements, with the root at 1. For
        // <worksheet><sheetData><row/></sheetData><cols/></worksheet> the result is sheetData and
        // cols.
        if (in.isStartElement() && ++depth == 2)
            names.append(in.name().toString());
        else if (in.isEndElement())
            --depth;
    }
    return names;
}

} // namespace xlsx_test
