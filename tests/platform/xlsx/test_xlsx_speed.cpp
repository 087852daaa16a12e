// What an export costs on crafted small files, a large real workbook, many notes and wide tags:
// processor time bounded well above what it takes, to catch a cost that grows with the square.

#include "export_test_support.h"

using namespace xlsx;
using namespace export_test;
using xlsx_test::ReadSheet;
using xlsx_test::WorkbookReader;

class TestXlsxSpeed : public QObject {
    Q_OBJECT

private slots:
    void smallFilesCostLittle_data();
    void smallFilesCostLittle();
    void largeRealWorkbookIsTaken();
    void manyNotesCostSeconds();
    void wideTagsCostLittle_data();
    void wideTagsCostLittle();

private:
    QTemporaryDir m_scratch;
};

// --- What a small file may cost ---------------------------------------------------------------

void TestXlsxSpeed::smallFilesCostLittle_data()
{
    // Files of a few MB at most, each costing the export minutes before, as a user waits for
    // it: written, or refused untouched, within seconds of processor time. The list "列表" is
    // written again; "其他" reads it.
    QTest::addColumn<bool>("listCrafted"); // the crafted part is the list's; else the other sheet's
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<QByteArray>("names");
    QTest::addColumn<QString>("refusal"); // a piece of the description; empty: the sheet is written
    QTest::addColumn<int>("resultsLeft"); // on the other sheet, once it is written
    // Of processor time: at least five times what the case takes on a quiet machine (given beside
    // each), as neighbours sharing the caches slow it two to three times; the bound is there to
    // catch a cost that grows with the square, 10 to 100 times. Finer figures are the benchmark's.
    QTest::addColumn<double>("mostMs");

    // Once a sheet's formulas had read 4,096 names, what they read was sorted for every formula.
    QByteArray names = "<definedNames>";
    QByteArray readingNames = "<row r=\"1\">";
    for (int k = 0; k < 5000; ++k) {
        names += "<definedName name=\"名" + QByteArray::number(k) + "\">列表!$A$1</definedName>";
        readingNames += "<c><f>名" + QByteArray::number(k) + "+1</f><v>1</v></c>";
    }
    names += "</definedNames>";
    QTest::newRow("5,000 names read first, then 200,000 formulas")
        << false << kSheetStart + readingNames + "</row>" << QByteArray("<row><c><f>B1+1</f><v>1</v></c></row>")
        << qint64(200000) << kSheetEnd << names << "" << 0 << 3000.0; // quiet: 120 ms
    // Each cell was asked of every array formula's area that had not ended.
    const QByteArray array = "<c><f t=\"array\" ref=\"A1:A1048576\">列表!A1</f><v>1</v></c>";
    QTest::newRow("200,000 array formulas in one row, down to the last row")
        << false << kSheetStart + "<row r=\"1\">" << array << qint64(200000) << "</row>" + kSheetEnd << QByteArray()
        << "" << 0 << 3000.0; // quiet: 185 ms
    // A row listed before the row before it is asked of every area, each cell where it lies.
    QTest::newRow("rows out of order beside an array formula")
        << false
        << kSheetStart
               + "<row r=\"5\"><c r=\"A5\"><f t=\"array\" ref=\"A5:A9\">列表!A1</f><v>1</v></c></row>"
                 "<row r=\"7\"><c r=\"A7\"><v>1</v></c></row><row r=\"6\"><c r=\"A6\"><v>1</v></c></row>"
                 "<row r=\"3\"><c r=\"A3\"><v>1</v></c></row>"
               + kSheetEnd
        << QByteArray() << qint64(0) << QByteArray() << QByteArray() << "" << 1 << 3000.0; // quiet: 2 ms
    // The areas are known before any cell is asked about: a row listed before theirs is asked
    // as the rows are read down.
    QTest::newRow("a row listed before 100,000 array formulas' row")
        << false << kSheetStart + "<row r=\"5\">" + array.repeated(100000) + "</row><row r=\"1\">" << QByteArray("<c/>")
        << qint64(100000) << "</row>" + kSheetEnd << QByteArray() << "" << 0 << 3000.0; // quiet: 100 ms
    // The same areas asked one by one of each cell of a row listed after a cell below it.
    QTest::newRow("a row listed after 100,000 array formulas' row")
        << false << kSheetStart + "<row r=\"5\">" + array.repeated(100000) + "<c><v>1</v></c></row><row r=\"1\">"
        << QByteArray("<c/>") << qint64(100000) << "</row>" + kSheetEnd << QByteArray() << "的行未按先后排列" << 0
        << 3000.0; // quiet: 100 ms
    // As many formulas as a part may unpack to below its grace, however it packs, each reading
    // the list and losing its result: read for formulas, then again as the results go.
    QTest::newRow("16 MB of formulas reading the list")
        << false << kSheetStart + "<row r=\"1\">" << QByteArray("<c><f>列表!A1</f><v>1</v></c>")
        << qint64((16 << 20) - 4096) / 31 << "</row>" + kSheetEnd << QByteArray() << "" << 0 << 1500.0; // quiet: 230 ms
    // Cells were passed over however far they reached.
    QTest::newRow("the list of 2.5 GB of empty cells")
        << true << kSheetStart + "<row r=\"1\">" << QByteArray("<c/>") << qint64(640000000) << "</row>" + kSheetEnd
        << QByteArray() << "解压后超过压缩时的 100 倍" << 0 << 3000.0; // quiet: 150 ms
    // A cell is held to its bound only on the second reading of a sheet whose results are
    // dropped; the first looked for formulas through all of it.
    QTest::newRow("a text of 2 GB of one letter beside a formula reading the list")
        << false << kSheetStart + "<row r=\"1\"><c r=\"A1\"><f>列表!A1</f><v>1</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>"
        << QByteArray("f") << qint64(2000000000) << "</t></is></c></row>" + kSheetEnd << QByteArray()
        << "解压后超过压缩时的 100 倍" << 0 << 3000.0; // quiet: 155 ms
    // Each attribute of a tag was looked for among the others, pair by pair.
    QByteArray manyAttributes = "<row><c";
    for (int k = 0; k < 4000; ++k)
        manyAttributes += " a" + QByteArray::number(k * 7919 % 100003) + "=\"1\"";
    manyAttributes += "/></row>";
    QTest::newRow("the list with tags of 4,000 attributes, 2 MB of them")
        << true << kSheetStart << manyAttributes << qint64((2 << 20) / manyAttributes.size()) << kSheetEnd
        << QByteArray() << "" << 1 << 400.0; // quiet: 30 ms
    // What the list holds besides its cells is read and written through XML classes, slowly.
    QTest::newRow("the list with 30 MB of small links beside its cells")
        << true << kSheetStart + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData><hyperlinks>"
        << QByteArray("<hyperlink ref=\"Z9\" location=\"A1\"/>") << qint64(30000000 / 36)
        << QByteArray("</hyperlinks></worksheet>") << QByteArray() << "解压后超过压缩时的 100 倍" << 0
        << 3000.0; // quiet: 65 ms
    // As much of them as the list may hold, each to another cell, packing as such links do (some
    // 16 times): what is held besides the cells once counted eight times over, and a file of
    // 2 MB was refused as damaged.
    QByteArray links = kSheetStart + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData><hyperlinks>";
    for (int k = 2; links.size() < 31 << 20; ++k)
        links += "<hyperlink ref=\"Z" + QByteArray::number(k) + "\" location=\"A1\"/>";
    QTest::newRow("the list with 31 MB of links to other cells beside its cells")
        << true << links << QByteArray() << qint64(0) << QByteArray("</hyperlinks></worksheet>") << QByteArray() << ""
        << 1 << 7500.0; // quiet: 1200 ms
    // Formulas past the length the formula cache takes, of nothing but names (written in
    // capitals, the names in small letters): each was looked up, its case folded, among the
    // defined names and again among the tables. Each formula reads the list through the names,
    // and is read twice; each differs from the one before it, which is not read again.
    const QByteArray listNames = "<definedNames><definedName name=\"x\">列表!$A$1</definedName><definedName "
                                 "name=\"y\">列表!$A$2</definedName><definedName name=\"名\">列表!$A$1</definedName>"
                                 "</definedNames>";
    for (const QByteArray& name : {QByteArray("X"), QByteArray("名"), QByteArray("X:Y")}) {
        const QByteArray unit = "<c><f>" + name + ("+" + name).repeated(2000) + "</f><v>1</v></c><c><f>" + name
                              + ("-" + name).repeated(2000) + "</f><v>1</v></c>";
        QTest::addRow("16 MB of formulas %s+%s+…", name.constData(), name.constData())
            << false << kSheetStart + "<row r=\"1\">" << unit << qint64((16 << 20) - 4096) / unit.size()
            << "</row>" + kSheetEnd << listNames << "" << 0 << 2000.0; // quiet: 270 to 300 ms
    }
    // Each element and attribute of another namespace than the root's looked for its prefix
    // among the bindings from the last declared back: the first of 120 among all of them.
    QByteArray prefixes;
    for (int k = 0; k < 120; ++k)
        prefixes += QByteArrayLiteral(" xmlns:p") + QByteArray::number(k).rightJustified(3, '0')
                  + "=\"urn:" + QByteArray::number(k) + '"';
    const QByteArray prefixed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                                "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\""
                              + prefixes + "><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c>";
    const QByteArray element = "<p000:c p000:v=\"1\"/>";
    QTest::newRow("the list with 16 MB of elements of the first of 120 prefixes beside its cells")
        << true << prefixed << element << qint64((16 << 20) - 8192) / element.size() << "</row>" + kSheetEnd
        << QByteArray() << "" << 1 << 500.0; // quiet: 60 ms
}

