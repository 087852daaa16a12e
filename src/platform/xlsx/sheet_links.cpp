#include "platform/xlsx/sheet_links.h"

#include "platform/xlsx/sheet_xml.h"
#include "platform/xlsx/xml_edit.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>
#include <numeric>
#include <queue>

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
    bool refRead = false;
    bool header = true;
    int totalsRows = 0;
    QString name;
    QString displayName; // as formulas and Excel's own boxes name the table
    QStringList names;
};

// A block as a table's part names it ("A4:D13", or one cell "A4"): letters then digits at each
// corner, as a cell is named.
std::optional<Range> blockOf(QStringView text)
{
    static const QRegularExpression cell(QStringLiteral("^([A-Za-z]{1,3})([0-9]{1,7})$"));
    const auto colon = text.indexOf(u':');
    const auto m1 = cell.match(colon < 0 ? text : text.left(colon));
    const auto m2 = cell.match(colon < 0 ? text : text.mid(colon + 1));
    if (!m1.hasMatch() || !m2.hasMatch())
        return std::nullopt;
    const auto column = [](QStringView letters) {
        int c = 0;
        for (const QChar ch : letters)
            c = c * 26 + (ch.toUpper().unicode() - u'A' + 1);
        return c;
    };
    const Range r{m1.capturedView(2).toInt(), column(m1.capturedView(1)), m2.capturedView(2).toInt(),
                  column(m2.capturedView(1))};
    if (r.firstRow < 1 || r.firstRow > r.lastRow || r.lastRow > kMaxRows || r.firstColumn > r.lastColumn
        || r.lastColumn > kMaxColumns)
        return std::nullopt;
    return r;
}

std::optional<TableColumns> parseTable(const QByteArray& xml)
{
    TableColumns table;
    QXmlStreamReader in(xml);
    in.setNamespaceProcessing(false);
    int depth = 0;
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
            if (const auto ref = blockOf(a.value(QLatin1String("ref")))) {
                table.ref = *ref;
                table.refRead = true;
            }
            table.header = a.value(QLatin1String("headerRowCount")) != u"0";
            table.totalsRows = std::clamp(a.value(QLatin1String("totalsRowCount")).toInt(), 0, kMaxRows);
            table.name = a.value(QLatin1String("name")).toString();
            table.displayName = a.value(QLatin1String("displayName")).toString();
        } else if (depth == 3 && name == u"tableColumn") {
            table.names.append(a.value(QLatin1String("name")).toString());
        }
    }
    if (in.hasError())
        return std::nullopt;
    if (!table.refRead)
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

// Where a table stands once the list is written. One whose header row the export writes reaches
// the last row the export writes, longer or shorter, as Excel grows a table over the rows typed
// right below it; it keeps one row of data, as every table has, and its totals row comes right
// below that. Any other table stays where it was.
Range rangeAfterExport(const TableColumns& table, const Sheet& sheet)
{
    const Range& ref = table.ref;
    if (!table.header)
        return ref;
    const int reach = std::min(ref.lastColumn, sheet.columnCount(ref.firstRow));
    bool written = false;
    for (int c = ref.firstColumn; c <= reach && !written; ++c)
        written = sheet.hasCell(ref.firstRow, c);
    if (!written)
        return ref;
    const int lastData = std::max(sheet.rowCount(), ref.firstRow + 1);
    return {ref.firstRow, ref.firstColumn, lastData + table.totalsRows, ref.lastColumn};
}

