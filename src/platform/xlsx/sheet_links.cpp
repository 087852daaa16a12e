#include "platform/xlsx/sheet_links.h"

#include "platform/xlsx/sheet_xml.h"
#include "platform/xlsx/writers.h"
#include "platform/xlsx/xml_edit.h"
#include "platform/xlsx/xml_read.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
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
// A note takes a hundred bytes and its text in the notes' part: tens of thousands of notes fit.
// The notes' parts are read whole to tell which notes lie on the cleared cells; the legacy
// drawing, some 600 bytes a note, is read as it is unpacked, and only when it stays (for notes
// beside them, or form controls) while some of its notes go.
constexpr long long kNotesPartLimit = 32LL << 20;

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

// A legacy drawing read as the loose markup it is: Excel writes a form control's label as HTML,
// its line breaks unclosed ("<br>"), so the drawing is not XML. The elements of the drawing's own
// vocabularies carry a prefix ("v:shape", "x:ClientData"), whichever it is, and are closed; the
// HTML of the text boxes has none and is passed over as it came. A note's shape is the shape,
// among the drawing's outermost, whose client data says it is a note and names its cell by row
// and column (counted from 0), as Excel matches a shape to its note; a note's data anywhere else
// (in a group, in a shape within a shape), a second in one shape, or a shape naming no cell or a
// cell twice, cannot be told. Read a piece at a time, with the same verdict whatever the pieces;
// with an output, every byte is copied there as it came but for the shapes of the notes on the
// cleared cells, and only one shape is held at a time.
class LegacyDrawing {
public:
    // `cleared` and `out` together, or neither, which only reads what the drawing holds.
    LegacyDrawing(const Range* cleared, QByteArray* out) : m_cleared(cleared), m_out(out) {}

    void feed(const char* data, qsizetype size)
    {
        if (m_unreadable)
            return;
        // Markup in UTF-16 or UTF-32 has NUL bytes in it: its tags cannot be told byte by byte.
        if (std::memchr(data, 0, size_t(size)) != nullptr) {
            m_unreadable = true;
            return;
        }
        m_pending.append(data, size);
        const char* b = m_pending.constData();
        const qsizetype n = m_pending.size();
        qsizetype at = 0;
        while (at < n && !m_unreadable) {
            if (b[at] != '<') {
                const void* next = std::memchr(b + at, '<', size_t(n - at));
                const qsizetype end = next ? static_cast<const char*>(next) - b : n;
                text(b + at, end - at);
                at = end;
                continue;
            }
            const qsizetype end = tokenEnd(b, at, n);
            if (end < 0)
                break;
            token(b + at, end - at);
            at = end;
        }
        m_pending.remove(0, at);
        if (m_pending.size() > kTokenLimit)
            m_unreadable = true;
    }

    // Once the drawing has ended.
    void finish()
    {
        if (!m_pending.isEmpty() || !m_open.empty() || m_number)
            m_untold = true;
    }