void TestXlsxSpeed::smallFilesCostLittle()
{
    QFETCH(bool, listCrafted);
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, unit);
    QFETCH(qint64, count);
    QFETCH(QByteArray, tail);
    QFETCH(QByteArray, names);
    QFETCH(QString, refusal);
    QFETCH(int, resultsLeft);
    QFETCH(double, mostMs);
    const CraftedPart crafted{{}, head, unit, count, tail};
    const CraftedPart plain{{}, kSheetStart + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + kSheetEnd, {}, 0, {}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("账簿.xlsx"));
    QVERIFY(writeBytes(path, listCrafted ? craftedWorkbook(crafted, plain, names) : craftedWorkbook({}, crafted, names)));
    QVERIFY(QFileInfo(path).size() < 3 << 20);
    const QByteArray original = fileBytes(path);

    const double start = ThreadProcessorMs();
    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("列表"), QStringLiteral("标题")));
    const double taken = ThreadProcessorMs() - start;
    qInfo("%.0f ms of processor time", taken);
    QVERIFY2(taken < mostMs * kInstrumentedSlowdown, qPrintable(QStringLiteral("%1 ms").arg(taken)));
    if (!refusal.isEmpty()) {
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(refusal), qPrintable(result.error));
        QVERIFY2(englishIn(result.error).isEmpty(), qPrintable(result.error));
        QCOMPARE(fileBytes(path), original);
        QCOMPARE(leftovers(dir.path(), QFileInfo(path).fileName()), QStringList());
        return;
    }
    QVERIFY2(result.ok, qPrintable(result.error));
    // Every formula on the other sheet reads the list: none keeps a result, nor does a cell of
    // an array formula's area.
    const QByteArray other = unpackedPart(path, QStringLiteral("xl/worksheets/sheet2.xml"), 64 << 20);
    QCOMPARE(other.count("<f"), head.count("<f") + count * unit.count("<f"));
    QCOMPARE(other.count("<v>"), resultsLeft);
}

