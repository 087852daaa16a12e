#pragma once
// The shared grid procedures the dialogs call.

#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <map>
#include <utility>
#include <vector>

class FlexGrid;
class QFont;
class QWidget;

// Fits every column to its widest cell text: for each column whose fixed cells are not in the
// general alignment (FixedAlignment 9), the width becomes the widest TextMatrix text of the
// column over all rows (fixed rows included), measured in `measureFont`'s current font (VB's
// TextWidth of the dialog), plus 90 twips, rounded to whole twips. So a column whose cells are
// all empty gets 90 twips. A column with FixedAlignment 9 keeps its width, and a grid without
// rows changes no width at all.
void AutoFitGridColumns(FlexGrid& grid, const QWidget& measureFont);

// Widens the given columns to the texts of one row, never narrowing: for each column, when the
// cell's text measured in `measure`'s current font (twips) plus `extraTwips` exceeds the
// column's width, the column gets exactly that width (whole twips). Dialogs call it after
// filling a row, so a column grows with the widest text it has shown.
void WidenColumnsToRow(FlexGrid& grid, int row, const QWidget& measure, double extraTwips, const QList<int>& columns);

// Leaves the caption rows and one empty data row: Rows becomes 1 and then 2, so every earlier
// data row is gone (with its RowData and cell formats).
void ResetGrid(FlexGrid& grid);

// Makes `row` the current row and selects it from the first column to the last.
void SelectWholeRow(FlexGrid& grid, int row);

// Widths of many texts in one font without shaping each of them. A text's estimate is the sum
// of its characters' advances and of the kerning between neighbours (outside the ideographs,
// which do not kern, and not where the script changes: shaping splits the text there into runs
// that do not kern with each other), each character and each pair measured once: for the texts
// it estimates it is the width shaping gives, up to the rounding of the sum. Texts with
// characters that shaping changes otherwise (marks, joining scripts, controls, format
// characters such as the soft hyphen, surrogate pairs, "ff"), texts whose blanks, digits or
// punctuation stand beside kana, Hangul or another script that may be shaped in a font of its
// own, and texts with a character the font draws otherwise in a run of itself or in Latin or
// Chinese text (tried once for each character that is not an ideograph) have no estimate and
// are measured whole. In pixels.
class TextWidths {
public:
    explicit TextWidths(const QFont& font);
    // The estimate, or a negative number when only the whole text can be measured.
    double estimate(QStringView text);
    // The shaped width, as FlexGrid::TextWidth measures it (in pixels).
    double exact(const QString& text);

private:
    float advance(QChar c);
    float kerning(char16_t before, QChar c)
    {
        const auto known = m_kerning.constFind(quint32(before) << 16 | c.unicode());
        return known != m_kerning.cend() ? *known : measureKerning(before, c);
    }
    float measureKerning(char16_t before, QChar c);
    unsigned char classifyInFont(char16_t c);
    // The estimate's sum for any text, whatever characters it holds.
    double sum(QStringView text);

    QFontMetricsF m_metrics;
    std::vector<float> m_advances;        // by UTF-16 unit; negative: not measured yet
    std::vector<unsigned char> m_classes; // by UTF-16 unit; 0: not classified yet
    QHash<quint32, float> m_kerning;      // by pair of UTF-16 units
    QHash<QString, double> m_exact;
};

// The widest of many texts, found by estimating every text and measuring whole only texts
// whose estimate comes within rounding of the largest, one text for each estimate: the result
// is the shaped width of the widest text.
class WidestText {
public:
    void add(const QString& text, TextWidths& widths);
    // The widest shaped width in pixels; 0 when no text was added (or only empty ones).
    double width(TextWidths& widths);
    bool any() const { return !m_near.empty(); }

private:
    std::map<double, QString> m_near; // by estimate (or width): the texts that may be the widest
};

// WidenColumnsToRow for the rows of one fill, measuring only the texts that may be the widest
// of their column (a list of thousands of rows would spend most of its fill shaping texts):
//
//     ColumnWidener widen(grid, *this, 90);
//     for (int row = 1; row < grid.Rows(); ++row) { ...; widen.toRow(row, columns); }
//
// The columns widen when the widener goes out of scope (or at apply()), each to the widest text
// it was given, exactly as WidenColumnsToRow row by row would have left them.
class ColumnWidener {
public:
    ColumnWidener(FlexGrid& grid, const QWidget& measureFont, double extraTwips);
    ~ColumnWidener();
    ColumnWidener(const ColumnWidener&) = delete;
    ColumnWidener& operator=(const ColumnWidener&) = delete;

    void toRow(int row, const QList<int>& columns);
    // Widens the columns now to the texts given so far.
    void apply();

private:
    FlexGrid& m_grid;
    TextWidths m_widths;
    double m_extraTwips;
    std::vector<WidestText> m_columns; // by column
};

// Widens column 0, a list's row numbers (序), to the widest text of its data rows as the grid
// draws it, never narrowing: the text in the grid's own font, the blank the grid leaves each
// side of it and the line after the cell, 7 pixels in all (the 90 twips other columns are
// widened by fall a pixel short at 96 dpi). The blank after 序 in a format string leaves room
// for short numbers only. Dialogs call it once a list is filled, and again after adding a row.
void FitRowNumbers(FlexGrid& grid);