    // Whether the drawing's markup could not be read on (in another encoding than its markup
    // tells, or a tag past any a writer makes), or its notes' shapes could not be told.
    bool unreadable() const { return m_unreadable; }
    bool untold() const { return m_unreadable || m_untold; }
    bool namesNotes() const { return m_notes; }
    bool namesOther() const { return m_other; }
    bool changed() const { return m_changed; }

private:
    // A tag, comment or declaration longer than this is none a writer makes; one shape more
    // than this none a note has (its text is in the notes' part, 32,767 characters at most).
    static constexpr qsizetype kTokenLimit = 1 << 20;
    static constexpr qsizetype kShapeLimit = 8 << 20;

    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // Where the token that starts with the '<' at `at` ends (just past it), or -1 when the
    // bytes so far do not reach its end. A '<' that starts no markup is text, as loose markup
    // has it.
    static qsizetype tokenEnd(const char* b, qsizetype at, qsizetype n)
    {
        const auto find = [&](qsizetype from, const char* what, qsizetype length) -> qsizetype {
            if (from > n)
                return -1;
            const QByteArrayView rest(b + from, n - from);
            const qsizetype found = rest.indexOf(QByteArrayView(what, length));
            return found < 0 ? -1 : from + found + length;
        };
        const auto startsWith = [&](const char* what, qsizetype length) {
            return n - at >= length && std::memcmp(b + at, what, size_t(length)) == 0;
        };
        const auto mayStartWith = [&](const char* what, qsizetype length) {
            return n - at < length && std::memcmp(b + at, what, size_t(n - at)) == 0;
        };
        if (n - at < 2)
            return -1;
        const uchar c = uchar(b[at + 1]);
        if (c == '!') {
            if (mayStartWith("<!--", 4) || mayStartWith("<![CDATA[", 9))
                return -1;
            if (startsWith("<!--", 4))
                return find(at + 4, "-->", 3);
            if (startsWith("<![CDATA[", 9))
                return find(at + 9, "]]>", 3);
            return find(at + 2, ">", 1);
        }
        if (c == '?')
            return find(at + 2, "?>", 2);
        if (c == '/')
            return find(at + 2, ">", 1);
        if (!(std::isalpha(c) || c == '_' || c == ':' || c >= 0x80))
            return at + 1;
        // A start tag: its end is the first '>' outside an attribute's quoted value.
        char quote = 0;
        bool afterEquals = false;
        for (qsizetype i = at + 1; i < n; ++i) {
            const char ch = b[i];
            if (quote) {
                if (ch == quote)
                    quote = 0;
                continue;
            }
            if (ch == '>')
                return i + 1;
            if ((ch == '"' || ch == '\'') && afterEquals)
                quote = ch;
            else if (ch == '=')
                afterEquals = true;
            else if (!isSpace(ch))
                afterEquals = false;
        }
        return -1;
    }

    // The qualified name of the tag `t` (without its '<' or "</").
    static QByteArrayView nameOf(QByteArrayView t)
    {
        qsizetype end = 0;
        while (end < t.size() && !isSpace(t[end]) && t[end] != '>' && t[end] != '/')
            ++end;
        return t.first(end);
    }

    // The value of the attribute `name` of the start tag `t`, when it has one.
    static std::optional<QByteArrayView> attribute(QByteArrayView t, QByteArrayView name)
    {
        qsizetype i = nameOf(t).size();
        while (i < t.size()) {
            while (i < t.size() && (isSpace(t[i]) || t[i] == '/'))
                ++i;
            const qsizetype nameAt = i;
            while (i < t.size() && !isSpace(t[i]) && t[i] != '=' && t[i] != '>' && t[i] != '/')
                ++i;
            const QByteArrayView attributeName = t.sliced(nameAt, i - nameAt);
            while (i < t.size() && isSpace(t[i]))
                ++i;
            if (i >= t.size() || t[i] != '=') {
                if (attributeName.isEmpty())
                    ++i;
                continue;
            }
            ++i;
            while (i < t.size() && isSpace(t[i]))
                ++i;
            qsizetype valueAt = i;
            qsizetype valueEnd = i;
            if (i < t.size() && (t[i] == '"' || t[i] == '\'')) {
                const char quote = t[i];
                valueAt = ++i;
                while (i < t.size() && t[i] != quote)
                    ++i;
                valueEnd = i++;
            } else {
                while (i < t.size() && !isSpace(t[i]) && t[i] != '>')
                    ++i;
                valueEnd = i;
            }
            if (attributeName == name)
                return t.sliced(valueAt, valueEnd - valueAt);
        }
        return std::nullopt;
    }

    static QByteArrayView localOf(QByteArrayView qualified)
    {
        const qsizetype colon = qualified.indexOf(':');
        return colon < 0 ? QByteArrayView() : qualified.sliced(colon + 1);
    }

