/*
 * Holds a sheet being built in memory, plus helpers that turn typed text into numbers and name
 * columns, cells and ranges. Cells live in rows that grow on demand, and each cell or row refers
 * to its format by an id into a list of interned styles, so equal formats share one entry. A block
 * of rows may instead be given as a text source: its cells are made on request and cached one at a
 * time, and nothing else may be placed in or across those rows. Failing calls change nothing and
 * record a message through fail, which keeps only the first one.
 */
#include "platform/xlsx/sheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace xlsx {

namespace {

// Only the ASCII digits, unlike QChar::isDigit, so that each accepted character can be copied as
// one byte for from_chars.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Excel's largest number; a typed number beyond it stays text.
constexpr double kLargest = 9.99999999999999e307;
// Excel's smallest positive number; smaller typed numbers read as 0.
constexpr double kSmallest = 2.2250738585072014e-308;

// One text per distinct style, so that equal styles intern to the same id. Each field is written,
// or "-" when unset, with U+001F between fields. The format code gets a leading 'n', so a format
// whose code is "-" gives "n-" and is not taken for an unset one. Font sizes use 17 significant
// digits, so two different doubles never share a key.
QString styleKey(const Style& s)
{
    QString key;
    key += s.numberFormat ? u'n' + *s.numberFormat : QStringLiteral("-");
    key += u'\x1f';
    key += s.horizontal ? QString::number(static_cast<int>(*s.horizontal)) : QStringLiteral("-");
    key += u'\x1f';
    key += s.vertical ? QString::number(static_cast<int>(*s.vertical)) : QStringLiteral("-");
    key += u'\x1f';
    key += s.fontSize ? QString::number(*s.fontSize, 'g', 17) : QStringLiteral("-");
    key += u'\x1f';
    key += s.border ? (*s.border ? u'1' : u'0') : u'-';
    return key;
}

// True when the format shows numbers: digit placeholders outside quotes and escapes, and no
// text section.
bool isNumberFormat(const QString& format)
{
    bool placeholder = false;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // Everything between the quotes is literal text and never a placeholder.
        if (quoted) {
            quoted = c != u'"';
            continue;
        }
        if (c == u'"') {
            quoted = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // the next character is shown, padded or repeated, never a placeholder
        } else if (c == u'[') {
            while (i < format.size() && format.at(i) != u']')
                ++i;
        } else if (c == u'@') {
            // A text section means the format shows text: "0;@" is false even though it has a 0.
            // "General" and an empty format have no placeholder, so they are false too.
            return false;
        } else if (c == u'0' || c == u'#' || c == u'?') {
            placeholder = true;
        }
    }
    return placeholder;
}

// Where the first character stands that an XML attribute cannot carry as it is, or -1: control
// characters (a tab or a line break read back as a blank), U+FFFE, U+FFFF and half of a
// character (a surrogate without its partner).
qsizetype firstUncarried(QStringView text)
{
    // Example: "a\tb" gives 1, and a lone low surrogate at the start gives 0.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            return i;
        // A valid pair is skipped whole, so its low half is not seen alone.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return i;
    }
    return -1;
}

// Always four hex digits at least, upper case: a tab gives "U+0009".
QString codeText(QChar c) { return QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QChar(u'0')).toUpper(); }

} // namespace

// Fields set in `changes` replace this style's, and unset ones keep it, so overlaying can set a
// field but never clear one.
Style Style::overlaid(const Style& changes) const
{
    Style s = *this;
    if (changes.numberFormat)
        s.numberFormat = changes.numberFormat;
    if (changes.horizontal)
        s.horizontal = changes.horizontal;
    if (changes.vertical)
        s.vertical = changes.vertical;
    if (changes.fontSize)
        s.fontSize = changes.fontSize;
    if (changes.border)
        s.border = changes.border;
    return s;
}

