// The sheet an export writes: cell typing, the sheet description, the layout written into a new or
// an existing workbook, and what the rewritten sheet keeps beside its cells.

#include "export_test_support.h"

using namespace xlsx;
using namespace export_test;
using xlsx_test::ReadSheet;
using xlsx_test::WorkbookReader;

// Qt Test fixture. Each private slot is one test. A slot ending in _data fills a table of named
// rows, and QTest runs the slot of the same name once per row, which reads its columns with
// QFETCH. Most tests write a workbook into their own QTemporaryDir, call writeSheet, and read the
// result back with WorkbookReader.
class TestXlsxSheet : public QObject {
    Q_OBJECT

private slots:
    void rangeNom_data();
    void rangeNom();
    void typedValue_data();
    void typedValue();
    void sheetFormatsAndMerges();
    void sheetRefusesWhatExcelRefuses_data();
    void sheetRefusesWhatExcelRefuses();
    void writesTheLayout_data();
    void writesTheLayout();
    void secondWriteReplacesTheFirst();
    void clearedSheetLeavesTheCalculationChain();
    void keepsWhatBelongsToTheSheet();
    void entriesOnClearedCells_data();
    void entriesOnClearedCells();
    void cellsPassedOverInPieces_data();
    void cellsPassedOverInPieces();
    void elementsStayInTheirOrder_data();
    void elementsStayInTheirOrder();
    void everyTextComesBack_data();
    void everyTextComesBack();
    void sheetNamesComeBackOrAreRefused_data();
    void sheetNamesComeBackOrAreRefused();
    void rowsKeepWhatClearingLeaves_data();
    void rowsKeepWhatClearingLeaves();
    void protectionIsNotWrittenThrough_data();
    void protectionIsNotWrittenThrough();
    void additionsGoIntoEmptyElements();
    void exportedAgainAddsNoFormat_data();
    void exportedAgainAddsNoFormat();

private:
    QTemporaryDir m_scratch;
};

// Pairs a zero-based column index C and a row number J with the expected cell name. For example,
// 27 gives B as the second letter (27 % 26 = 1) and A as the first, so AB10. Likewise 130 gives E
// from 130 / 26 − 1 = 4 and A from 130 % 26 = 0. Names stop at EZ (index 155). Index 156 and
// above, and any negative index, give an empty string.
void TestXlsxSheet::rangeNom_data()
{
    QTest::addColumn<int>("C");
    QTest::addColumn<int>("J");
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << 0 << 4 << "A4";
    QTest::newRow("Z") << 25 << 1 << "Z1";
    QTest::newRow("AA") << 26 << 1 << "AA1";
    QTest::newRow("AB10") << 27 << 10 << "AB10";
    QTest::newRow("AZ") << 51 << 12345 << "AZ12345";
    QTest::newRow("BA") << 52 << 3 << "BA3";
    QTest::newRow("CA") << 78 << 1 << "CA1";
    QTest::newRow("DZ") << 129 << 2 << "DZ2";
    QTest::newRow("EA") << 130 << 1 << "EA1";
    QTest::newRow("EZ") << 155 << 7 << "EZ7";
    QTest::newRow("past EZ") << 156 << 1 << "";
    QTest::newRow("far past") << 700 << 1 << "";
    QTest::newRow("negative") << -1 << 1 << "";
}

// RangeNom must return the expected name for each row, including the empty string outside A
// through EZ.
void TestXlsxSheet::rangeNom()
{
    QFETCH(int, C);
    QFETCH(int, J);
    QFETCH(QString, name);
    QCOMPARE(RangeNom(C, J), name);
}

// Each row gives a cell text, a number format, and the kind and number typedValue must return.
// Under "@", "General" or no format the text stays text. A format with a text section, or with
// only a quoted 0 and no digit placeholder, also keeps text. Any other number format tries to read
// the text as a number and falls back to text when the whole text is not one.
void TestXlsxSheet::typedValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");
    QTest::addColumn<CellValue::Kind>("kind");
    QTest::addColumn<double>("number");
    // The amount format used by most rows; the rows with other formats follow at the end.
    const QString amount = QStringLiteral("0.00_ ");
    const auto text = CellValue::Kind::Text;
    const auto num = CellValue::Kind::Number;
    QTest::newRow("code under @") << "0012"
                                  << "@" << text << 0.0;
    QTest::newRow("code under amount") << "0012" << amount << num << 12.0;
    // Blanks around the number are dropped, while one inside it (the "blank inside" row) makes it
    // text.
    QTest::newRow("blanks and decimals") << "  12.50 " << amount << num << 12.5;
    QTest::newRow("minus") << "-3" << amount << num << -3.0;
    QTest::newRow("plus") << "+4" << amount << num << 4.0;
    QTest::newRow("point first") << ".5" << amount << num << 0.5;
    QTest::newRow("point last") << "5." << amount << num << 5.0;
    // Thousands separators count only as groups of exactly three digits, after a first group of
    // one to three digits, before any decimal point and with no exponent. The five rows after this
    // one each break one of these rules and stay text.
    QTest::newRow("thousands") << "1,234,567.25" << amount << num << 1234567.25;
    QTest::newRow("thousands short group") << "12,34" << amount << text << 0.0;
    QTest::newRow("thousands long group") << "1,2345" << amount << text << 0.0;
    QTest::newRow("thousands first group too long") << "1234,567" << amount << text << 0.0;
    QTest::newRow("thousands leading") << ",123" << amount << text << 0.0;
    QTest::newRow("thousands after point") << "1.234,5" << amount << text << 0.0;
    QTest::newRow("exponent") << "1.5e3" << amount << num << 1500.0;
    QTest::newRow("exponent signed") << "2E-2" << amount << num << 0.02;
    QTest::newRow("exponent without digits") << "1e" << amount << text << 0.0;
    QTest::newRow("exponent alone") << "e3" << amount << text << 0.0;
    QTest::newRow("thousands with exponent") << "1,000e2" << amount << text << 0.0;
    QTest::newRow("point alone") << "." << amount << text << 0.0;
    QTest::newRow("two points") << "1.2.3" << amount << text << 0.0;
    QTest::newRow("sign alone") << "-" << amount << text << 0.0;
    QTest::newRow("blank inside") << "1 000" << amount << text << 0.0;
    QTest::newRow("trailing letters") << "12abc" << amount << text << 0.0;
    QTest::newRow("full-width digits") << "１２" << amount << text << 0.0;
    QTest::newRow("percent") << "5%" << amount << text << 0.0;
    QTest::newRow("formula") << "=1+2" << amount << text << 0.0;
    // 1e400 is beyond the range of a double, so it stays text, as does the 400-digit run of nines
    // on the next row.
    QTest::newRow("too large") << "1e400" << amount << text << 0.0;
    QTest::newRow("too large without exponent") << QString(400, u'9') << amount << text << 0.0;
    // Underflow is not refused: 1e-400 becomes the number 0.
    QTest::newRow("too small") << "1e-400" << amount << num << 0.0;
    // "-0" is a number whose value must be a positive zero, which typedValue checks through
    // signbit.
    QTest::newRow("negative zero") << "-0" << amount << num << 0.0;
    // Only the empty text gives the Empty kind; its format does not matter.
    QTest::newRow("empty") << "" << amount << CellValue::Kind::Empty << 0.0;
    QTest::newRow("general") << "12"
                             << "General" << text << 0.0;
    QTest::newRow("no format") << "12"
                               << "" << text << 0.0;
    QTest::newRow("other number format") << "12"
                                         << "#,##0" << num << 12.0;
    // The quoted "No." together with @ makes this a text format, so the digits are not read as a
    // number.
    QTest::newRow("text section") << "12"
                                  << "\"No.\"@" << text << 0.0;
    // Inside quotes the 0 is literal text, not a digit placeholder, so the format holds nothing
    // that shows a number.
    QTest::newRow("quoted zero only") << "12"
                                      << "\"0\"" << text << 0.0;
}

// Checks the kind first. Only then does it check the part of the value that the kind uses: the
// number for numbers, the untouched text for texts.
void TestXlsxSheet::typedValue()
{
    QFETCH(QString, text);
    QFETCH(QString, format);
    QFETCH(CellValue::Kind, kind);
    QFETCH(double, number);
    const CellValue v = xlsx::typedValue(text, format);
    QCOMPARE(v.kind, kind);
    if (kind == CellValue::Kind::Number) {
        QCOMPARE(v.number, number);
        // QCOMPARE treats -0.0 and 0.0 as equal, so this separate check is what refuses a negative
        // zero. It fails only when the value is zero and its sign bit is set.
        QVERIFY(!std::signbit(v.number) || v.number != 0);
    }
    // A text cell keeps the given text exactly, blanks and all. It is never trimmed or rewritten.
    if (kind == CellValue::Kind::Text)
        QCOMPARE(v.text, text);
}