    // The kinds of shapes a legacy drawing holds, which may hold client data.
    static bool isShape(QByteArrayView local)
    {
        static const std::array<QByteArrayView, 10> shapes = {"shape", "group",    "rect",  "roundrect", "oval",
                                                              "line",  "polyline", "curve", "arc",       "image"};
        return std::find(shapes.begin(), shapes.end(), local) != shapes.end();
    }

    QByteArray* destination() { return m_inShape ? &m_shape : m_out; }

    void put(const char* data, qsizetype size)
    {
        if (!m_out)
            return;
        destination()->append(data, size);
        if (m_inShape && m_shape.size() > kShapeLimit)
            m_unreadable = true;
    }

    void text(const char* data, qsizetype size)
    {
        if (m_number) {
            m_digits.append(data, size);
            if (m_digits.size() > 64)
                m_untold = true;
        }
        put(data, size);
    }

    void token(const char* data, qsizetype size)
    {
        const QByteArrayView t(data, size);
        if (t.startsWith("<![CDATA[")) {
            if (m_number)
                m_digits.append(t.sliced(9, size - 12));
        } else if (t.startsWith("</")) {
            endTag(nameOf(t.sliced(2)));
        } else if (size > 2 && (std::isalpha(uchar(t[1])) || t[1] == '_' || t[1] == ':' || uchar(t[1]) >= 0x80)) {
            startTag(t.sliced(1, size - 2));
        }
        if (size > kTokenLimit)
            m_unreadable = true;
        put(data, size);
        if (m_inShape && m_open.empty())
            shapeEnded();
    }

    void startTag(QByteArrayView t)
    {
        const QByteArrayView qualified = nameOf(t);
        qsizetype last = t.size() - 1;
        while (last > 0 && isSpace(t[last]))
            --last;
        const bool empty = t[last] == '/';
        if (m_number) // a row's number is text alone
            m_untold = true;
        const QByteArrayView local = localOf(qualified);
        if (local.isEmpty()) // the text boxes' HTML
            return;
        if (isShape(local)) {
            if (empty)
                return;
            if (m_open.empty() && local == "shape" && m_out) {
                m_inShape = true; // from this tag on, held until the shape ends
                m_shape.resize(0);
            }
            m_open.push_back(qualified.toByteArray());
            if (m_open.size() == 1) {
                m_noted = false;
                m_row = m_column = -1;
            }
            return;
        }
        if (local == "ClientData") {
            const bool note = attribute(t, "ObjectType") == QByteArrayView("Note");
            if (m_inNote)
                m_untold = true;
            if (!note) {
                m_other = true;
                return;
            }
            m_notes = true;
            // A note's data is that of one of the outermost shapes, which holds no other.
            if (m_open.size() != 1 || localOf(m_open.front()) != "shape" || m_noted || empty)
                m_untold = true;
            m_noted = true;
            m_inNote = !empty;
            return;
        }
        if (m_inNote && (local == "Row" || local == "Column")) {
            int& number = local == "Row" ? m_row : m_column;
            if (empty || number >= 0)
                m_untold = true;
            m_number = &number;
            m_numberName = qualified.toByteArray();
            m_digits.clear();
        }
    }

    void endTag(QByteArrayView qualified)
    {
        if (m_number) {
            bool ok = false;
            const int value = m_digits.trimmed().toInt(&ok);
            const int most = m_number == &m_row ? kMaxRows : kMaxColumns;
            if (qualified != m_numberName || !ok || value < 0 || value >= most)
                m_untold = true;
            else
                *m_number = value;
            m_number = nullptr;
            return;
        }
        const QByteArrayView local = localOf(qualified);
        if (local.isEmpty())
            return;
        if (m_inNote && local == "ClientData") {
            m_inNote = false;
            if (m_row < 0 || m_column < 0)
                m_untold = true;
            return;
        }
        if (!isShape(local))
            return;
        if (m_open.empty() || m_open.back() != qualified) {
            m_untold = true;
            return;
        }
        m_open.pop_back();
        if (m_open.empty() && m_inNote)
            m_untold = true;
    }