// Accepts spaces around the text (not tabs), one sign, digits with optional thousands commas, a
// fraction and an exponent. The digits go to `plain` without commas, and the sign is held aside.
// Example: " -1,234.5 " gives plain "1234.5" and negative, so -1234.5; ".5" is 0.5 and "5." is 5.
std::optional<double> typedNumber(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;

    std::string plain; // the number without thousands separators, for from_chars
    plain.reserve(static_cast<size_t>(end - begin));
    qsizetype i = begin;
    bool negative = false;
    // The sign stays out of `plain` because from_chars takes no '+'; it is applied at the end.
    if (i < end && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }

    // Integer part, with or without thousands separators.
    int digits = 0;
    int group = 0;          // digits since the last separator (or the start)
    bool separated = false; // a separator was seen
    while (i < end) {
        const QChar c = text.at(i);
        if (isDigit(c)) {
            plain += static_cast<char>(c.unicode());
            ++digits;
            ++group;
        } else if (c == u',') {
            // The first group must have 1 to 3 digits and each later one exactly 3: ",5" fails at
            // group 0, and "1234,567" at group 4.
            if (separated ? group != 3 : (group < 1 || group > 3))
                return std::nullopt;
            separated = true;
            group = 0;
        } else {
            break;
        }
        ++i;
    }
    // The last group must have 3 digits too, so "1,23" is text.
    if (separated && group != 3)
        return std::nullopt;

    if (i < end && text.at(i) == u'.') {
        plain += '.';
        ++i;
        while (i < end && isDigit(text.at(i))) {
            plain += static_cast<char>(text.at(i).unicode());
            ++digits;
            ++i;
        }
    }
    // Counts integer and fraction digits together, so ".", "-" and "" are refused.
    if (digits == 0)
        return std::nullopt;

    if (i < end && (text.at(i) == u'e' || text.at(i) == u'E')) {
        // "1,000e3" is refused: separators never go with an exponent.
        if (separated)
            return std::nullopt;
        plain += 'e';
        ++i;
        if (i < end && (text.at(i) == u'+' || text.at(i) == u'-')) {
            plain += static_cast<char>(text.at(i).unicode());
            ++i;
        }
        int exponentDigits = 0;
        while (i < end && isDigit(text.at(i))) {
            plain += static_cast<char>(text.at(i).unicode());
            ++exponentDigits;
            ++i;
        }
        if (exponentDigits == 0)
            return std::nullopt;
    }
    // Anything left over, such as a letter, a second point or an inner space, makes the text no
    // number.
    if (i != end)
        return std::nullopt;

    double value = 0;
    const char* first = plain.data();
    const char* last = first + plain.size();
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // from_chars leaves `value` as it was on this error, so the decimal exponent of the first
    // significant digit is worked out here. "1e400": mantissa "1", point 1, digit 0, exponent
    // 400+0 > 0, so no number. "0.0001e-320": point 1, digit at 5, exponent -320-4 = -324, so 0.
    if (ec == std::errc::result_out_of_range) {
        // Too large is no number Excel can hold; too small reads as 0. The mantissa's first
        // significant digit and the exponent tell which.
        const auto e = plain.find('e');
        const std::string mantissa = plain.substr(0, e);
        long exponent = e == std::string::npos ? 0 : std::strtol(plain.c_str() + e + 1, nullptr, 10);
        const auto point = std::min(mantissa.find('.'), mantissa.size());
        const auto significant = mantissa.find_first_of("123456789");
        // All zeros: the value is 0 whatever the exponent, and no sign is applied.
        if (significant == std::string::npos)
            return 0.0;
        exponent += significant < point ? static_cast<long>(point - significant) - 1
                                        : -static_cast<long>(significant - point);
        if (exponent > 0)
            return std::nullopt;
        value = 0;
    } else if (ec != std::errc() || ptr != last) {
        return std::nullopt;
    }
    // Numbers past Excel's largest stay text, as do infinities.
    if (!std::isfinite(value) || value > kLargest)
        return std::nullopt;
    // Subnormal values, below the smallest normal double, read as 0.
    if (value < kSmallest)
        value = 0;
    // Only a non-zero value is negated, so "-0" gives +0.
    return negative && value != 0 ? -value : value;
}