// Exercises a Sheet in memory: how cell and row styles combine, how the format decides what a
// value becomes, and how merges treat values and each other. No file is written.
void TestXlsxSheet::sheetFormatsAndMerges()
{
    Sheet s(QStringLiteral("s"));
    // A row format reaches the cells already there and the cells created later; setting one
    // field keeps the others.
    s.setStyle(2, 1, {.numberFormat = QStringLiteral("@"), .horizontal = HAlign::Left});
    s.setRowStyle(2, {.horizontal = HAlign::Center, .fontSize = 12});
    s.setText(2, 3, QStringLiteral("later"));
    QCOMPARE(s.style(2, 1), (Style{.numberFormat = QStringLiteral("@"), .horizontal = HAlign::Center, .fontSize = 12}));
    QCOMPARE(s.style(2, 3), (Style{.horizontal = HAlign::Center, .fontSize = 12}));
    // A cell with no entry reports its row's style. Asking for it must not create the cell, as the
    // next line checks.
    QCOMPARE(s.style(2, 9), s.rowStyle(2)); // no entry: the row's format
    QVERIFY(!s.hasCell(2, 9));

    // The format set before the value decides it; the same text under the other format.
    s.setStyle(3, 1, {.numberFormat = QStringLiteral("0.00_ ")});
    s.setText(3, 1, QStringLiteral("0012"));
    s.setStyle(3, 2, {.numberFormat = QStringLiteral("@")});
    s.setText(3, 2, QStringLiteral("0012"));
    QCOMPARE(s.value(3, 1), CellValue::fromNumber(12));
    QCOMPARE(s.value(3, 2), CellValue::fromText(QStringLiteral("0012")));

    // Merging keeps the top-left value and drops the others; an overlapping merge takes in the
    // earlier block.
    s.setText(5, 1, QStringLiteral("group"));
    s.setText(5, 2, QStringLiteral("dropped"));
    s.setText(6, 1, QStringLiteral("below"));
    s.merge({5, 1, 5, 3});
    QCOMPARE(s.value(5, 2), CellValue{});
    QCOMPARE(s.value(6, 1), CellValue::fromText(QStringLiteral("below")));
    // This block overlaps the first one at (5,1). The two become one block covering their union,
    // {5, 1, 6, 3}. That clears (6,1), which was not the top-left cell of the new block.
    s.merge({5, 1, 6, 1});
    QCOMPARE(s.merges(), (std::vector<Range>{{5, 1, 6, 3}}));
    QCOMPARE(s.value(6, 1), CellValue{});
    QCOMPARE(s.value(5, 1), CellValue::fromText(QStringLiteral("group")));
    // A one-cell range adds no merge and sets no error.
    s.merge({8, 2, 8, 2}); // one cell: nothing to merge
    QCOMPARE(s.merges().size(), size_t(1));
    QVERIFY(s.error().isEmpty());
}

// `what` picks a case of the switch in the test. `mentions` is a piece the error text must
// contain, such as the column number 16385, one past kMaxColumns, or the limit 255 or 32767.
void TestXlsxSheet::sheetRefusesWhatExcelRefuses_data()
{
    QTest::addColumn<int>("what");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("merge up to column 0") << 0 << "合并";
    QTest::newRow("column past XFD") << 1 << "第 16385 列";
    QTest::newRow("row past the last") << 2 << "第 1048577 行";
    QTest::newRow("width over 255") << 3 << "255";
    QTest::newRow("text too long") << 4 << "32767";
    QTest::newRow("text too long in rows read while writing") << 5 << "32767";
    QTest::newRow("a cell in the rows read while writing") << 6 << "按行写出";
    QTest::newRow("a merge across the rows read while writing") << 7 << "按行写出";
}

// Each case breaks one limit. The Sheet must keep the error, keep the first error after a later
// valid call, and make writeSheet fail with that same error without creating the file.
void TestXlsxSheet::sheetRefusesWhatExcelRefuses()
{
    QFETCH(int, what);
    QFETCH(QString, mentions);
    Sheet s(QStringLiteral("s"));
    switch (what) {
    case 0: s.merge({1, 1, 1, 0}); break;
    case 1: s.setText(1, kMaxColumns + 1, QStringLiteral("x")); break;
    case 2: s.setText(kMaxRows + 1, 1, QStringLiteral("x")); break;
    case 3: s.setColumnWidth(1, 300); break;
    case 4: s.setText(1, 1, QString(kMaxTextLength + 1, u'x')); break;
    case 5:
        // Rows read while writing are asked for through the callback. One text, at i 2 and c 2, is
        // one character over kMaxTextLength, so the refusal reaches these rows too.
        s.setTextRows(2, 3, {Style{}, Style{}},
                      [](int i, int c) { return QString(i == 2 && c == 2 ? kMaxTextLength + 1 : 3, u'x'); });
        break;
    case 6:
    case 7:
        // Reserves rows from row 2 for the callback. Case 6 then sets a cell in row 3 among them,
        // and case 7 merges rows 1 to 6 across them; both are refused with the rows-written words.
        s.setTextRows(2, 3, {Style{}}, [](int, int) { return QStringLiteral("x"); });
        if (what == 6)
            s.setText(3, 1, QStringLiteral("y"));
        else
            s.merge({1, 1, 6, 1});
        break;
    }
    QVERIFY2(s.error().contains(mentions), qPrintable(s.error()));
    // A valid call after the refusal must leave the first error in place.
    s.setText(1, 1, QStringLiteral("later")); // the first refusal is the one reported
    QVERIFY(s.error().contains(mentions));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    // A sheet that holds an error is not written. The result carries the sheet's own error and no
    // file appears at the path.
    const WriteResult result = writeSheet(path, s);
    QVERIFY(!result.ok);
    QCOMPARE(result.error, s.error());
    QVERIFY(!QFile::exists(path));
}

// Four targets, each with and without rows read while writing. The first is a new workbook. The
// other three use makeThreeSheetWorkbook's Sheet1, Sheet2 and 数据: a new name is added, Sheet2 is
// rewritten, and the hidden 数据 is rewritten.
void TestXlsxSheet::writesTheLayout_data()
{
    QTest::addColumn<QString>("into");
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<bool>("textRows");
    for (const bool textRows : {false, true}) {
        const char* how = textRows ? ", rows read while writing" : "";
        QTest::addRow("new workbook%s", how) << "new"
                                             << "管理处信息列表" << textRows;
        QTest::addRow("sheet added to a workbook%s", how) << "existing"
                                                          << "管理处信息列表" << textRows;
        QTest::addRow("sheet of a workbook rewritten%s", how) << "existing"
                                                              << "Sheet2" << textRows;
        QTest::addRow("hidden sheet rewritten%s", how) << "existing"
                                                       << "数据" << textRows;
    }
}

// Writes the export layout into the target, then checks the layout, the sheet list, the
// visibility, the other parts, and what remains of the old sheet.
void TestXlsxSheet::writesTheLayout()
{
    QFETCH(QString, into);
    QFETCH(QString, sheetName);
    QFETCH(bool, textRows);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("导出.xlsx"));
    WorkbookReader before;
    if (into == u"existing") {
        makeThreeSheetWorkbook(path);
        // The workbook is read before the write only when it exists, so its parts can be compared
        // afterwards.
        QVERIFY(before.open(path));
    }
    const QString title = QStringLiteral("管理处信息列表");
    const WriteResult result = writeSheet(path, exportLayout(sheetName, title, textRows));
    QVERIFY2(result.ok, qPrintable(result.error));
    // After the write nothing but the workbook itself may remain in the directory.
    QCOMPARE(leftovers(dir.path(), QStringLiteral("导出.xlsx")), QStringList());

    WorkbookReader after;
    QVERIFY2(after.open(path), qPrintable(after.error()));
    checkExportLayout(after, sheetName, title);
    if (into == u"new") {
        QCOMPARE(after.sheetNames(), QStringList{sheetName});
        return;
    }
    // Sheet order is kept. A sheet name not yet in the workbook is added after all the others, and
    // a rewritten sheet keeps its place.
    QStringList expected = before.sheetNames();
    if (!expected.contains(sheetName))
        expected.append(sheetName);
    QCOMPARE(after.sheetNames(), expected);
    QVERIFY(after.sheetStates().value(sheetName).isEmpty()); // the written sheet is visible
    // 数据 becomes visible only when it is the sheet written. Writing any other target leaves it
    // hidden.
    QCOMPARE(after.sheetStates().value(QStringLiteral("数据")).isEmpty(), sheetName == u"数据");
    const QString part = after.sheetPart(sheetName);
    checkOthersKept(before, after, part);
    // Nothing of the old sheet is left, its note included.
    QVERIFY(!after.sheet(sheetName)->cells.contains(QStringLiteral("D30")));
    // The sheet's relationships part. For xl/worksheets/sheet2.xml it is
    // xl/worksheets/_rels/sheet2.xml.rels: the folder, then _rels, then the file name plus .rels.
    // With the note gone, nothing is left to link, so the part is gone too.
    const QString rels = part.section(u'/', 0, -2) + QStringLiteral("/_rels/") + part.section(u'/', -1)
                       + QStringLiteral(".rels");
    QVERIFY(!after.parts().contains(rels));
    // The document's list of parts names the added sheet after the others.
    const QByteArray app = after.parts().value(QStringLiteral("docProps/app.xml"));
    // docProps/app.xml must hold the new sheet count and end its list of titles with the last
    // sheet name.
    QVERIFY(app.contains("<vt:i4>" + QByteArray::number(expected.size()) + "</vt:i4>"));
    QVERIFY(app.contains("<vt:lpstr>" + expected.last().toUtf8() + "</vt:lpstr></vt:vector>"));
}

