// Time and peak memory of exporting a large grid into a workbook: a new workbook, a sheet added
// to an existing workbook of five sheets, a sheet of that workbook rewritten, and the same
// sheet rewritten in the workbook with formulas on the other sheets, each at 5,000 and 50,000
// rows of 20 columns; then the list of a workbook whose other sheet looks each of its rows up
// (INDEX and MATCH, a few MB of file), and a list of as many rows, some 50 MB of cells, written again, each
// with 50,000 rows, that list once as XlsxWriter writes it and once as LibreOffice saves it (every
// row with all its attributes, every cell with its format and type). Every case runs in a process
// of its own so that its peak memory is its own. "grid MB" is the peak once the grid's texts exist, before the export: what the export
// itself adds is the difference to "peak MB".
//
//   shuheng-xlsx-bench                 all cases, as a table
//   shuheng-xlsx-bench CASE ROWS       one case: new | add | replace | formulas | lookup | large | lolarge
//   shuheng-xlsx-bench FILE SHEET ROWS the sheet written into a copy of the workbook FILE
//   shuheng-xlsx-bench CASE ROWS FILE  the case's workbook as it is before the export, kept as FILE

#include "platform/xlsx/workbook.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string_view>
#include <sys/resource.h>
#include <vector>
#include <xlsxwriter.h>
#include <zip.h>

namespace {

constexpr int kColumns = 20;

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// The grid as a dialog holds it: one caption row, then rows of texts. Even columns are codes
// and names (exported as text), odd columns amounts (exported as numbers).
std::vector<QString> makeGrid(int rows)
{
    std::vector<QString> grid;
    grid.reserve(static_cast<size_t>(rows) * kColumns);
    for (int c = 0; c < kColumns; ++c)
        grid.push_back(c % 2 ? QStringLiteral("金额%1").arg(c) : QStringLiteral("项目%1").arg(c));
    for (int r = 1; r < rows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (c % 2)
                grid.push_back(QString::number((r * 37 + c) % 100000 + 0.25 * (c % 4), 'f', 2));
            else if (c == 0)
                grid.push_back(QStringLiteral("%1").arg(r, 6, 10, QChar(u'0')));
            else
                grid.push_back(QStringLiteral("管理处%1-%2").arg(r).arg(c));
        }
    }
    return grid;
}

// The export's layout: three title rows, the grid from row 4 with its formats set before the
// values, widths, merges, alignments, borders and fonts.
xlsx::Sheet exportSheet(const QString& name, const std::vector<QString>& grid, int rows)
{
    using namespace xlsx;
    Sheet s(name);
    s.setText(1, 1, QStringLiteral("管理处信息列表"));
    s.setText(3, 1, QStringLiteral("打印日期：2024年03月05日"));
    for (int c = 1; c <= kColumns; ++c)
        s.setColumnWidth(c, 15);
    const Style text{.numberFormat = QStringLiteral("@")};
    const Style amount{.numberFormat = QStringLiteral("0.00_ ")};
    // The caption row goes into the sheet; the rows below it are read from the grid while the
    // workbook is written, as the grid export does.
    for (int c = 0; c < kColumns; ++c) {
        s.setStyle(4, c + 1, c % 2 ? amount : text);
        s.setText(4, c + 1, grid[static_cast<size_t>(c)]);
    }
    std::vector<Style> listed;
    for (int c = 0; c < kColumns; ++c)
        listed.push_back((c % 2 ? amount : text).overlaid({.fontSize = 10.5, .border = true}));
    s.setTextRows(5, rows - 1, listed, [&grid](int i, int c) {
        return grid[static_cast<size_t>(i + 1) * kColumns + static_cast<size_t>(c - 1)];
    });
    for (int row = 1; row <= 3; ++row)
        s.merge({row, 1, row, kColumns});
    s.setRowStyle(1, {.horizontal = HAlign::Center});
    s.setRowStyle(2, {.horizontal = HAlign::Center});
    s.setRowStyle(3, {.horizontal = HAlign::Right});
    s.setRowStyle(4, {.horizontal = HAlign::Center});
    for (int row = 1; row <= 4; ++row)
        s.setRowStyle(row, {.vertical = VAlign::Center});
    s.setStyle({4, 1, 4, kColumns}, {.border = true});
    s.setRowStyle(1, {.fontSize = 18});
    s.setRowStyle(2, {.fontSize = 12});
    s.setRowStyle(3, {.fontSize = 10});
    s.setStyle({4, 1, 4, kColumns}, {.fontSize = 10.5});
    return s;
}