// Text becomes a number only under a format that shows numbers. Under an empty or "General"
// format, "12" stays text.
CellValue typedValue(const QString& text, const QString& numberFormat)
{
    if (text.isEmpty())
        return {};
    if (isNumberFormat(numberFormat)) {
        if (const auto number = typedNumber(text))
            return CellValue::fromNumber(*number);
    }
    return CellValue::fromText(text);
}

// Columns are numbered from 1 with no zero digit, hence the decrement before each remainder: 26
// gives "Z", and 28 → 27 gives 'B', then 1 → 0 gives 'A', so "AB". Zero or less gives an empty
// text.
QString columnName(int column)
{
    QString name;
    while (column > 0) {
        --column;
        name.prepend(QChar(u'A' + column % 26));
        column /= 26;
    }
    return name;
}

// Letters then row: (3, 28) gives "AB3".
QString cellName(int row, int column) { return columnName(column) + QString::number(row); }

// A single cell gives one name ("B2"), else both corners ("A1:C3").
QString rangeName(const Range& range)
{
    const QString first = cellName(range.firstRow, range.firstColumn);
    if (range.firstRow == range.lastRow && range.firstColumn == range.lastColumn)
        return first;
    return first + u':' + cellName(range.lastRow, range.lastColumn);
}

// C counts columns from 0 and gives one or two letters: 0 is "A" and 27 is "AB" (27/26−1 = 0 →
// 'A', 27%26 = 1 → 'B'). 155 gives "EZ". J is appended as a number, and C outside 0 to 155 gives
// an empty text.
QString RangeNom(int C, int J)
{
    if (C < 0 || C > 155)
        return {};
    QString name;
    if (C >= 26)
        name += QChar(u'A' + (C / 26 - 1));
    name += QChar(u'A' + C % 26);
    return name + QString::number(J);
}