// Writes the full layout, then a smaller sheet of the same name into the same file. The second
// write must replace the first sheet's cells and merges, but keep what clearing cells does not
// touch.
void TestXlsxSheet::secondWriteReplacesTheFirst()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(writeSheet(path, exportLayout(QStringLiteral("列表"), QStringLiteral("第一次"))).ok);
    WorkbookReader first;
    QVERIFY(first.open(path));

    Sheet smaller(QStringLiteral("列表"));
    smaller.setText(1, 1, QStringLiteral("第二次"));
    smaller.merge({1, 1, 1, 2});
    smaller.setColumnWidth(1, 8);
    const WriteResult result = writeSheet(path, smaller);
    QVERIFY2(result.ok, qPrintable(result.error));

    WorkbookReader second;
    QVERIFY(second.open(path));
    QCOMPARE(second.sheetNames(), QStringList{QStringLiteral("列表")});
    const auto sheet = second.sheet(QStringLiteral("列表"));
    QCOMPARE(sheet->cells.keys(), QStringList{QStringLiteral("A1")});
    QCOMPARE(sheet->cells.value(QStringLiteral("A1")).value, QStringLiteral("第二次"));
    QCOMPARE(sheet->merges, QStringList{QStringLiteral("A1:B1")});
    // The column it sets takes its width; the others keep the first export's, as clearing the
    // cells leaves the widths.
    QCOMPARE(sheet->widths, (QMap<int, double>{{1, 8.7109375}, {2, 0}, {3, 13.28515625}}));
    QVERIFY(sheet->hiddenColumns.value(2) && !sheet->hiddenColumns.value(1));
    QVERIFY(sheet->rowFormats.isEmpty());
    QVERIFY(sheet->tabSelected); // the sheet stays the selected one
    checkOthersKept(first, second, second.sheetPart(QStringLiteral("列表")));

    // Exporting again reuses the formats the last export added instead of adding them again.
    QVERIFY(writeSheet(path, exportLayout(QStringLiteral("列表"), QStringLiteral("第三次"))).ok);
    WorkbookReader third;
    QVERIFY(third.open(path));
    QVERIFY(writeSheet(path, exportLayout(QStringLiteral("列表"), QStringLiteral("第四次"))).ok);
    WorkbookReader fourth;
    QVERIFY(fourth.open(path));
    QCOMPARE(fourth.parts().value(QStringLiteral("xl/styles.xml")), third.parts().value(QStringLiteral("xl/styles.xml")));
}

// The calculation chain lists formula cells by sheet index i. Writing sheet 一 without formulas
// removes its entries (i="1", B1 among them) and keeps A1 of sheet i="2". Once sheet 二 is written
// empty too, the chain has no entries left: the part, its workbook relationship and its content
// type all go.
void TestXlsxSheet::clearedSheetLeavesTheCalculationChain()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chain.xlsx"));
    QVERIFY(makeCalcChainWorkbook(path));

    Sheet first(QStringLiteral("一"));
    first.setText(1, 1, QStringLiteral("no formula"));
    QVERIFY(writeSheet(path, first).ok);
    WorkbookReader afterFirst;
    QVERIFY(afterFirst.open(path));
    const QByteArray chain = afterFirst.parts().value(QStringLiteral("xl/calcChain.xml"));
    QVERIFY2(!chain.contains("i=\"1\"") && chain.contains("<c r=\"A1\" i=\"2\"/>") && !chain.contains("B1"),
             chain.constData());

    Sheet second(QStringLiteral("二"));
    QVERIFY(writeSheet(path, second).ok);
    WorkbookReader afterSecond;
    QVERIFY(afterSecond.open(path));
    QVERIFY(!afterSecond.parts().contains(QStringLiteral("xl/calcChain.xml")));
    QVERIFY(!afterSecond.parts().value(QStringLiteral("xl/_rels/workbook.xml.rels")).contains("calcChain"));
    QVERIFY(!afterSecond.parts().value(QStringLiteral("[Content_Types].xml")).contains("calcChain"));
}

// Rewrites the list sheet of a workbook that has a table, a drawing, a note and many other parts.
// Only what the export implies may change. Everything else must stay byte for byte, and the list
// keeps its non-cell elements.
void TestXlsxSheet::keepsWhatBelongsToTheSheet()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("账簿.xlsx"));
    QVERIFY(makeUsersWorkbook(path));
    WorkbookReader before;
    QVERIFY(before.open(path));
    const QString listPart = before.sheetPart(kListName);
    // The list's relationships part, built the same way as in writesTheLayout: folder, _rels, file
    // name plus .rels.
    const QString listRels = listPart.section(u'/', 0, -2) + QStringLiteral("/_rels/") + listPart.section(u'/', -1)
                           + QStringLiteral(".rels");
    const QByteArray oldList = before.parts().value(listPart);
    QString tablePart;
    QString drawingPart;
    QStringList notesParts; // the note and its drawing
    // Sorts the list's relationships by type. The note and its legacy drawing should give two
    // parts, as the check below requires.
    for (const auto& r : before.relationshipsOf(listPart)) {
        if (r.type == u"table")
            tablePart = r.target;
        else if (r.type == u"drawing")
            drawingPart = r.target;
        else if (r.type == u"comments" || r.type == u"vmlDrawing")
            notesParts.append(r.target);
    }
    QVERIFY(!tablePart.isEmpty() && !drawingPart.isEmpty() && notesParts.size() == 2);

    const WriteResult result = writeSheet(path, exportLayout(kListName, kListName));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY2(after.open(path), qPrintable(after.error()));
    QString which;
    QVERIFY2(after.allXmlWellFormed(&which), qPrintable(which));
    checkExportLayout(after, kListName, kListName);
    QCOMPARE(after.sheetPart(kListName), listPart);

    // Every other part is as it was, but for what writing the list implies: the workbook's own
    // parts, the table whose column took the new caption, and the note, which went with the
    // cells it was on.
    for (auto it = before.parts().cbegin(); it != before.parts().cend(); ++it) {
        const QString& part = it.key();
        if (part == listPart || part == listRels || part == tablePart || mayChange(part, listPart))
            continue;
        if (notesParts.contains(part)) {
            QVERIFY2(!after.parts().contains(part), qPrintable(part + QStringLiteral(" left behind")));
            // Content-type overrides name a part by its path followed by a closing quote, so the
            // bare path plus '"' matches only an entry for this part.
            QVERIFY2(!after.parts().value(QStringLiteral("[Content_Types].xml")).contains(part.toUtf8() + '"'),
                     qPrintable(part));
            continue;
        }
        QVERIFY2(after.parts().contains(part), qPrintable(part + QStringLiteral(" is gone")));
        const bool sheet = it.value().contains("<worksheet");
        QVERIFY2((sheet ? withoutFormulaResults(after.parts().value(part)) == withoutFormulaResults(it.value())
                        : after.parts().value(part) == it.value()),
                 qPrintable(part + QStringLiteral(" changed")));
    }
    // After the removals, every part must still be linked and every relationship must lead to a
    // part.
    QCOMPARE(after.unlinkedParts(), QStringList());
    QCOMPARE(after.danglingRelationships(), QStringList());

    // The list keeps its elements, in the format's order; what lay on the cleared cells is gone.
    const QByteArray list = after.parts().value(listPart);
    const QStringList elements = after.topElements(listPart);
    QVERIFY2(inWorksheetOrder(elements), qPrintable(elements.join(u' ')));
    // These elements must be present and equal, after canonicalElement, to the old part's: view,
    // page, drawing and table settings are not rebuilt.
    for (const char* kept : {"sheetPr", "sheetViews", "sheetFormatPr", "pageMargins", "pageSetup", "headerFooter",
                             "drawing", "tableParts"}) {
        const QString element = QLatin1String(kept);
        QVERIFY2(elements.contains(element), kept);
        QCOMPARE(canonicalElement(list, element), canonicalElement(oldList, element));
    }
    QCOMPARE(attributeOf(list, QStringLiteral("tabColor"), QStringLiteral("rgb")), QStringLiteral("FFFF0000"));
    QCOMPARE(attributeOf(list, QStringLiteral("pageSetup"), QStringLiteral("orientation")), QStringLiteral("landscape"));
    QCOMPARE(attributeOf(list, QStringLiteral("pane"), QStringLiteral("state")), QStringLiteral("frozen"));
    QCOMPARE(attributeOf(list, QStringLiteral("sheetView"), QStringLiteral("zoomScale")), QStringLiteral("85"));
    // The hyperlinks lay on cleared cells and the legacy drawing belonged to the note, so both
    // elements go.
    QVERIFY(!elements.contains(QStringLiteral("hyperlinks")));
    QVERIFY(!elements.contains(QStringLiteral("legacyDrawing")));
    QStringList links;
    for (const auto& r : after.relationshipsOf(listPart))
        links.append(r.type + u' ' + r.target);
    links.sort();
    // Only the drawing and the table remain linked. The drawing keeps its relationship id, so the
    // kept drawing element still points to it.
    QCOMPARE(links, (QStringList{QStringLiteral("drawing ") + drawingPart, QStringLiteral("table ") + tablePart}));
    QCOMPARE(attributeOf(list, QStringLiteral("drawing"), QStringLiteral("id")),
             attributeOf(oldList, QStringLiteral("drawing"), QStringLiteral("id")));

    // The export's cells, and no other: the old cells are cleared.
    const auto sheet = after.sheet(kListName);
    // Every cell must lie in A1:D6, the export's block; no old cell survives.
    for (const QString& cell : sheet->cells.keys())
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-D][1-6]$")).match(cell).hasMatch(), qPrintable(cell));
    QCOMPARE(sheet->merges, (QStringList{QStringLiteral("A1:D1"), QStringLiteral("A2:D2"), QStringLiteral("A3:D3")}));
    // The table follows the captions: 说明 became 备注, the header cells name the columns.
    QCOMPARE(attributesOf(after.parts().value(tablePart), QStringLiteral("tableColumn"), QStringLiteral("name")),
             (QStringList{QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("金额"), QStringLiteral("备注")}));
    // It ends, with its filter, at the list's last row: two rows shorter.
    QCOMPARE(attributeOf(after.parts().value(tablePart), QStringLiteral("table"), QStringLiteral("ref")),
             QStringLiteral("A4:D6"));
    QCOMPARE(attributeOf(after.parts().value(tablePart), QStringLiteral("autoFilter"), QStringLiteral("ref")),
             QStringLiteral("A4:D6"));
    // The widths the export sets, the others as they were: B:E split around B and C.
    QCOMPARE(attributesOf(list, QStringLiteral("col"), QStringLiteral("min")),
             (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                          QStringLiteral("6")}));
    QCOMPARE(attributesOf(list, QStringLiteral("col"), QStringLiteral("max")),
             (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5"),
                          QStringLiteral("6")}));
    const QStringList oldWidths = attributesOf(oldList, QStringLiteral("col"), QStringLiteral("width"));
    QCOMPARE(attributesOf(list, QStringLiteral("col"), QStringLiteral("width")),
             (QStringList{QStringLiteral("15.7109375"), QStringLiteral("0"), QStringLiteral("13.28515625"),
                          oldWidths.value(0), oldWidths.value(1)}));
    QCOMPARE(attributesOf(list, QStringLiteral("col"), QStringLiteral("hidden")),
             (QStringList{QString(), QStringLiteral("1"), QString(), QString(), QString()}));
    // Rows keep their height and their hiding, whether or not the export writes into them.
    QCOMPARE(attributesOf(list, QStringLiteral("row"), QStringLiteral("r")),
             (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                          QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("9")}));
    // Index 4 of the rows 1, 2, 3, 4, 5, 6, 9 is row 5, which keeps height 30. Index 6 is row 9,
    // which keeps hidden=1.
    QCOMPARE(attributesOf(list, QStringLiteral("row"), QStringLiteral("ht")).value(4), QStringLiteral("30"));
    QCOMPARE(attributesOf(list, QStringLiteral("row"), QStringLiteral("hidden")).value(6), QStringLiteral("1"));
    // The format on the amounts keeps the rows below the cleared cells; the one that reads its
    // row's amount, and would read other rows if its ranges moved, is kept whole.
    QCOMPARE(attributesOf(list, QStringLiteral("conditionalFormatting"), QStringLiteral("sqref")),
             (QStringList{QStringLiteral("A5:D100"), QStringLiteral("C9:C100")}));
    QCOMPARE(attributesOf(list, QStringLiteral("dataValidation"), QStringLiteral("sqref")),
             QStringList{QStringLiteral("B9:B200")});
}

