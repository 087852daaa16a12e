// The grid export: the column picker, the workbook it writes (read back from the file), a
// second export into the same workbook, and what the user is told when it cannot export.

#include "scripted_ui.h"
#include "workbook_reader.h"

#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/status_bar.h"
#include "platform/xlsx/workbook.h"
#include "shell/grid_export_dialog.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using xlsx_test::ReadSheet;
using xlsx_test::WorkbookReader;

namespace {

// Prefix of every failure box the dialog shows when it stops an export. The expected boxes below
// are built as this prefix plus the reason. In the "no path" case the box carries the prefix
// alone.
const QString kFailed = u"输出到Execl失败: "_s;

// One grid column as the opener sets it up. With the defaults, alignment is general and the width
// is 1500 twips, which the workbook reads back as a width of 15.7109375.
struct Column {
    QString caption;
    QString subCaption; // second caption row, for grids with two fixed rows
    int alignment = FlexGrid::flexAlignGeneral;
    int width = 1500;
};

// A grid as an opener fills it: caption rows, then the data rows.
std::unique_ptr<FlexGrid> makeGrid(const QList<Column>& columns, const QList<QStringList>& data, int fixedRows = 1)
{
    // The caller owns the grid. The "grid closed" case resets it while the dialog is still open.
    auto grid = std::make_unique<FlexGrid>();
    grid->SetCols(int(columns.size()));
    grid->SetFixedCols(0);
    // The caption rows come first and the data follows them. For example, two fixed rows and one
    // data row make three rows, and the data sits in row 2.
    grid->SetRows(fixedRows + int(data.size()));
    grid->SetFixedRows(fixedRows);
    for (int c = 0; c < columns.size(); ++c) {
        grid->SetTextMatrix(0, c, columns[c].caption);
        // The sub-caption is written only for two fixed rows. With one fixed row,
        // Column::subCaption is ignored.
        if (fixedRows == 2)
            grid->SetTextMatrix(1, c, columns[c].subCaption);
        grid->SetColAlignment(c, columns[c].alignment);
        grid->SetColWidth(c, columns[c].width);
    }
    // Only the cells a data row lists are set. A shorter row leaves the remaining columns as the
    // grid holds them.
    for (int r = 0; r < data.size(); ++r)
        for (int c = 0; c < data[r].size(); ++c)
            grid->SetTextMatrix(fixedRows + r, c, data[r][c]);
    return grid;
}

// What the opener does, then the path typed into the path box.
frmToExcel* openExport(FlexGrid& grid, const QString& sheetName, const QString& path)
{
    // The form is loaded but not owned here. cleanup() unloads it when a test leaves it open.
    frmToExcel* dialog = LoadForm<frmToExcel>();
    // Text1[1] is the title box and Text1[2] the sheet-name box, as the label checks in
    // showsItsCaptions pair them. The opener fills both before handing the grid to Config.
    dialog->Text1[1]->SetText(u"管理处信息列表"_s);
    dialog->Text1[2]->SetText(sheetName);
    dialog->Config(grid, sheetName, u"管理处信息列表"_s);
    // Text1[0] is the path box. It is set after Config, as a user would type it.
    dialog->Text1[0]->SetText(path);
    dialog->Show();
    return dialog;
}

// Row 1 of the picker holds the tick marks, so every click aims at the centre of that row's cell
// in the given column.
QPoint markCell(frmToExcel& dialog, int col)
{
    return dialog.Grid1->visualRect(dialog.Grid1->model()->index(1, col)).center();
}

// A single click on the mark row ticks the column again (see pickerTicksByClickAndPacksColumns).
void click(frmToExcel& dialog, int col)
{
    QTest::mouseClick(dialog.Grid1->viewport(), Qt::LeftButton, {}, markCell(dialog, col));
}

// What a real double click delivers: press, release, double-click press, release.
void doubleClick(frmToExcel& dialog, int col)
{
    const QPoint pos = markCell(dialog, col);
    QTest::mouseClick(dialog.Grid1->viewport(), Qt::LeftButton, {}, pos);
    QTest::mouseDClick(dialog.Grid1->viewport(), Qt::LeftButton, {}, pos);
    QTest::mouseRelease(dialog.Grid1->viewport(), Qt::LeftButton, {}, pos);
}

// Row 0 of the picker gives the captions it shows, and row 1 gives the marks.
QStringList pickerRow(const frmToExcel& dialog, int row)
{
    QStringList texts;
    for (int c = 0; c < dialog.Grid1->Cols(); ++c)
        texts << dialog.Grid1->TextMatrix(row, c);
    return texts;
}

// A value is returned only for the string cell types: inline, shared or formula string. A number
// yields a marker with its raw value, so a comparison against text fails and shows what was
// stored.
QString text(const ReadSheet& sheet, const QString& cell)
{
    const auto c = sheet.cells.value(cell);
    return c.type == u"inlineStr" || c.type == u"s" || c.type == u"str" ? c.value : u"<not text: %1>"_s.arg(c.value);
}

// A cell without a type attribute and with a value is numeric. Anything else gives NaN, which
// never compares equal, so QCOMPARE fails.
double number(const ReadSheet& sheet, const QString& cell)
{
    const auto c = sheet.cells.value(cell);
    return c.type.isEmpty() && !c.value.isEmpty() ? c.value.toDouble() : qQNaN();
}

// A cell that is missing from the map comes back default-constructed with an empty value. Absent
// and blank cells therefore both count as empty.
bool isEmpty(const ReadSheet& sheet, const QString& cell) { return sheet.cells.value(cell).value.isEmpty(); }

// If the file cannot be opened, the reader's error is logged and nullopt is returned. Otherwise
// the result is whatever the reader gives for that sheet name, and each caller checks it with
// QVERIFY.
std::optional<ReadSheet> readSheet(WorkbookReader& book, const QString& path, const QString& name)
{
    if (!book.open(path)) {
        qWarning() << book.error();
        return std::nullopt;
    }
    return book.sheet(name);
}

// The expected third title row. The date is taken when the check runs, in the yyyy年MM月dd日 form.
QString today() { return u"打印日期："_s + QDate::currentDate().toString(u"yyyy年MM月dd日"_s); }

} // namespace