    void shapeEnded()
    {
        m_inShape = false;
        const bool gone = m_noted && !m_untold && m_cleared && m_cleared->contains(m_row + 1, m_column + 1);
        if (gone)
            m_changed = true;
        else
            m_out->append(m_shape);
        m_shape.resize(0); // keeps its memory for the next
    }

    const Range* m_cleared;
    QByteArray* m_out;
    QByteArray m_pending; // the start of a token the pieces so far do not finish
    QByteArray m_shape;   // the outermost shape read so far, while it is one
    bool m_inShape = false;
    std::vector<QByteArray> m_open; // the shapes and groups the markup stands in
    bool m_noted = false;           // the outermost shape holds a note's data
    bool m_inNote = false;
    int m_row = -1;
    int m_column = -1;
    int* m_number = nullptr; // the row or column whose number is being read
    QByteArray m_numberName;
    QByteArray m_digits;
    bool m_unreadable = false;
    bool m_untold = false;
    bool m_notes = false;
    bool m_other = false;
    bool m_changed = false;
};

// Whether the legacy drawing in `part` holds the notes' shapes and nothing else (no form
// controls, which live there too). Read as it is unpacked, never held: the drawing of many notes
// is large.
bool holdsOnlyNotes(const Package& package, const QString& part)
{
    LegacyDrawing drawing(nullptr, nullptr);
    const bool read = package.readChunks(part, [&](const char* data, long long size) {
        drawing.feed(data, qsizetype(size));
        return !drawing.namesOther() && !drawing.unreadable();
    });
    if (!read || drawing.namesOther() || drawing.unreadable())
        return false;
    drawing.finish();
    return !drawing.unreadable() && drawing.namesNotes();
}

// Where a notes' part lists its notes: a comment at depth 3 (in the list of comments), a threaded
// comment (a note's thread, each reply an entry of its own on the same cell) at depth 2.
struct NoteEntries {
    QByteArrayView root;
    int depth;
    QByteArrayView name;
};

NoteEntries entriesOf(const Relationship& r)
{
    if (isRelationshipType(r.type, u"comments"))
        return {"comments", 3, "comment"};
    return {"ThreadedComments", 2, "threadedComment"};
}

// The cell a note's ref names ("B2"); nullopt for anything else, which tells no cell.
std::optional<Range> noteCell(QStringView ref)
{
    static const QRegularExpression cell(QStringLiteral("^([A-Za-z]{1,3})([0-9]{1,7})$"));
    const auto m = cell.match(ref.toString());
    if (!m.hasMatch())
        return std::nullopt;
    int column = 0;
    for (const QChar ch : m.captured(1).toUpper())
        column = column * 26 + (ch.unicode() - u'A' + 1);
    const int row = m.captured(2).toInt();
    if (row < 1 || row > kMaxRows || column > kMaxColumns)
        return std::nullopt;
    return Range{row, column, row, column};
}

// The cells of the notes a part lists, in order; nullopt when the part is not such a list or a
// note names no cell, with why in `problem` when it is not XML.
std::optional<std::vector<Range>> noteCells(const QByteArray& xml, const NoteEntries& entries,
                                            XmlScanner::Problem* problem)
{
    *problem = XmlScanner::Problem::None;
    std::vector<Range> cells;
    XmlReader in(xml);
    while (in.next()) {
        if (!in.isStart())
            continue;
        const int depth = in.depth();
        const QByteArrayView name = in.localName();
        if (depth == 1 && name != entries.root)
            return std::nullopt;
        if (depth != entries.depth || name != entries.name)
            continue;
        const auto cell = noteCell(in.attribute("ref"));
        if (!cell)
            return std::nullopt;
        cells.push_back(*cell);
    }
    *problem = in.problem();
    if (in.failed())
        return std::nullopt;
    return cells;
}