QString sheetNameProblem(const QString& name)
{
    // The name is an attribute of the workbook part, which has no escape for what XML cannot
    // carry: a character lost or a part that is no XML, and the next export would not find the
    // sheet. Refused, so that the name the user typed is the one the workbook keeps.
    if (const qsizetype at = firstUncarried(name); at >= 0)
        return QStringLiteral("工作表名称的第 %1 个字符（%2）是控制字符或不成对的代理项，工作簿中无法保存。请删去它。")
            .arg(at + 1)
            .arg(codeText(name.at(at)));
    // The checks run in order and only the first problem is told; positions in the messages count
    // from 1.
    if (name.isEmpty())
        return QStringLiteral("工作表名称不能为空。");
    // size() counts UTF-16 units, so a character outside the BMP counts twice.
    if (name.size() > 31)
        return QStringLiteral("工作表名称“%1”超过 31 个字符，Excel 不接受。").arg(name);
    for (const QChar c : name) {
        if (QStringView(u"[]:*?/\\").contains(c))
            return QStringLiteral("工作表名称“%1”含有 Excel 不允许的字符“%2”（不允许 [ ] : * ? / \\）。").arg(name, c);
    }
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return QStringLiteral("工作表名称“%1”以单引号开头或结尾，Excel 不接受。").arg(name);
    // Refused whatever its letter case.
    if (name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("工作表名称“%1”是 Excel 保留的名称。").arg(name);
    return {};
}

// --- Sheet --------------------------------------------------------------------------------

Sheet::Sheet(QString name) : m_name(std::move(name))
{
    // rowStyleId answers 0 for rows not stored, so the empty style must hold id 0.
    intern(Style{}); // number 0: the empty format
}

void Sheet::fail(const QString& description)
{
    // Later failures never overwrite the first, so the message tells what went wrong first.
    if (m_error.isEmpty())
        m_error = description;
}

// Checked before the bounds, so a cell inside the text rows is reported as such. Callers return on
// false, which guarantees cellEntry a row and column of at least 1.
bool Sheet::checkCell(int row, int column, const char* what)
{
    if (inTextRows(row)) {
        fail(QStringLiteral("%1的位置（第 %2 行，第 %3 列）在按行写出的区域之内。")
                 .arg(QString::fromUtf8(what))
                 .arg(row)
                 .arg(column));
        return false;
    }
    if (row >= 1 && row <= kMaxRows && column >= 1 && column <= kMaxColumns)
        return true;
    fail(QStringLiteral("%1的位置（第 %2 行，第 %3 列）在工作表之外。").arg(QString::fromUtf8(what)).arg(row).arg(column));
    return false;
}

// Ids are indexes into m_styles and are never removed or reused, so ids held by cells and rows
// stay valid.
std::uint32_t Sheet::intern(const Style& style)
{
    const QString key = styleKey(style);
    const auto it = m_styleIds.constFind(key);
    if (it != m_styleIds.cend())
        return *it;
    // A format code is an attribute of the styles part too.
    if (const qsizetype at = style.numberFormat ? firstUncarried(*style.numberFormat) : -1; at >= 0)
        fail(QStringLiteral("数字格式的第 %1 个字符（%2）是控制字符或不成对的代理项，工作簿中无法保存。")
                 .arg(at + 1)
                 .arg(codeText(style.numberFormat->at(at))));
    const auto id = static_cast<std::uint32_t>(m_styles.size());
    m_styles.push_back(style);
    m_styleIds.insert(key, id);
    return id;
}

// Grows rows and cells as needed, so references from earlier calls may not survive a resize. A
// cell takes its row's style the first time it becomes present; a later row style does not reach
// it here.
Sheet::Cell& Sheet::cellEntry(int row, int column)
{
    if (m_rows.size() < static_cast<size_t>(row))
        m_rows.resize(static_cast<size_t>(row));
    Row& r = m_rows[static_cast<size_t>(row - 1)];
    if (r.cells.size() < static_cast<size_t>(column))
        r.cells.resize(static_cast<size_t>(column));
    Cell& cell = r.cells[static_cast<size_t>(column - 1)];
    if (!cell.present) {
        cell.present = true;
        cell.style = r.style;
    }
    return cell;
}

// Text rows answer with textRowCell's single cache, which the next lookup of another such cell
// overwrites, so the pointer must be used at once.
const Sheet::Cell* Sheet::findCell(int row, int column) const
{
    if (inTextRows(row))
        return column >= 1 && static_cast<size_t>(column) <= m_textRows.styles.size() ? &textRowCell(row, column)
                                                                                       : nullptr;
    if (row < 1 || column < 1 || static_cast<size_t>(row) > m_rows.size())
        return nullptr;
    const Row& r = m_rows[static_cast<size_t>(row - 1)];
    if (static_cast<size_t>(column) > r.cells.size())
        return nullptr;
    const Cell& cell = r.cells[static_cast<size_t>(column - 1)];
    return cell.present ? &cell : nullptr;
}

// Takes one block of rows whose cells come from `text(i, c)`, with i counted from 0 within the
// block and c from 1. The block must lie below every stored row and merge, and every cell's text
// is fetched once here to check its length.
void Sheet::setTextRows(int firstRow, int rowCount, const std::vector<Style>& columnStyles, TextSource text)
{
    if (rowCount <= 0 || columnStyles.empty())
        return;
    const int lastRow = firstRow + rowCount - 1;
    const int columns = static_cast<int>(columnStyles.size());
    if (m_textRows.count > 0) {
        fail(QStringLiteral("工作表已有按行写出的区域。"));
        return;
    }
    if (!checkCell(firstRow, 1, "按行写出的区域") || !checkCell(lastRow, columns, "按行写出的区域"))
        return;
    // m_rows.size() counts rows created by any resize, even empty ones: with 10 stored rows, the
    // block must start at row 11 or later.
    bool below = static_cast<size_t>(firstRow) > m_rows.size();
    for (const Range& m : m_merges)
        below = below && m.lastRow < firstRow;
    if (!below) {
        fail(QStringLiteral("按行写出的区域（第 %1 行起）不在工作表其他内容之下。").arg(firstRow));
        return;
    }
    for (int i = 0; i < rowCount; ++i) {
        for (int c = 1; c <= columns; ++c) {
            if (const qsizetype length = text(i, c).size(); length > kMaxTextLength) {
                fail(QStringLiteral("单元格 %1 的文本有 %2 个字符，超过了 Excel 单元格最多 %3 个字符的限制。")
                         .arg(cellName(firstRow + i, c))
                         .arg(length)
                         .arg(kMaxTextLength));
                return;
            }
        }
    }
    m_textRows.styles.clear();
    for (const Style& style : columnStyles)
        m_textRows.styles.push_back(intern(style));
    m_textRows.first = firstRow;
    m_textRows.count = rowCount;
    m_textRows.text = std::move(text);
    // Rows start at 1, so 0 matches none and forces the next textRowCell to compute.
    m_textCellRow = 0;
}

// The block covers first to first + count − 1: with first 11 and count 5, a range of rows 14 to 20
// crosses it, and one of rows 16 to 20 does not.
bool Sheet::crossesTextRows(const Range& range, const char* what)
{
    if (m_textRows.count == 0 || range.lastRow < m_textRows.first
        || range.firstRow >= m_textRows.first + m_textRows.count)
        return false;
    fail(QStringLiteral("%1 %2 跨过按行写出的区域。").arg(QString::fromUtf8(what), rangeName(range)));
    return true;
}

// Caches one cell by row and column; a repeated lookup of the same cell does not call the source
// again. Values are typed with the column's format, as setText does.
const Sheet::Cell& Sheet::textRowCell(int row, int column) const
{
    if (row != m_textCellRow || column != m_textCellColumn) {
        const std::uint32_t style = m_textRows.styles[static_cast<size_t>(column - 1)];
        CellValue value = typedValue(m_textRows.text(row - m_textRows.first, column),
                                     m_styles[style].numberFormat.value_or(QString()));
        if (value.kind == CellValue::Kind::Text && value.text.isEmpty())
            value = {};
        m_textCell.kind = value.kind;
        m_textCell.text = value.kind == CellValue::Kind::Text ? std::move(value.text) : QString();
        // -0.0 == 0 holds, so a negative zero is stored as +0.0.
        m_textCell.number = value.kind == CellValue::Kind::Number ? (value.number == 0 ? 0.0 : value.number) : 0.0;
        m_textCell.style = style;
        m_textCell.present = true;
        m_textCellRow = row;
        m_textCellColumn = column;
    }
    return m_textCell;
}

// The cell's format, or its row's when the cell is absent, decides whether the text becomes a
// number.
void Sheet::setText(int row, int column, const QString& text)
{
    const Style s = style(row, column);
    setValue(row, column, typedValue(text, s.numberFormat.value_or(QString())));
}

void Sheet::setValue(int row, int column, CellValue value)
{
    if (!checkCell(row, column, "单元格"))
        return;
    if (value.kind == CellValue::Kind::Text && value.text.size() > kMaxTextLength) {
        fail(QStringLiteral("单元格 %1 的文本有 %2 个字符，超过了 Excel 单元格最多 %3 个字符的限制。")
                 .arg(cellName(row, column))
                 .arg(value.text.size())
                 .arg(kMaxTextLength));
        return;
    }
    if (value.kind == CellValue::Kind::Number && !std::isfinite(value.number)) {
        fail(QStringLiteral("单元格 %1 的数值无效。").arg(cellName(row, column)));
        return;
    }
    // Checked after the length test, and turns "" into Empty before the check below.
    if (value.kind == CellValue::Kind::Text && value.text.isEmpty())
        value = {}; // an empty text leaves the cell empty, as in Excel
    // Clearing an absent cell creates nothing; clearing a present one keeps it present with its
    // style.
    if (value.kind == CellValue::Kind::Empty && !findCell(row, column))
        return;
    Cell& cell = cellEntry(row, column);
    cell.kind = value.kind;
    cell.text = value.kind == CellValue::Kind::Text ? std::move(value.text) : QString();
    cell.number = value.kind == CellValue::Kind::Number ? (value.number == 0 ? 0.0 : value.number) : 0.0;
}

CellValue Sheet::value(int row, int column) const
{
    const Cell* cell = findCell(row, column);
    if (!cell)
        return {};
    return {cell->kind, cell->text, cell->number};
}

void Sheet::setStyle(int row, int column, const Style& changes) { setStyle(Range{row, column, row, column}, changes); }

// Corners are checked before their order, so a reversed range inside the sheet is told as invalid.
void Sheet::setStyle(const Range& range, const Style& changes)
{
    if (!checkCell(range.firstRow, range.firstColumn, "设置格式的区域")
        || !checkCell(range.lastRow, range.lastColumn, "设置格式的区域"))
        return;
    if (range.firstRow > range.lastRow || range.firstColumn > range.lastColumn) {
        fail(QStringLiteral("设置格式的区域 %1 无效。").arg(rangeName(range)));
        return;
    }
    if (crossesTextRows(range, "设置格式的区域"))
        return;
    // Few distinct formats meet many cells: remember what each old format becomes.
    std::vector<std::uint32_t> becomes;
    constexpr auto kUnknown = static_cast<std::uint32_t>(-1);
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
            Cell& cell = cellEntry(row, column);
            if (becomes.size() <= cell.style)
                becomes.resize(cell.style + 1, kUnknown);
            std::uint32_t& to = becomes[cell.style];
            if (to == kUnknown)
                to = intern(m_styles[cell.style].overlaid(changes));
            cell.style = to;
        }
    }
}