class TestGridExport : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void showsItsCaptions();
    void exportsTheGridUnderItsTitles();
    void pickerTicksByClickAndPacksColumns();
    void twoCaptionRowsAreMerged();
    void secondExportReplacesTheSheet();
    void aNameWithoutExtensionIsAWorkbook();
    void failuresKeepTheDialogOpen_data();
    void failuresKeepTheDialogOpen();
    void theHourglassShowsUntilTheWorkbookIsOpened_data();
    void theHourglassShowsUntilTheWorkbookIsOpened();
};

// Tests that end with a failure, or that only show the dialog, leave it loaded. It is unloaded
// here, and deferred deletes are flushed so the next test starts without a pending dialog.
void TestGridExport::cleanup()
{
    if (frmToExcel* dialog = LoadedForm<frmToExcel>())
        dialog->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What the dialog shows before anything is chosen: no caption of its own, its labels, buttons,
// the ticked check box and the hint in the status bar.
void TestGridExport::showsItsCaptions()
{
    // One left-aligned column and no data rows: enough to build the dialog.
    auto grid = makeGrid({{u"编号"_s, {}, FlexGrid::flexAlignLeftCenter, 1500}}, {});
    ScriptedUi ui;
    frmToExcel* dialog = openExport(*grid, u"表"_s, QString());
    QCOMPARE(dialog->windowTitle(), QString());
    QCOMPARE(dialog->Label1[0]->text(), u"Excel文件路径和名称"_s);
    QCOMPARE(dialog->Label1[1]->text(), u"文档标题"_s);
    QCOMPARE(dialog->Label1[2]->text(), u"工作表名称"_s);
    QCOMPARE(dialog->Check1->text(), u"输出时启动Microsoft Excel程序"_s);
    // The check box starts ticked, which means the written workbook is opened afterwards. Tests
    // that must not open anything untick it.
    QCOMPARE(dialog->Check1->Value(), int(CheckBox::vbChecked));
    QCOMPARE(dialog->Check1->palette().color(QPalette::WindowText), QColor(0, 64, 0));
    QCOMPARE(dialog->palette().color(QPalette::Window), QColor(182, 194, 211));
    QCOMPARE(dialog->Command1->text(), QString());
    QCOMPARE(dialog->Command2->text(), u"确定"_s);
    QCOMPARE(dialog->Command3->text(), u"退出"_s);
    // Panel 1 of the status bar carries the picker hint.
    QCOMPARE(dialog->StatusBar1->PanelText(1), u"提示: 打“√”表示要输出的列，双击可取消选择。"_s);
    QCOMPARE(dialog->Text1[0]->Text(), QString());
    QCOMPARE(dialog->Text1[1]->Text(), u"管理处信息列表"_s);
    QCOMPARE(dialog->Text1[2]->Text(), u"表"_s);
}

// One caption row: texts, codes and amounts under their formats, an untitled column left out,
// the title rows, widths, merges, borders and fonts; the chosen file is created and opened.
void TestGridExport::exportsTheGridUnderItsTitles()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"offices.xlsx"_s);
    // Five columns. The second has no caption and carries internal keys that must not reach the
    // sheet. The right-aligned and general columns are written as amounts.
    auto grid = makeGrid({{u"编号"_s, {}, FlexGrid::flexAlignLeftCenter, 1500},
                          {QString(), {}, FlexGrid::flexAlignLeftCenter, 900},
                          {u"名称"_s, {}, FlexGrid::flexAlignCenterCenter, 1250},
                          {u"金额"_s, {}, FlexGrid::flexAlignRightCenter, 1500},
                          {u"备注"_s, {}, FlexGrid::flexAlignGeneral, 1250}},
                         {{u"0012"_s, u"内部键1"_s, u"O'Brien & <Co>"_s, u"0012"_s, u"3.5"_s},
                          {u"0100"_s, u"内部键2"_s, u"一号楼"_s, u"abc"_s, QString()}});

    ScriptedUi ui;
    // The sheet name is the same as the title, so A1 and the sheet name match.
    frmToExcel* dialog = openExport(*grid, u"管理处信息列表"_s, QString());
    QCOMPARE(dialog->Check1->Value(), int(CheckBox::vbChecked));
    // The tag supplies the subtitle written into A2.
    dialog->SetTag(u"副标题"_s);

    // An empty answer from the file box stands for a cancel.
    ui.answerFile(QString());
    dialog->Command1->click();
    QCOMPARE(dialog->Text1[0]->Text(), QString()); // cancelled: the box keeps what it had
    ui.answerFile(path);
    dialog->Command1->click();
    QCOMPARE(dialog->Text1[0]->Text(), path);
    // The first recorded box is the file box from the cancelled click. Its text is the filter it
    // was given.
    QCOMPARE(ui.boxes().at(0).text, u"Excel Flie *.xlsx|*.xlsx|All flie *.*|*.*"_s);

    // After Unload the dialog is only scheduled for deletion. The guard lets QTRY_VERIFY wait
    // until the event loop has deleted it.
    QPointer<frmToExcel> alive(dialog);
    dialog->Command2->click();
    QVERIFY(ui.messages().isEmpty());
    QVERIFY(!LoadedForm<frmToExcel>());
    QTRY_VERIFY(!alive);
    // The box was ticked, so exactly one open happened, and it used the absolute path of the
    // chosen file.
    QCOMPARE(ui.opened(), QStringList{QFileInfo(path).absoluteFilePath()});

    WorkbookReader book;
    const auto sheet = readSheet(book, path, u"管理处信息列表"_s);
    QVERIFY(sheet);
    QCOMPARE(book.sheetNames(), QStringList{u"管理处信息列表"_s});
    // Rows 1 to 3 are the title, the subtitle and the print date. The captions start at row 4.
    QCOMPARE(text(*sheet, u"A1"_s), u"管理处信息列表"_s);
    QCOMPARE(text(*sheet, u"A2"_s), u"副标题"_s);
    QCOMPARE(text(*sheet, u"A3"_s), today());

    // The caption row, then the data; the untitled column is nowhere.
    QCOMPARE(text(*sheet, u"A4"_s), u"编号"_s);
    // Sheet columns close up: grid column 2 (名称) lands in B because the untitled column before it
    // is dropped.
    QCOMPARE(text(*sheet, u"B4"_s), u"名称"_s);
    QCOMPARE(text(*sheet, u"C4"_s), u"金额"_s);
    QCOMPARE(text(*sheet, u"D4"_s), u"备注"_s);
    QCOMPARE(text(*sheet, u"A5"_s), u"0012"_s); // a code keeps its zeros
    QCOMPARE(text(*sheet, u"A6"_s), u"0100"_s);
    QCOMPARE(text(*sheet, u"B5"_s), u"O'Brien & <Co>"_s);
    QCOMPARE(number(*sheet, u"C5"_s), 12.0); // an amount column reads the same text as a number
    QCOMPARE(text(*sheet, u"C6"_s), u"abc"_s);
    QCOMPARE(number(*sheet, u"D5"_s), 3.5); // general columns are amounts too
    QVERIFY(isEmpty(*sheet, u"D6"_s));
    // The internal keys of the untitled column must appear in no cell at all.
    for (const auto& cell : sheet->cells)
        QVERIFY2(!cell.value.startsWith(u"内部键"_s), qPrintable(cell.value));
    // Four exported columns fill A to D only. Two data rows fill rows 5 and 6, so row 7 stays
    // empty.
    QVERIFY(!sheet->cells.contains(u"E4"_s));
    QVERIFY(!sheet->cells.contains(u"A7"_s));

    // Left- and centre-aligned columns get the text format "@". Right-aligned and general columns
    // get "0.00_ ", even in a cell that is blank or not numeric.
    QCOMPARE(book.format(sheet->cells.value(u"A5"_s).xf).numberFormat, u"@"_s);
    QCOMPARE(book.format(sheet->cells.value(u"B5"_s).xf).numberFormat, u"@"_s);
    QCOMPARE(book.format(sheet->cells.value(u"C5"_s).xf).numberFormat, u"0.00_ "_s);
    QCOMPARE(book.format(sheet->cells.value(u"D6"_s).xf).numberFormat, u"0.00_ "_s);

    // Each title row merges across exactly the exported columns, A to D here.
    QCOMPARE(sheet->merges, (QStringList{u"A1:D1"_s, u"A2:D2"_s, u"A3:D3"_s}));
    QCOMPARE(sheet->widths.value(1), 15.7109375);  // 1500 twips: 15 characters
    QCOMPARE(sheet->widths.value(2), 13.28515625); // 1250 twips: 12.5 characters
    QCOMPARE(sheet->widths.value(3), 15.7109375);
    QCOMPARE(sheet->widths.value(4), 13.28515625);
    // The width map is keyed by 1-based sheet column. A fifth column would mean the untitled one
    // was written.
    QVERIFY(!sheet->widths.contains(5));

    const auto formatOf = [&](const QString& cell) { return book.format(sheet->cells.value(cell).xf); };
    QCOMPARE(formatOf(u"A1"_s).fontSize, 18.0);
    QCOMPARE(formatOf(u"A1"_s).horizontal, u"center"_s);
    QCOMPARE(formatOf(u"A1"_s).vertical, u"center"_s);
    QCOMPARE(formatOf(u"A2"_s).fontSize, 12.0);
    QCOMPARE(formatOf(u"A2"_s).horizontal, u"center"_s);
    QCOMPARE(formatOf(u"A3"_s).fontSize, 10.0);
    QCOMPARE(formatOf(u"A3"_s).horizontal, u"right"_s);
    QCOMPARE(formatOf(u"A3"_s).vertical, u"center"_s);
    QVERIFY(!formatOf(u"A3"_s).border);
    // rowFormats falls back to -1 for a row without a style. The title rows carry one, so their
    // size and alignment also apply to the whole row.
    QCOMPARE(book.format(sheet->rowFormats.value(1, -1)).fontSize, 18.0);
    QCOMPARE(book.format(sheet->rowFormats.value(3, -1)).horizontal, u"right"_s);
    // The caption cells, the first and last of row 4, are centred both ways.
    for (const QString& cell : {u"A4"_s, u"D4"_s}) {
        QCOMPARE(formatOf(cell).horizontal, u"center"_s);
        QCOMPARE(formatOf(cell).vertical, u"center"_s);
    }
    QCOMPARE(formatOf(u"A5"_s).horizontal, QString()); // data rows keep their alignment
    // Caption and data cells have borders and 10.5-point text, while the date row has no border.
    for (const QString& cell : {u"A4"_s, u"D4"_s, u"A6"_s, u"D6"_s, u"C5"_s}) {
        QVERIFY2(formatOf(cell).border, qPrintable(cell));
        QCOMPARE(formatOf(cell).fontSize, 10.5);
    }
}