// The table's part over `range`: its filter over the header and the data rows, a sort over the
// data rows. A totals row loses its functions and labels, as the export cleared its cells and
// the part must say what they show (Excel repairs a part that does not). nullopt when the part
// is not XML; `changed` tells whether anything was changed.
std::optional<QByteArray> tableAfterExport(const QByteArray& xml, const TableColumns& table, const Range& range,
                                           bool* changed)
{
    *changed = false;
    const bool moved = range != table.ref;
    const int lastData = range.lastRow - table.totalsRows;
    const int firstData = std::min(range.firstRow + (table.header ? 1 : 0), lastData);
    QString prefix;
    XmlEdit edit;
    edit.start = [&](QXmlStreamReader& in, QXmlStreamWriter& out, int depth) {
        const QStringView qualified = in.qualifiedName();
        if (depth == 1) {
            prefix = prefixOf(qualified);
            if (!moved)
                return false;
            writeStartTag(in, out, u"ref", rangeName(range));
            *changed = true;
            return true;
        }
        if (prefixOf(qualified) != prefix) // an extension's
            return false;
        const QStringView name = localName(qualified);
        if (moved && depth == 2 && name == u"autoFilter") {
            writeStartTag(in, out, u"ref", rangeName({range.firstRow, range.firstColumn, lastData, range.lastColumn}));
            return true;
        }
        if (moved && (name == u"sortState" || name == u"sortCondition")) {
            const auto sorted = blockOf(in.attributes().value(QLatin1String("ref")));
            if (!sorted)
                return false;
            writeStartTag(in, out, u"ref", rangeName({firstData, sorted->firstColumn, lastData, sorted->lastColumn}));
            return true;
        }
        if (table.totalsRows == 0)
            return false;
        if (depth == 3 && name == u"tableColumn") {
            const QXmlStreamAttributes attributes = in.attributes();
            const auto totals = [](const QXmlStreamAttribute& a) {
                return a.qualifiedName() == u"totalsRowFunction" || a.qualifiedName() == u"totalsRowLabel";
            };
            if (std::none_of(attributes.begin(), attributes.end(), totals))
                return false;
            out.writeStartElement(qualified.toString());
            for (const QXmlStreamAttribute& a : attributes) {
                if (!totals(a))
                    out.writeAttribute(a.qualifiedName().toString(), a.value().toString());
            }
            *changed = true;
            return true;
        }
        if (depth == 4 && name == u"totalsRowFormula") {
            in.skipCurrentElement();
            *changed = true;
            return true;
        }
        return false;
    };
    return rewriteXml(xml, edit);
}

// A block of the written sheet that no other may overlap: a table where it stands once the list
// is written, or a merge the export writes.
struct Block {
    Range range;
    QString table; // its name, empty for a merge
    Range was;     // where the table stood in the file
    bool moved = false;
};

// Two blocks that overlap, the first found, if any. Swept down the rows: the blocks that reach
// the row at hand lie side by side, so the one that starts last left of a new block's right
// edge is the only one that may reach into it. Some comparisons a block, however many tables a
// sheet claims to hold.
std::optional<std::pair<size_t, size_t>> firstOverlap(const std::vector<Block>& blocks)
{
    std::vector<size_t> order(blocks.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return blocks[a].range.firstRow < blocks[b].range.firstRow; });
    std::map<int, size_t> across; // first column -> block, of the blocks that reach the row
    using Ending = std::pair<int, size_t>; // last row, block
    std::priority_queue<Ending, std::vector<Ending>, std::greater<>> ending;
    for (const size_t k : order) {
        const Range& r = blocks[k].range;
        for (; !ending.empty() && ending.top().first < r.firstRow; ending.pop())
            across.erase(blocks[ending.top().second].range.firstColumn);
        if (auto it = across.upper_bound(r.lastColumn); it != across.begin()) {
            --it;
            if (blocks[it->second].range.lastColumn >= r.firstColumn)
                return std::pair{it->second, k};
        }
        across.emplace(r.firstColumn, k);
        ending.emplace(r.lastRow, k);
    }
    return std::nullopt;
}