// An existing workbook of five sheets of 2,000 rows each, with shared strings and formats.
// With `formulas`, the other sheets hold 5,500 formulas beside their data, as a user's summaries
// do, of which Sheet3 is the list the export writes again: Sheet1 reads it cell by cell, Sheet4
// through a defined name, Sheet5 through Sheet1's formulas; Sheet2's read only their own sheet.
void makeFiveSheetWorkbook(const QString& path, bool formulas = false)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0.00");
    for (int n = 1; n <= 5; ++n) {
        lxw_worksheet* ws = workbook_add_worksheet(wb, QStringLiteral("Sheet%1").arg(n).toUtf8().constData());
        for (lxw_row_t r = 0; r < 2000; ++r) {
            for (lxw_col_t c = 0; c < 10; ++c) {
                if (c % 2)
                    worksheet_write_number(ws, r, c, r * 1.5 + c, money);
                else
                    worksheet_write_string(ws, r, c, QStringLiteral("旧数据%1").arg(r % 300).toUtf8().constData(), nullptr);
            }
            if (!formulas)
                continue;
            const QByteArray row = QByteArray::number(r + 1);
            QByteArray formula;
            if (n == 1)
                formula = "=Sheet3!B" + row + "*2";
            else if (n == 2)
                formula = "=B" + row + "*2+D" + row;
            else if (n == 4 && r < 500)
                formula = "=SUM(列表金额)*" + row;
            else if (n == 5 && r < 1000)
                formula = "=Sheet1!K" + row + "+1";
            if (!formula.isEmpty())
                worksheet_write_formula(ws, r, 10, formula.constData(), money);
        }
    }
    if (formulas)
        workbook_define_name(wb, "列表金额", "=Sheet3!$B$1:$B$2000");
    workbook_close(wb);
}

// A list of `rows` rows as a user keeps one, Sheet3, and a sheet that looks each of its rows up
// by its code, as people build around an export: two INDEX and MATCH formulas a row, each with
// its result, as XlsxWriter writes them.
void makeLookupWorkbook(const QString& path, int rows)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0.00");
    lxw_worksheet* list = workbook_add_worksheet(wb, "Sheet3");
    lxw_worksheet* lookup = workbook_add_worksheet(wb, "查找");
    char text[64];
    for (lxw_row_t r = 0; r < lxw_row_t(rows); ++r) {
        std::snprintf(text, sizeof text, "%06u", unsigned(r));
        worksheet_write_string(list, r, 0, text, nullptr);
        std::snprintf(text, sizeof text, "管理处%u", unsigned(r % 5000));
        worksheet_write_string(list, r, 1, text, nullptr);
        worksheet_write_number(list, r, 2, r * 1.5, money);
    }
    const QByteArray last = QByteArray::number(rows);
    for (lxw_row_t r = 0; r < lxw_row_t(rows); ++r) {
        std::snprintf(text, sizeof text, "%06u", unsigned(r));
        worksheet_write_string(lookup, r, 0, text, nullptr);
        const QByteArray row = QByteArray::number(r + 1);
        worksheet_write_formula_num(
            lookup, r, 1, "=INDEX(Sheet3!$C$1:$C$" + last + ",MATCH(A" + row + ",Sheet3!$A$1:$A$" + last + ",0))",
            money, r * 1.5);
        std::snprintf(text, sizeof text, "管理处%u", unsigned(r % 5000));
        worksheet_write_formula_str(
            lookup, r, 2, "=INDEX(Sheet3!$B$1:$B$" + last + ",MATCH(A" + row + ",Sheet3!$A$1:$A$" + last + ",0))",
            nullptr, text);
    }
    workbook_close(wb);
}

// A workbook whose list, Sheet3, holds `rows` rows of 20 columns, its texts shared as Excel
// keeps them.
void makeLargeListWorkbook(const QString& path, int rows)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0.00");
    workbook_add_worksheet(wb, "Sheet1");
    lxw_worksheet* list = workbook_add_worksheet(wb, "Sheet3");
    char text[64];
    for (lxw_row_t r = 0; r < lxw_row_t(rows); ++r) {
        for (lxw_col_t c = 0; c < kColumns; ++c) {
            if (c % 2) {
                worksheet_write_number(list, r, c, (r * 37 + c) % 100000 + 0.25 * (c % 4), money);
            } else {
                std::snprintf(text, sizeof text, "管理处%u-%u", unsigned(r % 5000), unsigned(c));
                worksheet_write_string(list, r, c, text, nullptr);
            }
        }
    }
    workbook_close(wb);
}

