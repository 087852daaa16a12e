#pragma once
// One worksheet described in memory: cell values, number formats, alignment, font sizes,
// borders, merged blocks, column widths and whole-row formats. The writers in workbook.h put it
// into a workbook file. The description knows nothing of grids or dialogs.
//
// Rows and columns are counted from 1 as Excel counts them: row 1, column 1 is cell A1.

#include <QHash>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace xlsx {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;
inline constexpr int kMaxTextLength = 32767; // characters in one cell
inline constexpr double kMaxColumnWidth = 255;

enum class HAlign { General, Left, Center, Right, Fill, Justify, CenterAcrossSelection, Distributed };
enum class VAlign { Top, Center, Bottom, Justify, Distributed };

// Formatting of a cell or of a whole row. An unset field means "not set here": applying a
// Style changes only the fields it sets, as setting one property of a range does in Excel.
struct Style {
    std::optional<QString> numberFormat = {}; // "@", "0.00_ " ...; unset or "General": general
    std::optional<HAlign> horizontal = {};
    std::optional<VAlign> vertical = {};
    std::optional<double> fontSize = {}; // points; the workbook's normal font otherwise
    std::optional<bool> border = {};     // a thin continuous line on all four edges

    // This style with every field that `changes` sets taken from `changes`.
    Style overlaid(const Style& changes) const;
    bool isEmpty() const { return *this == Style{}; }
    bool operator==(const Style&) const = default;
};

struct CellValue {
    enum class Kind : std::uint8_t { Empty, Text, Number };
    Kind kind = Kind::Empty;
    QString text;
    double number = 0;

    static CellValue fromText(QString text) { return {Kind::Text, std::move(text), 0}; }
    static CellValue fromNumber(double number) { return {Kind::Number, {}, number}; }
    bool isEmpty() const { return kind == Kind::Empty; }
    bool operator==(const CellValue&) const = default;
};

// A block of cells, corners included.
struct Range {
    int firstRow = 1;
    int firstColumn = 1;
    int lastRow = 1;
    int lastColumn = 1;

    bool contains(int row, int column) const
    {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    bool intersects(const Range& other) const
    {
        return firstRow <= other.lastRow && other.firstRow <= lastRow && firstColumn <= other.lastColumn
            && other.firstColumn <= lastColumn;
    }
    bool operator==(const Range&) const = default;
};

// The number Excel reads when this text is typed into a cell that holds a number format: blanks
// around it, an optional sign, digits with at most one decimal point (at least one digit), then
// an optional exponent (E or e, optional sign, digits). Thousands separators are read as Excel
// reads them: only in the integer part, one to three digits before the first, exactly three
// between and after them, and not together with an exponent ("1,234.5" is a number, "12,34" is
// not). Anything else (currency, percent, dates, full-width digits, a number beyond Excel's
// range) gives no number. A value too small for Excel reads as 0.
std::optional<double> typedNumber(QStringView text);

// The value a cell holds when `text` is typed into it after its number format was set:
//   - "@" (text): the text as it is; "0012" stays the text 0012.
//   - a number format (one with digit placeholders 0, # or ?, and no "@" section): a text that
//     typedNumber reads becomes that number ("0012" becomes 12); any other text stays text.
//   - general (unset, empty or "General"): the text as it is. Excel would read numbers there
//     too; we keep free text such as titles as the text the user wrote.
// A text starting with "=" is never a formula: it stays text. An empty text leaves the cell
// empty.
CellValue typedValue(const QString& text, const QString& numberFormat);

// Name of a 1-based column: 1 is A, 26 is Z, 27 is AA, 16384 is XFD.
QString columnName(int column);
// A1-style name of a cell (1-based row and column), e.g. cellName(4, 2) is "B4".
QString cellName(int row, int column);
// "A1:C3"; a single cell gives just its name.
QString rangeName(const Range& range);

// The cell name for the 0-based column C and the row J, for columns 0 to 155 only (A to EZ);
// 156 and above, and negative columns, give an empty text.
QString RangeNom(int C, int J);

// Why Excel would refuse `name` as a sheet name, or an empty text when it accepts it: an empty
// name, more than 31 characters, one of []:*?/\, an apostrophe at either end, or "History";
// or why the workbook could not keep it as typed: a control character (tab and line breaks
// included), U+FFFE, U+FFFF or half of a character.
QString sheetNameProblem(const QString& name);

class Sheet {
public:
    explicit Sheet(QString name = {});

    const QString& name() const { return m_name; }
    void setName(QString name) { m_name = std::move(name); }