// Double click unticks a column, a click ticks it again (centred); untitled columns are hidden
// and not ticked. Exported columns close up to the left, with their widths.
void TestGridExport::pickerTicksByClickAndPacksColumns()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"picked.xlsx"_s);
    // The third column has no caption, so the picker hides it with zero width and leaves it
    // unticked.
    auto grid = makeGrid({{u"甲"_s, {}, FlexGrid::flexAlignLeftCenter, 1500},
                          {u"乙"_s, {}, FlexGrid::flexAlignLeftCenter, 1250},
                          {QString(), {}, FlexGrid::flexAlignLeftCenter, 1500},
                          {u"丙"_s, {}, FlexGrid::flexAlignLeftCenter, 1500},
                          {u"丁"_s, {}, FlexGrid::flexAlignLeftCenter, 1250}},
                         {{u"a"_s, u"b"_s, u"x"_s, u"c"_s, u"d"_s}});

    ScriptedUi ui;
    frmToExcel* dialog = openExport(*grid, u"表"_s, path);
    // The box is unticked, so the export opens nothing (checked below).
    dialog->Check1->SetValue(CheckBox::vbUnchecked);
    // The clicks are placed by visualRect, which needs the laid-out, exposed window.
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(pickerRow(*dialog, 0), (QStringList{u"甲"_s, u"乙"_s, QString(), u"丙"_s, u"丁"_s}));
    QCOMPARE(pickerRow(*dialog, 1), (QStringList{u"√"_s, u"√"_s, QString(), u"√"_s, u"√"_s}));
    QCOMPARE(dialog->Grid1->ColWidth(2), 0);
    QVERIFY(dialog->Grid1->ColWidth(0) > 0);

    // Double clicks on columns 0 and 3 clear their marks. The hidden column 2 stays blank
    // throughout.
    doubleClick(*dialog, 0);
    doubleClick(*dialog, 3);
    QCOMPARE(pickerRow(*dialog, 1), (QStringList{QString(), u"√"_s, QString(), QString(), u"√"_s}));
    // A single click ticks column 3 again and centres that column.
    click(*dialog, 3);
    QCOMPARE(pickerRow(*dialog, 1), (QStringList{QString(), u"√"_s, QString(), u"√"_s, u"√"_s}));
    QCOMPARE(dialog->Grid1->ColAlignment(3), int(FlexGrid::flexAlignCenterCenter));

    dialog->Command2->click();
    QVERIFY(!LoadedForm<frmToExcel>());
    QVERIFY(ui.opened().isEmpty());

    WorkbookReader book;
    const auto sheet = readSheet(book, path, u"表"_s);
    QVERIFY(sheet);
    // The ticked grid columns 1, 3 and 4 become sheet columns A to C. They keep their widths of
    // 1250, 1500 and 1250 twips.
    QCOMPARE(text(*sheet, u"A4"_s), u"乙"_s);
    QCOMPARE(text(*sheet, u"B4"_s), u"丙"_s);
    QCOMPARE(text(*sheet, u"C4"_s), u"丁"_s);
    QCOMPARE(text(*sheet, u"A5"_s), u"b"_s);
    QCOMPARE(text(*sheet, u"B5"_s), u"c"_s);
    QCOMPARE(text(*sheet, u"C5"_s), u"d"_s);
    QVERIFY(!sheet->cells.contains(u"D4"_s));
    QCOMPARE(sheet->widths.value(1), 13.28515625);
    QCOMPARE(sheet->widths.value(2), 15.7109375);
    QCOMPARE(sheet->widths.value(3), 13.28515625);
    // With three exported columns, the title merges shrink to A:C.
    QCOMPARE(sheet->merges, (QStringList{u"A1:C1"_s, u"A2:C2"_s, u"A3:C3"_s}));
}