// The notes' part without the entries `gone` marks, in the order noteCells read them.
std::optional<QByteArray> notesWithout(const QByteArray& xml, const NoteEntries& entries, const std::vector<bool>& gone)
{
    PartEdit edit;
    size_t entry = 0;
    edit.start = [&](XmlReader& in, XmlOutput&, int depth) {
        if (depth != entries.depth || in.localName() != entries.name || entry >= gone.size() || !gone[entry++])
            return TagEdit::Copied;
        return TagEdit::Dropped;
    };
    return editXml(xml, edit);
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

// The table's part read; nullopt when it is not a table, with why in `problem` when it is not
// XML.
std::optional<TableColumns> parseTable(const QByteArray& xml, XmlScanner::Problem* problem)
{
    *problem = XmlScanner::Problem::None;
    TableColumns table;
    XmlReader in(xml);
    while (in.next()) {
        if (!in.isStart())
            continue;
        const int depth = in.depth();
        const QByteArrayView name = in.localName();
        if (depth == 1) {
            if (name != "table")
                return std::nullopt;
            if (const auto ref = blockOf(in.attribute("ref"))) {
                table.ref = *ref;
                table.refRead = true;
            }
            table.header = in.attribute("headerRowCount") != u"0";
            table.totalsRows = std::clamp(in.attribute("totalsRowCount").toInt(), 0, kMaxRows);
            table.name = in.attribute("name");
            table.displayName = in.attribute("displayName");
        } else if (depth == 3 && name == "tableColumn") {
            table.names.append(in.attribute("name"));
        }
    }
    *problem = in.problem();
    if (in.failed())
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
    PartEdit edit;
    qsizetype column = 0;
    edit.start = [&](XmlReader& in, XmlOutput& out, int depth) {
        if (depth != 3 || in.localName() != "tableColumn" || column >= names.size())
            return TagEdit::Copied;
        out.append(tagWith(in.token(), "name", escapeCellText(names[column++])));
        return TagEdit::Written;
    };
    return editXml(xml, edit);
}

// The shapes of the notes that went with the cleared cells go from the legacy drawing in `part`,
// which stays for the notes or other objects it holds besides. Empty, or what went wrong or why
// the workbook is refused.
QString dropNoteShapes(Package& package, const ContentTypes& types, const SheetLinks& links, const QString& part,
                       const Range& cleared)
{
    if (!package.has(part) || !types.typeOf(part).endsWith(QLatin1String(".vmlDrawing")))
        return {};
    QFile file;
    if (QString e = openSheetPartFile(file); !e.isEmpty())
        return QStringLiteral("无法写入工作簿“%1”：无法在临时文件夹“%2”中创建文件（%3）。")
            .arg(links.shown, QDir::toNativeSeparators(temporaryFolder()), e);
    PieceWriter out(file);
    LegacyDrawing drawing(&cleared, &out.bytes());
    const bool read = package.readChunks(part, [&](const char* data, long long size) {
        drawing.feed(data, qsizetype(size));
        out.piece();
        return !drawing.unreadable() && !out.failed();
    });
    if (!read)
        return package.readFailure(part);
    drawing.finish();
    // A drawing that names no note holds the pictures of the header and footer, or form
    // controls: whatever its markup, it stays as it was.
    if (drawing.unreadable() || (drawing.untold() && drawing.namesNotes()))
        return QStringLiteral("工作簿“%1”中工作表“%2”的批注图形“%3”无法读出，不能判断哪些形状属于"
                              "清除的单元格上的批注；请先在 Excel 中删除旧列表上的批注，再输出。")
            .arg(links.shown, links.sheetName, part);
    if (!drawing.changed() || drawing.untold())
        return {};
    if (QString reason = out.finish(); !reason.isEmpty())
        return temporaryFileFailure(links.shown, reason);
    QString error;
    std::FILE* stream = readerOf(file, &error);
    if (!stream)
        return temporaryFileFailure(links.shown, error);
    return package.write(part, stream);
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
    QByteArray prefix;
    PartEdit edit;
    edit.start = [&](XmlReader& in, XmlOutput& out, int depth) {
        if (depth == 1) {
            prefix = in.prefix().toByteArray();
            if (!moved)
                return TagEdit::Copied;
            out.append(tagWith(in.token(), "ref", rangeName(range)));
            *changed = true;
            return TagEdit::Written;
        }
        if (in.prefix() != prefix) // an extension's
            return TagEdit::Copied;
        const QByteArrayView name = in.localName();
        if (moved && depth == 2 && name == "autoFilter") {
            out.append(tagWith(in.token(), "ref", rangeName({range.firstRow, range.firstColumn, lastData, range.lastColumn})));
            return TagEdit::Written;
        }
        if (moved && (name == "sortState" || name == "sortCondition")) {
            const auto sorted = blockOf(in.attribute("ref"));
            if (!sorted)
                return TagEdit::Copied;
            out.append(tagWith(in.token(), "ref", rangeName({firstData, sorted->firstColumn, lastData, sorted->lastColumn})));
            return TagEdit::Written;
        }
        if (table.totalsRows == 0)
            return TagEdit::Copied;
        if (depth == 3 && name == "tableColumn") {
            if (!in.hasAttribute("totalsRowFunction") && !in.hasAttribute("totalsRowLabel"))
                return TagEdit::Copied;
            out.append(tagWith(in.token(), {}, {}, {"totalsRowFunction", "totalsRowLabel"}));
            *changed = true;
            return TagEdit::Written;
        }
        if (depth == 4 && name == "totalsRowFormula") {
            *changed = true;
            return TagEdit::Dropped;
        }
        return TagEdit::Copied;
    };
    return editXml(xml, edit);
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
        return QStringLiteral("工作簿“%1”的工作表“%2”中，导出要合并的单元格 %3 与表“%4”（%5）重叠，"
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
    PartEdit edit;
    edit.start = [&](XmlReader& in, XmlOutput&, int depth) {
        if (depth == 2 && in.localName() == "Relationship" && ids.contains(in.attribute("Id")))
            return TagEdit::Dropped;
        return TagEdit::Copied;
    };
    return editXml(xml, edit);
}

} // namespace

QString readSheetLinks(const Package& package, const ContentTypes& types, const QString& sheetPart, const Sheet& sheet,
                       const QString& shown, SheetLinks* links)
{
    *links = {};
    links->shown = shown;
    links->sheetName = sheet.name();
    links->sheetPart = sheetPart;
    links->relationshipsPart = relationshipsPartOf(sheetPart);
    if (!package.has(links->relationshipsPart))
        return {};
    QString error;
    links->relationshipsXml = package.read(links->relationshipsPart, kSheetRelationshipsLimit, &error);
    if (!links->relationshipsXml)
        return error;
    XmlScanner::Problem problem = XmlScanner::Problem::None;
    const auto relationships = parseRelationships(*links->relationshipsXml, &problem);
    if (!relationships)
        return xmlRefusal(problem, shown, links->relationshipsPart);
    links->relationships = *relationships;

    std::vector<Block> blocks;
    QHash<QString, QString> drawings; // the legacy drawings that may hold only the notes, by relationship
    for (const Relationship& r : links->relationships) {
        if (r.external)
            continue;
        const QString part = resolveTarget(sheetPart, r.target);
        if (isNotes(r)) {
            if (!package.has(part) || !isNotesPart(r, types.typeOf(part)))
                continue;
            const auto xml = package.read(part, kNotesPartLimit, &error);
            if (!xml)
                return error;
            const auto cells = noteCells(*xml, entriesOf(r), &problem);
            if (!cells)
                return xmlRefusal(problem, shown, part);
            if (isRelationshipType(r.type, u"comments"))
                links->rewrite.notes.insert(links->rewrite.notes.end(), cells->begin(), cells->end());
            links->notes.push_back({r.id, part, *xml, *cells});
            continue;
        }
        if (isRelationshipType(r.type, u"vmlDrawing")) {
            if (isNotesPart(r, types.typeOf(part))) {
                links->rewrite.notesDrawings.insert(r.id);
                drawings.insert(r.id, part);
            }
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
        const auto table = parseTable(*xml, &problem);
        // Where a table stands must be known to tell whether a merge falls inside it.
        if (!table || !table->refRead)
            return xmlRefusal(problem, shown, part);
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
    // Whether a drawing holds only notes is asked once no note is left, if ever: the drawing of
    // many notes is large, and read once more where some of them stay.
    links->rewrite.holdsOnlyNotes = [&package, drawings](const QString& id) {
        return holdsOnlyNotes(package, drawings.value(id));
    };
    for (const Range& merge : sheet.merges())
        blocks.push_back({merge, {}, merge, false});
    if (QString refusal = overlapRefusal(shown, sheet.name(), blocks); !refusal.isEmpty())
        return refusal;
    std::sort(links->rewrite.texts.begin(), links->rewrite.texts.end(),
              [](const CellText& a, const CellText& b) { return a.row != b.row ? a.row < b.row : a.column < b.column; });
    return {};
}

QString updateSheetLinks(Package& package, const ContentTypes& types, const SheetLinks& links,
                         const QSet<QString>& unused, const std::optional<Range>& cleared)
{
    for (const auto& [part, xml] : links.editedTables) {
        if (QString e = package.write(part, xml); !e.isEmpty())
            return e;
    }
    if (!links.relationshipsXml)
        return {};
    // The notes on the cleared cells go from their parts; a part left with none goes below.
    QSet<QString> notesLeft; // the relationships of the parts that keep a note
    bool notesGone = false;
    for (const NotesPart& notes : links.notes) {
        std::vector<bool> gone;
        for (const Range& cell : notes.cells)
            gone.push_back(cleared && cleared->intersects(cell));
        const auto goneCount = std::count(gone.begin(), gone.end(), true);
        notesGone = notesGone || goneCount > 0;
        if (goneCount == qsizetype(gone.size()))
            continue;
        notesLeft.insert(notes.relationshipId);
        if (goneCount == 0)
            continue;
        const Relationship* r = nullptr;
        for (const Relationship& candidate : links.relationships)
            r = candidate.id == notes.relationshipId ? &candidate : r;
        const auto xml = r ? notesWithout(notes.xml, entriesOf(*r), gone) : std::nullopt;
        if (!xml)
            return damagedPartText(links.shown, notes.part);
        if (QString e = package.write(notes.part, *xml); !e.isEmpty())
            return e;
    }
    QSet<QString> dropped;
    qsizetype left = 0;
    for (const Relationship& r : links.relationships) {
        if (isNotes(r) ? notesLeft.contains(r.id) : !unused.contains(r.id)) {
            ++left;
            if (notesGone && cleared && isRelationshipType(r.type, u"vmlDrawing") && !r.external) {
                if (QString e = dropNoteShapes(package, types, links, resolveTarget(links.sheetPart, r.target), *cleared);
                    !e.isEmpty())
                    return e;
            }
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
    }
    if (dropped.isEmpty())
        return {};
    if (left == 0)
        return package.remove(links.relationshipsPart);
    const auto xml = relationshipsWithout(*links.relationshipsXml, dropped);
    return xml ? package.write(links.relationshipsPart, *xml) : damagedPartText(links.shown, links.relationshipsPart);
}

} // namespace xlsx::detail
