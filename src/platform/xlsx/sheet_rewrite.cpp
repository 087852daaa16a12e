#include "platform/xlsx/sheet_rewrite.h"

#include "platform/xlsx/package.h"
#include "platform/xlsx/xml_edit.h"
#include "platform/xlsx/xml_read.h"
#include "platform/xlsx/xml_scan.h"

#include <QHash>
#include <QIODevice>
#include <QXmlStreamWriter>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

namespace xlsx::detail {

namespace {

// What a sheet holds besides its cells: its views, columns, page setup, and the merges,
// conditional formats, validations and hyperlinks of its cells, each a few dozen bytes. A large
// list with tens of thousands of hyperlinks or merges holds some MB of them. Past this bound the
// sheet is refused rather than held; its cells, the bulk of it, are passed over and never held.
constexpr long long kSheetMarkupLimit = 32LL << 20;
// What is held is then read again and written, element by element: 45 ns a byte of hyperlinks,
// some 85 of elements of a few bytes, against some 22 for a sheet whose formulas lose their
// results, read twice and rewritten. Each byte of it counts this many more times against the
// bound on what the whole workbook unpacks to (package.h), so that a list holding the most
// markup taken (kSheetMarkupLimit) is still written whatever it packs to, as long as its part
// keeps to the ratio a part may unpack to.
constexpr long long kHeldMarkupCharge = 2;

// The worksheet's elements in the order the file format requires them.
constexpr std::array<QStringView, 39> kWorksheetOrder = {u"sheetPr",
                                                         u"dimension",
                                                         u"sheetViews",
                                                         u"sheetFormatPr",
                                                         u"cols",
                                                         u"sheetData",
                                                         u"sheetCalcPr",
                                                         u"sheetProtection",
                                                         u"protectedRanges",
                                                         u"scenarios",
                                                         u"autoFilter",
                                                         u"sortState",
                                                         u"dataConsolidate",
                                                         u"customSheetViews",
                                                         u"mergeCells",
                                                         u"phoneticPr",
                                                         u"conditionalFormatting",
                                                         u"dataValidations",
                                                         u"hyperlinks",
                                                         u"printOptions",
                                                         u"pageMargins",
                                                         u"pageSetup",
                                                         u"headerFooter",
                                                         u"rowBreaks",
                                                         u"colBreaks",
                                                         u"customProperties",
                                                         u"cellWatches",
                                                         u"ignoredErrors",
                                                         u"smartTags",
                                                         u"drawing",
                                                         u"legacyDrawing",
                                                         u"legacyDrawingHF",
                                                         u"drawingHF",
                                                         u"picture",
                                                         u"oleObjects",
                                                         u"controls",
                                                         u"webPublishItems",
                                                         u"tableParts",
                                                         u"extLst"};

int orderOf(QStringView name)
{
    for (size_t i = 0; i < kWorksheetOrder.size(); ++i) {
        if (name == kWorksheetOrder[i])
            return static_cast<int>(i);
    }
    return -1;
}

// The elements this writer puts in, where the old part had them or at their place when it did not.
enum Slot { DimensionSlot, SheetViewsSlot, SheetFormatSlot, ColsSlot, SheetDataSlot, MergeCellsSlot, SlotCount };
constexpr std::array<QStringView, SlotCount> kSlotNames = {u"dimension", u"sheetViews", u"sheetFormatPr",
                                                           u"cols",      u"sheetData",  u"mergeCells"};

bool isRelationshipsNamespace(QStringView uri)
{
    return uri == u"http://schemas.openxmlformats.org/officeDocument/2006/relationships"
        || uri == u"http://purl.oclc.org/ooxml/officeDocument/relationships";
}

// --- The old part, its cells passed over ------------------------------------------------------

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

bool flagValue(std::string_view v)
{
    v = trimmed(v);
    return v == "1" || v == "true";
}

int intValue(std::string_view v)
{
    v = trimmed(v);
    int value = 0;
    const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), value);
    return error == std::errc() && end == v.data() + v.size() ? value : -1;
}

// Row and column of a cell reference such as "AB12"; 0 for a part that is not there.
std::pair<int, int> cellOf(std::string_view ref)
{
    // Read for every cell of an old sheet: its bytes gone through once, without a call.
    const char* p = ref.data();
    const char* e = p + ref.size();
    while (p < e && isSpace(*p))
        ++p;
    while (e > p && isSpace(e[-1]))
        --e;
    int column = 0;
    for (; p < e && quint8((*p | 0x20) - 'a') < 26; ++p)
        column = std::min(column * 26 + (*p & 0x1F), kMaxColumns + 1);
    int row = 0;
    for (; p < e && quint8(*p - '0') < 10; ++p)
        row = std::min(row * 10 + (*p - '0'), kMaxRows + 1);
    if (p != e)
        return {0, 0};
    return {row, column};
}

// Splits the old part into what it holds besides its cells (its markup, sheetData left empty)
// and what clearing the cells leaves: the properties of the rows, and how far the cells reach.
// The part is given a piece at a time, read as XML; the cells are passed over as they come.
class OldSheet {
public:
    enum class Problem { None, TooLarge, Unreadable, Namespaces };

