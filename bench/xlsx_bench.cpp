// Time and peak memory of exporting a large grid into a workbook: a new workbook, a sheet added
// to an existing workbook of five sheets, a sheet of that workbook rewritten, and the same
// sheet rewritten in the workbook with formulas on the other sheets, each at 5,000 and 50,000
// rows of 20 columns; then the list of a workbook whose other sheet looks each of its rows up
// (INDEX and MATCH, a few MB of file), and a list of as many rows, some 50 MB of cells, written again, each
// with 50,000 rows. Every case runs in a process of its own so that its peak memory is its
// own. "grid MB" is the peak once the grid's texts exist, before the export: what the export
// itself adds is the difference to "peak MB".
//
//   shuheng-xlsx-bench                 all cases, as a table
//   shuheng-xlsx-bench CASE ROWS       one case: new | add | replace | formulas | lookup | large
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
#include <cstdio>
#include <string_view>
#include <sys/resource.h>
#include <vector>
#include <xlsxwriter.h>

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
    else if (kind != u"new")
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
    for (const char* kind : {"new", "add", "replace", "formulas", "lookup", "large"}) {
        for (const int rows : {5000, 50000}) {
            if ((kind == std::string_view("lookup") || kind == std::string_view("large")) && rows < 50000)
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