// Each row holds markup placed after the old cells in A1:D8, and the sheet entries expected after
// the write, given as name and range. A range that lies only on cleared cells is dropped. One that
// reaches outside loses the cleared part, unless one of its formulas reads cells relative to its
// ranges.
void TestXlsxSheet::entriesOnClearedCells_data()
{
    // The old cells reach from A1 to D8; each entry lies on them, beside them or both. One that
    // lies on them goes; one that reaches beyond keeps what lies outside, unless a formula of it
    // reads cells relative to its ranges, which it then keeps whole.
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QStringList>("left");
    const auto cf = [](const char* sqref, const char* rule) {
        return QByteArray("<conditionalFormatting sqref=\"") + sqref + "\">" + rule + "</conditionalFormatting>";
    };
    const char* over100 =
        "<cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\" operator=\"greaterThan\"><formula>100</formula></cfRule>";
    QTest::newRow("format on the cleared cells") << cf("B2:C5", over100) << QStringList();
    QTest::newRow("format beside them") << cf("F1:F9", over100)
                                        << QStringList{QStringLiteral("conditionalFormatting F1:F9")};
    // A merged block widens the used range to its columns: A1:F8 is cleared.
    QTest::newRow("format beside the cells, within a merged block's columns")
        << QByteArray("<mergeCells count=\"1\"><mergeCell ref=\"E1:F2\"/></mergeCells>") + cf("F1:F9", over100)
        << QStringList{QStringLiteral("conditionalFormatting F9")};
    // Rows 5 to 8 of C5:C20 are cleared, leaving C9:C20.
    QTest::newRow("format reaching below them")
        << cf("C5:C20", over100) << QStringList{QStringLiteral("conditionalFormatting C9:C20")};
    QTest::newRow("format over a whole column")
        << cf("C1:C1048576", over100) << QStringList{QStringLiteral("conditionalFormatting C9:C1048576")};
    // $H$1 is absolute, so the range may be cut. C2:F20 minus A1:D8 leaves the part right of D
    // down to row 8, E2:F8, and everything below, C9:F20.
    QTest::newRow("format reaching right and below, by an absolute reference")
        << cf("C2:F20",
              "<cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\" operator=\"greaterThan\"><formula>$H$1*2</formula></cfRule>")
        << QStringList{QStringLiteral("conditionalFormatting E2:F8 C9:F20")};
    // B2:B3 lies wholly on the cleared cells and is dropped. F1:F2 is kept as it was.
    QTest::newRow("format of several ranges, one on the cleared cells")
        << cf("B2:B3 F1:F2", over100) << QStringList{QStringLiteral("conditionalFormatting F1:F2")};
    QTest::newRow("format by colour, no formula") << cf(
        "C2:C30",
        "<cfRule type=\"colorScale\" priority=\"1\"><colorScale><cfvo type=\"min\"/><cfvo type=\"max\"/><color rgb=\"FFF8696B\"/><color rgb=\"FF63BE7B\"/></colorScale></cfRule>")
                                                  << QStringList{QStringLiteral("conditionalFormatting C9:C30")};
    // The threshold C2 is a relative reference, so the whole range C2:C30 is kept.
    QTest::newRow("format by colour from a cell of its own rows")
        << cf("C2:C30",
              "<cfRule type=\"colorScale\" priority=\"1\"><colorScale><cfvo type=\"formula\" val=\"C2\"/><cfvo type=\"max\"/><color rgb=\"FFF8696B\"/><color rgb=\"FF63BE7B\"/></colorScale></cfRule>")
        << QStringList{QStringLiteral("conditionalFormatting C2:C30")};
    QTest::newRow("format reading its row")
        << cf("A2:D20", "<cfRule type=\"expression\" dxfId=\"0\" priority=\"1\"><formula>$C2&gt;100</formula></cfRule>")
        << QStringList{QStringLiteral("conditionalFormatting A2:D20")};
    // The row reference 2:2 is relative as well and keeps A2:D20 whole.
    QTest::newRow("format reading whole rows") << cf(
        "A2:D20", "<cfRule type=\"expression\" dxfId=\"0\" priority=\"1\"><formula>COUNTA(2:2)&gt;3</formula></cfRule>")
                                               << QStringList{QStringLiteral("conditionalFormatting A2:D20")};
    QTest::newRow("format on a text, which reads its cell")
        << cf("B2:B20",
              "<cfRule type=\"containsText\" dxfId=\"0\" priority=\"1\" operator=\"containsText\" text=\"甲\"><formula>NOT(ISERROR(SEARCH(\"甲\",B2)))</formula></cfRule>")
        << QStringList{QStringLiteral("conditionalFormatting B2:B20")};
    // A formula that uses a defined name is kept whole.
    QTest::newRow("format by a defined name")
        << cf("C2:C20",
              "<cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\" operator=\"greaterThan\"><formula>限额</formula></cfRule>")
        << QStringList{QStringLiteral("conditionalFormatting C2:C20")};
    // None of these reads this sheet relative to the range: the quoted "C2" is text, 1.5E+3 a
    // number, #N/A an error, and the other sheets' references are absolute. So the range is cut to
    // C9:C20.
    QTest::newRow("format by texts, numbers and functions on another sheet")
        << cf("C2:C20",
              "<cfRule type=\"expression\" dxfId=\"0\" priority=\"1\"><formula>AND(TRUE,'其他 表'!$A$1&gt;=1.5E+3,\"C2\"&lt;&gt;\"\",SUM(Sheet2!$B:$B)&gt;0,#N/A&lt;&gt;0)</formula></cfRule>")
        << QStringList{QStringLiteral("conditionalFormatting C9:C20")};
    // Of two validations, the one on cleared cells goes and the other is cut. The container's
    // count becomes 1.
    QTest::newRow("validations: one on the cleared cells, one reaching below")
        << QByteArray(
               "<dataValidations count=\"2\"><dataValidation type=\"list\" sqref=\"B2:B5\"><formula1>\"甲,乙\"</formula1></dataValidation>"
               "<dataValidation type=\"list\" sqref=\"B2:B20\"><formula1>\"甲,乙\"</formula1></dataValidation></dataValidations>")
        << QStringList{QStringLiteral("dataValidations 1"), QStringLiteral("dataValidation B9:B20")};
    QTest::newRow("validation reading its cell") << QByteArray(
        "<dataValidations count=\"1\"><dataValidation type=\"custom\" sqref=\"B2:B20\"><formula1>LEN(B2)&lt;5</formula1></dataValidation></dataValidations>")
                                                 << QStringList{QStringLiteral("dataValidations 1"),
                                                                QStringLiteral("dataValidation B2:B20")};
    // When every validation goes, the dataValidations container goes with them.
    QTest::newRow("validations all on the cleared cells") << QByteArray(
        "<dataValidations count=\"1\"><dataValidation type=\"whole\" operator=\"between\" sqref=\"A1:D8\"><formula1>1</formula1><formula2>9</formula2></dataValidation></dataValidations>")
                                                          << QStringList();
    QTest::newRow("errors ignored on a column")
        << QByteArray("<ignoredErrors><ignoredError sqref=\"A1:A20\" numberStoredAsText=\"1\"/></ignoredErrors>")
        << QStringList{QStringLiteral("ignoredError A9:A20")};
    QTest::newRow("hyperlinks on the cleared cells and beside them") << QByteArray(
        "<hyperlinks><hyperlink ref=\"B2\" location=\"'Sheet2'!A1\"/><hyperlink ref=\"F3\" location=\"'Sheet2'!A1\"/></hyperlinks>")
                                                                     << QStringList{QStringLiteral("hyperlink F3")};
    // The sheet's relationships rId1 and rId2 lead to two addresses on the web.
    QTest::newRow("links to the web on the cleared cells and beside them")
        << QByteArray("<hyperlinks><hyperlink ref=\"B2\" r:id=\"rId1\"/><hyperlink ref=\"F3\" r:id=\"rId2\"/></hyperlinks>")
        << QStringList{QStringLiteral("hyperlink F3")};
    // rId1 is still used by F3 after B2 goes, so only rId2, used by C4 alone, loses its last user.
    QTest::newRow("links to the web sharing one address, on the cleared cells and beside them")
        << QByteArray("<hyperlinks><hyperlink ref=\"B2\" r:id=\"rId1\"/><hyperlink ref=\"F3\" r:id=\"rId1\"/>"
                      "<hyperlink ref=\"C4\" r:id=\"rId2\"/></hyperlinks>")
        << QStringList{QStringLiteral("hyperlink F3")};
    // The r:id attribute is found by its namespace, here bound to the prefix rel. A9 lies below
    // row 8 and stays, while A1 goes.
    QTest::newRow("links to the web under another prefix, beside the cleared cells")
        << QByteArray("<hyperlinks xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                      "<hyperlink ref=\"A9\" rel:id=\"rId1\"/><hyperlink ref=\"A1\" rel:id=\"rId2\"/></hyperlinks>")
        << QStringList{QStringLiteral("hyperlink A9")};
}

