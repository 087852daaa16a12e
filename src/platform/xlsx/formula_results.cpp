#include "platform/xlsx/formula_results.h"

#include "platform/xlsx/package.h"
#include "platform/xlsx/sheet_xml.h"
#include "platform/xlsx/writers.h"
#include "platform/xlsx/xml_edit.h"
#include "platform/xlsx/xml_read.h"
#include "platform/xlsx/xml_scan.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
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

constexpr std::array<bool, 128> kNameAscii = [] {
    std::array<bool, 128> chars{};
    for (char16_t u = 0; u < 128; ++u)
        chars[u] = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_'
                || u == u'.' || u == u'\\' || u == u'?' || u == u'$';
    return chars;
}();

inline bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return u >= 0x80 || kNameAscii[u];
}

enum class Shape { Other, Cell, Column, Row };

// "A1", "$XFD$1048576": a cell; "A", "$AB": a column; "12", "$3": a row, which the last two
// are only beside a ':'.
inline Shape shapeOf(QStringView token)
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

inline qsizetype afterNameChars(QStringView f, qsizetype at)
{
    const QChar* d = f.data();
    const qsizetype n = f.size();
    while (at < n && isNameChar(d[at]))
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
            Known& known = m_known[folded(s.name)];
            if (known.sheet < 0) // the first of two names that differ in case
                known.sheet = index;
        }
        Known& known = m_known[folded(written)];
        if (known.sheet < 0) // added after the last sheet
            known.sheet = m_sheetCount++;
        m_written = known.sheet;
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
        XmlReader in(workbookXml);
        while (in.next()) {
            if (!in.isStart() || in.localName() != "definedName")
                continue;
            bool scoped = false;
            const int scope = in.attribute("localSheetId").toInt(&scoped);
            const QString key = folded(in.attribute("name"));
            // The first of two equal names wins, as the later one cannot be told apart.
            const int node = m_sheetCount + static_cast<int>(defined.size());
            Known& known = m_known[key];
            if (!scoped && known.name < 0)
                known.name = node;
            if (scoped && !m_scopedNames.contains({scope, key}))
                m_scopedNames.insert({scope, key}, node);
            known.scoped = known.scoped || scoped;
            defined.push_back({scoped ? scope : -1, in.readElementText(true)});
        }
        const int names = static_cast<int>(defined.size());
        m_any = m_sheetCount + names; // the sheets, the names, then anything
        ++m_namesChanged;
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

    void addTable(const QString& name, int sheet)
    {
        m_known[folded(name)].table = sheet;
        ++m_namesChanged;
    }
    // A table could not be read: a name that is neither a defined name nor a known table may be
    // its.
    void tableUnread()
    {
        m_tablesComplete = false;
        ++m_namesChanged;
    }

    // The nodes the formula `f` on the sheet `own` refers to; a name is looked up among those
    // of sheet `scope` first. A reference without a sheet is to `own`, or to anything when
    // there is none.
    void read(QStringView f, int own, int scope, std::vector<int>& to)
    {
        ++m_reading;
        if (m_added.size() <= static_cast<size_t>(m_any))
            m_added.resize(static_cast<size_t>(m_any) + 1, 0);
        const auto ownSheet = [&] { add(to, own >= 0 ? own : m_any); };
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
                const QStringView inside = f.sliced(i + 1, std::max<qsizetype>(0, end - i - 2));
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
                const QStringView token = f.sliced(start, i - start);
                const QChar next = i < n ? f[i] : QChar();
                if (next == u'(') {
                    if (isDynamic(token))
                        add(to, m_any);
                } else if (next == u'!') {
                    i = qualified(f, i + 1, token, to);
                } else if (next == u'[') {
                    const int table = meaningOf(scope, token).table;
                    add(to, table >= 0 ? table : m_any); // a table we do not know may be anywhere
                    i = afterBrackets(f, i);
                } else if (const qsizetype last = next == u':' ? afterNameChars(f, i + 1) : -1;
                           last > i + 1 && last < n && f[last] == u'!') {
                    i = qualified(f, last + 1, f.sliced(start, last - start), to); // Sheet1:Sheet3!A1
                } else {
                    // A name is neither a cell's nor a number, nor starts as a row does.
                    const Shape shape = shapeOf(token);
                    const bool besideColon = next == u':' || (start > 0 && f[start - 1] == u':');
                    const bool nameLike = !(shape == Shape::Cell || shape == Shape::Row || token[0].isDigit()
                                            || token[0] == u'$');
                    const Meaning* meaning = nameLike ? &meaningOf(scope, token) : nullptr;
                    if (meaning && meaning->name >= 0)
                        add(to, meaning->name);
                    else if (shape == Shape::Cell || (shape != Shape::Other && besideColon))
                        ownSheet();
                    if (meaning && meaning->alone >= 0)
                        add(to, meaning->alone);
                }
            } else {
                ++i;
            }
        }
    }

    // As read(f, sheet, sheet, to), of a formula on `sheet`. A sheet's formulas are most often
    // the same few texts over and over (filled down, or copied), and a part of one formula
    // repeated packs to nothing: what each text reads is kept, in one of a few thousand places
    // by its hash, so that a text read again costs a look-up. A place is written over in what
    // it holds, with no allocation, for the sheets whose every formula differs.
    void readOn(const QString& f, int sheet, std::vector<int>& to)
    {
        if (sheet != m_cachedSheet) {
            m_cache.assign(kCachedFormulas, {});
            m_cachedSheet = sheet;
        }
        if (f.size() > kCachedFormulaLength) {
            read(f, sheet, sheet, to);
            return;
        }
        Cached& place = m_cache[qHash(f) % kCachedFormulas];
        if (place.used && place.text == f) {
            to.insert(to.end(), place.nodes.begin(), place.nodes.end());
            return;
        }
        const size_t from = to.size();
        read(f, sheet, sheet, to);
        place.used = true;
        place.text.resize(0);
        place.text.append(f);
        place.nodes.assign(to.begin() + static_cast<std::ptrdiff_t>(from), to.end());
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
    // What a name means where a formula uses it, on the sheet `scope` (or -1 for the workbook's
    // names alone): its defined name, the sheet's own before the workbook's, and its table.
    struct Meaning {
        int sheet = -1;  // the sheet of that name, before a '!'
        int scoped = -1; // the sheet's own name
        int name = -1;   // the name it reads: the sheet's own, else the workbook's
        int table = -1;  // the sheet of the table of that name
        // What it reads as a table when it stands alone ("SUM(导出表)"): its table, or anything
        // for a name that is neither a defined name nor a known table while a table could not be
        // read (though not a constant or a parameter of LET or LAMBDA); -1 for none.
        int alone = -1;
    };
    static constexpr size_t kCachedNames = 8192;
    static constexpr size_t kPlacesOfAName = 8;
    static constexpr qsizetype kCachedNameLength = 255;
    struct CachedName {
        quint64 changed = 0; // m_namesChanged when it was looked up
        int scope = -2;
        QString token; // as the formula spells it
        Meaning meaning;
    };

    // A formula of thousands of names reads each once: what `to` gathers stays the size of what
    // it reads, rather than growing with the formula, to be sorted for each formula after it.
    // Every node is at most m_any, for which read() made room.
    void add(std::vector<int>& to, int node)
    {
        quint64& added = m_added[static_cast<size_t>(node)];
        if (added != m_reading) {
            added = m_reading;
            to.push_back(node);
        }
    }

    // The name as names are compared, its case folded, in m_key: in place for the characters
    // that have no case to fold or fold as ASCII does (a name of Chinese characters and ASCII
    // letters, digits and signs), else by Qt, which allocates.
    const QString& foldedKey(QStringView token)
    {
        m_key.resize(token.size());
        QChar* out = m_key.data();
        for (qsizetype k = 0; k < token.size(); ++k) {
            const char16_t u = token[k].unicode();
            if (u >= u'A' && u <= u'Z')
                out[k] = QChar(char16_t(u + (u'a' - u'A')));
            else if (u < 0x80 || (u >= 0x3000 && u <= 0x9FFF)) // CJK's symbols, kana and ideographs
                out[k] = QChar(u);
            else
                return m_key = token.toString().toCaseFolded();
        }
        return m_key;
    }

    // Tables, defined names and sheets share one set of names, their case folded: one look-up
    // finds what a name may be.
    Meaning lookUp(int scope, QStringView token)
    {
        Meaning m;
        const QString& key = foldedKey(token);
        const auto it = m_known.constFind(key);
        if (it != m_known.cend()) {
            m.sheet = it->sheet;
            if (it->scoped && scope >= 0)
                m.scoped = m_scopedNames.value({scope, key}, -1);
            m.name = m.scoped >= 0 ? m.scoped : it->name;
            m.table = it->table;
        }
        if (m.table >= 0)
            m.alone = m.table;
        else if (m.name < 0 && !m_tablesComplete && token.compare(u"TRUE", Qt::CaseInsensitive) != 0
                 && token.compare(u"FALSE", Qt::CaseInsensitive) != 0 && !token.startsWith(u"_xlpm.", Qt::CaseInsensitive))
            m.alone = m_any;
        return m;
    }

    // A formula past the length the formula cache takes may be thousands of names, the same few
    // over and over ("x+x+…"): what a name means on a sheet is kept, each name found among a few
    // places by its hash, so that a name read again costs a hash and a comparison rather than
    // its case folded and a look-up. A part can hold a few thousand names in the reach of
    // deflate's window, which a formula can repeat as a whole at little cost: there are places
    // for all of them. The meanings hold while the names and tables stay as they are: adding one
    // clears them. A name is 255 characters at most: a longer word is looked up each time rather
    // than held.
    const Meaning& meaningOf(int scope, QStringView token)
    {
        if (m_meanings.empty())
            m_meanings.resize(kCachedNames);
        // A hash of a few multiplications, seeded for the process, and the characters compared
        // in place: a name of one character costs less than a call to Qt's hash or to memcmp
        // takes to start. A name whose places are all taken by others takes the first.
        const qsizetype n = token.size();
        const QChar* chars = token.data();
        quint64 hash = m_seed ^ quint64(scope + 2);
        for (qsizetype k = 0; k < n; ++k)
            hash = (hash ^ chars[k].unicode()) * 0x100000001B3ULL;
        hash ^= hash >> 33;
        hash *= 0xFF51AFD7ED558CCDULL;
        hash ^= hash >> 33;
        const size_t home = size_t(hash % kCachedNames);
        for (size_t k = 0; k < kPlacesOfAName; ++k) {
            CachedName& place = m_meanings[(home + k) % kCachedNames];
            if (place.changed != m_namesChanged) // not taken
                return remember(place, scope, token);
            bool same = place.scope == scope && place.token.size() == n;
            for (qsizetype c = 0; same && c < n; ++c)
                same = place.token.constData()[c] == chars[c];
            if (same)
                return place.meaning;
        }
        return remember(m_meanings[home], scope, token);
    }

    const Meaning& remember(CachedName& place, int scope, QStringView token)
    {
        if (token.size() > kCachedNameLength) {
            m_uncached = lookUp(scope, token);
            return m_uncached;
        }
        place.meaning = lookUp(scope, token);
        place.changed = m_namesChanged;
        place.scope = scope;
        place.token.resize(0);
        place.token.append(token);
        return place.meaning;
    }

    int sheetNode(QStringView name) { return name.isEmpty() ? -1 : meaningOf(-1, name).sheet; }

    // The sheet or sheets `sheet` names ("Sheet1", "Sheet1:Sheet3", "[1]Sheet1"), and the
    // reference after its '!' at `at`; past that reference.
    qsizetype qualified(QStringView f, qsizetype at, QStringView sheet, std::vector<int>& to)
    {
        // Another workbook's sheet ("[1]Sheet1") is none of these: a sheet's name holds no
        // brackets.
        int scope = -1;
        if (const auto colon = sheet.indexOf(u':'); colon >= 0) {
            const int first = sheetNode(sheet.first(colon));
            const int last = sheetNode(sheet.sliced(colon + 1));
            if (first >= 0 && last >= 0) {
                for (int k = std::min(first, last); k <= std::max(first, last); ++k)
                    add(to, k);
            } else if (first >= 0 || last >= 0) {
                add(to, m_any);
            }
        } else if (const int node = sheetNode(sheet); node >= 0) {
            add(to, node);
            scope = node;
        }
        const qsizetype end = afterNameChars(f, at);
        const QStringView token = f.sliced(at, end - at);
        if (scope >= 0 && shapeOf(token) == Shape::Other) {
            if (const int name = meaningOf(scope, token).scoped; name >= 0)
                add(to, name);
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

    static constexpr size_t kCachedFormulas = 4096;
    static constexpr qsizetype kCachedFormulaLength = 256;
    struct Cached {
        bool used = false;
        QString text;
        std::vector<int> nodes; // what it reads
    };
    std::vector<Cached> m_cache; // of m_cachedSheet's formulas
    int m_cachedSheet = -1;

    std::vector<CachedName> m_meanings;
    quint64 m_namesChanged = 1; // a name or table added, or a table found unread
    Meaning m_uncached;
    quint64 m_reading = 0;        // read() calls so far
    std::vector<quint64> m_added; // node -> the read() call that last added it

    int m_sheetCount = 0;
    int m_written = -1;
    int m_any = 0;
    // What a name, its case folded, is: a sheet, the workbook's defined name, a table, and
    // whether a sheet has a defined name of its own by it.
    struct Known {
        int sheet = -1; // node
        int name = -1;  // node
        int table = -1; // its sheet's node
        bool scoped = false;
    };
    QHash<QString, Known> m_known;
    QHash<std::pair<int, QString>, int> m_scopedNames; // (sheet, folded name) -> node
    QString m_key;                                     // a name being looked up, folded
    quint64 m_seed = QHashSeed::globalSeed();
    bool m_tablesComplete = true;
    std::vector<std::vector<int>> m_edges; // to a node from the nodes that read it
    QSet<std::pair<int, int>> m_edgeSet;
    std::vector<bool> m_tainted;
};

// --- Reading sheets ----------------------------------------------------------------------

using Token = XmlScanner::Token;

// Whether the bytes are those of the literal: its length known, told without a call.
template <qsizetype N>
bool is(QByteArrayView bytes, const char (&literal)[N])
{
    return bytes.size() == N - 1 && std::memcmp(bytes.data(), literal, N - 1) == 0;
}

// `to` made `from`, in what it holds already where that is enough.
void assign(QByteArray& to, QByteArrayView from)
{
    if (to.isEmpty() && from.isEmpty())
        return; // most attributes looked for are not there: not even a call
    to.resize(0);
    to.append(from);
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

// A formula of a cell: its type (shared, array, dataTable; empty for a plain one) and its text
// as XML gives it, its references decoded and its CDATA sections taken as text.
struct Formula {
    QByteArray type;
    QString text;
    QByteArray ref; // of an array formula or a data table, as FormulaFinder finds it
    // Tells texts apart as they are read: two formulas read one after the other with the same
    // serial have the same text, and what was judged of the one holds for the other.
    qint64 serial = 0;
};

// The text of the formula being read, decoded from the XML. A sheet's formulas are most often
// the same text over and over, filled down or copied: one given as a single run of character
// data whose bytes are those the text was last decoded from is not decoded again, and keeps
// the text's serial.
class FormulaText {
public:
    // A formula starts; its text is the one held until a token of it comes.
    void start() { m_pieces = 0; }
    // A Text or CData token of the formula.
    void add(const XmlScanner& in, Token token, QString& text)
    {
        if (m_pieces++ == 0) {
            if (token == Token::Text && m_whole && in.token() == QByteArrayView(m_raw))
                return;
            text.resize(0);
            in.appendText(text);
            m_whole = token == Token::Text;
            if (m_whole) {
                m_raw.resize(0);
                m_raw.append(in.token());
            }
        } else {
            in.appendText(text);
            m_whole = false;
        }
        ++m_serial;
    }
    // The formula ended.
    void end(QString& text)
    {
        if (m_pieces == 0) {
            text.resize(0);
            m_whole = false;
            ++m_serial;
        }
    }
    qint64 serial() const { return m_serial; }

private:
    QByteArray m_raw;     // what the text was decoded from, while m_whole
    bool m_whole = false; // the text is that of m_raw, a single Text token
    int m_pieces = 0;     // of the formula being read
    qint64 m_serial = 0;
};

// The areas of a sheet's array formulas and data tables that may depend, all known before its
// cells are read, asked whether a cell lies in one. A row may hold thousands of array formulas,
// each reaching to the last row, and every cell after them is asked about: as the rows are read
// down, the areas that take in the row reached are counted per column, in a Fenwick tree over the
// columns a reference can name, so that a question costs some twenty steps whatever the number
// of areas; an area is counted from its top row to its bottom row, then forgotten. A cell of a
// row above the one reached (rows listed out of order) is asked of every area that starts at or
// above it, to a bound on that work, past which the sheet is refused rather than read on at the
// cost of areas times cells (exhausted()).
class ArrayAreas {
public:
    explicit ArrayAreas(std::vector<Area> areas) : m_byTop(std::move(areas))
    {
        std::sort(m_byTop.begin(), m_byTop.end(), [](const Area& a, const Area& b) { return a.top < b.top; });
    }

    bool holds(qint64 row, qint64 column)
    {
        if (m_byTop.empty())
            return false;
        reach(row);
        if (row == m_row) {
            if (m_counts.empty() || column < 1 || column > kNamedColumns)
                return false;
            qint64 covering = 0;
            for (qint64 i = column; i > 0; i -= i & -i)
                covering += m_counts[static_cast<size_t>(i)];
            return covering > 0;
        }
        const auto begin = m_byTop.cbegin();
        const auto end = std::upper_bound(begin, begin + static_cast<std::ptrdiff_t>(m_next), row,
                                          [](qint64 r, const Area& a) { return r < a.top; });
        m_checks += end - begin;
        if (m_checks > kMostChecks)
            return true; // the sheet is refused
        return std::any_of(begin, end, [&](const Area& a) { return a.holds(row, column); });
    }

    bool exhausted() const { return m_checks > kMostChecks; }

private:
    // "ZZZ": no reference names a column past it.
    static constexpr qint64 kNamedColumns = 26 + 26 * 26 + 26 * 26 * 26;
    // Areas asked about one by one: some tenths of a second.
    static constexpr qint64 kMostChecks = 1LL << 26;

    static bool earlierBottom(const Area& a, const Area& b) { return a.bottom > b.bottom; }

    // The rows before `row` are read: the areas that end above it are forgotten, those that
    // start at or above it and reach it counted.
    void reach(qint64 row)
    {
        if (row <= m_row)
            return;
        m_row = row;
        while (!m_active.empty() && m_active.front().bottom < row) {
            std::pop_heap(m_active.begin(), m_active.end(), earlierBottom);
            count(m_active.back(), -1);
            m_active.pop_back();
        }
        for (; m_next < m_byTop.size() && m_byTop[m_next].top <= row; ++m_next) {
            if (m_byTop[m_next].bottom >= row) {
                m_active.push_back(m_byTop[m_next]);
                std::push_heap(m_active.begin(), m_active.end(), earlierBottom);
                count(m_active.back(), 1);
            }
        }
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

    std::vector<Area> m_byTop;    // every area, by its first row
    size_t m_next = 0;            // the first of m_byTop below the row reached
    qint64 m_row = 0;             // the row reached: the lowest read so far
    std::vector<Area> m_active;   // taking in that row, the first to end first
    std::vector<qint64> m_counts; // of the active areas over each column, as a Fenwick tree
    qint64 m_checks = 0;
};

// Finds the formulas of a worksheet as its bytes come: the formula elements among its cells.
// The rest of the cells is passed over at the speed of a byte search, unless a namespace is
// declared among them, which could give the formulas another prefix: that sheet is read again,
// every element read.
class FormulaFinder {
public:
    explicit FormulaFinder(bool passOver) : m_passOver(passOver) {}

    // Reads the tokens `in` holds, each formula given to `found`, which returns false to stop.
    // False once the sheet is not read on: in.problem() says why, or the formula is too long.
    template <typename Found>
    bool take(XmlScanner& in, Found found)
    {
        for (;;) {
            const Token token = in.next();
            if (token == Token::More || token == Token::End)
                return true;
            if (token == Token::Failed)
                return false;
            if (token == Token::StartTag || token == Token::EmptyTag) {
                if (m_formulaDepth > 0) {
                    // an element within a formula: its text is the formula's
                } else if (!m_inCells) {
                    if (token == Token::StartTag && in.depth() == 2 && in.own() && is(in.localName(), "sheetData")) {
                        m_inCells = true;
                        if (m_passOver)
                            in.passOver("f");
                    }
                } else if (in.own() && is(in.localName(), "f")) {
                    // Held in what the last formula left, rather than allocated for each.
                    assign(m_formula.type, in.valueOf("t", m_scratch));
                    assign(m_formula.ref, is(m_formula.type, "array") || is(m_formula.type, "dataTable")
                                              ? in.valueOf("ref", m_scratch)
                                              : QByteArrayView());
                    m_text.start();
                    m_formulaBytes = 0;
                    if (token == Token::StartTag) {
                        m_formulaDepth = in.depth();
                    } else {
                        m_text.end(m_formula.text);
                        m_formula.serial = m_text.serial();
                        if (!found(std::as_const(m_formula)))
                            return false;
                    }
                }
            } else if (token == Token::EndTag) {
                if (in.depth() == m_formulaDepth) {
                    m_formulaDepth = 0;
                    m_text.end(m_formula.text);
                    m_formula.serial = m_text.serial();
                    if (!found(std::as_const(m_formula)))
                        return false;
                } else if (m_inCells && in.depth() == 2) {
                    m_inCells = false;
                }
            } else if ((token == Token::Text || token == Token::CData) && m_formulaDepth > 0) {
                m_formulaBytes += in.tokenEnd() - in.tokenStart();
                if (m_formulaBytes > kHeldLimit) {
                    m_tooLong = true;
                    return false;
                }
                m_text.add(in, token, m_formula.text);
            }
            in.release(in.tokenEnd());
        }
    }
    bool tooLong() const { return m_tooLong; }

private:
    bool m_passOver;
    bool m_inCells = false;
    int m_formulaDepth = 0; // of the formula being read
    Formula m_formula;
    FormulaText m_text;
    qint64 m_formulaBytes = 0;
    bool m_tooLong = false;
    QByteArray m_scratch;
};

// A cell of a worksheet as it is read: its place, where it lies in the part, its formula, and
// where what holds its result lies: its value (v, or is for a text held in the cell), and the
// attributes that describe the value (t, its type, and vm, its metadata).
struct Cell {
    qint64 row = 0;
    qint64 column = 0;
    qint64 from = 0; // its start tag
    qint64 to = 0;   // past its end tag
    bool hasFormula = false;
    QByteArray group; // of a shared formula
    QByteArray ref;   // of an array formula or a data table
    Formula formula;
    std::vector<std::pair<qint64, qint64>> values;    // in the part
    std::vector<std::pair<qint64, qint64>> described; // the attributes, in the part
};

// Reads the cells of a worksheet, every element read: each cell is given whole, with its place
// (from its name, or following the one before it) once its end tag is read. A row or a cell may
// stand deeper than the format places it, inside the alternatives of markup compatibility
// (mc:AlternateContent, mc:Choice, mc:Fallback), of which a program takes one: every row and
// cell inside the sheet's data is read as one wherever it stands, a cell's formula and value
// among its children.
class CellReader {
public:
    // Reads the tokens `in` holds: `cell(cell)` at the end of each cell. False once the sheet is
    // not read on: in.problem() says why, or the formula is too long.
    template <typename Take>
    bool take(XmlScanner& in, Take cell)
    {
        for (;;) {
            const Token token = in.next();
            if (token == Token::More || token == Token::End)
                return true;
            if (token == Token::Failed)
                return false;
            m_read = in.tokenEnd();
            const int depth = in.depth();
            if (token == Token::StartTag || token == Token::EmptyTag) {
                if (m_formulaDepth > 0 || !in.own())
                    continue;
                const QByteArrayView name = in.localName();
                const bool empty = token == Token::EmptyTag;
                if (!m_inCells) {
                    m_inCells = !empty && depth == 2 && is(name, "sheetData");
                } else if (!m_inCell && is(name, "row")) {
                    bool ok = false;
                    const qint64 number = in.valueOf("r", m_scratch).toLongLong(&ok);
                    m_row = ok ? number : m_row + 1;
                    m_column = 0;
                } else if (!m_inCell && is(name, "c")) {
                    startCell(in);
                    m_cellDepth = depth;
                    if (empty)
                        endCell(in, cell);
                } else if (m_inCell && depth == m_cellDepth + 1 && is(name, "f")) {
                    // A cell holds one formula: of two, the last is taken whole, never the
                    // two texts run together.
                    m_text.start();
                    if (empty)
                        m_text.end(m_cell.formula.text);
                    m_formulaBytes = 0;
                    m_cell.hasFormula = true;
                    assign(m_cell.formula.type, in.valueOf("t", m_scratch));
                    assign(m_cell.group, in.valueOf("si", m_scratch));
                    assign(m_cell.ref, in.valueOf("ref", m_scratch));
                    m_formulaDepth = empty ? 0 : depth;
                } else if (m_inCell && depth == m_cellDepth + 1 && (is(name, "v") || is(name, "is"))) {
                    if (empty)
                        m_cell.values.emplace_back(in.tokenStart(), in.tokenEnd());
                    else
                        m_valueFrom = in.tokenStart();
                }
            } else if (token == Token::EndTag) {
                if (depth == m_formulaDepth) {
                    m_formulaDepth = 0;
                    m_text.end(m_cell.formula.text);
                } else if (m_valueFrom >= 0 && depth == m_cellDepth + 1) {
                    m_cell.values.emplace_back(m_valueFrom, in.tokenEnd());
                    m_valueFrom = -1;
                } else if (m_inCell && depth == m_cellDepth) {
                    endCell(in, cell);
                } else if (m_inCells && depth == 2) {
                    m_inCells = false;
                }
            } else if ((token == Token::Text || token == Token::CData) && m_formulaDepth > 0) {
                m_formulaBytes += in.tokenEnd() - in.tokenStart();
                if (m_formulaBytes > kHeldLimit) {
                    m_tooLong = true;
                    return false;
                }
                m_text.add(in, token, m_cell.formula.text);
            }
        }
    }
    // Where the part is read to: past the last token.
    qint64 read() const { return m_read; }
    // Where the cell being read starts; -1 between cells.
    qint64 cellStart() const { return m_inCell ? m_cell.from : -1; }
    bool tooLong() const { return m_tooLong; }

private:
    void startCell(const XmlScanner& in)
    {
        m_cell.from = in.tokenStart();
        m_cell.hasFormula = false;
        // Emptied, what they hold kept for the next cell rather than allocated for each; one
        // never set is left without a call (resizing a null array allocates).
        for (QByteArray* bytes : {&m_cell.group, &m_cell.ref, &m_cell.formula.type}) {
            if (!bytes->isEmpty())
                bytes->resize(0);
        }
        // The formula's text is kept: it is read only of a cell with a formula.
        m_cell.values.clear();
        m_cell.described.clear();
        m_formulaBytes = 0;
        const auto place = cellPlace(in.valueOf("r", m_scratch));
        m_cell.row = place ? place->first : m_row;
        m_cell.column = place ? place->second : m_column + 1;
        m_column = m_cell.column;
        for (const char* described : {"t", "vm"}) {
            if (const XmlScanner::Attribute a = in.attribute(described))
                m_cell.described.emplace_back(a.from, a.to);
        }
        m_inCell = true;
    }

    template <typename Take>
    void endCell(const XmlScanner& in, Take& cell)
    {
        m_cell.to = in.tokenEnd();
        m_cell.formula.serial = m_text.serial();
        m_inCell = false;
        cell(std::as_const(m_cell));
    }

    bool m_inCells = false;
    bool m_inCell = false;
    int m_cellDepth = 0; // of the cell being read
    qint64 m_row = 0;
    qint64 m_column = 0;
    Cell m_cell;
    FormulaText m_text;
    int m_formulaDepth = 0;
    qint64 m_formulaBytes = 0;
    qint64 m_valueFrom = -1;
    qint64 m_read = 0;
    bool m_tooLong = false;
    QByteArray m_scratch;
};

// The most areas of array formulas and data tables that may depend, of one sheet, held while its
// results are dropped: a few dozen bytes each.
constexpr size_t kAreaLimit = 1 << 20;

// The areas of a sheet's array formulas and data tables as its formulas are first found, each
// with the nodes its formula reads (a data table: its own sheet), those of area k at
// nodes[ends[k - 1], ends[k]): once what may depend is known, the areas that do.
struct FoundAreas {
    std::vector<Area> areas;
    std::vector<size_t> ends;
    std::vector<int> nodes;
};
// The most nodes held so of one sheet, some MB; past it the sheet's areas are read again.
constexpr size_t kFoundAreaNodesLimit = size_t(1) << 22;

// The areas of a sheet's array formulas and data tables that may depend on the written sheet,
// read before its results are dropped where they were not held as they were found
// (FoundAreas): the cells of an area other than its first hold only results, and may come
// before it, as rows may come in any order.
class AreaCollector {
public:
    explicit AreaCollector(std::function<bool(const QString&)> depends) : m_depends(std::move(depends)) {}

    // As CellReader::take; false too past kAreaLimit areas (tooMany()).
    bool take(XmlScanner& in)
    {
        const bool read = m_cells.take(
            in, [this](const Cell& c) {
                const QByteArray& type = c.formula.type;
                if (!c.hasFormula || (!is(type, "array") && !is(type, "dataTable")) || tooMany())
                    return;
                // A data table calculates the formulas of its own sheet, which is one with
                // formulas that may depend.
                if (is(type, "dataTable") || m_depends(c.formula.text)) {
                    if (const auto area = areaOf(c.ref))
                        m_areas.push_back(*area);
                }
            });
        in.release(m_cells.read());
        return read && !tooMany();
    }
    bool tooLong() const { return m_cells.tooLong(); }
    bool tooMany() const { return m_areas.size() > kAreaLimit; }
    std::vector<Area> takeAreas() { return std::move(m_areas); }

private:
    std::function<bool(const QString&)> m_depends;
    CellReader m_cells;
    std::vector<Area> m_areas;
};

// Copies a worksheet with the stored results of its formulas that `depends` says may depend on
// the written sheet left out: the cell's value and the attributes that describe it. The cells of
// an array formula or a data table other than its first hold only results: those in `areas` (of
// the ones whose formulas may depend) go too.
class ResultDropper {
public:
    ResultDropper(std::function<bool(const QString&)> depends, std::vector<Area> areas)
        : m_depends(std::move(depends)), m_areas(std::move(areas))
    {
    }

    // Reads the tokens `in` holds and copies what is read of the part, edited, to `out`; a cell is
    // held until it is read whole. False as CellReader::take.
    bool take(XmlScanner& in, QByteArray& out)
    {
        const bool read = m_cells.take(
            in, [&](const Cell& c) { cell(in, c, out); });
        const qint64 upTo = m_cells.cellStart() >= 0 ? m_cells.cellStart() : m_cells.read();
        if (upTo > m_copied) {
            out.append(in.bytes(m_copied, upTo));
            m_copied = upTo;
        }
        in.release(upTo);
        return read;
    }
    bool tooLong() const { return m_cells.tooLong(); }
    bool edited() const { return m_edited; }
    // Whether telling the cells of its array formulas apart cost more than the sheet may.
    bool exhausted() const { return m_areas.exhausted(); }

private:
    void cell(const XmlScanner& in, const Cell& c, QByteArray& out)
    {
        bool drop = false;
        if (c.hasFormula) {
            const QByteArray& type = c.formula.type;
            if (is(type, "shared")) {
                if (!c.formula.text.isEmpty()) {
                    drop = depends(c.formula);
                    m_shared.insert(c.group, drop);
                } else {
                    drop = m_shared.value(c.group, true); // a group whose formula was not seen may depend
                }
            } else {
                // A data table calculates the formulas of its own sheet, which is one with
                // formulas that may depend.
                drop = is(type, "dataTable") || depends(c.formula);
            }
        } else {
            drop = m_areas.holds(c.row, c.column);
        }
        if (!drop || (c.values.empty() && c.described.empty()))
            return;
        std::vector<std::pair<qint64, qint64>>& spans = m_spans;
        spans.assign(c.values.begin(), c.values.end());
        spans.insert(spans.end(), c.described.begin(), c.described.end());
        std::sort(spans.begin(), spans.end());
        out.append(in.bytes(m_copied, c.from));
        qint64 from = c.from;
        for (const auto& [begin, end] : spans) {
            out.append(in.bytes(from, begin));
            from = end;
        }
        out.append(in.bytes(from, c.to));
        m_copied = c.to;
        m_edited = true;
    }

    // Judged once for a run of formulas of the same text.
    bool depends(const Formula& formula)
    {
        if (formula.serial != m_judged) {
            m_dependent = m_depends(formula.text);
            m_judged = formula.serial;
        }
        return m_dependent;
    }

    std::function<bool(const QString&)> m_depends;
    qint64 m_judged = -1; // the serial of the text judged last
    bool m_dependent = false;
    CellReader m_cells;
    ArrayAreas m_areas;               // of the array formulas and data tables that may depend
    QHash<QByteArray, bool> m_shared; // shared formula group -> whether it may depend
    std::vector<std::pair<qint64, qint64>> m_spans; // of the cell being edited
    qint64 m_copied = 0;
    bool m_edited = false;
};

// Messages of the reading and writing of a sheet, naming the workbook as `shown`.
struct Texts {
    QString shown;
    QString heldTooLong(const QString& part) const
    {
        return QStringLiteral("工作簿“%1”中的“%2”有一处内容过长（超过 %3 MB），不能写入。").arg(shown, part).arg(kHeldLimit >> 20);
    }
    QString tooManyAreas(const QString& part) const
    {
        return QStringLiteral("工作簿“%1”中的“%2”有过多的数组公式和模拟运算表（超过 %3 个），不能写入。")
            .arg(shown, part)
            .arg(kAreaLimit);
    }
    // Why the part of the sheet `sheet` was not read on: the reader's reason, or a formula or
    // cell too long.
    QString stopped(const XmlScanner& in, bool tooLong, const QString& part, const QString& sheet) const
    {
        return tooLong ? heldTooLong(part) : xmlRefusal(in.problem(), shown, part, sheet);
    }
    QString areasTooCostly(const QString& part) const
    {
        return QStringLiteral("工作簿“%1”中的“%2”的行未按先后排列，数组公式又过多，不能写入。").arg(shown, part);
    }
};

// Reads `part` a piece at a time into `in`, `take` reading what it holds after each piece and
// once the part has ended; what it returns, if not empty, stops the reading and is the answer.
// What `in` holds is bounded by kHeldLimit. Empty, or why the part cannot be read; `budget`
// counts down the bytes unpacked.
template <typename Take>
QString readPart(const Package& package, const Texts& texts, const QString& part, long long* budget, long long limit,
                 XmlScanner& in, Take take)
{
    bool over = false;
    bool tooLong = false;
    QString stopped;
    const bool read = package.readChunks(part, [&](const char* data, long long size) {
        if (budget) {
            *budget -= size;
            if (*budget < 0) {
                over = true;
                return false;
            }
        }
        in.feed(QByteArrayView(data, static_cast<qsizetype>(size)));
        stopped = take();
        if (stopped.isEmpty() && in.held() > kHeldLimit)
            tooLong = true;
        return stopped.isEmpty() && !tooLong;
    });
    if (read && !over && !tooLong && stopped.isEmpty()) {
        in.finish();
        stopped = take();
    }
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
                XmlReader in(*table);
                bool hasName = false;
                while (in.next()) {
                    if (!in.isStart())
                        continue;
                    for (const char* attribute : {"name", "displayName"}) {
                        const QString name = in.attribute(attribute);
                        if (!name.isEmpty()) {
                            dependencies.addTable(name, static_cast<int>(k));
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
    std::vector<bool> holdsAreas(sheets.size(), false); // array formulas or data tables
    // Their areas, each with what its formula reads, as the formulas are found: most sheets
    // need not be read once more for them. Past a bound on what is held, a sheet's areas are
    // read again once it is known which may depend (AreaCollector).
    std::vector<std::optional<FoundAreas>> foundAreas(sheets.size());
    size_t areasHeld = 0;
    for (const auto& entry : parts) {
        const int sheet = entry.first;
        const QString& part = entry.second;
        QString e;
        // Passed over but for its formulas, or, when that cannot tell them, read again whole.
        for (const bool passOver : {true, false}) {
            XmlScanner in;
            FormulaFinder finder(passOver);
            to.clear();
            size_t unique = 0; // what `to` held when it was last made unique
            FoundAreas areas;
            bool areasKept = true;
            qint64 readText = -1; // the serial of the text last read on into `to`
            const auto found = [&](const Formula& formula) {
                if (!named) {
                    if (QString refused = readNames(); !refused.isEmpty()) {
                        e = refused;
                        return false;
                    }
                }
                holdsFormulas[static_cast<size_t>(sheet)] = true;
                const QByteArray& type = formula.type;
                if (is(type, "array") || is(type, "dataTable"))
                    holdsAreas[static_cast<size_t>(sheet)] = true;
                // A data table calculates its sheet's formulas; a formula of a shared group
                // other than the first has none of its own.
                const size_t from = to.size();
                if (is(type, "dataTable")) {
                    to.push_back(sheet);
                } else if (!formula.text.isEmpty()) {
                    // The same text again adds nothing to what the sheet reads; an area's
                    // nodes are its own.
                    if (formula.serial != readText || is(type, "array"))
                        dependencies.readOn(formula.text, sheet, to);
                    readText = formula.serial;
                }
                if (areasKept && (is(type, "array") || is(type, "dataTable"))) {
                    if (const auto area = areaOf(formula.ref)) {
                        const size_t start = areas.nodes.size();
                        areas.nodes.insert(areas.nodes.end(), to.begin() + static_cast<std::ptrdiff_t>(from), to.end());
                        std::sort(areas.nodes.begin() + static_cast<std::ptrdiff_t>(start), areas.nodes.end());
                        areas.nodes.erase(std::unique(areas.nodes.begin() + static_cast<std::ptrdiff_t>(start), areas.nodes.end()),
                                          areas.nodes.end());
                        areas.areas.push_back(*area);
                        areas.ends.push_back(areas.nodes.size());
                        if (areasHeld + areas.areas.size() > kAreaLimit
                            || areas.nodes.size() > kFoundAreaNodesLimit) {
                            areasKept = false;
                            areas = {};
                        }
                    }
                }
                // A sheet of many formulas reads few things, made unique each time their list
                // has doubled: a sheet that reads thousands of names sorts it a few times, not
                // once for every formula after them.
                if (to.size() > std::max<size_t>(4096, 2 * unique)) {
                    std::sort(to.begin(), to.end());
                    to.erase(std::unique(to.begin(), to.end()), to.end());
                    unique = to.size();
                }
                return true;
            };
            const QString read = readPart(package, texts, part, &budget, scanLimit, in, [&]() -> QString {
                if (finder.take(in, found))
                    return {};
                return !e.isEmpty() ? e : texts.stopped(in, finder.tooLong(), part, sheets[size_t(sheet)].name);
            });
            if (!passOver || in.problem() != XmlScanner::Problem::CannotPassOver) {
                e = read;
                if (areasKept) {
                    areasHeld += areas.areas.size();
                    foundAreas[static_cast<size_t>(sheet)] = std::move(areas);
                }
                break;
            }
        }
        if (!e.isEmpty())
            return e;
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
    for (const auto& entry : parts) {
        const int sheet = entry.first;
        const QString& part = entry.second;
        if (!holdsFormulas[static_cast<size_t>(sheet)] || !dependencies.tainted(sheet))
            continue;
        std::vector<int> read;
        const auto depends = [&dependencies, &read, sheet](const QString& formula) {
            read.clear();
            dependencies.readOn(formula, sheet, read);
            return dependencies.anyTainted(read);
        };
        // The areas whose other cells lose their results, known before the first of them.
        std::vector<Area> areas;
        if (const auto& found = foundAreas[static_cast<size_t>(sheet)]) {
            std::vector<int> nodes;
            for (size_t k = 0; k < found->areas.size(); ++k) {
                const auto first = found->nodes.begin() + static_cast<std::ptrdiff_t>(k == 0 ? 0 : found->ends[k - 1]);
                nodes.assign(first, found->nodes.begin() + static_cast<std::ptrdiff_t>(found->ends[k]));
                if (dependencies.anyTainted(nodes))
                    areas.push_back(found->areas[k]);
            }
        } else if (holdsAreas[static_cast<size_t>(sheet)]) {
            XmlScanner in;
            AreaCollector collector(depends);
            const QString e = readPart(package, texts, part, nullptr, scanLimit, in, [&]() -> QString {
                if (collector.take(in))
                    return {};
                return collector.tooMany() ? texts.tooManyAreas(part)
                                           : texts.stopped(in, collector.tooLong(), part, sheets[size_t(sheet)].name);
            });
            if (!e.isEmpty())
                return e;
            areas = collector.takeAreas();
        }
        ResultDropper dropper(depends, std::move(areas));
        QFile file;
        if (QString e = openSheetPartFile(file); !e.isEmpty())
            return QStringLiteral("无法写入工作簿“%1”：无法在临时文件夹“%2”中创建文件（%3）。")
                .arg(shown, QDir::toNativeSeparators(temporaryFolder()), e);
        PieceWriter out(file);
        // The reader refuses a sheet that is not XML, to its end, before anything is written;
        // what it read is copied but for whole elements and attributes of cells, which leaves
        // XML as it was. It is not read again through another reader, which cost four times
        // what the rest of this pass does.
        XmlScanner in;
        const QString e = readPart(package, texts, part, nullptr, scanLimit, in, [&]() -> QString {
            const bool taken = dropper.take(in, out.bytes());
            if (dropper.exhausted())
                return texts.areasTooCostly(part);
            if (!taken)
                return texts.stopped(in, dropper.tooLong(), part, sheets[size_t(sheet)].name);
            out.piece();
            if (out.failed())
                return temporaryFileFailure(shown, out.finish());
            return {};
        });
        if (!e.isEmpty())
            return e;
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
