#include "platform/widgets/grid_procedures.h"

#include "platform/vb/twips.h"
#include "platform/widgets/flex_grid.h"

#include <QFontMetricsF>
#include <QWidget>
#include <cmath>
#include <span>
#include <vector>

void AutoFitGridColumns(FlexGrid& grid, const QWidget& measureFont)
{
    constexpr double kPaddingTwips = 90;
    if (grid.Rows() <= 0)
        return;
    TextWidths widths(measureFont.font());
    for (int col = 0; col < grid.Cols(); ++col) {
        if (grid.FixedAlignment(col) == FlexGrid::flexAlignGeneral)
            continue;
        WidestText widest;
        for (int row = 0; row < grid.Rows(); ++row)
            widest.add(grid.TextMatrix(row, col), widths);
        // Twips are whole numbers; a half goes to the even neighbour, as VB rounds.
        grid.SetColWidth(col, int(std::nearbyint(widest.width(widths) * vb::TwipsPerPixelX() + kPaddingTwips)));
    }
}

void WidenColumnsToRow(FlexGrid& grid, int row, const QWidget& measure, double extraTwips, const QList<int>& columns)
{
    for (int col : columns) {
        const double needed = FlexGrid::TextWidth(measure, grid.TextMatrix(row, col)) + extraTwips;
        if (needed > grid.ColWidth(col))
            grid.SetColWidth(col, int(std::ceil(needed)));
    }
}

void ResetGrid(FlexGrid& grid)
{
    grid.SetRows(1);
    grid.SetRows(2);
}

void SelectWholeRow(FlexGrid& grid, int row)
{
    grid.SetRow(row);
    grid.SetCol(0);
    grid.SetRowSel(row);
    grid.SetColSel(grid.Cols() - 1);
}

namespace {

// Characters whose advance in a text is their advance alone, up to kerning: no marks that
// combine with the character before, no joining or reordering scripts, no controls.
bool advancesAlone(char16_t c)
{
    if (c < 0x20)
        return false;
    if (c < 0x7F)
        return true;
    if (c < 0xA0)
        return false;
    if (c < 0x0300) // Latin-1, Latin Extended, IPA, spacing modifiers
        return true;
    if (c >= 0x0370 && c < 0x0483) // Greek, Cyrillic
        return true;
    if ((c >= 0x2010 && c < 0x2028) || (c >= 0x2030 && c < 0x205F)) // punctuation, not the invisible
        return true;
    if (c >= 0x20A0 && c < 0x20C1) // currency
        return true;
    if (c >= 0x2100 && c < 0x2C00) // letterlike, numbers, arrows, maths, box drawing, shapes
        return true;
    if ((c >= 0x2E80 && c < 0x302A) || (c >= 0x3030 && c < 0x3099) || (c >= 0x309B && c < 0xA000))
        return true; // radicals, CJK punctuation, kana, bopomofo, CJK ideographs
    if (c >= 0xAC00 && c < 0xD7A4) // Hangul syllables
        return true;
    if (c >= 0xF900 && c < 0xFB00) // CJK compatibility ideographs
        return true;
    return c >= 0xFF01 && c < 0xFFF0; // full-width and half-width forms
}

// Ideographs: fonts do not kern them, with each other or with their neighbours.
bool ideographic(char16_t c)
{
    return (c >= 0x2E80 && c < 0x3000) || (c >= 0x3400 && c < 0xA000) || (c >= 0xF900 && c < 0xFB00);
}

// What the estimate needs to know of a character, found once for each UTF-16 unit.
enum CharClass : unsigned char {
    kClassified = 1,
    kMeasureWhole = 2, // a text holding it is measured whole
    kNoKerning = 4,    // an ideograph
    // Qt shapes a run of a script with a writing system of its own (kana, Hangul, bopomofo,
    // Greek, Cyrillic) in a font that supports that writing system, which need not be the
    // text's font, and blanks, digits and punctuation (script Common) join the run beside them:
    // alone or in a pair such a character is shaped in another font than within the text, and
    // the pairs on both sides count the difference twice. Latin runs and ideographs (which
    // several writing systems share) keep the text's font.
    kOwnFont = 8,
    kJoinsRun = 16,
    // Where the script changes, Qt splits the text and shapes the runs one by one, so no
    // kerning reaches across. A character of script Common belongs to the run before it (at the
    // start of the text, to the run after it): in "中“A" the quotation mark is shaped with the
    // ideograph and the A begins a run of its own, while the pair "“A" alone is one run and
    // kerns. So the estimate follows the script of the run through the text (Latin: none of
    // these bits) and adds no kerning across a change. Kana, Hangul and the other scripts of
    // kOwnFont count as one: a text holding them and Common characters is measured whole, and
    // a pair of two of them is split alone as in the text.
    kHan = 32,
    kScript = kOwnFont | kHan,
};

// What can be known of a character without the font.
unsigned char classify(char16_t c)
{
    // Format characters (joiners, direction marks, the soft hyphen) are visible or not by
    // where they stand.
    if (!advancesAlone(c) || QChar::category(c) == QChar::Other_Format)
        return kClassified | kMeasureWhole;
    unsigned char out = kClassified;
    if (ideographic(c))
        out |= kNoKerning;
    switch (QChar::script(c)) {
    case QChar::Script_Common: out |= kJoinsRun; break;
    case QChar::Script_Latin: break;
    case QChar::Script_Han: out |= kHan; break;
    default: out |= kOwnFont; break;
    }
    return out;
}

// The script of the run a text has reached, character by character (see kScript).
class RunScript {
public:
    // Whether a character of the class `kind` begins a run after another.
    bool begins(unsigned char kind)
    {
        if (kind & kJoinsRun)
            return false;
        const unsigned char script = kind & kScript;
        if (script == m_script)
            return false;
        const bool after = m_script != kNone;
        m_script = script;
        return after;
    }

private:
    // Before the first character with a script: the Common characters at the start of a text
    // join the run after them.
    static constexpr unsigned char kNone = 0xFF;
    unsigned char m_script = kNone;
};

// How far below the largest estimate a text may still be the widest: the sums round
// differently from shaping by a fraction of a pixel.
constexpr double kNearPixels = 2;

// How far the sum may stray from shaping per character of a probe (below) by rounding alone:
// the advances are whole 64ths of a pixel, the shaper's positions not always.
constexpr double kProbeRoundingPixels = 1.0 / 64;

} // namespace