// Builds a one-sheet workbook from the old cells, the row's entry and a relationships part with
// two external hyperlinks, rId1 and rId2. It then writes A1 over the sheet and compares the
// entries left, the element order, the cells and the relationships.
void TestXlsxSheet::entriesOnClearedCells()
{
    QFETCH(QByteArray, entry);
    QFETCH(QStringList, left);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    const QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    QVERIFY(workbookWithSheet(
        path, kWorksheetHead + kOldCells + entry + "</worksheet>",
        {{QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"),
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" Target=\"https://example.com/%E7%94%B2\" TargetMode=\"External\"/>"
          "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" Target=\"https://example.com/%E4%B9%99\" TargetMode=\"External\"/></Relationships>"}}));
    WorkbookReader before;
    QVERIFY(before.open(path));
    Sheet sheet(QStringLiteral("Sheet1"));
    sheet.setText(1, 1, QStringLiteral("新"));
    const WriteResult result = writeSheet(path, sheet);
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    QString which;
    QVERIFY2(after.allXmlWellFormed(&which), qPrintable(which));
    const QByteArray part = after.parts().value(sheetPart);
    QCOMPARE(entriesOnCells(part), left);
    QVERIFY(inWorksheetOrder(after.topElements(sheetPart)));
    QCOMPARE(after.sheet(QStringLiteral("Sheet1"))->cells.keys(), QStringList{QStringLiteral("A1")});
    // A relationship goes once nothing left uses it: what the old part used and the new one no
    // longer does. What the new part uses is there.
    const auto ids = [](const QList<xlsx_test::ReadRelationship>& relationships) {
        QStringList list;
        for (const auto& r : relationships)
            list.append(r.id);
        return list;
    };
    QStringList kept = ids(before.relationshipsOf(sheetPart));
    const QStringList usedAfter = xlsx_test::relationshipIdsIn(part);
    for (const QString& id : xlsx_test::relationshipIdsIn(before.parts().value(sheetPart))) {
        if (!usedAfter.contains(id))
            kept.removeAll(id);
    }
    QCOMPARE(ids(after.relationshipsOf(sheetPart)), kept);
    QCOMPARE(after.danglingRelationships(), QStringList());
}

// Each row is a piece of markup placed in row 2 of the old cells. The checks that follow expect
// the rows left to be 1 and 8 only, and the format to start at row 9.
void TestXlsxSheet::cellsPassedOverInPieces_data()
{
    // The old part is read a piece of 64 KB at a time, and its cells passed over as they come:
    // markup longer than a piece, holding what looks like a row or the cells' end, is read as
    // what it is. A row 99 read into the cells would be kept hidden and widen the cleared block.
    QTest::addColumn<QByteArray>("cell"); // in row 2, among the old cells
    // 54 bytes, repeated 4000 times, so about 216,000 bytes: more than three 64 KB pieces, each
    // holding copies of a row start and a sheetData end.
    const QByteArray fake = "<row r=\"99\" hidden=\"1\"><c r=\"Z99\"/></row></sheetData> ";
    QTest::newRow("a comment") << "<!-- " + fake.repeated(4000) + "-->";
    QTest::newRow("a text in a CDATA section")
        << "<c r=\"A2\" t=\"inlineStr\"><is><t><![CDATA[" + fake.repeated(4000) + "]]></t></is></c>";
    // A value holds no '<' (one that does is not XML, and is refused), but may hold '>'.
    QTest::newRow("an attribute value") << "<c r=\"A2\" x=\""
                                               + QByteArray(fake).replace('"', '\'').replace("<", "&lt;").repeated(4000)
                                               + "\"><v>1</v></c>";
    QTest::newRow("a processing instruction") << "<?note " + fake.repeated(4000) + "?>";
    // An escaped row start of 19 bytes, repeated 20000 times, gives 380,000 bytes of plain text
    // that must not be read as markup.
    QTest::newRow("a text") << "<c r=\"A2\" t=\"inlineStr\"><is><t>"
                                   + QByteArray("&lt;row r=\"99\"/&gt;").repeated(20000) + "</t></is></c>";
}

// Row 8 is hidden and holds D8, so the old block is A1:D8. A false row 99 would keep a row 99 and
// cut the format to C100:C120 instead of C9:C120.
void TestXlsxSheet::cellsPassedOverInPieces()
{
    QFETCH(QByteArray, cell);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(workbookWithSheet(
        path,
        kWorksheetHead + "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\">" + cell
            + "</row><row r=\"8\" hidden=\"1\"><c r=\"D8\"><v>8</v></c></row></sheetData>"
            + "<conditionalFormatting sqref=\"C1:C120\"><cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\" operator=\"greaterThan\"><formula>100</formula></cfRule></conditionalFormatting></worksheet>"));
    Sheet sheet(QStringLiteral("Sheet1"));
    sheet.setText(1, 1, QStringLiteral("新"));
    const WriteResult result = writeSheet(path, sheet);
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    const QByteArray part = after.parts().value(QStringLiteral("xl/worksheets/sheet1.xml"));
    // Row 1 is written and row 8 keeps its hiding. Row 2 had nothing to keep, and no row 99 may
    // appear.
    QCOMPARE(attributesOf(part, QStringLiteral("row"), QStringLiteral("r")),
             (QStringList{QStringLiteral("1"), QStringLiteral("8")}));
    QCOMPARE(entriesOnCells(part), QStringList{QStringLiteral("conditionalFormatting C9:C120")});
}

// Each row gives an old worksheet part and the top-level element names of the rewritten part, in
// order. The export adds dimension, sheetViews, sheetFormatPr, cols, sheetData and mergeCells
// where they are missing.
void TestXlsxSheet::elementsStayInTheirOrder_data()
{
    // Old parts of several shapes; the export sets widths and merges. What the part lacks and the
    // export needs is put at its place; what it has stays where it stands, another namespace's
    // markup too.
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QStringList>("elements"); // of the new part, in order
    QTest::newRow("cells and page margins only")
        << QByteArray(kWorksheetHead + kOldCells
                      + "<pageMargins left=\"1\" right=\"1\" top=\"1\" bottom=\"1\" header=\"0.5\" footer=\"0.5\"/></worksheet>")
        << QStringList{QStringLiteral("dimension"),  QStringLiteral("sheetViews"), QStringLiteral("sheetFormatPr"),
                       QStringLiteral("cols"),       QStringLiteral("sheetData"),  QStringLiteral("mergeCells"),
                       QStringLiteral("pageMargins")};
    QTest::newRow("no cells at all") << QByteArray(
        kWorksheetHead + "<sheetPr><tabColor rgb=\"FF00FF00\"/></sheetPr><printOptions gridLines=\"1\"/></worksheet>")
                                     << QStringList{QStringLiteral("sheetPr"),    QStringLiteral("dimension"),
                                                    QStringLiteral("sheetViews"), QStringLiteral("sheetFormatPr"),
                                                    QStringLiteral("cols"),       QStringLiteral("sheetData"),
                                                    QStringLiteral("mergeCells"), QStringLiteral("printOptions")};
    // Markup-compatibility content, extension lists and attributes of other namespaces must stay
    // where they stand among the rewritten elements.
    QTest::newRow("markup of other namespaces") << QByteArray(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
        "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\" mc:Ignorable=\"x14ac\">"
        "<dimension ref=\"A1:D8\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\" x14ac:dyDescent=\"0.25\"/>"
        "<cols><col min=\"1\" max=\"1\" width=\"9\"/></cols>"
        + kOldCells
        + "<sheetCalcPr fullCalcOnLoad=\"1\"/><sheetProtection sheet=\"0\" objects=\"1\"/><mergeCells count=\"1\"><mergeCell ref=\"A1:B1\"/></mergeCells>"
          "<mc:AlternateContent><mc:Choice Requires=\"x14\"><controls/></mc:Choice></mc:AlternateContent><rowBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"20\" max=\"16383\" man=\"1\"/></rowBreaks>"
          "<extLst><ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\" xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:conditionalFormattings/></ext></extLst></worksheet>")
                                                << QStringList{QStringLiteral("dimension"),
                                                               QStringLiteral("sheetViews"),
                                                               QStringLiteral("sheetFormatPr"),
                                                               QStringLiteral("cols"),
                                                               QStringLiteral("sheetData"),
                                                               QStringLiteral("sheetCalcPr"),
                                                               QStringLiteral("sheetProtection"),
                                                               QStringLiteral("mergeCells"),
                                                               QStringLiteral("AlternateContent"),
                                                               QStringLiteral("rowBreaks"),
                                                               QStringLiteral("extLst")};
    // Every element carries the prefix x for the main namespace. The elements added must still
    // come out in that namespace, which the loop in the test checks.
    QTest::newRow("prefixed main namespace") << QByteArray(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<x:sheetViews><x:sheetView tabSelected=\"1\" workbookViewId=\"0\"/></x:sheetViews>"
        "<x:sheetData><x:row r=\"8\"><x:c r=\"D8\"><x:v>8</x:v></x:c></x:row></x:sheetData><x:pageSetup orientation=\"landscape\"/></x:worksheet>")
                                             << QStringList{
                                                    QStringLiteral("dimension"),     QStringLiteral("sheetViews"),
                                                    QStringLiteral("sheetFormatPr"), QStringLiteral("cols"),
                                                    QStringLiteral("sheetData"),     QStringLiteral("mergeCells"),
                                                    QStringLiteral("pageSetup")};
    // A program set for Chinese saves the phonetic properties of every sheet: the merges go
    // before them, after the views of the sheet, and the formats and validations beside the
    // cells stay after them.
    QTest::newRow("phonetic properties") << QByteArray(
        kWorksheetHead + kOldCells
        + "<autoFilter ref=\"F1:F9\"/><customSheetViews><customSheetView guid=\"{2F4C8E1A-5B6D-4C3E-9A7B-1D2E3F405162}\"/></customSheetViews>"
          "<phoneticPr fontId=\"1\" type=\"noConversion\"/>"
          "<conditionalFormatting sqref=\"F1:F9\"><cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\" operator=\"greaterThan\"><formula>100</formula></cfRule></conditionalFormatting>"
          "<dataValidations count=\"1\"><dataValidation type=\"list\" sqref=\"G1:G9\"><formula1>\"甲,乙\"</formula1></dataValidation></dataValidations>"
          "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/></worksheet>")
                                         << QStringList{QStringLiteral("dimension"),
                                                        QStringLiteral("sheetViews"),
                                                        QStringLiteral("sheetFormatPr"),
                                                        QStringLiteral("cols"),
                                                        QStringLiteral("sheetData"),
                                                        QStringLiteral("autoFilter"),
                                                        QStringLiteral("customSheetViews"),
                                                        QStringLiteral("mergeCells"),
                                                        QStringLiteral("phoneticPr"),
                                                        QStringLiteral("conditionalFormatting"),
                                                        QStringLiteral("dataValidations"),
                                                        QStringLiteral("pageMargins")};
}