// Two caption rows: the picker shows "caption(sub-caption)"; in the sheet a group caption
// spans its sub-captions and a caption repeated in both rows is one cell two rows high. A group
// whose sub-captions are empty stays one row high, its second row left as it is.
void TestGridExport::twoCaptionRowsAreMerged()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"two.xlsx"_s);
    const int left = FlexGrid::flexAlignLeftCenter, right = FlexGrid::flexAlignRightCenter;
    // 编号 is repeated with a trailing blank, 金额 groups 收入 and 支出, 备注 is repeated exactly, and 日期
    // twice has an empty sub-caption. Every width stays at the 1500 default.
    auto grid = makeGrid({{u"编号"_s, u"编号 "_s, left},
                          {u"金额"_s, u"收入"_s, right},
                          {u"金额"_s, u"支出"_s, right},
                          {u"备注"_s, u"备注"_s, left},
                          {u"日期"_s, QString(), left},
                          {u"日期"_s, QString(), left}},
                         {{u"001"_s, u"10"_s, u"20.5"_s, u"x"_s, u"2024-01-01"_s, u"2024-01-02"_s}}, 2);

    ScriptedUi ui;
    frmToExcel* dialog = openExport(*grid, u"收支"_s, path);
    dialog->Check1->SetValue(CheckBox::vbUnchecked);
    // The picker joins caption and sub-caption as "caption(sub)". When the two are equal once
    // blanks are removed, only the caption shows, so 编号 and "编号 " give 编号.
    QCOMPARE(pickerRow(*dialog, 0),
             (QStringList{u"编号"_s, u"金额(收入)"_s, u"金额(支出)"_s, u"备注"_s, u"日期()"_s, u"日期()"_s}));
    dialog->Command2->click();
    QVERIFY(ui.messages().isEmpty());

    WorkbookReader book;
    const auto sheet = readSheet(book, path, u"收支"_s);
    QVERIFY(sheet);
    // Captions take rows 4 and 5 and data starts at row 6. B4:C4 is the 金额 group and D4:D5 the
    // repeated 备注. E4:F4 keeps 日期 one row high. A4 is not merged, because "编号 " is not exactly 编号.
    QCOMPARE(sheet->merges, (QStringList{u"A1:F1"_s, u"A2:F2"_s, u"A3:F3"_s, u"B4:C4"_s, u"D4:D5"_s, u"E4:F4"_s}));
    // The picker compares captions without blanks; the sheet compares the cells exactly.
    QCOMPARE(text(*sheet, u"A4"_s), u"编号"_s);
    QCOMPARE(text(*sheet, u"A5"_s), u"编号 "_s);
    QCOMPARE(text(*sheet, u"B4"_s), u"金额"_s);
    // Cells covered by a merge after its first are left empty.
    QVERIFY(isEmpty(*sheet, u"C4"_s));
    QCOMPARE(text(*sheet, u"B5"_s), u"收入"_s);
    QCOMPARE(text(*sheet, u"C5"_s), u"支出"_s);
    QCOMPARE(text(*sheet, u"D4"_s), u"备注"_s);
    QVERIFY(isEmpty(*sheet, u"D5"_s));
    QCOMPARE(text(*sheet, u"E4"_s), u"日期"_s);
    QVERIFY(isEmpty(*sheet, u"F4"_s));
    QCOMPARE(text(*sheet, u"A6"_s), u"001"_s);
    QCOMPARE(number(*sheet, u"C6"_s), 20.5);
    // Borders reach the last data column and the sub-caption row alike.
    QVERIFY(book.format(sheet->cells.value(u"F6"_s).xf).border);
    QVERIFY(book.format(sheet->cells.value(u"C5"_s).xf).border);
}