// The same list as LibreOffice saves it, written here part by part in its form: each row with its
// six attributes, each cell with its format and type, the texts shared. The two largest parts
// are written to files beside the workbook first, so that making them holds no more than a row.
bool makeLibreOfficeListWorkbook(const QString& path, int rows)
{
    QTemporaryDir parts;
    const QByteArray sheetPath = QFile::encodeName(parts.filePath(QStringLiteral("sheet2.xml")));
    const QByteArray stringsPath = QFile::encodeName(parts.filePath(QStringLiteral("sharedStrings.xml")));
    const char* const worksheetHead = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                                      "\n"
                                      R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                                      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
                                      R"(xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" )"
                                      R"(xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main" )"
                                      R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006">)"
                                      R"(<sheetPr filterMode="false"><pageSetUpPr fitToPage="false"/></sheetPr>)";
    const char* const views =
        R"(<sheetViews><sheetView showFormulas="false" showGridLines="true" showRowColHeaders="true" showZeros="true" )"
        R"(rightToLeft="false" tabSelected="%s" showOutlineSymbols="true" defaultGridColor="true" view="normal" )"
        R"(topLeftCell="A1" colorId="64" zoomScale="100" zoomScaleNormal="100" zoomScalePageLayoutView="100" )"
        R"(workbookViewId="0"><selection pane="topLeft" activeCell="A1" activeCellId="0" sqref="A1"/></sheetView>)"
        R"(</sheetViews><sheetFormatPr defaultColWidth="11.53515625" defaultRowHeight="12.8" zeroHeight="false" )"
        R"(outlineLevelRow="0" outlineLevelCol="0"></sheetFormatPr>)";
    const char* const worksheetTail =
        R"(<printOptions headings="false" gridLines="false" gridLinesSet="true" horizontalCentered="false" )"
        R"(verticalCentered="false"/><pageMargins left="0.7875" right="0.7875" top="1.05277777777778" )"
        R"(bottom="1.05277777777778" header="0.7875" footer="0.7875"/><pageSetup paperSize="9" scale="100" )"
        R"(fitToWidth="1" fitToHeight="1" pageOrder="downThenOver" orientation="portrait" blackAndWhite="false" )"
        R"(draft="false" cellComments="none" horizontalDpi="300" verticalDpi="300" copies="1"/>)"
        R"(<headerFooter differentFirst="false" differentOddEven="false"><oddHeader>&amp;C&amp;"Times New Roman,Regular"&amp;12&amp;A</oddHeader>)"
        R"(<oddFooter>&amp;C&amp;"Times New Roman,Regular"&amp;12Page &amp;P</oddFooter></headerFooter></worksheet>)";
    // A text is shared once: the list's repeat from its 5,001st row on.
    const auto textIndex = [](int r, int c) { return (r % 5000) * (kColumns / 2) + c / 2; };
    {
        FILE* out = std::fopen(sheetPath.constData(), "wb");
        if (!out)
            return false;
        std::fputs(worksheetHead, out);
        std::fprintf(out, R"(<dimension ref="A1:T%d"/>)", rows);
        std::fprintf(out, views, "false");
        std::fputs(R"(<cols><col collapsed="false" customWidth="false" hidden="false" outlineLevel="0" max="20" )"
                   R"(min="1" style="0" width="11.53"/></cols><sheetData>)",
                   out);
        for (int r = 0; r < rows; ++r) {
            std::fprintf(out,
                         R"(<row r="%d" customFormat="false" ht="12.8" hidden="false" customHeight="false" )"
                         R"(outlineLevel="0" collapsed="false">)",
                         r + 1);
            for (int c = 0; c < kColumns; ++c) {
                const char column = char('A' + c);
                if (c % 2)
                    std::fprintf(out, R"(<c r="%c%d" s="1" t="n"><v>%.10g</v></c>)", column, r + 1,
                                 (r * 37 + c) % 100000 + 0.25 * (c % 4));
                else
                    std::fprintf(out, R"(<c r="%c%d" s="0" t="s"><v>%d</v></c>)", column, r + 1, textIndex(r, c));
            }
            std::fputs("</row>", out);
        }
        std::fputs("</sheetData>", out);
        std::fputs(worksheetTail, out);
        if (std::fclose(out) != 0)
            return false;
    }
    {
        FILE* out = std::fopen(stringsPath.constData(), "wb");
        if (!out)
            return false;
        const int unique = std::min(rows, 5000) * (kColumns / 2);
        std::fprintf(out,
                     R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                     "\n"
                     R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="%d" uniqueCount="%d">)",
                     rows * (kColumns / 2), unique);
        for (int k = 0; k < unique; ++k)
            std::fprintf(out, R"(<si><t xml:space="preserve">管理处%d-%d</t></si>)", k / (kColumns / 2),
                         k % (kColumns / 2) * 2);
        std::fputs("</sst>", out);
        if (std::fclose(out) != 0)
            return false;
    }
    QByteArray emptySheet = worksheetHead;
    emptySheet += R"(<dimension ref="A1"/>)" + QByteArray(views).replace("%s", "true") + "<sheetData/>" + worksheetTail;
    const QByteArray relationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const std::vector<std::pair<const char*, QByteArray>> small = {
        {"[Content_Types].xml",
         R"(<?xml version="1.0" encoding="UTF-8"?>)"
         "\n"
         R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
         R"(<Override PartName="/_rels/.rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
         R"(<Override PartName="/xl/_rels/workbook.xml.rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
         R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
         R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
         R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
         R"(<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
         R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)"
         R"(</Types>)"},
        {"_rels/.rels", R"(<?xml version="1.0" encoding="UTF-8"?>)"
                        "\n"
                        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                        R"(<Relationship Id="rId1" Type=")"
                            + relationships + R"(officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<?xml version="1.0" encoding="UTF-8"?>)"
         "\n"
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type=")"
             + relationships + R"(styles" Target="styles.xml"/><Relationship Id="rId2" Type=")" + relationships
             + R"(worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId3" Type=")" + relationships
             + R"(worksheet" Target="worksheets/sheet2.xml"/><Relationship Id="rId4" Type=")" + relationships
             + R"(sharedStrings" Target="sharedStrings.xml"/></Relationships>)"},
        {"xl/workbook.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         "\n"
         R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
         R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
         R"(<fileVersion appName="Calc"/><workbookPr backupFile="false" showObjects="all" date1904="false"/>)"
         R"(<workbookProtection/><bookViews><workbookView showHorizontalScroll="true" showVerticalScroll="true" )"
         R"(showSheetTabs="true" xWindow="0" yWindow="0" windowWidth="16384" windowHeight="8192" tabRatio="500" )"
         R"(firstSheet="0" activeTab="0"/></bookViews><sheets><sheet name="Sheet1" sheetId="1" state="visible" )"
         R"(r:id="rId2"/><sheet name="Sheet3" sheetId="2" state="visible" r:id="rId3"/></sheets>)"
         R"(<calcPr iterateCount="100" refMode="A1" iterate="false" iterateDelta="0.001"/></workbook>)"},
        {"xl/styles.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         "\n"
         R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
         R"(<numFmts count="2"><numFmt numFmtId="164" formatCode="General"/><numFmt numFmtId="165" )"
         R"(formatCode="#,##0.00"/></numFmts><fonts count="1"><font><sz val="10"/><name val="Arial"/>)"
         R"(<family val="2"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill>)"
         R"(<fill><patternFill patternType="gray125"/></fill></fills><borders count="1"><border )"
         R"(diagonalUp="false" diagonalDown="false"><left/><right/><top/><bottom/><diagonal/></border></borders>)"
         R"(<cellStyleXfs count="1"><xf numFmtId="164" fontId="0" fillId="0" borderId="0" applyFont="true" )"
         R"(applyBorder="true" applyAlignment="true" applyProtection="true"><alignment horizontal="general" )"
         R"(vertical="bottom" textRotation="0" wrapText="false" indent="0" shrinkToFit="false"/>)"
         R"(<protection locked="true" hidden="false"/></xf></cellStyleXfs><cellXfs count="2">)"
         R"(<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyFont="false" applyBorder="false" )"
         R"(applyAlignment="false" applyProtection="false"><alignment horizontal="general" vertical="bottom" )"
         R"(textRotation="0" wrapText="false" indent="0" shrinkToFit="false"/><protection locked="true" )"
         R"(hidden="false"/></xf><xf numFmtId="165" fontId="0" fillId="0" borderId="0" xfId="0" )"
         R"(applyFont="false" applyBorder="false" applyAlignment="false" applyProtection="false"><alignment )"
         R"(horizontal="general" vertical="bottom" textRotation="0" wrapText="false" indent="0" )"
         R"(shrinkToFit="false"/><protection locked="true" hidden="false"/></xf></cellXfs><cellStyles count="1">)"
         R"(<cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>)"},
        {"xl/worksheets/sheet1.xml", emptySheet},
    };
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto& [name, bytes] : small) {
        zip_source_t* source = zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        ok = ok && source && zip_file_add(zip, name, source, ZIP_FL_ENC_UTF_8) >= 0;
    }
    for (const auto& [name, file] :
         {std::pair{"xl/worksheets/sheet2.xml", sheetPath}, std::pair{"xl/sharedStrings.xml", stringsPath}}) {
        zip_source_t* source = zip_source_file(zip, file.constData(), 0, -1);
        ok = ok && source && zip_file_add(zip, name, source, ZIP_FL_ENC_UTF_8) >= 0;
    }
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        return false;
    }
    return ok;
}