void TestXlsxSpeed::largeRealWorkbookIsTaken()
{
    // A list of 60,000 rows of 20 columns as the export writes it, some 5 MB of file, and
    // 75,000 formulas reading it on another sheet: what a user keeps is never refused for what
    // it unpacks to, though every sheet is read and the formulas' sheet twice.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("账簿.xlsx"));
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0.00");
    lxw_worksheet* list = workbook_add_worksheet(wb, "列表");
    char text[32];
    for (lxw_row_t r = 0; r < 60000; ++r) {
        for (lxw_col_t c = 0; c < 20; ++c) {
            if (c % 2) {
                worksheet_write_number(list, r, c, (r * 37 + c) % 100000 + 0.25 * (c % 4), money);
            } else {
                std::snprintf(text, sizeof text, "管理处%u-%u", unsigned(r % 5000), unsigned(c));
                worksheet_write_string(list, r, c, text, nullptr);
            }
        }
    }
    lxw_worksheet* sums = workbook_add_worksheet(wb, "汇总");
    for (lxw_row_t r = 0; r < 75000; ++r)
        worksheet_write_formula_num(sums, r, 0, ("=列表!B" + QByteArray::number(r + 1) + "*2").constData(), money,
                                    (r * 37 + 1) % 100000 * 2.0);
    QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
    qInfo("%.1f MB", QFileInfo(path).size() / 1048576.0);
    QVERIFY(QFileInfo(path).size() > 4 << 20);

    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("列表"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    const QByteArray sumsAfter = unpackedPart(path, QStringLiteral("xl/worksheets/sheet2.xml"), 64 << 20);
    QCOMPARE(sumsAfter.count("<f>"), 75000);
    QCOMPARE(sumsAfter.count("<v>"), 0);
}

void TestXlsxSpeed::manyNotesCostSeconds()
{
    // 30,000 notes on the list and 30,000 beside it, as libxlsxwriter writes them: 2 MB of file,
    // 37 MB of legacy drawing. The notes on the list go, their shapes with them, within seconds of
    // processor time; the others stay.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("账簿.xlsx"));
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* list = workbook_add_worksheet(wb, "列表");
    constexpr int kRows = 30000;
    for (lxw_row_t r = 0; r < kRows; ++r) {
        worksheet_write_string(list, r, 0, "旧", nullptr);
        worksheet_write_comment(list, r, 0, "批注");
        worksheet_write_comment(list, r, 5, "旁注");
    }
    QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
    QVERIFY(unpackedPart(path, QStringLiteral("xl/drawings/vmlDrawing1.vml"), 64 << 20).size() > 32 << 20);

    const double start = ThreadProcessorMs();
    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("列表"), QStringLiteral("标题")));
    const double taken = ThreadProcessorMs() - start;
    qInfo("%.0f ms of processor time", taken);
    QVERIFY2(result.ok, qPrintable(result.error));
    // Quiet: 480-620 ms.
    QVERIFY2(taken < 5000 * kInstrumentedSlowdown, qPrintable(QStringLiteral("%1 ms").arg(taken)));
    const QByteArray notes = unpackedPart(path, QStringLiteral("xl/comments1.xml"), 64 << 20);
    const QByteArray drawing = unpackedPart(path, QStringLiteral("xl/drawings/vmlDrawing1.vml"), 64 << 20);
    QCOMPARE(notes.count("<comment "), kRows);
    QCOMPARE(notes.count("<comment ref=\"F"), kRows);
    QCOMPARE(drawing.count("ObjectType=\"Note\""), kRows);
    QCOMPARE(drawing.count("<x:Column>5</x:Column>"), kRows);
}