// Exports into one workbook: a second sheet is added after the first, and exporting again
// under the first name rewrites that sheet alone.
void TestGridExport::secondExportReplacesTheSheet()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"twice.xlsx"_s);
    const QList<Column> columns{{u"编号"_s, {}, FlexGrid::flexAlignLeftCenter},
                                {u"名称"_s, {}, FlexGrid::flexAlignLeftCenter}};
    auto first = makeGrid(columns, {{u"01"_s, u"旧一"_s}, {u"02"_s, u"旧二"_s}, {u"03"_s, u"旧三"_s}});
    auto second = makeGrid(columns, {{u"09"_s, u"新"_s}});

    ScriptedUi ui;
    // Three exports go into one file, in order: the first grid as 表一, then as 表二, then the second
    // grid as 表一. The order puts 表二 after 表一 and makes the last export a rewrite.
    for (const auto& [grid, sheetName] :
         {std::pair{first.get(), u"表一"_s}, {first.get(), u"表二"_s}, {second.get(), u"表一"_s}}) {
        frmToExcel* dialog = openExport(*grid, sheetName, path);
        dialog->Check1->SetValue(CheckBox::vbUnchecked);
        dialog->Command2->click();
        QVERIFY(!LoadedForm<frmToExcel>());
        // The unloaded dialog is deleted before the next pass loads another one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QVERIFY(ui.messages().isEmpty());

    WorkbookReader book;
    QVERIFY(book.open(path));
    QCOMPARE(book.sheetNames(), (QStringList{u"表一"_s, u"表二"_s}));
    const auto rewritten = book.sheet(u"表一"_s);
    QVERIFY(rewritten);
    QCOMPARE(text(*rewritten, u"A5"_s), u"09"_s);
    QCOMPARE(text(*rewritten, u"B5"_s), u"新"_s);
    // The old 表一 had data rows 5 to 7. After the rewrite only row 5 exists, so neither A6 nor B7
    // may remain.
    QVERIFY(!rewritten->cells.contains(u"A6"_s));
    QVERIFY(!rewritten->cells.contains(u"B7"_s));
    QCOMPARE(rewritten->merges, (QStringList{u"A1:B1"_s, u"A2:B2"_s, u"A3:B3"_s}));
    const auto kept = book.sheet(u"表二"_s);
    QVERIFY(kept);
    // 表二 still holds the first grid's third row at B7.
    QCOMPARE(text(*kept, u"B7"_s), u"旧三"_s);
}