    bool feed(const char* data, long long size)
    {
        m_in.feed(QByteArrayView(data, qsizetype(size)));
        read();
        return check();
    }
    bool finish()
    {
        m_in.finish();
        read();
        if (!m_sorted) {
            std::stable_sort(m_rows.begin(), m_rows.end(),
                             [](const RowProperties& a, const RowProperties& b) { return a.row < b.row; });
            m_rows.erase(std::unique(m_rows.begin(), m_rows.end(),
                                     [](const RowProperties& a, const RowProperties& b) { return a.row == b.row; }),
                         m_rows.end());
        }
        return m_problem == Problem::None;
    }

    Problem problem() const { return m_problem; }
    // Why the part cannot be read, as the user reads it, when problem() is Unreadable.
    QString refusal(const QString& shown, const QString& part, const QString& sheet) const
    {
        return xmlRefusal(m_in.problem(), shown, part, sheet);
    }
    const QByteArray& markup() const { return m_markup; }
    const std::vector<RowProperties>& rows() const { return m_rows; }
    // The cleared block: from A1 to the last row and column any cell took; nullopt without cells.
    std::optional<Range> cells() const
    {
        if (m_lastRow == 0 || m_lastColumn == 0)
            return std::nullopt;
        return Range{1, 1, int(std::min<long long>(m_lastRow, kMaxRows)),
                     int(std::min<long long>(m_lastColumn, kMaxColumns))};
    }

private:
    enum class Phase { Head, Cells, Tail };

    bool check()
    {
        if (m_problem == Problem::None && m_markup.size() + m_in.held() > kSheetMarkupLimit)
            m_problem = Problem::TooLarge;
        return m_problem == Problem::None;
    }

    void read()
    {
        while (m_problem == Problem::None) {
            const XmlScanner::Token token = m_in.next();
            if (token == XmlScanner::Token::More || token == XmlScanner::Token::End)
                break;
            if (token == XmlScanner::Token::Failed) {
                m_problem = Problem::Unreadable;
                break;
            }
            if (m_phase != Phase::Cells)
                keep(token);
            else
                cells(token);
            m_in.release(m_in.tokenEnd());
        }
    }

    // Markup before and after the cells, kept.
    void keep(XmlScanner::Token token)
    {
        const bool start = token == XmlScanner::Token::StartTag || token == XmlScanner::Token::EmptyTag;
        // What is kept is read again by the XML writer's reader, which tells the worksheet's
        // elements, and those in them that it reads, by their prefix: one that gives the
        // worksheet's namespace another prefix, or its prefix another namespace, would be
        // misread there. What extensions hold is copied as it is.
        const QByteArrayView prefix = m_in.name().first(m_in.name().size() - m_in.localName().size());
        if (start && m_in.depth() == 1) {
            m_prefix = prefix.toByteArray();
        } else if (start) {
            if (m_in.depth() == 2)
                m_extension = !m_in.own() || m_in.localName() == "extLst";
            if (m_in.own() != (prefix == m_prefix) && (m_in.depth() == 2 || !m_extension))
                m_problem = Problem::Namespaces;
        }
        m_markup.append(m_in.token());
        if (start && m_phase == Phase::Head && m_in.depth() == 2 && m_in.own() && m_in.localName() == "sheetData")
            m_phase = token == XmlScanner::Token::EmptyTag ? Phase::Tail : Phase::Cells;
    }

    // Among the cells only the rows' and cells' start tags, and sheetData's end, are looked at:
    // the rest, most of a sheet's tokens, its cells' values and ends, goes by at once.
    void cells(XmlScanner::Token token)
    {
        if (token == XmlScanner::Token::StartTag || token == XmlScanner::Token::EmptyTag) {
            if (m_in.depth() > 4 || !m_in.own())
                return;
            const QByteArrayView local = m_in.localName();
            if (m_in.depth() == 3 && local.size() == 3 && local == "row")
                row();
            else if (m_in.depth() == 4 && local.size() == 1 && local.front() == 'c')
                cellPlace();
        } else if (token == XmlScanner::Token::EndTag && m_in.depth() == 2) { // sheetData's own end
            m_markup.append(m_in.token());
            m_phase = Phase::Tail;
        }
    }

