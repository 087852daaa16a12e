#include "platform/xlsx/formula_results.h"

#include "platform/xlsx/package.h"
#include "platform/xlsx/sheet_xml.h"
#include "platform/xlsx/writers.h"
#include "platform/xlsx/xml_edit.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

namespace xlsx::detail {

// A named namespace: the library is compiled in batches of files, whose file-local names meet.
namespace results {

constexpr long long kMB = 1 << 20;
// The most of a worksheet held at once while it is read: one cell with all it holds (a text
// of 32,767 characters, a formula of 8,192 at most), or one tag or comment.
constexpr long long kHeldLimit = 16 * kMB;
// A sheet's relationships: one of about 150 bytes for each link, picture or table on it.
constexpr long long kSheetRelationshipsLimit = 16 * kMB;
// A table: its columns, some 100 bytes each and 16,384 at most, with their formulas.
constexpr long long kTableLimit = 8 * kMB;

// --- Formulas ------------------------------------------------------------------------------

QString folded(QStringView name) { return name.toString().toCaseFolded(); }

bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'.'
        || u == u'\\' || u == u'?' || u == u'$' || u >= 0x80;
}

enum class Shape { Other, Cell, Column, Row };

// "A1", "$XFD$1048576": a cell; "A", "$AB": a column; "12", "$3": a row, which the last two
// are only beside a ':'.
Shape shapeOf(QStringView token)
{
    qsizetype i = 0;
    const qsizetype n = token.size();
    if (i < n && token[i] == u'$')
        ++i;
    const qsizetype lettersAt = i;
    while (i < n && ((token[i] >= u'A' && token[i] <= u'Z') || (token[i] >= u'a' && token[i] <= u'z')))
        ++i;
    const qsizetype letters = i - lettersAt;
    if (i < n && token[i] == u'$' && letters > 0)
        ++i;
    const qsizetype digitsAt = i;
    while (i < n && token[i] >= u'0' && token[i] <= u'9')
        ++i;
    const qsizetype digits = i - digitsAt;
    if (i != n || letters > 3 || digits > 7)
        return Shape::Other;
    if (letters > 0 && digits > 0)
        return Shape::Cell;
    if (letters > 0)
        return Shape::Column;
    return digits > 0 ? Shape::Row : Shape::Other;
}

// Functions whose reference is found only as they are calculated, or that count the sheets.
bool isDynamic(QStringView function)
{
    for (const QStringView prefix : {QStringView(u"_xlfn."), QStringView(u"_xlws.")}) {
        if (function.startsWith(prefix, Qt::CaseInsensitive))
            function = function.mid(prefix.size());
    }
    for (const QStringView name :
         {QStringView(u"INDIRECT"), QStringView(u"EVALUATE"), QStringView(u"SHEET"), QStringView(u"SHEETS")}) {
        if (function.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Past the text "…" that starts at `at`, its quotes doubled inside.
qsizetype afterString(QStringView f, qsizetype at)
{
    for (qsizetype i = at + 1; i < f.size(); ++i) {
        if (f[i] != u'"')
            continue;
        if (i + 1 < f.size() && f[i + 1] == u'"')
            ++i;
        else
            return i + 1;
    }
    return f.size();
}

// Past the quoted sheet name '…' that starts at `at`, with the name it gives in `name`.
qsizetype afterQuoted(QStringView f, qsizetype at, QString* name)
{
    name->clear();
    for (qsizetype i = at + 1; i < f.size(); ++i) {
        if (f[i] != u'\'') {
            name->append(f[i]);
        } else if (i + 1 < f.size() && f[i + 1] == u'\'') {
            name->append(u'\'');
            ++i;
        } else {
            return i + 1;
        }
    }
    return f.size();
}

// Past the brackets that open at `at`, nested ones included; inside a table's reference an
// apostrophe takes the next character as it is.
qsizetype afterBrackets(QStringView f, qsizetype at)
{
    int depth = 0;
    for (qsizetype i = at; i < f.size(); ++i) {
        if (f[i] == u'\'')
            ++i;
        else if (f[i] == u'[')
            ++depth;
        else if (f[i] == u']' && --depth == 0)
            return i + 1;
    }
    return f.size();
}

qsizetype afterNameChars(QStringView f, qsizetype at)
{
    while (at < f.size() && isNameChar(f[at]))
        ++at;
    return at;
}

// What the formulas of a workbook may read: its sheets, its defined names, and, for a formula
// whose reference is found as it is calculated, anything. Each is a node of a graph whose edges
// lead from a sheet to what its formulas read and from a name to what it stands for.
class Dependencies {
public:
    Dependencies(const std::vector<WorkbookSheet>& sheets, const QString& written)
    {
        for (const WorkbookSheet& s : sheets) {
            const int index = m_sheetCount++;
            if (!m_sheets.contains(folded(s.name))) // the first of two names that differ in case
                m_sheets.insert(folded(s.name), index);
        }
        m_written = m_sheets.value(folded(written), -1);
        if (m_written < 0) { // added after the last sheet
            m_written = m_sheetCount++;
            m_sheets.insert(folded(written), m_written);
        }
        m_any = m_sheetCount;
    }

    // The names, from the workbook part, and the tables, each on the sheet of its part. Called
    // once, before the first formula is read.
    void addNames(const QByteArray& workbookXml)
    {
        struct Defined {
            int scope;
            QString text;
        };
        std::vector<Defined> defined;
        QXmlStreamReader in(workbookXml);
        while (!in.atEnd()) {
            if (in.readNext() != QXmlStreamReader::StartElement || in.name() != u"definedName")
                continue;
            bool scoped = false;
            const int scope = in.attributes().value(QLatin1String("localSheetId")).toInt(&scoped);
            const QString key = folded(in.attributes().value(QLatin1String("name")));
            // The first of two equal names wins, as the later one cannot be told apart.
            if (!m_names.contains({scoped ? scope : -1, key}))
                m_names.insert({scoped ? scope : -1, key}, m_sheetCount + static_cast<int>(defined.size()));
            defined.push_back({scoped ? scope : -1, in.readElementText(QXmlStreamReader::IncludeChildElements)});
        }
        const int names = static_cast<int>(defined.size());
        m_any = m_sheetCount + names; // the sheets, the names, then anything
        m_edges.assign(static_cast<size_t>(m_any) + 1, {});
        std::vector<int> to;
        for (int k = 0; k < names; ++k) {
            to.clear();
            // A name stands for its references wherever it is used: one without a sheet stands
            // for the sheet it is used on, which is left open here.
            read(defined[static_cast<size_t>(k)].text, -1, defined[static_cast<size_t>(k)].scope, to);
            addEdges(m_sheetCount + k, to);
        }
    }

    void addTable(const QString& name, int sheet) { m_tables.insert(folded(name), sheet); }
    // A table could not be read: a name that is neither a defined name nor a known table may be
    // its.
    void tableUnread() { m_tablesComplete = false; }

    // The nodes the formula `f` on the sheet `own` refers to; a name is looked up among those
    // of sheet `scope` first. A reference without a sheet is to `own`, or to anything when
    // there is none.
    void read(QStringView f, int own, int scope, std::vector<int>& to) const
    {
        const auto ownSheet = [&] { to.push_back(own >= 0 ? own : m_any); };
        const qsizetype n = f.size();
        qsizetype i = 0;
        QString quoted;
        while (i < n) {
            const QChar c = f[i];
            if (c == u'"') {
                i = afterString(f, i);
            } else if (c == u'\'') {
                i = afterQuoted(f, i, &quoted);
                if (i < n && f[i] == u'!')
                    i = qualified(f, i + 1, quoted, to);
            } else if (c == u'[') {
                const qsizetype end = afterBrackets(f, i);
                const QStringView inside = f.mid(i + 1, std::max<qsizetype>(0, end - i - 2));
                i = end;
                const bool external = !inside.isEmpty()
                                   && std::all_of(inside.begin(), inside.end(), [](QChar d) { return d.isDigit(); });
                if (!external) {
                    ownSheet(); // a column of the table the formula stands in
                    continue;
                }
                // [1]Sheet1!A1, [1]!Name: another workbook's.
                const qsizetype sheetEnd = afterNameChars(f, i);
                if (sheetEnd < n && f[sheetEnd] == u'!')
                    i = qualified(f, sheetEnd + 1, {}, to);
            } else if (c == u'#') { // an error value, or a spilled range's sign
                ++i;
                while (i < n && (f[i].isLetterOrNumber() || f[i] == u'/' || f[i] == u'?' || f[i] == u'!' || f[i] == u'_'))
                    ++i;
            } else if (isNameChar(c)) {
                const qsizetype start = i;
                i = afterNameChars(f, i);
                const QStringView token = f.mid(start, i - start);
                const QChar next = i < n ? f[i] : QChar();
                if (next == u'(') {
                    if (isDynamic(token))
                        to.push_back(m_any);
                } else if (next == u'!') {
                    i = qualified(f, i + 1, token.toString(), to);
                } else if (next == u'[') {
                    to.push_back(m_tables.value(folded(token), m_any)); // a table we do not know may be anywhere
                    i = afterBrackets(f, i);
                } else if (const qsizetype last = next == u':' ? afterNameChars(f, i + 1) : -1;
                           last > i + 1 && last < n && f[last] == u'!') {
                    i = qualified(f, last + 1, f.mid(start, last - start).toString(), to); // Sheet1:Sheet3!A1
                } else {
                    // A name is neither a cell's nor a number, nor starts as a row does.
                    const Shape shape = shapeOf(token);
                    const bool besideColon = next == u':' || (start > 0 && f[start - 1] == u':');
                    const bool nameLike =
                        !(shape == Shape::Cell || shape == Shape::Row || token[0].isDigit() || token[0] == u'$');
                    const int name = nameLike ? nameNode(scope, token) : -1;
                    if (name >= 0)
                        to.push_back(name);
                    else if (shape == Shape::Cell || (shape != Shape::Other && besideColon))
                        ownSheet();
                    if (nameLike)
                        tableByName(token, name >= 0, to);
                }
            } else {
                ++i;
            }
        }
    }

    void addEdges(int from, const std::vector<int>& to)
    {
        for (const int node : to) {
            if (m_edgeSet.contains({from, node}))
                continue;
            m_edgeSet.insert({from, node});
            m_edges[static_cast<size_t>(node)].push_back(from);
        }
    }

    // Marks every node from which the written sheet, or anything, can be reached.
    void settle()
    {
        m_tainted.assign(m_edges.size(), false);
        std::deque<int> queue{m_written, m_any};
        for (const int seed : queue)
            m_tainted[static_cast<size_t>(seed)] = true;
        while (!queue.empty()) {
            const int node = queue.front();
            queue.pop_front();
            for (const int from : m_edges[static_cast<size_t>(node)]) {
                if (!m_tainted[static_cast<size_t>(from)]) {
                    m_tainted[static_cast<size_t>(from)] = true;
                    queue.push_back(from);
                }
            }
        }
    }

    bool tainted(int node) const { return m_tainted[static_cast<size_t>(node)]; }
    bool anyTainted(const std::vector<int>& nodes) const
    {
        return std::any_of(nodes.begin(), nodes.end(), [this](int node) { return tainted(node); });
    }

private:
    int nameNode(int scope, QStringView token) const
    {
        if (m_names.isEmpty())
            return -1;
        const QString key = folded(token);
        if (scope >= 0) {
            if (const auto it = m_names.constFind({scope, key}); it != m_names.cend())
                return it.value();
        }
        return m_names.value({-1, key}, -1);
    }

    int sheetNode(const QString& name) const { return m_sheets.value(folded(name), -1); }

    // A name alone stands for a table's data as well ("SUM(导出表)"): tables and defined names
    // share one set of names. One that is neither (a constant, a parameter of LET or LAMBDA, a
    // name not defined) may be a table that could not be read.
    void tableByName(QStringView token, bool defined, std::vector<int>& to) const
    {
        if (const auto it = m_tables.constFind(folded(token)); it != m_tables.cend())
            to.push_back(it.value());
        else if (!defined && !m_tablesComplete && token.compare(u"TRUE", Qt::CaseInsensitive) != 0
                 && token.compare(u"FALSE", Qt::CaseInsensitive) != 0 && !token.startsWith(u"_xlpm.", Qt::CaseInsensitive))
            to.push_back(m_any);
    }

    // The sheet or sheets `sheet` names ("Sheet1", "Sheet1:Sheet3", "[1]Sheet1"), and the
    // reference after its '!' at `at`; past that reference.
    qsizetype qualified(QStringView f, qsizetype at, const QString& sheet, std::vector<int>& to) const
    {
        // Another workbook's sheet ("[1]Sheet1") is none of these: a sheet's name holds no
        // brackets.
        int scope = -1;
        if (const auto colon = sheet.indexOf(u':'); colon >= 0) {
            const int first = sheetNode(sheet.left(colon));
            const int last = sheetNode(sheet.mid(colon + 1));
            if (first >= 0 && last >= 0) {
                for (int k = std::min(first, last); k <= std::max(first, last); ++k)
                    to.push_back(k);
            } else if (first >= 0 || last >= 0) {
                to.push_back(m_any);
            }
        } else if (const int node = sheetNode(sheet); node >= 0) {
            to.push_back(node);
            scope = node;
        }
        const qsizetype end = afterNameChars(f, at);
        const QStringView token = f.mid(at, end - at);
        if (scope >= 0 && shapeOf(token) == Shape::Other) {
            if (const auto it = m_names.constFind({scope, folded(token)}); it != m_names.cend())
                to.push_back(it.value());
        }
        // The other end of a range on the same sheet: Sheet1!A1:B2.
        qsizetype i = end;
        while (i < f.size() && f[i] == u':') {
            const qsizetype next = afterNameChars(f, i + 1);
            if (next == i + 1 || (next < f.size() && (f[next] == u'!' || f[next] == u'(')))
                break;
            i = next;
        }
        return i;
    }

    int m_sheetCount = 0;
    int m_written = -1;
    int m_any = 0;
    QHash<QString, int> m_sheets;                // folded name -> sheet node
    QHash<std::pair<int, QString>, int> m_names; // (sheet or -1, folded name) -> node
    QHash<QString, int> m_tables;                // folded name -> sheet node
    bool m_tablesComplete = true;
    std::vector<std::vector<int>> m_edges;       // to a node from the nodes that read it
    QSet<std::pair<int, int>> m_edgeSet;
    std::vector<bool> m_tainted;
};

// --- Markup --------------------------------------------------------------------------------

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Past the tag that starts at `at`, its attributes' quotes honoured; -1 when it does not end
// within `b`.
qsizetype tagEnd(QByteArrayView b, qsizetype at)
{
    char quote = 0;
    for (qsizetype i = at + 1; i < b.size(); ++i) {
        const char c = b[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return -1;
}

// Past the markup at `at` when it is not an element's tag (a comment, a CDATA section, a
// processing instruction or a declaration); 0 when it is a tag; -1 when `b` ends first.
qsizetype otherMarkupEnd(QByteArrayView b, qsizetype at)
{
    const QByteArrayView rest = b.sliced(at);
    const auto past = [&](QByteArrayView close, qsizetype from) -> qsizetype {
        const qsizetype found = b.indexOf(close, at + from);
        return found < 0 ? -1 : found + close.size();
    };
    if (rest.size() < 2)
        return -1;
    if (rest[1] == '?')
        return past("?>", 2);
    if (rest[1] != '!')
        return 0;
    for (const QByteArrayView open : {QByteArrayView("<!--"), QByteArrayView("<![CDATA[")}) {
        if (rest.size() < open.size() && open.startsWith(rest))
            return -1; // cannot be told yet
        if (rest.startsWith(open))
            return past(open == QByteArrayView("<!--") ? QByteArrayView("-->") : QByteArrayView("]]>"), open.size());
    }
    return past(">", 2);
}

// The element name of the tag `tag` ("<x:c r=…>" or "</x:c>").
QByteArrayView elementName(QByteArrayView tag)
{
    qsizetype i = tag.size() > 1 && tag[1] == '/' ? 2 : 1;
    const qsizetype from = i;
    while (i < tag.size() && !isBlank(tag[i]) && tag[i] != '>' && tag[i] != '/')
        ++i;
    return tag.sliced(from, i - from);
}

bool selfClosing(QByteArrayView tag) { return tag.size() >= 2 && tag[tag.size() - 2] == '/'; }

struct Attribute {
    QByteArrayView value;
    qsizetype from = -1; // the blank before the name
    qsizetype to = -1;   // past the closing quote
    explicit operator bool() const { return from >= 0; }
};

Attribute attributeOf(QByteArrayView tag, QByteArrayView name)
{
    const qsizetype n = tag.size();
    qsizetype i = 1;
    while (i < n && !isBlank(tag[i]) && tag[i] != '>' && tag[i] != '/')
        ++i;
    while (i < n) {
        const qsizetype blank = i;
        while (i < n && isBlank(tag[i]))
            ++i;
        const qsizetype nameAt = i;
        while (i < n && !isBlank(tag[i]) && tag[i] != '=' && tag[i] != '>' && tag[i] != '/')
            ++i;
        const QByteArrayView attribute = tag.sliced(nameAt, i - nameAt);
        while (i < n && isBlank(tag[i]))
            ++i;
        if (attribute.isEmpty() || i >= n || tag[i] != '=')
            break;
        ++i;
        while (i < n && isBlank(tag[i]))
            ++i;
        if (i >= n || (tag[i] != '"' && tag[i] != '\''))
            break;
        const char quote = tag[i];
        const qsizetype valueAt = ++i;
        while (i < n && tag[i] != quote)
            ++i;
        if (i >= n)
            break;
        ++i;
        if (attribute == name)
            return {tag.sliced(valueAt, i - 1 - valueAt), blank, i};
    }
    return {};
}

// Character content as text: the five named entities and numbered characters decoded.
QString contentText(QByteArrayView raw)
{
    if (!raw.contains('&'))
        return QString::fromUtf8(raw);
    QString text;
    qsizetype at = 0;
    for (qsizetype amp = raw.indexOf('&'); amp >= 0; amp = raw.indexOf('&', at)) {
        text += QString::fromUtf8(raw.sliced(at, amp - at));
        const qsizetype semicolon = raw.indexOf(';', amp);
        if (semicolon < 0) {
            at = amp;
            break;
        }
        const QByteArrayView entity = raw.sliced(amp + 1, semicolon - amp - 1);
        if (entity == "lt")
            text += u'<';
        else if (entity == "gt")
            text += u'>';
        else if (entity == "amp")
            text += u'&';
        else if (entity == "quot")
            text += u'"';
        else if (entity == "apos")
            text += u'\'';
        else if (entity.startsWith('#')) {
            bool ok = false;
            const uint code = entity.startsWith("#x") ? entity.sliced(2).toUInt(&ok, 16)
                                                      : entity.sliced(1).toUInt(&ok, 10);
            if (ok) {
                const char32_t character = code;
                text += QString::fromUcs4(&character, 1);
            }
        }
        at = semicolon + 1;
    }
    text += QString::fromUtf8(raw.sliced(at));
    return text;
}

// A cell's place from its name ("AB12": row 12, column 28); nullopt for anything else.
std::optional<std::pair<qint64, qint64>> cellPlace(QByteArrayView name)
{
    qint64 column = 0;
    qint64 row = 0;
    qsizetype i = 0;
    for (; i < name.size() && name[i] >= 'A' && name[i] <= 'Z' && i < 3; ++i)
        column = column * 26 + (name[i] - 'A' + 1);
    const qsizetype digitsAt = i;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && i - digitsAt < 7; ++i)
        row = row * 10 + (name[i] - '0');
    if (i != name.size() || column == 0 || row == 0)
        return std::nullopt;
    return std::pair{row, column};
}

struct Area {
    qint64 top, left, bottom, right;
    bool holds(qint64 row, qint64 column) const
    {
        return row >= top && row <= bottom && column >= left && column <= right;
    }
};

std::optional<Area> areaOf(QByteArrayView reference)
{
    const qsizetype colon = reference.indexOf(':');
    const auto first = cellPlace(colon < 0 ? reference : reference.first(colon));
    const auto last = colon < 0 ? first : cellPlace(reference.sliced(colon + 1));
    if (!first || !last)
        return std::nullopt;
    return Area{std::min(first->first, last->first), std::min(first->second, last->second),
                std::max(first->first, last->first), std::max(first->second, last->second)};
}

// The areas of a sheet's array formulas and data tables met so far, asked whether a cell lies
// in one. A row may hold thousands of array formulas, each reaching to the last row, and every
// cell after them is asked about: the areas that take in the row being read are counted per
// column, in a Fenwick tree over the columns a reference can name, so that a question costs
// some twenty steps whatever the number of areas. The rows come in ascending order, as the
// format has them: an area is counted from its top row to its bottom row, then forgotten. A
// cell of a row listed after a later one is asked of every area not forgotten, to a bound on
// that work, past which the sheet is refused rather than read on at the cost of areas times
// cells (exhausted()).
class ArrayAreas {
public:
    void add(const Area& area)
    {
        if (area.top > m_row) {
            m_pending.push_back(area);
            std::push_heap(m_pending.begin(), m_pending.end(), laterTop);
        } else if (area.bottom >= m_row) {
            activate(area);
        } else {
            m_passed.push_back(area);
        }
    }

    // The rows before `row` are read: the areas that end above it are forgotten.
    void reach(qint64 row)
    {
        if (row <= m_row)
            return;
        m_row = row;
        m_passed.clear();
        while (!m_active.empty() && m_active.front().bottom < row) {
            std::pop_heap(m_active.begin(), m_active.end(), earlierBottom);
            count(m_active.back(), -1);
            m_active.pop_back();
        }
        while (!m_pending.empty() && m_pending.front().top <= row) {
            std::pop_heap(m_pending.begin(), m_pending.end(), laterTop);
            const Area area = m_pending.back();
            m_pending.pop_back();
            if (area.bottom >= row)
                activate(area);
        }
    }

    bool holds(qint64 row, qint64 column)
    {
        reach(row);
        if (row == m_row) {
            if (m_counts.empty() || column < 1 || column > kNamedColumns)
                return false;
            qint64 covering = 0;
            for (qint64 i = column; i > 0; i -= i & -i)
                covering += m_counts[static_cast<size_t>(i)];
            return covering > 0;
        }
        m_checks += qint64(m_active.size() + m_pending.size() + m_passed.size());
        if (m_checks > kMostChecks)
            return true; // the sheet is refused
        const auto holdsCell = [&](const Area& a) { return a.holds(row, column); };
        return std::any_of(m_active.begin(), m_active.end(), holdsCell)
            || std::any_of(m_pending.begin(), m_pending.end(), holdsCell)
            || std::any_of(m_passed.begin(), m_passed.end(), holdsCell);
    }

    bool exhausted() const { return m_checks > kMostChecks; }

private:
    // "ZZZ": no reference names a column past it.
    static constexpr qint64 kNamedColumns = 26 + 26 * 26 + 26 * 26 * 26;
    // Areas asked about one by one: some tenths of a second.
    static constexpr qint64 kMostChecks = 1LL << 26;

    static bool laterTop(const Area& a, const Area& b) { return a.top > b.top; }
    static bool earlierBottom(const Area& a, const Area& b) { return a.bottom > b.bottom; }

    void activate(const Area& area)
    {
        m_active.push_back(area);
        std::push_heap(m_active.begin(), m_active.end(), earlierBottom);
        count(area, 1);
    }

    // Adds `change` to the count of every column of the area.
    void count(const Area& area, qint64 change)
    {
        if (m_counts.empty())
            m_counts.assign(static_cast<size_t>(kNamedColumns) + 2, 0);
        const auto add = [&](qint64 from, qint64 delta) {
            for (qint64 i = from; i <= kNamedColumns; i += i & -i)
                m_counts[static_cast<size_t>(i)] += delta;
        };
        add(area.left, change);
        add(area.right + 1, -change);
    }

    qint64 m_row = 0;             // the row being read
    std::vector<Area> m_active;   // taking in that row, the first to end first
    std::vector<Area> m_pending;  // starting below it, the first to start first
    std::vector<Area> m_passed;   // ending above it, met after it
    std::vector<qint64> m_counts; // of the active areas over each column, as a Fenwick tree
    qint64 m_checks = 0;
};

// --- Reading and rewriting sheets ---------------------------------------------------------

// Finds the formulas of a worksheet as its bytes come, without reading the rest as XML: a
// formula is the only element of that name in the sheet's namespace, and every other cell
// passes at the speed of a byte search.
class FormulaFinder {
public:
    // The bytes of `b` taken, each formula's start tag and content given to `found`; what is
    // not taken is given again with more after it.
    template <typename Found>
    qsizetype take(QByteArrayView b, Found found)
    {
        qsizetype at = 0;
        m_open = false;
        if (m_opening.isEmpty()) {
            for (;;) { // the root element gives the prefix of the sheet's elements
                const qsizetype lt = b.indexOf('<', at);
                if (lt < 0)
                    return b.size();
                const qsizetype other = otherMarkupEnd(b, lt);
                if (other < 0)
                    return lt;
                if (other > 0) {
                    at = other;
                    continue;
                }
                const qsizetype end = tagEnd(b, lt);
                if (end < 0)
                    return lt;
                const QByteArrayView name = elementName(b.sliced(lt, end - lt));
                const qsizetype colon = name.indexOf(':');
                const QByteArray prefix = colon < 0 ? QByteArray() : name.first(colon + 1).toByteArray();
                m_opening = '<' + prefix + 'f';
                m_closing = "</" + prefix + 'f';
                at = end;
                break;
            }
        }
        for (;;) {
            const qsizetype lt = opening(b, at);
            if (lt < 0)
                return std::max(at, b.size() - m_opening.size() + 1);
            const qsizetype after = lt + m_opening.size();
            if (after >= b.size())
                return lt;
            if (!isBlank(b[after]) && b[after] != '>' && b[after] != '/') {
                at = after;
                continue;
            }
            m_open = true; // until the element is whole
            const qsizetype end = tagEnd(b, lt);
            if (end < 0)
                return lt;
            const QByteArrayView tag = b.sliced(lt, end - lt);
            QByteArrayView content;
            qsizetype next = end;
            if (!selfClosing(tag)) {
                const qsizetype closing = b.indexOf(m_closing, end);
                const qsizetype closed = closing < 0 ? -1 : b.indexOf('>', closing);
                if (closed < 0)
                    return lt;
                content = b.sliced(end, closing - end);
                next = closed + 1;
            }
            m_open = false;
            found(tag, content);
            at = next;
        }
    }
    // Whether the bytes not taken hold the start of a formula.
    bool open() const { return m_open; }

private:
    // Where the next "<f" (with the prefix) starts from `at` on, or -1. Found by its last byte,
    // which sheets seldom hold otherwise: a search for one byte goes many bytes at a time.
    qsizetype opening(QByteArrayView b, qsizetype at) const
    {
        const qsizetype last = m_opening.size() - 1;
        for (qsizetype from = at + last; from < b.size();) {
            const void* hit = std::memchr(b.data() + from, 'f', static_cast<size_t>(b.size() - from));
            if (!hit)
                return -1;
            const qsizetype f = static_cast<const char*>(hit) - b.data();
            if (b.sliced(f - last, last + 1) == QByteArrayView(m_opening))
                return f - last;
            from = f + 1;
        }
        return -1;
    }

    QByteArray m_opening; // "<f" with the sheet's prefix
    QByteArray m_closing;
    bool m_open = false;
};

// Copies a worksheet with the stored results of its formulas that `depends` says may depend on
// the written sheet left out: the cell's value (v, or is for a text held in the cell) and the
// attributes that describe the value (t, its type, and vm, its metadata). The cells of an array
// formula or a data table other than its first hold only results: those of a formula that may
// depend go too.
class ResultDropper {
public:
    explicit ResultDropper(std::function<bool(QStringView)> depends) : m_depends(std::move(depends)) {}

    // The bytes of `b` taken and copied, edited, to `out`; what is not taken (an element cut
    // short at the end of `b`) is given again with more after it.
    qsizetype take(QByteArrayView b, QByteArray& out)
    {
        qsizetype at = 0;
        qsizetype copied = 0;
        const auto copyTo = [&](qsizetype to) {
            out.append(b.sliced(copied, to - copied));
            copied = to;
            return to;
        };
        for (;;) {
            const qsizetype lt = b.indexOf('<', at);
            if (lt < 0)
                return copyTo(b.size());
            const qsizetype other = otherMarkupEnd(b, lt);
            if (other < 0)
                return copyTo(lt);
            if (other > 0) {
                at = other;
                continue;
            }
            const qsizetype end = tagEnd(b, lt);
            if (end < 0)
                return copyTo(lt);
            const QByteArrayView tag = b.sliced(lt, end - lt);
            const bool closing = tag[1] == '/';
            const QByteArrayView name = elementName(tag);
            at = end;
            if (!m_rootSeen && !closing) {
                m_rootSeen = true;
                const qsizetype colon = name.indexOf(':');
                m_prefix = colon < 0 ? QByteArray() : name.first(colon + 1).toByteArray();
                m_sheetData = m_prefix + "sheetData";
                m_row = m_prefix + "row";
                m_cell = m_prefix + 'c';
                m_formula = '<' + m_prefix + 'f';
                continue;
            }
            if (name == m_sheetData) {
                m_inSheetData = !closing && !selfClosing(tag);
            } else if (m_inSheetData && !closing && name == m_row) {
                const Attribute r = attributeOf(tag, "r");
                bool ok = false;
                const qint64 row = r ? r.value.toLongLong(&ok) : 0;
                m_rowNumber = ok ? row : m_rowNumber + 1;
                m_column = 0;
                m_areas.reach(m_rowNumber);
            } else if (m_inSheetData && !closing && name == m_cell) {
                qsizetype cellEnd = end;
                if (!selfClosing(tag)) {
                    cellEnd = elementEnd(b, end, m_cell, nullptr);
                    if (cellEnd < 0)
                        return copyTo(lt);
                }
                if (const auto edited = cell(b.sliced(lt, cellEnd - lt), tag.size())) {
                    copyTo(lt);
                    out.append(*edited);
                    copied = cellEnd;
                    m_edited = true;
                }
                at = cellEnd;
            }
        }
    }

    bool edited() const { return m_edited; }
    // Whether telling the cells of its array formulas apart cost more than the sheet may.
    bool exhausted() const { return m_areas.exhausted(); }

private:
    // Past the end tag of the element `name` ("x:c") that follows `from`, with where it starts
    // in `closingAt`; -1 when `b` ends first.
    static qsizetype elementEnd(QByteArrayView b, qsizetype from, QByteArrayView name, qsizetype* closingAt)
    {
        for (qsizetype at = from;;) {
            const qsizetype lt = b.indexOf('<', at);
            if (lt < 0)
                return -1;
            const qsizetype other = otherMarkupEnd(b, lt);
            if (other < 0)
                return -1;
            if (other > 0) {
                at = other;
                continue;
            }
            const qsizetype end = tagEnd(b, lt);
            if (end < 0)
                return -1;
            const QByteArrayView tag = b.sliced(lt, end - lt);
            if (tag[1] == '/' && tag.sliced(2).startsWith(name)
                && (isBlank(tag[2 + name.size()]) || tag[2 + name.size()] == '>')) {
                if (closingAt)
                    *closingAt = lt;
                return end;
            }
            at = end;
        }
    }

    // Whether the content of a cell has a formula element.
    bool holdsFormula(QByteArrayView content) const
    {
        for (qsizetype at = content.indexOf(m_formula); at >= 0; at = content.indexOf(m_formula, at + 1)) {
            const qsizetype after = at + m_formula.size();
            if (after < content.size() && (isBlank(content[after]) || content[after] == '>' || content[after] == '/'))
                return true;
        }
        return false;
    }

    // The cell `c` (its start tag `startLength` bytes long) without its results, or nullopt
    // when it stays as it is.
    std::optional<QByteArray> cell(QByteArrayView c, qsizetype startLength)
    {
        const QByteArrayView start = c.first(startLength);
        const Attribute r = attributeOf(start, "r");
        const auto place = r ? cellPlace(r.value) : std::nullopt;
        const qint64 row = place ? place->first : m_rowNumber;
        const qint64 column = place ? place->second : m_column + 1;
        m_column = column;
        // Most cells hold a value and nothing else: told apart without reading what they hold.
        const bool inArea = m_areas.holds(row, column);
        if (!inArea && !holdsFormula(c.sliced(startLength)))
            return std::nullopt;

        QByteArrayView formula;
        QByteArrayView formulaText;
        std::vector<std::pair<qsizetype, qsizetype>> results; // spans of v and is
        for (qsizetype at = startLength; at < c.size();) {
            const qsizetype lt = c.indexOf('<', at);
            if (lt < 0)
                break;
            const qsizetype other = otherMarkupEnd(c, lt);
            if (other != 0) {
                at = other < 0 ? c.size() : other;
                continue;
            }
            const qsizetype end = tagEnd(c, lt);
            if (end < 0 || c[lt + 1] == '/')
                break; // the cell's end tag
            const QByteArrayView tag = c.sliced(lt, end - lt);
            const QByteArrayView name = elementName(tag);
            qsizetype closingAt = end;
            const qsizetype elementAt = lt;
            at = selfClosing(tag) ? end : elementEnd(c, end, name, &closingAt);
            if (at < 0)
                break;
            if (!name.startsWith(m_prefix))
                continue;
            const QByteArrayView local = name.sliced(m_prefix.size());
            if (local == "f") {
                formula = tag;
                formulaText = c.sliced(end, closingAt - end);
            } else if (local == "v" || local == "is") {
                results.emplace_back(elementAt, at);
            }
        }

        bool drop = false;
        if (!formula.isEmpty()) {
            const QByteArrayView type = attributeOf(formula, "t").value;
            if (type == "shared") {
                const QByteArray group = attributeOf(formula, "si").value.toByteArray();
                if (!formulaText.isEmpty()) {
                    drop = m_depends(contentText(formulaText));
                    m_shared.insert(group, drop);
                } else {
                    drop = m_shared.value(group, true); // a group whose formula was not seen may depend
                }
            } else {
                // A data table calculates the formulas of its own sheet, which is one with
                // formulas that may depend.
                drop = type == "dataTable" || m_depends(contentText(formulaText));
                if (drop && (type == "array" || type == "dataTable")) {
                    if (const auto area = areaOf(attributeOf(formula, "ref").value))
                        m_areas.add(*area);
                }
            }
        } else {
            drop = inArea;
        }
        if (!drop)
            return std::nullopt;
        for (const char* described : {"t", "vm"}) {
            if (const Attribute a = attributeOf(start, described))
                results.emplace_back(a.from, a.to);
        }
        if (results.empty())
            return std::nullopt;
        std::sort(results.begin(), results.end());
        QByteArray edited;
        edited.reserve(c.size());
        qsizetype from = 0;
        for (const auto& [begin, end] : results) {
            edited.append(c.sliced(from, begin - from));
            from = end;
        }
        edited.append(c.sliced(from));
        return edited;
    }

    std::function<bool(QStringView)> m_depends;
    bool m_rootSeen = false;
    QByteArray m_prefix; // of the sheet's elements, from its root element
    QByteArray m_sheetData;
    QByteArray m_row;
    QByteArray m_cell;
    QByteArray m_formula; // the start of a formula's tag: "<f"
    bool m_inSheetData = false;
    qint64 m_rowNumber = 0;
    qint64 m_column = 0;
    QHash<QByteArray, bool> m_shared; // shared formula group -> whether it may depend
    ArrayAreas m_areas;               // of the array formulas and data tables that may depend
    bool m_edited = false;
};

// Messages of the reading and writing of a sheet, naming the workbook as `shown`.
struct Texts {
    QString shown;
    QString heldTooLong(const QString& part) const
    {
        return QStringLiteral("工作簿“%1”中的“%2”有一处内容过长（超过 %3 MB），不能写入。").arg(shown, part).arg(kHeldLimit >> 20);
    }
    QString areasTooCostly(const QString& part) const
    {
        return QStringLiteral("工作簿“%1”中的“%2”的行未按先后排列，数组公式又过多，不能写入。").arg(shown, part);
    }
};

// Reads `part` through `take`, which takes what it can of the bytes held so far (as the two
// classes above do); the bytes it leaves are held, with more after them, up to kHeldLimit.
// Empty, or why the part cannot be read; `budget` counts down the bytes unpacked.
template <typename Take>
QString readPart(const Package& package, const Texts& texts, const QString& part, long long* budget, long long limit,
                 Take take, QByteArray* held)
{
    bool over = false;
    bool tooLong = false;
    QString stopped;
    // An element cut short is looked through again only once there is twice as much of it:
    // looked through with every piece, one of many pieces would cost their number squared.
    qsizetype waitFor = 0;
    const auto takeHeld = [&] {
        const qsizetype taken = take(*held, &stopped);
        held->remove(0, taken);
        waitFor = 2 * held->size();
    };
    const bool read = package.readChunks(part, [&](const char* data, long long size) {
        if (budget) {
            *budget -= size;
            if (*budget < 0) {
                over = true;
                return false;
            }
        }
        held->append(data, static_cast<qsizetype>(size));
        if (held->size() >= waitFor)
            takeHeld();
        if (held->size() > kHeldLimit) {
            tooLong = true;
            return false;
        }
        return stopped.isEmpty();
    });
    if (read && !over && !tooLong && stopped.isEmpty() && !held->isEmpty())
        takeHeld(); // what came after the last look
    if (!read)
        return package.readFailure(part);
    if (over)
        return QStringLiteral("工作簿“%1”的工作表解压后过大（合计超过 %2 MB），不能写入。").arg(texts.shown).arg(limit >> 20);
    if (tooLong)
        return texts.heldTooLong(part);
    return stopped;
}

} // namespace results

QString dropDependentResults(Package& package, const QString& shown, const QByteArray& workbookXml,
                             const std::vector<WorkbookSheet>& sheets, const QString& written, long long scanLimit)
{
    using namespace results;
    const Texts texts{shown};
    Dependencies dependencies(sheets, written);

    // The parts of the other worksheets, each once.
    QString writtenPart;
    for (const WorkbookSheet& s : sheets) {
        if (s.name == written)
            writtenPart = s.part;
    }
    std::vector<std::pair<int, QString>> parts; // sheet, part
    QSet<QString> seen;
    for (size_t k = 0; k < sheets.size(); ++k) {
        const QString& part = sheets[k].part;
        if (part.isEmpty() || sheets[k].name == written || part.compare(writtenPart, Qt::CaseInsensitive) == 0
            || seen.contains(part.toLower()) || !package.has(part))
            continue;
        seen.insert(part.toLower());
        parts.emplace_back(static_cast<int>(k), part);
    }

    // What the names and tables stand for is needed only once a formula is found.
    bool named = false;
    const auto readNames = [&]() -> QString {
        named = true;
        for (size_t k = 0; k < sheets.size(); ++k) {
            if (sheets[k].tables) { // read before the sheet was edited
                for (const QString& table : sheets[k].tables->names)
                    dependencies.addTable(table, static_cast<int>(k));
                if (!sheets[k].tables->complete)
                    dependencies.tableUnread();
                continue;
            }
            if (sheets[k].part.isEmpty())
                continue;
            const QString relationshipsPart = relationshipsPartOf(sheets[k].part);
            if (!package.has(relationshipsPart))
                continue;
            QString error;
            bool tooLarge = false;
            const auto xml = package.read(relationshipsPart, kSheetRelationshipsLimit, &error, &tooLarge);
            if (tooLarge)
                return error;
            // A table that cannot be read is one whose sheet and name are not known: what
            // refers to it may depend on anything.
            const auto relationships = xml ? parseRelationships(*xml) : std::nullopt;
            if (!relationships) {
                dependencies.tableUnread();
                continue;
            }
            for (const Relationship& r : *relationships) {
                if (r.external || !isRelationshipType(r.type, u"table"))
                    continue;
                const auto table = package.read(resolveTarget(sheets[k].part, r.target), kTableLimit, &error, &tooLarge);
                if (tooLarge)
                    return error;
                if (!table) {
                    dependencies.tableUnread();
                    continue;
                }
                QXmlStreamReader in(*table);
                bool hasName = false;
                while (!in.atEnd()) {
                    if (in.readNext() != QXmlStreamReader::StartElement)
                        continue;
                    for (const char* attribute : {"name", "displayName"}) {
                        const QStringView name = in.attributes().value(QLatin1String(attribute));
                        if (!name.isEmpty()) {
                            dependencies.addTable(name.toString(), static_cast<int>(k));
                            hasName = true;
                        }
                    }
                    break; // the root
                }
                if (!hasName)
                    dependencies.tableUnread();
            }
        }
        dependencies.addNames(workbookXml);
        return {};
    };

    // First every formula: which sheets hold one, and what each sheet's formulas read.
    long long budget = scanLimit;
    std::vector<bool> holdsFormulas(sheets.size(), false);
    std::vector<int> to;
    for (const auto& [sheet, part] : parts) {
        FormulaFinder finder;
        QByteArray held;
        to.clear();
        size_t unique = 0; // what `to` held when it was last made unique
        const QString e = readPart(
            package, texts, part, &budget, scanLimit,
            [&, sheet = sheet](QByteArrayView b, QString* stopped) {
                return finder.take(b, [&](QByteArrayView tag, QByteArrayView content) {
                    if (!named) {
                        if (QString refused = readNames(); !refused.isEmpty())
                            *stopped = refused;
                    }
                    holdsFormulas[static_cast<size_t>(sheet)] = true;
                    // A data table calculates its sheet's formulas; a formula of a shared group
                    // other than the first has none of its own.
                    if (attributeOf(tag, "t").value == "dataTable")
                        to.push_back(sheet);
                    else if (!content.isEmpty())
                        dependencies.read(contentText(content), sheet, sheet, to);
                    // A sheet of many formulas reads few things, made unique each time their
                    // list has doubled: a sheet that reads thousands of names sorts it a few
                    // times, not once for every formula after them.
                    if (to.size() > std::max<size_t>(4096, 2 * unique)) {
                        std::sort(to.begin(), to.end());
                        to.erase(std::unique(to.begin(), to.end()), to.end());
                        unique = to.size();
                    }
                });
            },
            &held);
        if (!e.isEmpty())
            return e;
        if (finder.open())
            return damagedPartText(shown, part);
        if (named) {
            std::sort(to.begin(), to.end());
            to.erase(std::unique(to.begin(), to.end()), to.end());
            dependencies.addEdges(sheet, to);
        }
    }
    if (!named)
        return {}; // no formula anywhere
    dependencies.settle();

    // Then the sheets with formulas that may depend, rewritten.
    for (const auto& [sheet, part] : parts) {
        if (!holdsFormulas[static_cast<size_t>(sheet)] || !dependencies.tainted(sheet))
            continue;
        std::vector<int> read;
        ResultDropper dropper([&, sheet = sheet](QStringView formula) {
            read.clear();
            dependencies.read(formula, sheet, sheet, read);
            return dependencies.anyTainted(read);
        });
        QFile file;
        if (QString e = openSheetPartFile(file); !e.isEmpty())
            return QStringLiteral("无法写入工作簿“%1”：无法在临时文件夹“%2”中创建文件（%3）。")
                .arg(shown, QDir::toNativeSeparators(temporaryFolder()), e);
        PieceWriter out(file);
        // What is written is read back as XML as it goes: a sheet that is not XML is refused,
        // never written again as it is.
        QXmlStreamReader written;
        const auto wellFormed = [&](bool whole) {
            while (!written.atEnd())
                written.readNext();
            return !written.hasError() || (!whole && written.error() == QXmlStreamReader::PrematureEndOfDocumentError);
        };
        QByteArray held;
        const QString e = readPart(
            package, texts, part, nullptr, scanLimit,
            [&, &part = part](QByteArrayView b, QString* stopped) {
                const qsizetype before = out.bytes().size();
                const qsizetype taken = dropper.take(b, out.bytes());
                written.addData(out.bytes().sliced(before));
                if (!wellFormed(false))
                    *stopped = damagedPartText(shown, part);
                out.piece();
                if (out.failed())
                    *stopped = temporaryFileFailure(shown, out.finish());
                if (dropper.exhausted())
                    *stopped = texts.areasTooCostly(part);
                return taken;
            },
            &held);
        if (!e.isEmpty())
            return e;
        if (!held.isEmpty() || !wellFormed(true))
            return damagedPartText(shown, part); // it ends within an element
        if (!dropper.edited())
            continue; // its formulas have no results to drop: it stays as it was
        if (QString reason = out.finish(); !reason.isEmpty())
            return temporaryFileFailure(shown, reason);
        QString error;
        std::FILE* stream = readerOf(file, &error);
        if (!stream)
            return temporaryFileFailure(shown, error);
        if (QString e = package.write(part, stream); !e.isEmpty())
            return e;
    }
    return {};
}

} // namespace xlsx::detail