// A path typed without an extension is written as a workbook with ".xlsx"; when no program
// opens workbooks, the box says so.
void TestGridExport::aNameWithoutExtensionIsAWorkbook()
{
    QTemporaryDir dir;
    auto grid = makeGrid({{u"金额"_s, {}, FlexGrid::flexAlignRightCenter, 1500}}, {{u"99999.99"_s}});
    ScriptedUi ui;
    // Every open attempt fails, which makes the dialog show its "no program" box.
    ui.setOpenSucceeds(false);
    frmToExcel* dialog = openExport(*grid, u"表"_s, dir.filePath(u"report"_s));
    QCOMPARE(dialog->Check1->Value(), int(CheckBox::vbChecked));
    const QString written = QFileInfo(dir.filePath(u"report.xlsx"_s)).absoluteFilePath();
    // The box names the file with the added extension, in native separators, under the application
    // title.
    ui.expect(u"没有可以打开“%1”的程序。"_s.arg(QDir::toNativeSeparators(written)), ui::vbOK, ui::AppTitle(),
              ui::vbOKOnly | ui::vbInformation);
    dialog->Command2->click();
    // A pending count of zero means every expected box was shown.
    QCOMPARE(ui.pending(), 0);
    QVERIFY(!LoadedForm<frmToExcel>());
    // Only the ".xlsx" name is written, and nothing appears at the bare path typed.
    QVERIFY(!QFileInfo::exists(dir.filePath(u"report"_s)));
    QCOMPARE(ui.opened(), QStringList{written});
    WorkbookReader book;
    const auto sheet = readSheet(book, written, u"表"_s);
    QVERIFY(sheet);
    QCOMPARE(number(*sheet, u"A5"_s), 99999.99);
}