// The row's style reaches cells created later, through cellEntry, and absent cells through
// style(); present cells are overlaid here one by one.
void Sheet::setRowStyle(int row, const Style& changes)
{
    if (!checkCell(row, 1, "设置格式的行"))
        return;
    if (m_rows.size() < static_cast<size_t>(row))
        m_rows.resize(static_cast<size_t>(row));
    Row& r = m_rows[static_cast<size_t>(row - 1)];
    r.style = intern(m_styles[r.style].overlaid(changes));
    for (Cell& cell : r.cells) {
        if (cell.present)
            cell.style = intern(m_styles[cell.style].overlaid(changes));
    }
}

// An absent cell shows its row's style.
Style Sheet::style(int row, int column) const
{
    if (const Cell* cell = findCell(row, column))
        return m_styles[cell->style];
    return rowStyle(row);
}

Style Sheet::rowStyle(int row) const { return m_styles[rowStyleId(row)]; }

// The request grows to the union with any merge it meets, and the search starts over, as the grown
// range may meet others: A1:B2 and a request B2:C3 give A1:C3, and both old entries go.
void Sheet::merge(const Range& requested)
{
    if (!checkCell(requested.firstRow, requested.firstColumn, "合并的区域")
        || !checkCell(requested.lastRow, requested.lastColumn, "合并的区域"))
        return;
    if (requested.firstRow > requested.lastRow || requested.firstColumn > requested.lastColumn) {
        fail(QStringLiteral("合并的区域 %1 无效。").arg(rangeName(requested)));
        return;
    }
    if (crossesTextRows(requested, "合并的区域"))
        return;
    Range range = requested;
    for (bool grown = true; grown;) {
        grown = false;
        for (auto it = m_merges.begin(); it != m_merges.end(); ++it) {
            if (!it->intersects(range))
                continue;
            range = {std::min(range.firstRow, it->firstRow), std::min(range.firstColumn, it->firstColumn),
                     std::max(range.lastRow, it->lastRow), std::max(range.lastColumn, it->lastColumn)};
            m_merges.erase(it);
            grown = true;
            break;
        }
    }
    // Only reached when nothing was met, since a union keeps at least a stored merge; a single
    // cell is not stored.
    if (range.firstRow == range.lastRow && range.firstColumn == range.lastColumn)
        return;
    m_merges.push_back(range);

    // Only stored cells are cleared, and none are created. Their styles stay, and the top-left
    // cell keeps its value.
    const int lastRow = std::min(range.lastRow, static_cast<int>(m_rows.size()));
    for (int row = range.firstRow; row <= lastRow; ++row) {
        Row& r = m_rows[static_cast<size_t>(row - 1)];
        const int lastColumn = std::min(range.lastColumn, static_cast<int>(r.cells.size()));
        for (int column = range.firstColumn; column <= lastColumn; ++column) {
            if (row == range.firstRow && column == range.firstColumn)
                continue;
            Cell& cell = r.cells[static_cast<size_t>(column - 1)];
            cell.kind = CellValue::Kind::Empty;
            cell.text.clear();
            cell.number = 0;
        }
    }
}

