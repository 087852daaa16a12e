#pragma once
// The parts written when an existing workbook is edited: the worksheet itself, and the cell
// formats it needs appended to the workbook's styles.

#include "platform/xlsx/sheet.h"
#include "platform/xlsx/xml_scan.h"

#include <QByteArray>
#include <QFileDevice>
#include <QHash>
#include <QString>
#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>
#include <optional>
#include <utility>
#include <vector>

namespace xlsx::detail {

class Package;

// Appends cell formats to a styles part. Entries already there keep their places and numbers;
// new number formats, fonts (the workbook's normal font at another size), a thin border and the
// cell formats combining them are added at the end of their lists, unless an equal entry is
// there already (from an earlier export, say): that one is used.
class StylesEdit {
public:
    // A styles part for a workbook that has none: the lists the formats need are then created.
    static QByteArray emptyPart(const QString& mainNamespace);

    // Reads the existing part. An empty text on success.
    QString load(const QByteArray& xml);
    // Why the part read last is not XML; None when it is, though it may not be a styles part.
    XmlScanner::Problem problem() const { return m_problem; }
    // The cell-format number to give a cell with this format, added on first use.
    int xfFor(const Style& style);
    // The part with the additions; nullopt when it cannot be rewritten.
    std::optional<QByteArray> result() const;

private:
    struct Child {
        QString name;
        QXmlStreamAttributes attributes;
    };
    void writeAdditions(QXmlStreamWriter& out, const QString& section) const;
    void writeMissingSection(QXmlStreamWriter& out, QStringView section) const;
    // Entries a list holds after the additions; -1 for the lists nothing is added to.
    int countAfter(const QString& section) const;

    QByteArray m_source;
    XmlScanner::Problem m_problem = XmlScanner::Problem::None;

    QString m_prefix; // of the styles' elements
    std::vector<QString> m_present;
    QHash<QString, int> m_numberFormats; // format code -> number, existing and added
    int m_lastNumberFormat = 163;
    int m_numberFormatCount = 0;
    std::vector<Child> m_baseFont;
    int m_fontCount = 0;
    int m_borderCount = 0;
    int m_xfCount = 0;
    int m_baseFontId = 0;
    int m_baseBorderId = 0;

    struct NewXf {
        int numberFormat = 0;
        int font = 0;
        int border = 0;
        std::optional<HAlign> horizontal;
        std::optional<VAlign> vertical;
    };
    // Each written by Qt's XML writer, or taken down as the key of an entry (EntryKey).
    template <typename Out>
    void writeFont(Out& out, double size) const;
    template <typename Out>
    void writeThinBorder(Out& out) const;
    template <typename Out>
    void writeXf(Out& out, const NewXf& xf) const;

    std::vector<std::pair<int, QString>> m_newNumberFormats;
    // Every entry of the three lists by its content, so that an entry already there (from an
    // earlier export, say) is used again instead of added once more.
    QHash<QString, int> m_fontKeys;
    QHash<QString, int> m_borderKeys;
    QHash<QString, int> m_xfKeys;
    std::vector<double> m_newFonts;
    bool m_newBorder = false;
    int m_thinBorder = -1;
    std::vector<NewXf> m_newXfs;
};

// What an added sheet takes from the workbook's first sheet: whether its tab is selected (never,
// for an added sheet) and its default row format.
struct SheetHead {
    bool tabSelected = false;
    std::vector<std::pair<QString, QString>> formatAttributes; // of sheetFormatPr
};
SheetHead readSheetHead(const Package& package, const QString& part);

// A part written to a file a piece at a time, so that the part of a large sheet never sits in
// memory whole. The first piece the file does not take ends the writing: every later piece is
// dropped, and that piece's reason is the one given, whatever becomes of the rest.
class PieceWriter {
public:
    explicit PieceWriter(QFileDevice& file);
    // Where the part's bytes are gathered.
    QByteArray& bytes() { return m_out; }
    // Hands what is gathered to the file once it makes a piece.
    void piece()
    {
        if (m_out.size() >= kPiece)
            flush();
    }
    bool failed() const { return !m_failure.isEmpty(); }
    // Writes what is left. Empty, or why the file did not take the first piece it refused
    // (vb::WriteToEnd).
    QString finish();

private:
    static constexpr qsizetype kPiece = 1 << 20;
    void flush();

    QFileDevice& m_file;
    QByteArray m_out;
    QString m_failure;
};

// What clearing a row's cells leaves of the row, as Excel's Clear does: its height when it was
// set by hand, whether it is hidden, its outline level and whether its group is collapsed.
struct RowProperties {
    int row = 0;
    double height = 0; // points, when customHeight
    bool customHeight = false;
    bool hidden = false;
    bool collapsed = false;
    quint8 outlineLevel = 0;
};

// A cell written with this text instead of what the sheet holds there (a table's header cell,
// which holds its column's name).
struct CellText {
    int row = 0;
    int column = 0;
    QString text;
};

// Appends the sheet's cells as a sheetData element (in the default namespace; with `xmlns` the
// element declares it), written row by row into `out`. The rows of `kept` (ascending) keep their
// properties, whether or not the sheet writes into them; `texts` (ascending by row, then column)
// take the place of the sheet's cells. Stops early once `out` failed.
void appendSheetData(PieceWriter& out, const Sheet& sheet, const std::vector<int>& xfOfStyle,
                     const std::vector<RowProperties>& kept, const std::vector<CellText>& texts,
                     const QString& xmlns = {});

// The ref of the dimension element: the sheet's cells and merges, and the cells of `texts`.
QString dimensionOf(const Sheet& sheet, const std::vector<CellText>& texts);

// Writes the worksheet part for an added sheet to `file`, to its end; `xfOfStyle` maps the
// sheet's format numbers to cell-format numbers of the workbook. Empty, or why the file did not
// take the part.
QString writeWorksheetXml(QFileDevice& file, const Sheet& sheet, const std::vector<int>& xfOfStyle,
                          const SheetHead& head, const QString& mainNamespace);

// The shortest text that reads back as `value`, as numbers are written in the file.
QByteArray numberText(double value);

// The width stored in the file for a width in character units, as Excel stores it for the
// normal font's digit width of 7 pixels (15 is stored as 15.7109375).
double fileColumnWidth(double width);

} // namespace xlsx::detail