    void row()
    {
        RowProperties properties;
        // Counted on to one past the last row, never further: billions of rows without their
        // numbers would take the count past what it holds.
        long long number = std::min<long long>(m_row, kMaxRows) + 1;
        bool heightGiven = false;
        for (qsizetype i = 0; i < m_in.attributeCount(); ++i) {
            const XmlScanner::Attribute a = m_in.attribute(i);
            const std::string_view name(a.name.data(), size_t(a.name.size()));
            const QByteArrayView v = XmlScanner::value(a.raw, m_scratch);
            const std::string_view value(v.data(), size_t(v.size()));
            if (name == "r") {
                number = intValue(value);
            } else if (name == "ht") {
                const std::string_view t = trimmed(value);
                const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), properties.height);
                heightGiven = error == std::errc() && end == t.data() + t.size() && properties.height >= 0
                           && properties.height <= 409.5;
            } else if (name == "customHeight") {
                properties.customHeight = flagValue(value);
            } else if (name == "hidden") {
                properties.hidden = flagValue(value);
            } else if (name == "outlineLevel") {
                properties.outlineLevel = quint8(std::clamp(intValue(value), 0, 7));
            } else if (name == "collapsed") {
                properties.collapsed = flagValue(value);
            }
        }
        m_row = number;
        m_column = 0;
        if (number < 1 || number > kMaxRows)
            return;
        properties.row = int(number);
        properties.customHeight = properties.customHeight && heightGiven;
        if (!properties.customHeight && !properties.hidden && properties.outlineLevel == 0 && !properties.collapsed)
            return;
        m_sorted = m_sorted && (m_rows.empty() || m_rows.back().row < properties.row);
        m_rows.push_back(properties);
    }

    void cellPlace()
    {
        long long row = m_row;
        long long column = std::min<long long>(m_column, kMaxColumns) + 1; // as the rows are
        // Its place stands first of its attributes, as every writer puts it.
        XmlScanner::Attribute r;
        for (qsizetype i = 0; i < m_in.attributeCount() && !r; ++i) {
            const XmlScanner::Attribute a = m_in.attribute(i);
            if (a.name.size() == 1 && a.name.front() == 'r')
                r = a;
        }
        if (r) {
            // Read as written first: a place that reads so needs no decoding, as neither a
            // reference nor a blank but those trimmed stands in it.
            auto [cellRow, cellColumn] = cellOf(std::string_view(r.raw.data(), size_t(r.raw.size())));
            if (cellRow == 0 && cellColumn == 0) {
                const QByteArrayView v = XmlScanner::value(r.raw, m_scratch);
                std::tie(cellRow, cellColumn) = cellOf(std::string_view(v.data(), size_t(v.size())));
            }
            if (cellRow > 0)
                row = cellRow;
            if (cellColumn > 0)
                column = cellColumn;
        }
        m_column = column;
        if (row >= 1 && column >= 1) {
            m_lastRow = std::max(m_lastRow, row);
            m_lastColumn = std::max(m_lastColumn, column);
        }
    }

    XmlScanner m_in;
    Phase m_phase = Phase::Head;
    Problem m_problem = Problem::None;
    QByteArray m_markup;
    QByteArray m_prefix;      // of the root element
    bool m_extension = false; // within an extension, or another namespace's element
    QByteArray m_scratch;
    // Counted past the largest a sheet has, they stop one past it.
    long long m_row = 0;
    long long m_column = 0;
    long long m_lastRow = 0;
    long long m_lastColumn = 0;
    std::vector<RowProperties> m_rows;
    bool m_sorted = true;
};

// --- Ranges and the formulas read relative to them --------------------------------------------

std::optional<Range> parseRange(QStringView text)
{
    const auto colon = text.indexOf(u':');
    const QByteArray first = (colon < 0 ? text : text.left(colon)).toLatin1();
    const QByteArray second = colon < 0 ? first : text.mid(colon + 1).toLatin1();
    auto [r1, c1] = cellOf(std::string_view(first.constData(), size_t(first.size())));
    auto [r2, c2] = cellOf(std::string_view(second.constData(), size_t(second.size())));
    // Whole columns ("A:C") and whole rows ("2:5").
    if (r1 == 0 && r2 == 0 && c1 > 0 && c2 > 0) {
        r1 = 1;
        r2 = kMaxRows;
    } else if (c1 == 0 && c2 == 0 && r1 > 0 && r2 > 0) {
        c1 = 1;
        c2 = kMaxColumns;
    }
    if (r1 < 1 || c1 < 1 || r2 < 1 || c2 < 1 || r1 > kMaxRows || r2 > kMaxRows || c1 > kMaxColumns || c2 > kMaxColumns)
        return std::nullopt;
    return Range{std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
}

std::optional<std::vector<Range>> parseRanges(QStringView sqref)
{
    std::vector<Range> ranges;
    for (const QStringView piece : sqref.split(u' ', Qt::SkipEmptyParts)) {
        const auto range = parseRange(piece);
        if (!range)
            return std::nullopt;
        ranges.push_back(*range);
    }
    if (ranges.empty())
        return std::nullopt;
    return ranges;
}

QString rangesText(const std::vector<Range>& ranges)
{
    QStringList names;
    for (const Range& r : ranges)
        names.append(rangeName(r));
    return names.join(u' ');
}

// What an entry on the ranges of `sqref` keeps once `cleared` is cleared.
struct Trim {
    enum Kind { Untouched, Trimmed, Gone, Unreadable } kind = Untouched;
    std::vector<Range> left; // when Trimmed
};

Trim trim(QStringView sqref, const std::optional<Range>& cleared)
{
    const auto ranges = parseRanges(sqref);
    if (!ranges)
        return {Trim::Unreadable, {}};
    if (!cleared)
        return {};
    Trim result;
    bool touched = false;
    for (const Range& r : *ranges) {
        if (!r.intersects(*cleared)) {
            result.left.push_back(r);
            continue;
        }
        touched = true;
        const Range& c = *cleared;
        if (r.firstRow < c.firstRow)
            result.left.push_back({r.firstRow, r.firstColumn, c.firstRow - 1, r.lastColumn});
        const int top = std::max(r.firstRow, c.firstRow);
        const int bottom = std::min(r.lastRow, c.lastRow);
        if (r.firstColumn < c.firstColumn)
            result.left.push_back({top, r.firstColumn, bottom, c.firstColumn - 1});
        if (r.lastColumn > c.lastColumn)
            result.left.push_back({top, c.lastColumn + 1, bottom, r.lastColumn});
        if (r.lastRow > c.lastRow)
            result.left.push_back({c.lastRow + 1, r.firstColumn, r.lastRow, r.lastColumn});
    }
    if (!touched)
        return {};
    result.kind = result.left.empty() ? Trim::Gone : Trim::Trimmed;
    return result;
}

bool isNameCharacter(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'\\' || c == u'$'; }

bool isAsciiLetters(QStringView s)
{
    return !s.isEmpty()
        && std::all_of(s.begin(), s.end(), [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); });
}