int runCase(const QString& kind, int rows, const QString& file = {}, const QString& sheetName = {})
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.xlsx"));
    if (!file.isEmpty())
        QFile::copy(file, path);
    else if (kind == u"lookup")
        makeLookupWorkbook(path, rows);
    else if (kind == u"large")
        makeLargeListWorkbook(path, rows);
    else if (kind == u"lolarge" && !makeLibreOfficeListWorkbook(path, rows))
        return 1;
    else if (kind != u"new" && kind != u"lolarge")
        makeFiveSheetWorkbook(path, kind == u"formulas");
    const std::vector<QString> grid = makeGrid(rows);
    const double gridPeak = peakMegabytes();

    QElapsedTimer timer;
    timer.start();
    const xlsx::Sheet sheet = exportSheet(!sheetName.isEmpty()               ? sheetName
                                          : kind == u"add" || kind == u"new" ? QStringLiteral("导出")
                                                                             : QStringLiteral("Sheet3"),
                                          grid, rows);
    const double build = timer.nsecsElapsed() / 1e9;
    timer.restart();
    const xlsx::WriteResult result = xlsx::writeSheet(path, sheet);
    const double write = timer.nsecsElapsed() / 1e9;
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(result.error));
        return 1;
    }
    std::printf("%-8s %7d %9.3f %9.3f %9.3f %9.1f %9.1f %9.1f\n", qPrintable(kind), rows, build, write, build + write,
                gridPeak, peakMegabytes(), QFileInfo(path).size() / 1048576.0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3)
        return runCase(args.at(1), args.at(2).toInt());
    if (args.size() == 4 && args.at(2).toInt() > 0) {
        const QString& kind = args.at(1);
        const int rows = args.at(2).toInt();
        if (kind == u"lookup")
            makeLookupWorkbook(args.at(3), rows);
        else if (kind == u"large")
            makeLargeListWorkbook(args.at(3), rows);
        else if (kind == u"lolarge")
            return makeLibreOfficeListWorkbook(args.at(3), rows) ? 0 : 1;
        else
            makeFiveSheetWorkbook(args.at(3), kind == u"formulas");
        return 0;
    }
    if (args.size() == 4)
        return runCase(QStringLiteral("file"), args.at(3).toInt(), args.at(1), args.at(2));

    std::printf("%-8s %7s %9s %9s %9s %9s %9s %9s\n", "case", "rows", "build s", "write s", "total s", "grid MB",
                "peak MB", "file MB");
    std::fflush(stdout);
    int failures = 0;
    for (const char* kind : {"new", "add", "replace", "formulas", "lookup", "large", "lolarge"}) {
        for (const int rows : {5000, 50000}) {
            const std::string_view name = kind;
            if ((name == "lookup" || name == "large" || name == "lolarge") && rows < 50000)
                continue;
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(app.applicationFilePath(), {QString::fromLatin1(kind), QString::number(rows)});
            child.waitForFinished(-1);
            failures += child.exitCode() != 0 ? 1 : 0;
        }
    }
    return failures == 0 ? 0 : 1;
}