TextWidths::TextWidths(const QFont& font) : m_metrics(font), m_advances(0x10000, -1.0F), m_classes(0x10000, 0) {}

float TextWidths::advance(QChar c)
{
    float& advance = m_advances[c.unicode()];
    if (advance < 0)
        advance = float(m_metrics.horizontalAdvance(c));
    return advance;
}

float TextWidths::measureKerning(char16_t before, QChar c)
{
    const QChar both[2] = {QChar(before), c};
    const float kerning = float(m_metrics.horizontalAdvance(QString(both, 2)) - advance(QChar(before)) - advance(c));
    m_kerning.insert(quint32(before) << 16 | c.unicode(), kerning);
    return kerning;
}

double TextWidths::sum(QStringView text)
{
    double sum = 0;
    char16_t before = 0;
    RunScript run;
    for (const QChar c : text) {
        sum += advance(c);
        if (run.begins(classify(c.unicode())))
            before = 0;
        if (ideographic(c.unicode())) {
            before = 0;
            continue;
        }
        if (before != 0)
            sum += kerning(before, c);
        before = c.unicode();
    }
    return sum;
}

unsigned char TextWidths::classifyInFont(char16_t c)
{
    unsigned char& kind = m_classes[c];
    kind = classify(c);
    if (kind & (kMeasureWhole | kNoKerning))
        return kind;
    // A font may choose a character's glyph by more than its neighbour, which the pairs the
    // estimate adds up do not show: Noto Sans CJK joins runs of em dashes into two- and
    // three-em dashes, and draws an ellipsis in Latin text wider than alone or among
    // ideographs, as the shaper takes the script of the whole run. So each character is tried
    // in a run of itself (a joined form of up to three shows against four) and, if it is a
    // blank, digit or punctuation that takes its script from the text around it, in such runs
    // after Latin and after Chinese text. Where the sum is not the shaped width, texts holding
    // the character are measured whole. Ideographs are not tried: they take one em whatever
    // stands around them, and a column of names holds thousands of them, which would make
    // trying cost more than the estimate saves.
    const QString run(4, QChar(c));
    const QString probes[] = {run, u'x' + run, u'中' + run};
    for (const QString& probe : std::span(probes, (kind & kJoinsRun) ? 3 : 1)) {
        if (std::abs(sum(probe) - m_metrics.horizontalAdvance(probe)) > kProbeRoundingPixels * double(probe.size())) {
            kind |= kMeasureWhole;
            break;
        }
    }
    return kind;
}