// Why the sheet cannot be written as its blocks would stand, or empty: Excel cannot merge cells
// in a table, and repairs a file whose tables overlap by removing one.
QString overlapRefusal(const QString& shown, const QString& sheetName, const std::vector<Block>& blocks)
{
    const auto overlap = firstOverlap(blocks);
    if (!overlap)
        return {};
    const Block* a = &blocks[overlap->first];
    const Block* b = &blocks[overlap->second];
    if (a->table.isEmpty() || (b->moved && !a->moved))
        std::swap(a, b);
    if (a->table.isEmpty())
        return {}; // the export's merges never overlap one another
    if (b->table.isEmpty())
        return QStringLiteral("工作簿“%1”的工作表“%2”中，导出要合并的单元格 %3 在表“%4”（%5）之内，"
                              "Excel 不能合并表中的单元格，无法写入。")
            .arg(shown, sheetName, rangeName(b->range), a->table, rangeName(a->was));
    if (a->moved)
        return QStringLiteral("工作簿“%1”的工作表“%2”中，表“%3”随列表伸缩到 %4 后会与表“%5”（%6）重叠，"
                              "Excel 不允许表相互重叠，无法写入。")
            .arg(shown, sheetName, a->table, rangeName(a->range), b->table, rangeName(b->was));
    return QStringLiteral("工作簿“%1”的工作表“%2”中，表“%3”（%4）与表“%5”（%6）重叠，Excel 不允许表相互重叠，无法写入。")
        .arg(shown, sheetName, a->table, rangeName(a->was), b->table, rangeName(b->was));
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

    std::vector<Block> blocks;
    for (const Relationship& r : links->relationships) {
        if (r.external)
            continue;
        const QString part = resolveTarget(sheetPart, r.target);
        if (isRelationshipType(r.type, u"vmlDrawing")) {
            if (isNotesPart(r, types.typeOf(part)) && holdsOnlyNotes(package, part))
                links->rewrite.notesDrawings.insert(r.id);
            continue;
        }
        if (!isRelationshipType(r.type, u"table"))
            continue;
        if (!package.has(part) || !types.typeOf(part).endsWith(QLatin1String(".table+xml"))) {
            links->tablesComplete = false; // not a table Excel reads: what it is called is not known
            continue;
        }
        const auto xml = package.read(part, kTablePartLimit, &error);
        if (!xml)
            return error;
        const auto table = parseTable(*xml);
        // Where a table stands must be known to tell whether a merge falls inside it.
        if (!table || !table->refRead)
            return damagedPartText(shown, part);
        for (const QString& tableName : {table->name, table->displayName}) {
            if (!tableName.isEmpty())
                links->tableNames.append(tableName);
        }
        const QString shownName = table->displayName.isEmpty() ? table->name : table->displayName;
        const Range range = rangeAfterExport(*table, sheet);
        if (range.lastRow > kMaxRows)
            return QStringLiteral("工作簿“%1”的工作表“%2”中，表“%3”随列表伸长后会超出工作表的最后一行，无法写入。")
                .arg(shown, sheet.name(), shownName);
        blocks.push_back({range, shownName, table->ref, range != table->ref});
        if (range != table->ref)
            links->rewrite.movedTables.emplace_back(shownName, range);
        bool edited = false;
        auto content = tableAfterExport(*xml, *table, range, &edited);
        if (!content)
            return damagedPartText(shown, part);
        if (!edited)
            content = *xml;

        const qsizetype width = table->ref.lastColumn - table->ref.firstColumn + 1;
        if (table->header && table->names.size() == width) { // else no header cells, or columns that do not match them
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
                content = renamedColumns(*content, names);
                if (!content)
                    return damagedPartText(shown, part);
                edited = true;
            }
        }
        if (edited)
            links->editedTables.emplace_back(part, *content);
    }
    for (const Range& merge : sheet.merges())
        blocks.push_back({merge, {}, merge, false});
    if (QString refusal = overlapRefusal(shown, sheet.name(), blocks); !refusal.isEmpty())
        return refusal;
    std::sort(links->rewrite.texts.begin(), links->rewrite.texts.end(),
              [](const CellText& a, const CellText& b) { return a.row != b.row ? a.row < b.row : a.column < b.column; });
    return {};
}

QString updateSheetLinks(Package& package, const ContentTypes& types, const SheetLinks& links,
                         const QSet<QString>& unused, QStringList* droppedParts)
{
    for (const auto& [part, xml] : links.editedTables) {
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