// Writes the export layout over each old part and checks well-formed XML, the layout, the order of
// the top-level elements and their namespace.
void TestXlsxSheet::elementsStayInTheirOrder()
{
    QFETCH(QByteArray, old);
    QFETCH(QStringList, elements);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(workbookWithSheet(path, old));
    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("Sheet1"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    QString which;
    QVERIFY2(after.allXmlWellFormed(&which), qPrintable(which));
    checkExportLayout(after, QStringLiteral("Sheet1"), QStringLiteral("标题"));
    const QString part = QStringLiteral("xl/worksheets/sheet1.xml");
    QCOMPARE(after.topElements(part), elements);
    // Every element the format knows is in the format's namespace, whatever prefix the part
    // gives it.
    QXmlStreamReader in(after.parts().value(part));
    // Every cell element, and every element named in kWorksheetElements, must be in the
    // spreadsheet main namespace, whatever prefix the part uses for it.
    while (!in.atEnd()) {
        if (in.readNext() == QXmlStreamReader::StartElement
            && (in.name() == u"c" || kWorksheetElements.contains(in.name())))
            QCOMPARE(in.namespaceUri(), QLatin1String("http://schemas.openxmlformats.org/spreadsheetml/2006/main"));
    }
    QVERIFY(!in.hasError());
}

namespace {

// Texts another program may have stored, which a cell must give back as they were.
QStringList awkwardTexts()
{
    // Texts that XML or the cell format cannot carry as they are: NUL, U+FFFE and U+FFFF, control
    // characters, line ends and tabs. Also literal _xHHHH_ sequences, which the format's own
    // escape syntax would otherwise decode; a surrogate pair; blanks at the ends; a text that
    // starts with '='; and XML's reserved characters.
    return {
        QStringView(u"A\0B\0", 4).toString(), // cut at the first NUL by a C string
        QStringLiteral("前\uFFFE后"),
        QString(QChar(0xFFFF)),
        QStringLiteral("控制\u0001\u001F字符"),
        QStringLiteral("回车\r\n换行\t制表"),
        QStringLiteral("_x0041_ 写出来的样子"),
        QStringLiteral("_x005F_"),
        QStringLiteral("\U0001F600 表情"),
        QStringLiteral(" 前后空格 "),
        QStringLiteral("=1+1"),
        QStringLiteral("<&>\"'"),
    };
}

} // namespace

// The texts are written into a new workbook, into a sheet added to makeThreeSheetWorkbook, and
// into its rewritten Sheet2.
void TestXlsxSheet::everyTextComesBack_data()
{
    QTest::addColumn<QString>("into");
    QTest::newRow("a new workbook") << "new";
    QTest::newRow("a sheet added") << "added";
    QTest::newRow("a sheet rewritten") << "rewritten";
}

// Whatever a text holds, the title rows, the captions and the rows read while writing give it
// back, and every part stays XML that a reader as strict as the format takes.
void TestXlsxSheet::everyTextComesBack()
{
    // The title cell holds U+FFFF and NUL. Row 2 holds the first awkward text, and row 4 holds all
    // of them under "@". Rows from 5 on come through setTextRows, alternating "@" and the amount
    // format by column. Every cell must read back as text equal to the original.
    QFETCH(QString, into);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("文字.xlsx"));
    if (into != u"new")
        makeThreeSheetWorkbook(path);
    const QString name = into == u"rewritten" ? QStringLiteral("Sheet2") : QStringLiteral("文字");
    const QStringList texts = awkwardTexts();
    const int count = int(texts.size());
    Sheet sheet(name);
    sheet.setText(1, 1, QStringLiteral("标题\uFFFF") + QChar(u'\0') + QStringLiteral("尾"));
    sheet.setText(2, 1, texts[0]);
    std::vector<Style> styles;
    for (int c = 1; c <= count; ++c) {
        sheet.setStyle(4, c, {.numberFormat = QStringLiteral("@")});
        sheet.setText(4, c, texts[c - 1]);
        // Odd columns get "@" and even ones the amount format, so texts in rows read while writing
        // are also checked under a number format.
        styles.push_back({.numberFormat = c % 2 ? QStringLiteral("@") : QStringLiteral("0.00_ ")});
    }
    // Shifting by i + c makes each column meet every text. With 11 texts, i 0 and c 1 gives
    // texts[1], and i 10 and c 1 gives texts[0].
    const auto rowText = [&](int i, int c) { return texts[(i + c) % count]; };
    sheet.setTextRows(5, count, styles, rowText);
    const WriteResult result = writeSheet(path, sheet);
    QVERIFY2(result.ok, qPrintable(result.error));

    WorkbookReader book;
    QVERIFY2(book.open(path), qPrintable(book.error()));
    QString which;
    QVERIFY2(book.allXmlWellFormed(&which), qPrintable(which));
    const auto read = book.sheet(name);
    QVERIFY(read);
    // Accepts inline and shared strings, undoing the cell escapes. Any other cell type yields a
    // marker with its raw value, so the comparison fails and shows it.
    const auto textOf = [&](int row, int column) {
        const auto c = read->cells.value(cellName(row, column));
        return c.type == u"inlineStr" || c.type == u"s" ? xlsx_test::unescapedCellText(c.value)
                                                        : QStringLiteral("<not text: %1>").arg(c.value);
    };
    QCOMPARE(textOf(1, 1), QStringLiteral("标题\uFFFF") + QChar(u'\0') + QStringLiteral("尾"));
    QCOMPARE(textOf(2, 1), texts[0]);
    for (int c = 1; c <= count; ++c) {
        QCOMPARE(textOf(4, c), texts[c - 1]);
        for (int i = 0; i < count; ++i)
            QCOMPARE(textOf(5 + i, c), rowText(i, c));
    }
}

// Each row gives a sheet name and, when it is refused, the 1-based position of the offending
// UTF-16 unit and its code point. A lone surrogate counts at its own position: 表 then D83D gives
// position 2. A full surrogate pair, DEL, C1 controls and &, <, > and " are accepted.
void TestXlsxSheet::sheetNamesComeBackOrAreRefused_data()
{
    // The name is an attribute of the workbook part: what XML cannot carry there is refused
    // before the file is touched; anything else is kept as typed, so that the next export finds
    // the sheet.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refused"); // the position and the character, or empty
    QTest::newRow("a tab") << QStringLiteral("表\t一") << "第 2 个字符（U+0009）";
    QTest::newRow("a line feed") << QStringLiteral("表\n") << "第 2 个字符（U+000A）";
    QTest::newRow("a carriage return") << QStringLiteral("\r表") << "第 1 个字符（U+000D）";
    QTest::newRow("U+0001") << QStringLiteral("表\u0001") << "第 2 个字符（U+0001）";
    QTest::newRow("NUL") << QStringView(u"表\0尾", 3).toString() << "第 2 个字符（U+0000）";
    QTest::newRow("U+001F") << QStringLiteral("表\u001F尾") << "第 2 个字符（U+001F）";
    QTest::newRow("U+FFFE") << QStringLiteral("表\uFFFE") << "第 2 个字符（U+FFFE）";
    QTest::newRow("U+FFFF") << QStringLiteral("\uFFFF") << "第 1 个字符（U+FFFF）";
    QTest::newRow("half a character, first half")
        << QStringLiteral("表") + QChar(0xD83D) + QStringLiteral("尾") << "第 2 个字符（U+D83D）";
    QTest::newRow("half a character, second half at the end")
        << QStringLiteral("表") + QChar(0xDE00) << "第 2 个字符（U+DE00）";
    QTest::newRow("a character beyond U+FFFF") << QStringLiteral("\U0001F600表情") << "";
    QTest::newRow("DEL and a C1 control") << QStringLiteral("表\u007F\u0085") << "";
    QTest::newRow("XML's own characters") << QStringLiteral("&<>\"表") << "";
}