void Sheet::setColumnWidth(int column, double width)
{
    if (!checkCell(1, column, "设置列宽的列"))
        return;
    // Written negated so that NaN fails too.
    if (!(width >= 0 && width <= kMaxColumnWidth)) {
        fail(QStringLiteral("第 %1 列（%2 列）的列宽 %3 不在 Excel 允许的 0 到 255 之间。")
                 .arg(column)
                 .arg(columnName(column))
                 .arg(width));
        return;
    }
    // -1 marks a column whose width was never set.
    if (m_widths.size() < static_cast<size_t>(column))
        m_widths.resize(static_cast<size_t>(column), -1);
    m_widths[static_cast<size_t>(column - 1)] = width;
}

std::optional<double> Sheet::columnWidth(int column) const
{
    if (column < 1 || static_cast<size_t>(column) > m_widths.size() || m_widths[static_cast<size_t>(column - 1)] < 0)
        return std::nullopt;
    return m_widths[static_cast<size_t>(column - 1)];
}

// Pairs of column number (from 1) and width, in increasing column order.
std::vector<std::pair<int, double>> Sheet::columnWidths() const
{
    std::vector<std::pair<int, double>> widths;
    for (size_t i = 0; i < m_widths.size(); ++i) {
        if (m_widths[i] >= 0)
            widths.emplace_back(static_cast<int>(i + 1), m_widths[i]);
    }
    return widths;
}