double TextWidths::estimate(QStringView text)
{
    double sum = 0;
    char16_t before = 0; // the character before, when it may kern
    unsigned seen = 0;   // the classes of the characters so far
    RunScript run;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        unsigned char kind = m_classes[unit];
        if (kind == 0)
            kind = classifyInFont(unit);
        seen |= kind;
        if ((kind & kMeasureWhole) || (seen & (kOwnFont | kJoinsRun)) == (kOwnFont | kJoinsRun)
            || (before == u'f' && unit == u'f'))
            return -1;
        sum += advance(c);
        if (run.begins(kind))
            before = 0;
        if (kind & kNoKerning) {
            before = 0;
            continue;
        }
        if (before != 0)
            sum += kerning(before, c);
        before = unit;
    }
    return sum;
}

double TextWidths::exact(const QString& text)
{
    auto known = m_exact.constFind(text);
    if (known == m_exact.cend())
        known = m_exact.insert(text, m_metrics.horizontalAdvance(text));
    return *known;
}

void WidestText::add(const QString& text, TextWidths& widths)
{
    double value = widths.estimate(text);
    if (value < 0)
        value = widths.exact(text);
    if (!m_near.empty()) {
        const double largest = m_near.rbegin()->first;
        if (value < largest - kNearPixels)
            return;
        if (value > largest)
            m_near.erase(m_near.begin(), m_near.lower_bound(value - kNearPixels));
    }
    m_near.try_emplace(value, text); // texts with one estimate have one width: one is measured
}

double WidestText::width(TextWidths& widths)
{
    double widest = 0;
    for (const auto& [value, text] : m_near)
        widest = std::max(widest, widths.exact(text));
    return widest;
}

ColumnWidener::ColumnWidener(FlexGrid& grid, const QWidget& measureFont, double extraTwips)
    : m_grid(grid), m_widths(measureFont.font()), m_extraTwips(extraTwips)
{
}

ColumnWidener::~ColumnWidener() { apply(); }

void ColumnWidener::toRow(int row, const QList<int>& columns)
{
    for (const int col : columns) {
        if (col < 0)
            continue;
        if (size_t(col) >= m_columns.size())
            m_columns.resize(size_t(col) + 1);
        m_columns[size_t(col)].add(m_grid.TextMatrix(row, col), m_widths);
    }
}

void ColumnWidener::apply()
{
    for (size_t col = 0; col < m_columns.size(); ++col) {
        WidestText& column = m_columns[col];
        if (!column.any())
            continue;
        const double needed = column.width(m_widths) * vb::TwipsPerPixelX() + m_extraTwips;
        if (needed > m_grid.ColWidth(int(col)))
            m_grid.SetColWidth(int(col), int(std::ceil(needed)));
        column = WidestText();
    }
}

void FitRowNumbers(FlexGrid& grid)
{
    // The margin each side of a cell's text and the line after the cell (FlexGrid::paintCell).
    constexpr int kAroundPixels = 2 * 3 + 1;
    TextWidths widths(grid.font());
    WidestText widest;
    for (int row = grid.FixedRows(); row < grid.Rows(); ++row)
        widest.add(grid.TextMatrix(row, 0), widths);
    if (!widest.any())
        return;
    // Whole pixels first: the grid draws the column's twips rounded to the nearest pixel, which
    // would otherwise take up to half a pixel off the widest number ("99" needs 22.25 pixels).
    const int pixels = int(std::ceil(widest.width(widths))) + kAroundPixels;
    if (vb::TwipsToPixelsX(grid.ColWidth(0)) < pixels)
        grid.SetColWidth(0, int(std::ceil(vb::PixelsToTwipsX(pixels))));
}