// Runs each name against no file and against an existing workbook. A refused name leaves the file
// bytes and the directory exactly as they were. An accepted name must be found again by a second
// export, so the sheet list ends with it once.
void TestXlsxSheet::sheetNamesComeBackOrAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, refused);
    for (const bool existing : {false, true}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("名称.xlsx"));
        if (existing)
            makeThreeSheetWorkbook(path);
        const QByteArray before = fileBytes(path);
        const WriteResult first = writeSheet(path, exportLayout(name, QStringLiteral("标题")));
        if (!refused.isEmpty()) {
            QVERIFY(!first.ok);
            QCOMPARE(first.error,
                     QStringLiteral("工作表名称的%1是控制字符或不成对的代理项，工作簿中无法保存。请删去它。").arg(refused));
            // When the file did not exist, both byte reads are of a missing file, and the
            // directory must stay empty.
            QCOMPARE(fileBytes(path), before);
            QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     existing ? QStringList{QStringLiteral("名称.xlsx")} : QStringList());
            continue;
        }
        QVERIFY2(first.ok, qPrintable(first.error));
        // The second export finds the sheet it wrote: one sheet of that name.
        const WriteResult second = writeSheet(path, exportLayout(name, QStringLiteral("第二次")));
        QVERIFY2(second.ok, qPrintable(second.error));
        WorkbookReader book;
        QVERIFY2(book.open(path), qPrintable(book.error()));
        QString which;
        QVERIFY2(book.allXmlWellFormed(&which), qPrintable(which));
        // The second export replaced the first, so the name appears once, after the three original
        // sheets.
        QStringList names = existing ? QStringList{"Sheet1", "Sheet2", "数据"} : QStringList();
        QCOMPARE(book.sheetNames(), names << name);
        checkExportLayout(book, name, QStringLiteral("第二次"));
    }
}

// Each row gives an old row number, its attributes, and the attributes expected on the new row,
// sorted and joined. Row 2 is written, row 6 is cleared, and row 12 lies below the old cells.
// Height without customHeight, and spans, are not kept.
void TestXlsxSheet::rowsKeepWhatClearingLeaves_data()
{
    // Clearing the cells leaves a row its height set by hand, its hiding, its outline level and
    // whether its group is collapsed, as the user made them: on a row the export writes into, on
    // one of the cleared cells it does not, and on one below them. The old cells reach from A1
    // to D8; the export writes A1:A2. A height the program found by itself is found again.
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("attributes"); // of the old row
    QTest::addColumn<QString>("kept");          // what the new one has besides its number
    const std::pair<int, const char*> places[] = {{2, "a row written"}, {6, "a row cleared"}, {12, "a row below the cells"}};
    for (const auto& [row, where] : places) {
        QTest::addRow("a height set by hand, %s", where)
            << row << QByteArray("ht=\"30.75\" customHeight=\"1\"") << "customHeight=1 ht=30.75";
        QTest::addRow("hidden, %s", where) << row << QByteArray("hidden=\"1\"") << "hidden=1";
        QTest::addRow("grouped, %s", where) << row << QByteArray("outlineLevel=\"2\"") << "outlineLevel=2";
        // collapsed="true" comes back as collapsed=1.
        QTest::addRow("after a collapsed group, %s", where) << row << QByteArray("collapsed=\"true\"") << "collapsed=1";
        QTest::addRow("all of them, %s", where)
            << row
            << QByteArray("spans=\"1:4\" ht=\"0\" customHeight=\"1\" hidden=\"1\" outlineLevel=\"7\" collapsed=\"1\"")
            << "collapsed=1 customHeight=1 hidden=1 ht=0 outlineLevel=7";
        // A height without customHeight is not kept, and a cleared row with nothing left is
        // dropped.
        QTest::addRow("a height not set by hand, %s", where) << row << QByteArray("ht=\"30\"") << "";
    }
}