// Each row names a situation, and the test body sets that situation up before confirming.
void TestGridExport::failuresKeepTheDialogOpen_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("no title") << u"no title"_s;
    QTest::newRow("no sheet name") << u"no sheet name"_s;
    QTest::newRow("a control character pasted into the sheet name") << u"control character"_s;
    QTest::newRow("no path") << u"no path"_s;
    QTest::newRow("not a workbook") << u"not a workbook"_s;
    QTest::newRow("folder missing") << u"folder missing"_s;
    QTest::newRow("another program's journal") << u"journal"_s;
    QTest::newRow("no column ticked") << u"no column ticked"_s;
    QTest::newRow("157 columns") << u"157 columns"_s;
    QTest::newRow("grid closed") << u"grid closed"_s;
}

// Every way the export can stop says why, with the usual pointer, leaves whatever was at the
// path as it was, opens nothing, and keeps the dialog open for another try.
void TestGridExport::failuresKeepTheDialogOpen()
{
    QFETCH(QString, situation);
    QTemporaryDir dir;
    QString path = dir.filePath(u"out.xlsx"_s);
    // Sits at the path in the "not a workbook" case and must survive byte for byte.
    const QByteArray oldContent = "not a workbook, and it stays so";
    QList<Column> columns{{u"编号"_s, {}, FlexGrid::flexAlignLeftCenter, 1500},
                          {u"名称"_s, {}, FlexGrid::flexAlignLeftCenter, 1500}};
    // 157 narrow columns exceed the 156 the sheet can name. The one data row fills only the first
    // two.
    if (situation == u"157 columns")
        columns = QList<Column>(157, Column{u"列"_s, {}, FlexGrid::flexAlignLeftCenter, 300});
    auto grid = makeGrid(columns, {{u"1"_s, u"2"_s}});

    ScriptedUi ui;
    frmToExcel* dialog = openExport(*grid, u"表"_s, path);
    const QString app = ui::AppTitle();
    // A missing title and a missing sheet name give the same prompt, with OK only and no icon.
    if (situation == u"no title" || situation == u"no sheet name") {
        dialog->Text1[situation == u"no title" ? 1 : 2]->SetText(QString());
        ui.expect(u"请输入标题内容"_s, ui::vbOK, app, ui::vbOKOnly);
    } else if (situation == u"control character") {
        // A control character at position 2 of the sheet name is named by position and code point.
        dialog->Text1[2]->SetText(u"表\u0001"_s);
        QCOMPARE(dialog->Text1[2]->Text(), u"表\u0001"_s); // the box keeps what was pasted
        ui.expect(kFailed + u"工作表名称的第 2 个字符（U+0001）是控制字符或不成对的代理项，工作簿中无法保存。请删去它。"_s,
                  ui::vbOK, app, ui::vbInformation);
    } else if (situation == u"no path") {
        dialog->Text1[0]->SetText(QString());
        // An empty path first gets a prompt titled with the executable name, then the failure
        // prefix with no reason.
        ui.expect(u"请确定输出的文件名"_s, ui::vbOK, u"test_grid_export"_s, ui::vbOKOnly);
        ui.expect(kFailed, ui::vbOK, app, ui::vbInformation);
    } else if (situation == u"not a workbook" || situation == u"folder missing") {
        if (situation == u"not a workbook") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(oldContent);
        } else {
            path = dir.filePath(u"missing/out.xlsx"_s);
            dialog->Text1[0]->SetText(path);
        }
        // The expected reason is taken from the writer itself on the same path, so the message
        // follows the writer's wording. The later checks show this call leaves the file and the
        // missing folder as they were.
        const QString why = xlsx::writeSheet(path, xlsx::Sheet(u"表"_s)).error;
        QVERIFY(!why.isEmpty());
        ui.expect(kFailed + why, ui::vbOK, app, ui::vbInformation);
    } else if (situation == u"journal") {
        // Where SQLite would keep the journal of another program's database: a workbook there
        // would leave that program's database locked to every other one.
        const QString database = dir.filePath(u"账务.sqlite"_s);
        QFile file(database);
        // A 16-byte SQLite header padded with zeros to 4096 bytes makes the file a database. The
        // path aimed at is its "-journal" neighbour.
        QVERIFY(file.open(QIODevice::WriteOnly)
                && file.write(QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\0')));
        file.close();
        path = database + u"-journal"_s;
        dialog->Text1[0]->SetText(path);
        ui.expect(
            kFailed
                + u"“%1”是 SQLite 在数据库“%2”旁保存的文件，属于正在使用该数据库的程序，不能作为别的文件打开或写入。"_s.arg(
                    QDir::toNativeSeparators(path), QDir::toNativeSeparators(database)),
            ui::vbOK, app, ui::vbInformation);
    } else if (situation == u"no column ticked") {
        // Selects each column in turn and calls the double-click handler directly, which unticks
        // every column.
        for (int c = 0; c < dialog->Grid1->Cols(); ++c) {
            dialog->Grid1->SetCol(c);
            dialog->Grid1_DblClick();
        }
        ui.expect(kFailed + u"没有选择要输出的列。"_s, ui::vbOK, app, ui::vbInformation);
    } else if (situation == u"157 columns") {
        ui.expect(kFailed + u"第 157 列没有单元格名称：最多只能输出 156 列。"_s, ui::vbOK, app, ui::vbInformation);
    } else if (situation == u"grid closed") {
        // Destroying the grid before confirming checks that the dialog notices its grid is gone.
        grid.reset();
        ui.expect(kFailed + u"要输出的表格已经关闭。"_s, ui::vbOK, app, ui::vbInformation);
    }

    dialog->Command2->click();
    QCOMPARE(ui.pending(), 0);
    for (const ScriptedUi::Box& box : ui.boxes())
        QVERIFY2(!box.hourglass, qPrintable(box.text));
    QVERIFY(!QGuiApplication::overrideCursor());
    // The same dialog stays loaded and visible, so the user can correct the input and try again.
    QCOMPARE(LoadedForm<frmToExcel>(), dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(ui.opened().isEmpty());
    if (situation == u"not a workbook") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), oldContent);
    } else {
        QVERIFY(!QFileInfo::exists(path));
    }
    // Only a file present before the click may remain: the old content or the journal's database.
    // The "folder missing" case must not create anything.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(),
             situation == u"not a workbook" || situation == u"journal" ? 1 : 0);
}