    // The text as if typed into the cell: converted by the cell's number format (typedValue).
    void setText(int row, int column, const QString& text);
    // Stores exactly this value.
    void setValue(int row, int column, CellValue value);
    CellValue value(int row, int column) const;

    // Sets the fields `changes` sets on one cell or on every cell of a block; the other fields
    // keep what the cell had.
    void setStyle(int row, int column, const Style& changes);
    void setStyle(const Range& range, const Style& changes);
    // Formats a whole sheet row: the cells it has now get the fields too, and cells created in
    // the row later start with the row's format (as in Excel).
    void setRowStyle(int row, const Style& changes);
    // The format the cell shows: its own, or its row's for a cell that has no entry of its own.
    Style style(int row, int column) const;
    Style rowStyle(int row) const;

    // Merges a block into one cell. The block grows to take in merged blocks it overlaps (they
    // become part of it), and the values of every cell but the top-left one are dropped, as
    // Excel does. A block of one cell merges nothing.
    void merge(const Range& range);
    const std::vector<Range>& merges() const { return m_merges; }

    // Rows whose texts stay where they are (a grid) and are asked for while the sheet is
    // written, so that a long list is never copied into the sheet: row firstRow + i, column c
    // (from 1 to columnStyles' size) holds text(i, c) as setText would put it into a cell of
    // the format columnStyles[c - 1]. The texts must not change until the sheet is written.
    // The rows lie below every other row of the sheet and stay as given: cells, formats and
    // merges cannot reach into them (that is an error). Their texts are read once here, for
    // the length Excel allows.
    using TextSource = std::function<QString(int index, int column)>;
    void setTextRows(int firstRow, int rowCount, const std::vector<Style>& columnStyles, TextSource text);

    // Width in Excel's character units, 0 to 255; 0 hides the column.
    void setColumnWidth(int column, double width);
    std::optional<double> columnWidth(int column) const;
    // Columns with a width set, in ascending order, with their widths.
    std::vector<std::pair<int, double>> columnWidths() const;

    // The first operation the sheet refused, as Excel would have raised an error for it (a cell
    // outside the sheet, a text too long, a width out of range ...); empty while there is none.
    // Operations after the first refused one are still carried out where they can be; a sheet
    // with an error is never written.
    const QString& error() const { return m_error; }

    // --- Reading back, for the writers ---------------------------------------------------
    // Every distinct format the sheet uses has a number; 0 is the empty format.
    const std::vector<Style>& styles() const { return m_styles; }
    int rowCount() const // last row with content
    {
        return std::max(static_cast<int>(m_rows.size()), m_textRows.first + m_textRows.count - 1);
    }
    int columnCount(int row) const;                                  // last column with an entry
    // Format number of the whole row, 0 when none is set.
    std::uint32_t rowStyleId(int row) const;
    // Whether the cell has an entry (a value or a format of its own).
    bool hasCell(int row, int column) const;
    std::uint32_t styleId(int row, int column) const;
    CellValue::Kind kind(int row, int column) const;
    const QString& text(int row, int column) const;
    double number(int row, int column) const;
    // Last column any row or merge uses.
    int lastColumn() const;

private:
    struct Cell {
        QString text;
        double number = 0;
        std::uint32_t style = 0;
        CellValue::Kind kind = CellValue::Kind::Empty;
        bool present = false;
    };
    struct Row {
        std::uint32_t style = 0;
        std::vector<Cell> cells;
    };

    bool checkCell(int row, int column, const char* what);
    bool crossesTextRows(const Range& range, const char* what);
    bool inTextRows(int row) const { return row >= m_textRows.first && row < m_textRows.first + m_textRows.count; }
    // The cell of the text rows, as setText would have made it; the last one is kept.
    const Cell& textRowCell(int row, int column) const;
    Cell& cellEntry(int row, int column);
    const Cell* findCell(int row, int column) const;
    std::uint32_t intern(const Style& style);
    void fail(const QString& description);

    QString m_name;
    std::vector<Row> m_rows;
    std::vector<Style> m_styles;
    QHash<QString, std::uint32_t> m_styleIds;
    std::vector<Range> m_merges;
    std::vector<double> m_widths; // by column - 1; negative: not set
    QString m_error;

    struct TextRows {
        int first = 0;
        int count = 0;
        std::vector<std::uint32_t> styles; // by column - 1
        TextSource text;
    } m_textRows;
    mutable Cell m_textCell;
    mutable int m_textCellRow = 0;
    mutable int m_textCellColumn = 0;
};

} // namespace xlsx