// Counts every stored slot up to the furthest column touched, present or not; a text row counts
// the block's columns.
int Sheet::columnCount(int row) const
{
    if (inTextRows(row))
        return static_cast<int>(m_textRows.styles.size());
    if (row < 1 || static_cast<size_t>(row) > m_rows.size())
        return 0;
    return static_cast<int>(m_rows[static_cast<size_t>(row - 1)].cells.size());
}

// Rows not stored have the empty style, id 0.
std::uint32_t Sheet::rowStyleId(int row) const
{
    if (row < 1 || static_cast<size_t>(row) > m_rows.size())
        return 0;
    return m_rows[static_cast<size_t>(row - 1)].style;
}

bool Sheet::hasCell(int row, int column) const { return findCell(row, column) != nullptr; }

std::uint32_t Sheet::styleId(int row, int column) const
{
    const Cell* cell = findCell(row, column);
    return cell ? cell->style : rowStyleId(row);
}

CellValue::Kind Sheet::kind(int row, int column) const
{
    const Cell* cell = findCell(row, column);
    return cell ? cell->kind : CellValue::Kind::Empty;
}

const QString& Sheet::text(int row, int column) const
{
    // A static empty text, so a reference can be returned for an absent cell; a text-row cell's
    // reference points into the shared cache.
    static const QString none;
    const Cell* cell = findCell(row, column);
    return cell ? cell->text : none;
}

double Sheet::number(int row, int column) const
{
    const Cell* cell = findCell(row, column);
    return cell ? cell->number : 0;
}

// The rightmost present cell of any row, scanning each row from its end, widened by merges and by
// the text rows' columns. Slots left absent by a resize do not count.
int Sheet::lastColumn() const
{
    int last = 0;
    for (const Row& r : m_rows) {
        for (size_t i = r.cells.size(); i > 0; --i) {
            if (r.cells[i - 1].present) {
                last = std::max(last, static_cast<int>(i));
                break;
            }
        }
    }
    for (const Range& m : m_merges)
        last = std::max(last, m.lastColumn);
    if (m_textRows.count > 0)
        last = std::max(last, static_cast<int>(m_textRows.styles.size()));
    return last;
}

} // namespace xlsx
