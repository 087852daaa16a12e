#include "platform/xlsx/sheet_links.h"

#include "platform/xlsx/sheet_xml.h"
#include "platform/xlsx/xml_edit.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace xlsx::detail {

namespace {

// One relationship of some 150 bytes for each hyperlink, drawing or table of the sheet: over
// 100,000 of them.
constexpr long long kSheetRelationshipsLimit = 16LL << 20;
// A table's part names its columns, some 100 bytes each: a table of all 16,384 columns takes
// under 2 MB.
constexpr long long kTablePartLimit = 8LL << 20;

const QString kThreadedComment = QStringLiteral("threadedComment");

// Whether the relationship leads to the sheet's notes, which go with its cells.
bool isNotes(const Relationship& r)
{
    return isRelationshipType(r.type, u"comments") || isRelationshipType(r.type, kThreadedComment);
}

// The content type a part of the notes must have for it to be removed with them: a relationship
// that leads elsewhere (to the workbook, to another sheet's part) takes nothing with it.
bool isNotesPart(const Relationship& r, const QString& type)
{
    if (isRelationshipType(r.type, u"comments"))
        return type.endsWith(QLatin1String(".comments+xml"));
    if (isRelationshipType(r.type, kThreadedComment))
        return type.endsWith(QLatin1String(".threadedcomments+xml"), Qt::CaseInsensitive);
    if (isRelationshipType(r.type, u"vmlDrawing"))
        return type.endsWith(QLatin1String(".vmlDrawing"));
    return false;
}

// Whether the legacy drawing in `part` holds the notes' shapes and nothing else (no form
// controls, which live there too). Read as it is unpacked, never held: the drawing of many notes
// is large, and its markup is not always XML.
bool holdsOnlyNotes(const Package& package, const QString& part)
{
    static const QRegularExpression objectType(QStringLiteral("ObjectType\\s*=\\s*[\"']([^\"']*)[\"']"));
    QByteArray carried;
    bool notes = false;
    bool other = false;
    const bool read = package.readChunks(part, [&](const char* data, long long size) {
        // A match cut by a piece's end is found whole in the next, with the end of this one.
        const QString text = QString::fromLatin1(carried + QByteArray::fromRawData(data, qsizetype(size)));
        for (auto it = objectType.globalMatch(text); it.hasNext();) {
            const bool note = it.next().captured(1) == u"Note";
            notes = notes || note;
            other = other || !note;
        }
        carried = QByteArray(data + std::max<long long>(0, size - 64), qsizetype(std::min<long long>(size, 64)));
        return !other;
    });
    return read && notes && !other;
}

struct TableColumns {
    Range ref;
    bool header = true;
    QStringList names;
};

std::optional<TableColumns> parseTable(const QByteArray& xml)
{
    TableColumns table;
    QXmlStreamReader in(xml);
    in.setNamespaceProcessing(false);
    int depth = 0;
    bool refRead = false;
    while (!in.atEnd()) {
        in.readNext();
        if (in.isEndElement())
            --depth;
        if (!in.isStartElement())
            continue;
        ++depth;
        const QStringView name = localName(in.qualifiedName());
        const QXmlStreamAttributes a = in.attributes();
        if (depth == 1) {
            if (name != u"table")
                return std::nullopt;
            const QStringList corners = a.value(QLatin1String("ref")).toString().split(u':');
            const QString first = corners.value(0);
            const QString last = corners.value(corners.size() - 1);
            // Letters then digits, as a cell is named.
            static const QRegularExpression cell(QStringLiteral("^([A-Za-z]{1,3})([0-9]{1,7})$"));
            const auto m1 = cell.match(first);
            const auto m2 = cell.match(last);
            if (m1.hasMatch() && m2.hasMatch()) {
                const auto column = [](const QString& letters) {
                    int c = 0;
                    for (const QChar ch : letters.toUpper())
                        c = c * 26 + (ch.unicode() - u'A' + 1);
                    return c;
                };
                table.ref = {m1.captured(2).toInt(), column(m1.captured(1)), m2.captured(2).toInt(),
                             column(m2.captured(1))};
                refRead = table.ref.firstRow <= table.ref.lastRow && table.ref.firstColumn <= table.ref.lastColumn;
            }
            table.header = a.value(QLatin1String("headerRowCount")) != u"0";
        } else if (depth == 3 && name == u"tableColumn") {
            table.names.append(a.value(QLatin1String("name")).toString());
        }
    }
    if (in.hasError())
        return std::nullopt;
    if (!refRead)
        table.header = false; // nothing to follow
    return table;
}

bool usedByAnother(const QStringList& names, qsizetype own, const QString& name)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i != own && names[i].compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The text a header cell takes from the sheet; a number becomes its text, as in a table's header.
QString headerText(const Sheet& sheet, int row, int column)
{
    switch (sheet.kind(row, column)) {
    case CellValue::Kind::Text: return sheet.text(row, column);
    case CellValue::Kind::Number: return QString::fromLatin1(numberText(sheet.number(row, column)));
    case CellValue::Kind::Empty: break;
    }
    return {};
}

// The names a table's columns take once the export has cleared the header cells and written its
// captions, as Excel names them: a cleared header gets "列N" with the smallest N no other column
// of the table has, and a caption another column already has gets the smallest number from 2 that
// makes it unique (Excel compares the names without regard to letter case).
QStringList namesAfterExport(const TableColumns& table, const QStringList& captions)
{
    QStringList names = table.names;
    for (qsizetype i = 0; i < names.size(); ++i) {
        for (int n = 1;; ++n) {
            const QString generated = QStringLiteral("列%1").arg(n);
            if (!usedByAnother(names, i, generated)) {
                names[i] = generated;
                break;
            }
        }
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString& caption = captions[i];
        if (caption.isEmpty())
            continue;
        QString name = caption;
        for (int n = 2; usedByAnother(names, i, name); ++n)
            name = caption + QString::number(n);
        names[i] = name;
    }
    return names;
}

std::optional<QByteArray> renamedColumns(const QByteArray& xml, const QStringList& names)
{
    XmlEdit edit;
    qsizetype column = 0;
    edit.start = [&](QXmlStreamReader& in, QXmlStreamWriter& out, int depth) {
        if (depth != 3 || localName(in.qualifiedName()) != u"tableColumn" || column >= names.size())
            return false;
        writeStartTag(in, out, u"name", escapeCellText(names[column++]));
        return true;
    };
    return rewriteXml(xml, edit);
}

std::optional<QByteArray> relationshipsWithout(const QByteArray& xml, const QSet<QString>& ids)
{
    XmlEdit edit;
    edit.start = [&](QXmlStreamReader& in, QXmlStreamWriter&, int depth) {
        if (depth == 2 && localName(in.qualifiedName()) == u"Relationship"
            && ids.contains(in.attributes().value(QLatin1String("Id")).toString())) {
            in.skipCurrentElement();
            return true;
        }
        return false;
    };
    return rewriteXml(xml, edit);
}

} // namespace