void TestXlsxSpeed::wideTagsCostLittle_data()
{
    // Tags of thousands of attributes in each part the export reads besides the cells. A reader
    // that compares each attribute's name with every other's costs the square of a tag's length:
    // some 40 ms a tag, seconds for a file of some hundreds of KB. Each path the export reads such
    // a part by has its case; the tags go in before `anchor`, `tag` repeated `tags` times with
    // `@` standing for its attributes and `#` for its number. A part that is written keeps them
    // byte for byte, as it keeps all it does not change. The list "列表" is written again, or the
    // sheet "新表" added.
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QByteArray>("anchor");
    QTest::addColumn<QByteArray>("open");
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<int>("tags");
    QTest::addColumn<int>("attributes");
    QTest::addColumn<QByteArray>("close");
    QTest::addColumn<bool>("written");    // the part: the export edits it
    QTest::addColumn<QString>("refusal"); // a piece of the description; empty: the sheet is written

    const QString list = QStringLiteral("列表");
    const QString added = QStringLiteral("新表");
    const QByteArray ignored = "<ignoredError sqref=\"Z#\"@/>";
    // Surveyed beside the cells, then copied as the list is written.
    QTest::newRow("the list's markup beside its cells")
        << list << QStringLiteral("xl/worksheets/sheet1.xml") << QByteArray("<tableParts")
        << QByteArray("<ignoredErrors>") << ignored << 50 << 4000 << QByteArray("</ignoredErrors>") << true << QString();
    // Its results dropped, the sheet is read back as it is written.
    QTest::newRow("a sheet whose results go") << list << QStringLiteral("xl/worksheets/sheet2.xml")
                                              << QByteArray("</worksheet>") << QByteArray("<ignoredErrors>") << ignored
                                              << 100 << 4000 << QByteArray("</ignoredErrors>") << true << QString();
    // Read for the formats there, each cell format keyed by its attributes, then written.
    QTest::newRow("styles") << list << QStringLiteral("xl/styles.xml") << QByteArray("</cellXfs>") << QByteArray()
                            << QByteArray("<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"@/>")
                            << 100 << 4000 << QByteArray() << true << QString();
    // Read for the sheets, written to be calculated on opening, and read for the names.
    const QByteArray name = "<definedName name=\"宽#\"@>列表!$A$1</definedName>";
    QTest::newRow("workbook.xml") << list << QStringLiteral("xl/workbook.xml") << QByteArray("</definedNames>")
                                  << QByteArray() << name << 100 << 4000 << QByteArray() << true << QString();
    // Read, and written with the added sheet's relationship and content type.
    QTest::newRow("the workbook's relationships")
        << added << QStringLiteral("xl/_rels/workbook.xml.rels") << QByteArray("</Relationships>") << QByteArray()
        << QByteArray("<Relationship Id=\"rIdWide#\" Type=\"http://example.com/unknown\" Target=\"nothing#.bin\"@/>")
        << 100 << 4000 << QByteArray() << true << QString();
    QTest::newRow("content types") << added << QStringLiteral("[Content_Types].xml") << QByteArray("</Types>")
                                   << QByteArray()
                                   << QByteArray("<Default Extension=\"wide#\" ContentType=\"application/octet-stream\"@/>")
                                   << 100 << 4000 << QByteArray() << true << QString();
    // Read for where it stands, then written as it follows the list, its columns named after the
    // header cells the export leaves empty.
    QTest::newRow("the list's table") << list << QStringLiteral("xl/tables/table1.xml") << QByteArray("</table>")
                                      << QByteArray("<extLst>") << QByteArray("<ext uri=\"{#}\"@/>") << 100 << 4000
                                      << QByteArray("</extLst>") << true << QString();
    // Read for the cells of the notes, then written without the one on the cleared cells.
    QTest::newRow("the list's notes") << list << QStringLiteral("xl/comments1.xml") << QByteArray("</commentList>")
                                      << QByteArray()
                                      << QByteArray("<comment ref=\"Z#\" authorId=\"0\"@><text><t>留</t></text></comment>")
                                      << 100 << 4000 << QByteArray() << true << QString();
    // Read through for the list's entries.
    QTest::newRow("the calculation chain")
        << list << QStringLiteral("xl/calcChain.xml") << QByteArray("</calcChain>") << QByteArray()
        << QByteArray("<c r=\"B#\" i=\"2\"@/>") << 100 << 4000 << QByteArray() << false << QString();
    // Read up to the cells for what an added sheet takes from it.
    QTest::newRow("the first sheet's head, a sheet added")
        << added << QStringLiteral("xl/worksheets/sheet1.xml") << QByteArray("<sheetData>") << QByteArray("<cols>")
        << QByteArray("<col min=\"#\" max=\"#\"@/>") << 100 << 4000 << QByteArray("</cols>") << false << QString();
    // Read for the counts, then written with the added sheet's title.
    QTest::newRow("the document's properties, a sheet added")
        << added << QStringLiteral("docProps/app.xml") << QByteArray("</Properties>") << QByteArray()
        << QByteArray("<Manager@>经理#</Manager>") << 100 << 4000 << QByteArray() << true << QString();
    // Past the bound on a tag's attributes: refused at once.
    QTest::newRow("one tag of 100,000 attributes in workbook.xml")
        << list << QStringLiteral("xl/workbook.xml") << QByteArray("</definedNames>") << QByteArray()
        << QByteArray("<definedName name=\"宽#\" xml:space=\"preserve\"@>列表!$A$1</definedName>") << 1 << 100000
        << QByteArray() << false << QStringLiteral("属性、声明的命名空间过多");
}

void TestXlsxSpeed::wideTagsCostLittle()
{
    QFETCH(QString, sheet);
    QFETCH(QString, part);
    QFETCH(QByteArray, anchor);
    QFETCH(QByteArray, open);
    QFETCH(QByteArray, tag);
    QFETCH(int, tags);
    QFETCH(int, attributes);
    QFETCH(QByteArray, close);
    QFETCH(bool, written);
    QFETCH(QString, refusal);
    QByteArray wide;
    for (int k = 0; k < attributes; ++k)
        wide += " a" + QByteArray::number(k) + "=\"" + QByteArray::number(k % 10) + '"';
    QByteArray inserted = open;
    for (int t = 1; t <= tags; ++t)
        inserted += QByteArray(tag).replace('#', QByteArray::number(t)).replace("@", wide);
    inserted += close;
    QMap<QString, QByteArray> parts = wideTagsWorkbook();
    QVERIFY(parts.value(part).contains(anchor));
    parts[part].replace(anchor, inserted + anchor);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("账簿.xlsx"));
    QVERIFY(putParts(path, parts));
    const QByteArray original = fileBytes(path);

    const double start = ThreadProcessorMs();
    const WriteResult result = writeSheet(path, exportLayout(sheet, QStringLiteral("标题")));
    const double taken = ThreadProcessorMs() - start;
    qInfo("%.0f KB of file, %.0f ms of processor time", original.size() / 1024.0, taken);
    // Quiet: 3 to 400 ms, the styles' case the most (each 2 to 11 s before tags cost their count).
    QVERIFY2(taken < 2500 * kInstrumentedSlowdown, qPrintable(QStringLiteral("%1 ms").arg(taken)));
    if (!refusal.isEmpty()) {
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(refusal), qPrintable(result.error));
        QVERIFY2(englishIn(result.error).isEmpty(), qPrintable(result.error));
        QCOMPARE(fileBytes(path), original);
        QCOMPARE(leftovers(dir.path(), QFileInfo(path).fileName()), QStringList());
        return;
    }
    QVERIFY2(result.ok, qPrintable(result.error));
    const QByteArray after = unpackedPart(path, part, 64 << 20);
    QVERIFY(after.contains(inserted));
    QCOMPARE(after != parts.value(part), written);
    // The other sheet's formula reads the list: its result went when the list was written.
    const QByteArray other = unpackedPart(path, QStringLiteral("xl/worksheets/sheet2.xml"), 64 << 20);
    QVERIFY(other.contains("<f>列表!A1+首格</f>"));
    QCOMPARE(other.contains("<v>"), sheet != u"列表");
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestXlsxSpeed test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_xlsx_speed.moc"