bool isDigits(QStringView s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Whether a token of a formula, as written, is an absolute reference: "$B$3", or "$B" and "$3"
// beside a colon.
bool isAbsolute(QStringView token, bool besideColon)
{
    if (!token.startsWith(u'$'))
        return false;
    const QStringView rest = token.mid(1);
    const auto dollar = rest.indexOf(u'$');
    if (dollar < 0)
        return besideColon && ((rest.size() <= 3 && isAsciiLetters(rest)) || isDigits(rest));
    const QStringView column = rest.left(dollar);
    return column.size() <= 3 && isAsciiLetters(column) && isDigits(rest.mid(dollar + 1));
}

// Whether the formula means the same wherever its entry's ranges start: it reads no cell relative
// to them. A formula of a conditional format or a validation is read from the top-left cell of
// its ranges, so that "A1>5" on B2:B9 tests B2 in B2 and B3 in B3; trimming the ranges would move
// that cell and have the formula test other cells. Numbers, texts, absolute references,
// functions, TRUE and FALSE and error values are the same anywhere. A defined name may hold a
// relative reference, and a table's "this row" is one; they count as relative.
bool sameAnywhere(QStringView formula)
{
    const qsizetype n = formula.size();
    const auto nextNonSpace = [&](qsizetype i) {
        while (i < n && formula[i].isSpace())
            ++i;
        return i < n ? formula[i] : QChar();
    };
    const auto previousNonSpace = [&](qsizetype i) {
        while (i > 0 && formula[i - 1].isSpace())
            --i;
        return i > 0 ? formula[i - 1] : QChar();
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = formula[i];
        if (c == u'"' || c == u'\'') { // a text, or a quoted sheet name
            for (++i; i < n; ++i) {
                if (formula[i] == c) {
                    if (i + 1 < n && formula[i + 1] == c) {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
            ++i;
            continue;
        }
        if (c == u'[')
            return false; // a table's columns or another workbook's sheet
        if (c == u'#') {  // an error value
            for (++i;
                 i < n && (formula[i].isLetterOrNumber() || formula[i] == u'/' || formula[i] == u'!' || formula[i] == u'?');
                 ++i) {
            }
            continue;
        }
        if (!isNameCharacter(c)) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && isNameCharacter(formula[i]))
            ++i;
        QStringView token = formula.mid(start, i - start);
        // An exponent's sign: "1E+5".
        if ((token.endsWith(u'E') || token.endsWith(u'e')) && token.front().isDigit() && i < n
            && (formula[i] == u'+' || formula[i] == u'-')) {
            for (++i; i < n && formula[i].isDigit(); ++i) {
            }
            token = formula.mid(start, i - start);
        }
        const QChar next = nextNonSpace(i);
        if (next == u'(' || next == u'!')
            continue; // a function, or a sheet's name
        const bool besideColon = next == u':' || previousNonSpace(start) == u':';
        if (token.front().isDigit() || token.front() == u'.') {
            if (besideColon)
                return false; // rows, "2:5"
            continue;         // a number
        }
        if (token.compare(u"TRUE", Qt::CaseInsensitive) == 0 || token.compare(u"FALSE", Qt::CaseInsensitive) == 0)
            continue;
        if (!isAbsolute(token, besideColon))
            return false;
    }
    return true;
}

// --- Writing ------------------------------------------------------------------------------------

// The XML writer's way into the pieces of the part.
class PieceDevice final : public QIODevice {
public:
    explicit PieceDevice(PieceWriter& pieces) : m_pieces(pieces) { open(QIODevice::WriteOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        m_pieces.bytes().append(data, size);
        m_pieces.piece();
        return size;
    }

private:
    PieceWriter& m_pieces;
};

struct OldColumn {
    int min = 0;
    int max = 0;
    std::vector<std::pair<QString, QString>> attributes; // but min and max
};

class Rewriter {
public:
    Rewriter(const Sheet& sheet, const std::vector<int>& xfOfStyle, const SheetRewriteLinks& links, const OldSheet& old,
             PieceWriter& pieces)
        : m_sheet(sheet), m_xfOfStyle(xfOfStyle), m_links(links), m_old(old), m_pieces(pieces), m_device(pieces),
          m_out(&m_device), m_cleared(old.cells())
    {
    }

    // Reads the old markup through once: whether it is the XML of a worksheet, its prefixes, its
    // columns, and the relationships each id is used by.
    bool survey()
    {
        XmlReader in(m_old.markup());
        QString section;
        while (in.next()) {
            if (!in.isStart())
                continue;
            const int depth = in.depth();
            const QString name = utf8Text(in.qualifiedName());
            for (qsizetype i = 0; i < in.attributeCount(); ++i) {
                const QByteArrayView q = in.attributeName(i);
                if (q.startsWith("xmlns:") && isRelationshipsNamespace(in.attributeValue(i)))
                    m_relationshipPrefixes.insert(utf8Text(q.sliced(6)) + u':');
            }
            if (depth == 1) {
                if (localName(name) != u"worksheet")
                    return false;
                m_prefix = prefixOf(name);
                m_rootSeen = true;
                const QByteArray declaration = m_prefix.isEmpty() ? QByteArray("xmlns")
                                                                  : "xmlns:" + m_prefix.chopped(1).toUtf8();
                m_namespace = in.attribute(declaration);
                continue;
            }
            if (depth == 2)
                section = prefixOf(name) == m_prefix ? localName(name).toString() : QString();
            if (depth == 2 && !section.isEmpty())
                m_present.insert(section);
            if (depth == 2 && section == u"autoFilter")
                filterInTheWay(in);
            if (depth == 3 && section == u"cols" && localName(name) == u"col")
                readColumn(in);
            if (depth == 3 && section == u"mergeCells" && localName(name) == u"mergeCell")
                readMerge(in);
            if (depth == 2 && section == u"sheetProtection")
                readProtection(in);
            if (depth >= 2)
                countLinks(in, 1);
        }
        if (in.failed() || !m_rootSeen)
            return false;
        std::sort(m_oldColumns.begin(), m_oldColumns.end(),
                  [](const OldColumn& a, const OldColumn& b) { return a.min < b.min; });
        int reached = 0;
        for (OldColumn& c : m_oldColumns) { // overlapping entries, which Excel refuses, go back to one each
            c.min = std::max(c.min, reached + 1);
            reached = std::max(reached, c.max);
        }
        std::erase_if(m_oldColumns, [](const OldColumn& c) { return c.min > c.max; });
        return true;
    }

    // Writes the new part, until the file refuses a piece. What it keeps of the old markup is
    // copied as it came; what it changes, and its own elements, are written anew.
    void write(const QString& fallbackNamespace)
    {
        if (m_namespace.isEmpty())
            m_namespace = fallbackNamespace;
        XmlReader in(m_old.markup());
        while (!m_pieces.failed() && in.next()) {
            const int depth = in.depth();
            if (in.isStart() && depth == 2) {
                element(in);
            } else if (in.isStart() && depth == 1 && in.isEmptyElement()) {
                copy(in.token().chopped(2)); // its "/>": what the sheet holds goes into it
                copy(">");
            } else if (in.isEnd() && depth == 1) {
                insertUpTo(INT_MAX);
                copy(in.isEmptyElement() ? "</" + in.qualifiedName().toByteArray() + '>' : in.token().toByteArray());
            } else {
                copy(in.token());
            }
        }
        settle();
    }

    // Whether the sheet is protected against changes; nullopt when its protection says neither.
    std::optional<bool> isProtected() const { return m_protected; }
    const std::optional<Range>& cleared() const { return m_cleared; }
    // The table that would overlap the sheet's own filter once it follows the list, and the
    // filter's range; empty for none.
    std::pair<QString, QString> tableOverFilter() const { return m_tableOverFilter; }

    QSet<QString> unusedLinks() const
    {
        QSet<QString> unused;
        for (const QString& id : m_droppedLinks) {
            if (m_linkUses.value(id) <= 0)
                unused.insert(id);
        }
        return unused;
    }

private:
    // Closes a start tag the XML writer holds open, before bytes are put after it.
    void settle() { m_out.writeCharacters(QString()); }

    // Bytes of the old markup, as they came.
    void copy(QByteArrayView bytes)
    {
        settle();
        m_pieces.bytes().append(bytes);
        m_pieces.piece();
    }

    // The element the reader stands on the start of, whole; the reader is left on its end.
    void copyElement(XmlReader& in)
    {
        const qint64 from = in.tokenStart();
        in.skipElement();
        copy(in.bytes(from, in.tokenEnd()));
    }

    void readColumn(const XmlReader& in)
    {
        OldColumn column;
        bool minOk = false;
        bool maxOk = false;
        for (qsizetype i = 0; i < in.attributeCount(); ++i) {
            const QByteArrayView q = in.attributeName(i);
            if (q == "min")
                column.min = in.attributeValue(i).toInt(&minOk);
            else if (q == "max")
                column.max = in.attributeValue(i).toInt(&maxOk);
            else
                column.attributes.emplace_back(utf8Text(q), in.attributeValue(i));
        }
        // An entry without its columns says nothing that can be kept.
        if (minOk && maxOk && column.min >= 1 && column.max <= kMaxColumns && column.min <= column.max)
            m_oldColumns.push_back(std::move(column));
    }

    // A sheet has one filter of its own; any more would cost a look through the tables each.
    void filterInTheWay(const XmlReader& in)
    {
        if (std::exchange(m_filterSeen, true))
            return;
        const auto range = parseRange(in.attribute("ref"));
        for (const auto& [table, moved] : m_links.movedTables) {
            if (range && range->intersects(moved)) {
                m_tableOverFilter = {table, rangeName(*range)};
                return;
            }
        }
    }

    // A merged block counts as the cells it covers, which Excel's used range takes in whether
    // or not the file lists each of them.
    void readMerge(const XmlReader& in)
    {
        const auto range = parseRange(in.attribute("ref"));
        if (!range)
            return;
        const Range reach = m_cleared.value_or(Range{1, 1, 1, 1});
        m_cleared = Range{1, 1, std::max(reach.lastRow, range->lastRow), std::max(reach.lastColumn, range->lastColumn)};
    }

    // The sheet is protected when its protection says so of the sheet; the other flags only say
    // what a protected sheet still lets the user do.
    void readProtection(const XmlReader& in)
    {
        if (!in.hasAttribute("sheet") || m_protected == true)
            return;
        const std::optional<bool> on = booleanValue(in.attribute("sheet"));
        if (!on || *on)
            m_protected = on;
    }

    // Whether the attribute's prefix is one of the relationships' namespace.
    bool isLink(QByteArrayView attribute) const
    {
        const qsizetype colon = attribute.indexOf(':');
        return colon > 0 && m_relationshipPrefixes.contains(utf8Text(attribute.first(colon + 1)));
    }

    void countLinks(const XmlReader& in, int change)
    {
        for (qsizetype i = 0; i < in.attributeCount(); ++i) {
            if (isLink(in.attributeName(i)))
                m_linkUses[in.attributeValue(i)] += change;
        }
    }

    // What the dropped element used of the relationships no longer counts.
    void dropLinks(const XmlReader& in)
    {
        countLinks(in, -1);
        for (qsizetype i = 0; i < in.attributeCount(); ++i) {
            if (isLink(in.attributeName(i)))
                m_droppedLinks.insert(in.attributeValue(i));
        }
    }

    QString name(QStringView local) const { return m_prefix + local.toString(); }

    void element(XmlReader& in)
    {
        const QString qualified = utf8Text(in.qualifiedName());
        const bool own = prefixOf(qualified) == m_prefix;
        const QString local = localName(qualified).toString();
        const int order = own ? orderOf(local) : -1;
        if (order < 0) { // another namespace's, or one the format does not know: where it stands
            copyElement(in);
            return;
        }
        insertUpTo(order);
        for (int slot = 0; slot < SlotCount; ++slot) {
            if (local != kSlotNames[size_t(slot)])
                continue;
            if (slot == SheetViewsSlot || slot == SheetFormatSlot) {
                if (m_written[size_t(slot)]) // one was put in before it, as it stood out of order
                    in.skipElement();
                else
                    copyElement(in);
                m_written[size_t(slot)] = true;
                return;
            }
            in.skipElement();
            if (!m_written[size_t(slot)])
                writeSlot(Slot(slot));
            return;
        }
        if (local == u"conditionalFormatting")
            conditionalFormatting(in);
        else if (local == u"dataValidations")
            entries(in, "dataValidation", true);
        else if (local == u"ignoredErrors")
            entries(in, "ignoredError", false);
        else if (local == u"hyperlinks")
            hyperlinks(in);
        else if (local == u"legacyDrawing")
            legacyDrawing(in);
        else
            copyElement(in);
    }

    // Puts in the elements of ours that stand before the element of place `order` and are not
    // there yet.
    void insertUpTo(int order)
    {
        for (int slot = 0; slot < SlotCount; ++slot) {
            const QStringView slotName = kSlotNames[size_t(slot)];
            if (m_written[size_t(slot)] || orderOf(slotName) >= order)
                continue;
            if ((slot == SheetViewsSlot || slot == SheetFormatSlot) && m_present.contains(slotName.toString()))
                continue; // the old one comes later
            writeSlot(Slot(slot));
        }
    }

    void writeSlot(Slot slot)
    {
        m_written[size_t(slot)] = true;
        switch (slot) {
        case DimensionSlot:
            m_out.writeEmptyElement(name(u"dimension"));
            m_out.writeAttribute(QStringLiteral("ref"), dimensionOf(m_sheet, m_links.texts));
            break;
        case SheetViewsSlot:
            m_out.writeStartElement(name(u"sheetViews"));
            m_out.writeEmptyElement(name(u"sheetView"));
            m_out.writeAttribute(QStringLiteral("workbookViewId"), QStringLiteral("0"));
            m_out.writeEndElement();
            break;
        case SheetFormatSlot:
            m_out.writeEmptyElement(name(u"sheetFormatPr"));
            m_out.writeAttribute(QStringLiteral("defaultRowHeight"), QStringLiteral("15"));
            break;
        case ColsSlot: writeColumns(); break;
        case SheetDataSlot:
            settle();
            appendSheetData(m_pieces, m_sheet, m_xfOfStyle, m_old.rows(), m_links.texts,
                            m_prefix.isEmpty() ? QString() : m_namespace);
            break;
        case MergeCellsSlot:
            if (m_sheet.merges().empty())
                break;
            m_out.writeStartElement(name(u"mergeCells"));
            m_out.writeAttribute(QStringLiteral("count"), QString::number(m_sheet.merges().size()));
            for (const Range& m : m_sheet.merges()) {
                m_out.writeEmptyElement(name(u"mergeCell"));
                m_out.writeAttribute(QStringLiteral("ref"), rangeName(m));
            }
            m_out.writeEndElement();
            break;
        case SlotCount: break;
        }
    }

    // The old entries, with the columns the export sets taking its widths: an entry that covers
    // both is split, and a set column keeps the entry's other properties (its format, its
    // outline) but shows, unless its width is 0.
    void writeColumns()
    {
        const auto widths = m_sheet.columnWidths();
        if (widths.empty() && m_oldColumns.empty())
            return;
        m_out.writeStartElement(name(u"cols"));
        const auto entry = [&](int min, int max, const std::vector<std::pair<QString, QString>>& attributes,
                               std::optional<double> width) {
            m_out.writeEmptyElement(name(u"col"));
            m_out.writeAttribute(QStringLiteral("min"), QString::number(min));
            m_out.writeAttribute(QStringLiteral("max"), QString::number(max));
            if (width)
                m_out.writeAttribute(QStringLiteral("width"), QString::fromLatin1(numberText(fileColumnWidth(*width))));
            for (const auto& [attribute, value] : attributes) {
                if (width
                    && (attribute == u"width" || attribute == u"customWidth" || attribute == u"hidden"
                        || attribute == u"bestFit"))
                    continue;
                m_out.writeAttribute(attribute, value);
            }
            if (width && *width == 0)
                m_out.writeAttribute(QStringLiteral("hidden"), QStringLiteral("1"));
            if (width)
                m_out.writeAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
        };
        size_t next = 0;
        for (const OldColumn& old : m_oldColumns) {
            for (; next < widths.size() && widths[next].first < old.min; ++next)
                entry(widths[next].first, widths[next].first, {}, widths[next].second);
            int from = old.min;
            for (; next < widths.size() && widths[next].first <= old.max; ++next) {
                if (widths[next].first > from)
                    entry(from, widths[next].first - 1, old.attributes, std::nullopt);
                entry(widths[next].first, widths[next].first, old.attributes, widths[next].second);
                from = widths[next].first + 1;
            }
            if (from <= old.max)
                entry(from, old.max, old.attributes, std::nullopt);
        }
        for (; next < widths.size(); ++next)
            entry(widths[next].first, widths[next].first, {}, widths[next].second);
        m_out.writeEndElement();
    }

    // A conditional format goes with the cells it lies on, or keeps the part of its ranges that
    // lies outside them, unless its rules read cells relative to its ranges: then it is kept
    // whole, as trimming would have the rules read other cells. Read from its start tag, where
    // the reader stands, to its end, where it is left.
    void conditionalFormatting(XmlReader& in)
    {
        const qint64 from = in.tokenStart();
        const qint64 tagEnd = in.tokenEnd();
        const int depth = in.depth();
        QString sqref;
        bool anchored = false; // a formula reads cells relative to the ranges
        for (bool first = true; first || in.next(); first = false) {
            if (in.isEnd() && in.depth() == depth)
                break;
            if (!in.isStart())
                continue;
            const QByteArrayView local = in.localName();
            if (local == "conditionalFormatting")
                sqref = in.attribute("sqref");
            else if (local == "formula")
                anchored = anchored || !sameAnywhere(in.readElementText(true));
            else if (local == "cfvo" && in.attribute("type") == u"formula")
                anchored = anchored || !sameAnywhere(in.attribute("val"));
        }
        const qint64 to = in.tokenEnd();
        const Trim t = trim(sqref, m_cleared);
        if (t.kind == Trim::Gone)
            return;
        if (t.kind == Trim::Trimmed && !anchored) {
            copy(tagWith(in.bytes(from, tagEnd), "sqref", rangesText(t.left)));
            copy(in.bytes(tagEnd, to));
        } else {
            copy(in.bytes(from, to));
        }
    }

    // The validations or ignored errors of a list: each as a conditional format. `counted`: the
    // list states how many it holds.
    void entries(XmlReader& in, QByteArrayView entryName, bool counted)
    {
        const qint64 from = in.tokenStart();
        const qint64 tagEnd = in.tokenEnd();
        const int depth = in.depth();
        struct Child {
            qint64 from, tagEnd, to;
            Trim trim;
            bool entry;
        };
        std::vector<Child> children;
        Child child{};
        bool anchored = false;
        QString sqref;
        while (in.next()) {
            if (in.isEnd() && in.depth() == depth)
                break;
            if (in.isEnd() && in.depth() == depth + 1) {
                child.trim = trim(sqref, m_cleared);
                if (child.trim.kind == Trim::Trimmed && anchored)
                    child.trim = {};
                child.to = in.tokenEnd();
                children.push_back(std::move(child));
                continue;
            }
            if (!in.isStart())
                continue;
            const QByteArrayView local = in.localName();
            if (in.depth() == depth + 1) {
                anchored = false;
                const bool entry = local == entryName && in.hasAttribute("sqref");
                sqref = entry ? in.attribute("sqref") : QString();
                child = {in.tokenStart(), in.tokenEnd(), 0, {}, entry};
            } else if (in.depth() == depth + 2 && (local == "formula1" || local == "formula2")) {
                anchored = anchored || !sameAnywhere(in.readElementText(true));
            }
        }
        const qint64 to = in.tokenEnd();
        // An entry whose ranges cannot be read is kept, as are other children (an extension
        // list); the list goes when none of its entries is left.
        qsizetype entries = 0;
        qsizetype entriesLeft = 0;
        for (const Child& c : children) {
            entries += c.entry ? 1 : 0;
            entriesLeft += c.entry && c.trim.kind != Trim::Gone ? 1 : 0;
        }
        if (entries > 0 && entriesLeft == 0)
            return;
        const QByteArrayView tag = in.bytes(from, tagEnd);
        copy(counted ? tagWith(tag, "count", QString::number(entriesLeft)) : tag.toByteArray());
        qint64 at = tagEnd;
        for (const Child& c : children) {
            copy(in.bytes(at, c.from));
            at = c.to;
            if (c.trim.kind == Trim::Gone)
                continue;
            if (c.trim.kind == Trim::Trimmed) {
                copy(tagWith(in.bytes(c.from, c.tagEnd), "sqref", rangesText(c.trim.left)));
                copy(in.bytes(c.tagEnd, c.to));
            } else {
                copy(in.bytes(c.from, c.to));
            }
        }
        copy(in.bytes(at, to));
    }

    void hyperlinks(XmlReader& in)
    {
        const std::optional<Range>& cleared = m_cleared;
        const qint64 from = in.tokenStart();
        const int depth = in.depth();
        std::vector<std::pair<qint64, qint64>> gone; // the links on the cleared cells
        bool kept = false;
        bool onCleared = false;
        qint64 linkFrom = 0;
        while (in.next()) {
            if (in.isEnd() && in.depth() == depth)
                break;
            if (in.isEnd() && in.depth() == depth + 1 && onCleared)
                gone.emplace_back(linkFrom, in.tokenEnd());
            if (!in.isStart() || in.depth() != depth + 1)
                continue;
            const auto ranges = parseRanges(in.attribute("ref"));
            onCleared = cleared && ranges && std::any_of(ranges->begin(), ranges->end(), [&](const Range& r) {
                            return r.intersects(*cleared);
                        });
            kept = kept || !onCleared;
            linkFrom = in.tokenStart();
            if (onCleared)
                dropLinks(in);
        }
        if (!kept)
            return;
        const qint64 to = in.tokenEnd();
        qint64 at = from;
        for (const auto& [linkStart, linkEnd] : gone) {
            copy(in.bytes(at, linkStart));
            at = linkEnd;
        }
        copy(in.bytes(at, to));
    }

    void legacyDrawing(XmlReader& in)
    {
        QString notes; // the drawing's relationship, when it may hold only the notes
        for (qsizetype i = 0; i < in.attributeCount(); ++i) {
            const QByteArrayView q = in.attributeName(i);
            if (isLink(q) && q.sliced(q.indexOf(':') + 1) == "id" && m_links.notesDrawings.contains(in.attributeValue(i)))
                notes = in.attributeValue(i);
        }
        if (notes.isEmpty() || noteLeft() || !m_links.holdsOnlyNotes(notes)) {
            copyElement(in);
            return;
        }
        dropLinks(in);
        in.skipElement();
    }

    // Whether a note of the sheet lies beside the cleared cells, on a cell that stays.
    bool noteLeft() const
    {
        return std::any_of(m_links.notes.begin(), m_links.notes.end(),
                           [&](const Range& note) { return !m_cleared || !m_cleared->intersects(note); });
    }

    const Sheet& m_sheet;
    const std::vector<int>& m_xfOfStyle;
    const SheetRewriteLinks& m_links;
    const OldSheet& m_old;
    PieceWriter& m_pieces;
    PieceDevice m_device;
    QXmlStreamWriter m_out;

    bool m_rootSeen = false;
    bool m_filterSeen = false;
    std::pair<QString, QString> m_tableOverFilter; // table, filter's range
    // What is cleared: from A1 to the last row and column of the old cells and merges.
    std::optional<Range> m_cleared;
    QString m_prefix; // of the worksheet's elements, "x:" or empty
    QString m_namespace;
    QSet<QString> m_relationshipPrefixes;
    QSet<QString> m_present;
    std::vector<OldColumn> m_oldColumns;
    QHash<QString, int> m_linkUses;
    QSet<QString> m_droppedLinks;
    std::array<bool, SlotCount> m_written{};
    std::optional<bool> m_protected = false;
};

} // namespace

QString rewriteWorksheetXml(QFileDevice& file, const Package& package, const QString& part, const QString& shown,
                            const Sheet& sheet, const std::vector<int>& xfOfStyle, const SheetRewriteLinks& links,
                            SheetRewrite* result)
{
    *result = {};
    OldSheet old;
    const bool read = package.readChunks(part, [&](const char* data, long long size) { return old.feed(data, size); });
    if (old.problem() == OldSheet::Problem::None && !read) {
        result->refusal = package.readFailure(part);
        return {};
    }
    if (old.problem() == OldSheet::Problem::None)
        old.finish();
    if (old.problem() == OldSheet::Problem::None && !package.charge(kHeldMarkupCharge * old.markup().size())) {
        result->refusal = package.readFailure(part);
        return {};
    }
    if (old.problem() == OldSheet::Problem::TooLarge) {
        result->refusal = QStringLiteral("工作簿“%1”的工作表“%2”中单元格以外的内容过多（超过 %3 MB），不能写入。")
                              .arg(shown, sheet.name())
                              .arg(kSheetMarkupLimit >> 20);
        return {};
    }
    if (old.problem() == OldSheet::Problem::Unreadable) {
        result->refusal = old.refusal(shown, part, sheet.name());
        return {};
    }
    if (old.problem() == OldSheet::Problem::Namespaces) {
        result->refusal =
            QStringLiteral("工作簿“%1”的“%2”中有元素另行声明了工作表的命名空间，无法确定其内容，不能写入。").arg(shown, part);
        return {};
    }
    PieceWriter pieces(file);
    Rewriter rewriter(sheet, xfOfStyle, links, old, pieces);
    if (old.problem() != OldSheet::Problem::None || !rewriter.survey() || !rewriter.isProtected()) {
        result->refusal = damagedPartText(shown, part, sheet.name());
        return {};
    }
    // Excel clears no cell of a protected sheet, and its export fails there, nothing saved.
    if (*rewriter.isProtected()) {
        result->refusal = QStringLiteral("工作簿“%1”中的工作表“%2”受保护，不能清除和写入；"
                                         "请在 Excel 中撤消工作表保护后再输出。")
                              .arg(shown, sheet.name());
        return {};
    }
    if (const auto [table, filter] = rewriter.tableOverFilter(); !table.isEmpty()) {
        result->refusal = QStringLiteral("工作簿“%1”的工作表“%2”中，表“%3”随列表伸缩后会与工作表的筛选区域 %4 重叠，"
                                         "Excel 不允许表与筛选区域重叠，无法写入。")
                              .arg(shown, sheet.name(), table, filter);
        return {};
    }
    rewriter.write(QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main"));
    result->unusedLinks = rewriter.unusedLinks();
    result->cleared = rewriter.cleared();
    return pieces.finish();
}

} // namespace xlsx::detail