void TestGridExport::theHourglassShowsUntilTheWorkbookIsOpened_data()
{
    QTest::addColumn<bool>("opens");
    QTest::newRow("a program opens it") << true;
    QTest::newRow("no program opens it") << false;
}

// From 确定 the hourglass shows while the workbook is written and then opened; the box that
// says nothing could open it comes with the usual pointer, and none is left over.
void TestGridExport::theHourglassShowsUntilTheWorkbookIsOpened()
{
    QFETCH(bool, opens);
    QTemporaryDir dir;
    auto grid = makeGrid({{u"编号"_s, {}, FlexGrid::flexAlignLeftCenter, 1500}}, {{u"1"_s}, {u"2"_s}});
    ScriptedUi ui;
    // Decides whether the one open attempt succeeds.
    ui.setOpenSucceeds(opens);
    const QString path = QFileInfo(dir.filePath(u"out.xlsx"_s)).absoluteFilePath();
    frmToExcel* dialog = openExport(*grid, u"表"_s, path);
    if (!opens)
        ui.expect(u"没有可以打开“%1”的程序。"_s.arg(QDir::toNativeSeparators(path)), ui::vbOK, ui::AppTitle(),
                  ui::vbOKOnly | ui::vbInformation);
    QVERIFY(!QGuiApplication::overrideCursor());
    dialog->Command2->click();
    QCOMPARE(ui.pending(), 0);
    QCOMPARE(ui.opened(), QStringList{path});
    // Each open records whether the hourglass was showing at that moment. There is exactly one
    // open, and it happens under the hourglass.
    QCOMPARE(ui.hourglassWhenOpened(), QList<bool>{true});
    // Only a failed open brings a box, and that box is shown without the hourglass.
    QCOMPARE(ui.boxes().size(), opens ? 0 : 1);
    for (const ScriptedUi::Box& box : ui.boxes())
        QVERIFY2(!box.hourglass, qPrintable(box.text));
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(!LoadedForm<frmToExcel>());
    QVERIFY(QFileInfo::exists(path));
}

QTEST_MAIN(TestGridExport)
#include "test_grid_export.moc"