// Builds the old rows in order, with the test row before or after row 8, and writes A1 and A2. It
// then reads every row number and the test row's attributes other than r.
void TestXlsxSheet::rowsKeepWhatClearingLeaves()
{
    QFETCH(int, row);
    QFETCH(QByteArray, attributes);
    QFETCH(QString, kept);
    const QByteArray number = QByteArray::number(row);
    // A cell in column B is added only for rows above 8, so rows 2 and 6 lie among the old cells
    // while row 12 only follows them.
    const QByteArray old = "<row r=\"" + number + "\" " + attributes + ">"
                         + (row < 8 ? "<c r=\"B" + number + "\"><v>1</v></c>" : QByteArray()) + "</row>";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(workbookWithSheet(path, kWorksheetHead + "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                        + (row < 8 ? old : QByteArray()) + "<row r=\"8\"><c r=\"D8\"><v>8</v></c></row>"
                                        + (row > 8 ? old : QByteArray()) + "</sheetData></worksheet>"));
    Sheet sheet(QStringLiteral("Sheet1"));
    sheet.setText(1, 1, QStringLiteral("新"));
    sheet.setText(2, 1, QStringLiteral("新"));
    const WriteResult result = writeSheet(path, sheet);
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    QStringList rows;
    QString found;
    QXmlStreamReader in(after.parts().value(QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!in.atEnd()) {
        if (in.readNext() != QXmlStreamReader::StartElement || in.name() != u"row")
            continue;
        rows.append(in.attributes().value(QLatin1String("r")).toString());
        if (rows.last() != QString::number(row))
            continue;
        QStringList pairs;
        for (const QXmlStreamAttribute& a : in.attributes()) {
            if (a.name() != u"r")
                pairs.append(a.name().toString() + u'=' + a.value().toString());
        }
        pairs.sort();
        found = pairs.join(u' ');
    }
    QVERIFY(!in.hasError());
    QCOMPARE(found, kept);
    QStringList expected{QStringLiteral("1"), QStringLiteral("2")};
    // Rows 1 and 2 always come back, being written. Any other row comes back only when it kept
    // something. Hidden on row 6 gives 1, 2, 6; a plain height on row 12 gives 1 and 2.
    if (row > 2 && !kept.isEmpty())
        expected.append(QString::number(row));
    QCOMPARE(rows, expected);
}

// Each row gives the target sheet, the sheetProtection to put in its part, the workbookProtection
// to put in the workbook part, and words of the expected refusal. Only sheet values of 1 or true
// and lockStructure values of 1 or true lock. 0 and false unlock, and any other value is a format
// error.
void TestXlsxSheet::protectionIsNotWrittenThrough_data()
{
    // Excel fails the export on a sheet protected against changes, and on adding or showing a
    // sheet while the workbook's structure is locked; a protection switched off stops nothing.
    // Sheet1 is shown, 数据 hidden, 新表 not there yet.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("sheetProtection");    // in the target's part
    QTest::addColumn<QByteArray>("workbookProtection"); // in the workbook's part
    QTest::addColumn<QString>("refused");               // in the reason; empty: written
    // Endings of the three refusal texts: a protected sheet, a hidden sheet that cannot be shown,
    // and a sheet that cannot be added.
    const QString sheetLocked = QStringLiteral(
        "中的工作表“Sheet1”受保护，不能清除和写入；请在 Excel 中撤消工作表保护后再输出。");
    const QString hiddenLocked = QStringLiteral(
        "的结构受保护，不能显示隐藏的工作表“数据”；请在 Excel 中撤消工作簿保护后再输出。");
    const QString addLocked = QStringLiteral("的结构受保护，不能添加工作表“新表”；请在 Excel 中撤消工作簿保护后再输出。");
    const QString list = QStringLiteral("Sheet1");
    const QString hidden = QStringLiteral("数据");
    const QString added = QStringLiteral("新表");
    const QByteArray none;
    QTest::newRow("sheet protected") << list << QByteArray("<sheetProtection sheet=\"1\" objects=\"1\" scenarios=\"1\"/>")
                                     << none << sheetLocked;
    QTest::newRow("sheet protected, true")
        << list << QByteArray("<sheetProtection sheet=\"true\"/>") << none << sheetLocked;
    QTest::newRow("sheet protected, with blanks")
        << list << QByteArray("<sheetProtection sheet=\" true\n\"/>") << none << sheetLocked;
    QTest::newRow("sheet protected, with a password")
        << list
        << QByteArray("<sheetProtection algorithmName=\"SHA-512\" hashValue=\"aGFzaA==\" saltValue=\"c2FsdA==\" spinCount=\"100000\" sheet=\"1\" formatCells=\"0\"/>")
        << none << sheetLocked;
    QTest::newRow("sheet protection off")
        << list << QByteArray("<sheetProtection sheet=\"0\" objects=\"1\"/>") << none << QString();
    QTest::newRow("sheet protection off, false")
        << list << QByteArray("<sheetProtection sheet=\"false\"/>") << none << QString();
    QTest::newRow("sheet protection without the sheet")
        << list << QByteArray("<sheetProtection password=\"CC3D\" objects=\"1\" scenarios=\"1\"/>") << none << QString();
    QTest::newRow("sheet protection neither on nor off")
        << list << QByteArray("<sheetProtection sheet=\"yes\"/>") << none
        << QStringLiteral("工作表“Sheet1”（“xl/worksheets/sheet1.xml”）的格式不正确");
    // The structure is locked, but Sheet1 is already there and shown, so nothing is added or shown
    // and the write goes ahead.
    QTest::newRow("structure locked, list shown")
        << list << none << QByteArray("<workbookProtection lockStructure=\"1\"/>") << QString();
    QTest::newRow("structure locked, list hidden")
        << hidden << none << QByteArray("<workbookProtection lockStructure=\"1\"/>") << hiddenLocked;
    QTest::newRow("structure locked, list hidden, true")
        << hidden << none << QByteArray("<workbookProtection lockStructure=\"true\"/>") << hiddenLocked;
    QTest::newRow("structure locked, list not there")
        << added << none << QByteArray("<workbookProtection workbookPassword=\"CC3D\" lockStructure=\"1\"/>")
        << addLocked;
    QTest::newRow("structure locked, list not there, true")
        << added << none << QByteArray("<workbookProtection lockStructure=\"true\" lockWindows=\"1\"/>") << addLocked;
    // When both locks apply to the hidden sheet, the refusal given is the one for showing it.
    QTest::newRow("structure locked, hidden list protected")
        << hidden << QByteArray("<sheetProtection sheet=\"1\"/>")
        << QByteArray("<workbookProtection lockStructure=\"1\"/>") << hiddenLocked;
    QTest::newRow("structure unlocked, hidden list protected")
        << hidden << QByteArray("<sheetProtection sheet=\"1\"/>")
        << QByteArray("<workbookProtection lockStructure=\"0\"/>") << QStringLiteral("中的工作表“数据”受保护");
    QTest::newRow("structure unlocked, list hidden")
        << hidden << none << QByteArray("<workbookProtection lockStructure=\"0\"/>") << QString();
    QTest::newRow("structure unlocked, list not there, false")
        << added << none << QByteArray("<workbookProtection lockStructure=\"false\"/>") << QString();
    QTest::newRow("windows locked only, list not there")
        << added << none << QByteArray("<workbookProtection lockWindows=\"1\"/>") << QString();
    QTest::newRow("structure neither locked nor unlocked, list not there")
        << added << none << QByteArray("<workbookProtection lockStructure=\"2\"/>")
        << QStringLiteral("“xl/workbook.xml”的格式不正确");
}

// Puts the two protections into makeThreeSheetWorkbook's parts, then expects either a refusal or a
// written sheet. After a write, the sheet must be shown and both protections must be as they were.
void TestXlsxSheet::protectionIsNotWrittenThrough()
{
    QFETCH(QString, target);
    QFETCH(QByteArray, sheetProtection);
    QFETCH(QByteArray, workbookProtection);
    QFETCH(QString, refused);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    makeThreeSheetWorkbook(path);
    QMap<QString, QByteArray> parts;
    {
        WorkbookReader book;
        QVERIFY(book.open(path));
        const QString workbookPart = QStringLiteral("xl/workbook.xml");
        // workbookProtection is placed before bookViews and sheetProtection right after sheetData,
        // the places the format gives them.
        parts.insert(
            workbookPart,
            QByteArray(book.parts().value(workbookPart)).replace("<bookViews>", workbookProtection + "<bookViews>"));
        // A target not yet in the workbook has no part, so only the workbook is edited.
        if (const QString sheetPart = book.sheetPart(target); !sheetPart.isEmpty())
            parts.insert(
                sheetPart,
                QByteArray(book.parts().value(sheetPart)).replace("</sheetData>", "</sheetData>" + sheetProtection));
    }
    QVERIFY(putParts(path, parts));
    if (!refused.isEmpty()) {
        ExpectCleanFailure(path, target, refused);
        return;
    }
    const WriteResult result = writeSheet(path, exportLayout(target, QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    checkExportLayout(after, target, QStringLiteral("标题"));
    QCOMPARE(after.sheetStates().value(target), QString()); // shown
    // The protections stay as they were.
    const QByteArray workbook = after.parts().value(QStringLiteral("xl/workbook.xml"));
    QCOMPARE(canonicalElement(workbook, QStringLiteral("workbookProtection")),
             canonicalElement(parts.value(QStringLiteral("xl/workbook.xml")), QStringLiteral("workbookProtection")));
    if (!sheetProtection.isEmpty()) {
        const QString sheetPart = after.sheetPart(target);
        QCOMPARE(canonicalElement(after.parts().value(sheetPart), QStringLiteral("sheetProtection")),
                 canonicalElement(parts.value(sheetPart), QStringLiteral("sheetProtection")));
    }
}

// Writes a new sheet into a workbook whose number-format list and list of titles are empty
// elements. Then it empties the list's worksheet to a bare root and writes it again.
void TestXlsxSheet::additionsGoIntoEmptyElements()
{
    // A list the edit adds to that was written as an empty element becomes one of a start and an
    // end tag around what is added, the rest of it as it was: the number formats of the styles,
    // the titles of the document's properties, the list's worksheet.
    QMap<QString, QByteArray> parts = wideTagsWorkbook();
    // The empty element keeps a blank before "/>". The check below expects that blank kept in the
    // start tag, now "count=\"1\" >".
    parts[QStringLiteral("xl/styles.xml")].replace("<fonts", "<numFmts count=\"0\" />\n<fonts");
    QByteArray& app = parts[QStringLiteral("docProps/app.xml")];
    // Both lists of the document's properties are emptied, so the new sheet is the only title
    // added.
    app.replace("<vt:i4>2</vt:i4>", "<vt:i4>0</vt:i4>");
    app.replace("<vt:vector size=\"2\" baseType=\"lpstr\"><vt:lpstr>列表</vt:lpstr><vt:lpstr>其他</vt:lpstr></vt:vector>",
                "<vt:vector size=\"0\" baseType=\"lpstr\"/>");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("账簿.xlsx"));
    QVERIFY(putParts(path, parts));
    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("新表"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    const QByteArray styles = unpackedPart(path, QStringLiteral("xl/styles.xml"), 1 << 20);
    // The added format takes id 164 and goes inside numFmts, which keeps its place before fonts.
    QVERIFY2(styles.contains("<numFmts count=\"1\" ><numFmt numFmtId=\"164\" formatCode=\"0.00_ \"/></numFmts>\n<fonts"),
             styles.constData());
    const QByteArray appAfter = unpackedPart(path, QStringLiteral("docProps/app.xml"), 1 << 20);
    QVERIFY2(appAfter.contains("<vt:i4>1</vt:i4>"), appAfter.constData());
    QVERIFY2(appAfter.contains("<vt:vector size=\"1\" baseType=\"lpstr\"><vt:lpstr>新表</vt:lpstr></vt:vector>"),
             appAfter.constData());
    // The list's part of an empty root takes the sheet's elements in it.
    QVERIFY(putParts(path, {{QStringLiteral("xl/worksheets/sheet1.xml"),
                             "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>"}}));
    const WriteResult list = writeSheet(path, exportLayout(QStringLiteral("列表"), QStringLiteral("标题")));
    QVERIFY2(list.ok, qPrintable(list.error));
    WorkbookReader book;
    QVERIFY2(book.open(path), qPrintable(book.error()));
    QVERIFY(book.sheetNames().contains(QStringLiteral("新表")));
    const auto sheet = book.sheet(QStringLiteral("列表"));
    QVERIFY(sheet);
    QCOMPARE(sheet->cells.value(QStringLiteral("A1")).value, QStringLiteral("标题"));
    QString which;
    QVERIFY2(book.allXmlWellFormed(&which), qPrintable(which));
}

// Two spellings of the same styles part. In the first, the normal font carries a colour and a
// scheme. In the second, every element carries a prefix.
void TestXlsxSheet::exportedAgainAddsNoFormat_data()
{
    // The formats an export adds are found again by the next export, as the file holds them,
    // however the part spells them: with or without a prefix, the normal font with attributes of
    // its own.
    QTest::addColumn<QByteArray>("styles");
    const QByteArray plain = wideTagsWorkbook().value(QStringLiteral("xl/styles.xml"));
    QTest::newRow("as XlsxWriter and Excel write them")
        << QByteArray(plain).replace("<sz val=\"11\"/>", "<sz val=\"11\"/><color theme=\"1\"/><scheme val=\"minor\"/>");
    QByteArray prefixed = plain;
    // End tags are first set aside as \x01 so that prefixing '<' does not turn "</" into "<x:/".
    // Then they come back as "</x:", and the XML declaration loses the prefix again. For example,
    // <a></a> becomes <x:a></x:a>.
    prefixed.replace("</", "\x01").replace("<", "<x:").replace("\x01", "</x:").replace("<x:?xml", "<?xml");
    // Binds x to the namespace the default xmlns declared, so the prefixed names stay in the
    // spreadsheet namespace.
    prefixed.replace("<x:styleSheet xmlns=", "<x:styleSheet xmlns:x=");
    QTest::newRow("every element prefixed") << prefixed;
}

// The first export adds fonts, a border, and number and cell formats. The second, with the same
// sheet, must find them and leave the styles part byte for byte as the first left it.
void TestXlsxSheet::exportedAgainAddsNoFormat()
{
    QFETCH(QByteArray, styles);
    QMap<QString, QByteArray> parts = wideTagsWorkbook();
    parts[QStringLiteral("xl/styles.xml")] = styles;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("账簿.xlsx"));
    QVERIFY(putParts(path, parts));
    const Sheet sheet = exportLayout(QStringLiteral("列表"), QStringLiteral("标题"), true);
    const WriteResult first = writeSheet(path, sheet);
    QVERIFY2(first.ok, qPrintable(first.error));
    const QByteArray once = unpackedPart(path, QStringLiteral("xl/styles.xml"), 1 << 20);
    QVERIFY(once.size() > styles.size()); // fonts, a border, number and cell formats added
    const WriteResult second = writeSheet(path, sheet);
    QVERIFY2(second.ok, qPrintable(second.error));
    QCOMPARE(unpackedPart(path, QStringLiteral("xl/styles.xml"), 1 << 20), once);
}

int main(int argc, char** argv)
{
    // The Qt application object is created first. qExec then runs every slot, or those named in
    // argv.
    QCoreApplication app(argc, argv);
    TestXlsxSheet test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_xlsx_sheet.moc"