QString readSheetLinks(const Package& package, const ContentTypes& types, const QString& sheetPart, const Sheet& sheet,
                       const QString& shown, SheetLinks* links)
{
    *links = {};
    links->shown = shown;
    links->sheetPart = sheetPart;
    links->relationshipsPart = relationshipsPartOf(sheetPart);
    if (!package.has(links->relationshipsPart))
        return {};
    QString error;
    links->relationshipsXml = package.read(links->relationshipsPart, kSheetRelationshipsLimit, &error);
    if (!links->relationshipsXml)
        return error;
    const auto relationships = parseRelationships(*links->relationshipsXml);
    if (!relationships)
        return damagedPartText(shown, links->relationshipsPart);
    links->relationships = *relationships;

    for (const Relationship& r : links->relationships) {
        if (r.external)
            continue;
        const QString part = resolveTarget(sheetPart, r.target);
        if (isRelationshipType(r.type, u"vmlDrawing")) {
            if (isNotesPart(r, types.typeOf(part)) && holdsOnlyNotes(package, part))
                links->rewrite.notesDrawings.insert(r.id);
            continue;
        }
        if (!isRelationshipType(r.type, u"table") || !package.has(part)
            || !types.typeOf(part).endsWith(QLatin1String(".table+xml")))
            continue;
        const auto xml = package.read(part, kTablePartLimit, &error);
        if (!xml)
            return error;
        const auto table = parseTable(*xml);
        if (!table)
            return damagedPartText(shown, part);
        const qsizetype width = table->ref.lastColumn - table->ref.firstColumn + 1;
        if (!table->header || table->names.size() != width)
            continue; // no header cells, or columns that do not match them: nothing to follow
        QStringList captions;
        for (int c = table->ref.firstColumn; c <= table->ref.lastColumn; ++c)
            captions.append(headerText(sheet, table->ref.firstRow, c));
        const QStringList names = namesAfterExport(*table, captions);
        for (qsizetype i = 0; i < names.size(); ++i) {
            const int column = table->ref.firstColumn + int(i);
            // The header cell shows its column's name, as text.
            if (names[i] != captions[i] || sheet.kind(table->ref.firstRow, column) != CellValue::Kind::Text)
                links->rewrite.texts.push_back({table->ref.firstRow, column, names[i]});
        }
        if (names != table->names) {
            const auto renamed = renamedColumns(*xml, names);
            if (!renamed)
                return damagedPartText(shown, part);
            links->renamedTables.emplace_back(part, *renamed);
        }
    }
    std::sort(links->rewrite.texts.begin(), links->rewrite.texts.end(),
              [](const CellText& a, const CellText& b) { return a.row != b.row ? a.row < b.row : a.column < b.column; });
    return {};
}

QString updateSheetLinks(Package& package, const ContentTypes& types, const SheetLinks& links,
                         const QSet<QString>& unused, QStringList* droppedParts)
{
    for (const auto& [part, xml] : links.renamedTables) {
        if (QString e = package.write(part, xml); !e.isEmpty())
            return e;
    }
    if (!links.relationshipsXml)
        return {};
    QSet<QString> dropped;
    qsizetype left = 0;
    for (const Relationship& r : links.relationships) {
        if (!isNotes(r) && !unused.contains(r.id)) {
            ++left;
            continue;
        }
        dropped.insert(r.id);
        const QString part = resolveTarget(links.sheetPart, r.target);
        if (r.external || !package.has(part) || !isNotesPart(r, types.typeOf(part)))
            continue;
        if (QString e = package.remove(part); !e.isEmpty())
            return e;
        if (QString e = package.remove(relationshipsPartOf(part)); !e.isEmpty())
            return e;
        droppedParts->append(part);
    }
    if (dropped.isEmpty())
        return {};
    if (left == 0)
        return package.remove(links.relationshipsPart);
    const auto xml = relationshipsWithout(*links.relationshipsXml, dropped);
    return xml ? package.write(links.relationshipsPart, *xml) : damagedPartText(links.shown, links.relationshipsPart);
}

} // namespace xlsx::detail
