// The package: damaged and hostile zips refused cleanly, every part held to its bound, bombs
// refused quickly.

#include "export_test_support.h"

using namespace xlsx;
using namespace export_test;
using xlsx_test::ReadSheet;
using xlsx_test::WorkbookReader;

namespace {

// How many parts libzip finds in `zip`, or minus its error code when it cannot open it.
long long libzipParts(const QByteArray& zip)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(zip.constData(), zip_uint64_t(zip.size()), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    long long parts = 0;
    if (archive) {
        parts = zip_get_num_entries(archive, 0);
        zip_discard(archive);
    } else {
        parts = -zip_error_code_zip(&error);
        if (source)
            zip_source_free(source);
    }
    zip_error_fini(&error);
    return parts;
}

} // namespace

class TestXlsxPackage : public QObject {
    Q_OBJECT

private slots:
    void endRecordWhereLibzipLooksLast();
    void hostileWorkbookFailsCleanly_data();
    void hostileWorkbookFailsCleanly();
    void numbersAtTheirLimits_data();
    void numbersAtTheirLimits();
    void partsHeldToTheirBounds_data();
    void partsHeldToTheirBounds();
    void formulaSheetsHeldToTheirBounds_data();
    void formulaSheetsHeldToTheirBounds();
    void formulaScanStopsAtItsBound();
    void manyRelationships();
    void bombsAreRefusedQuickly_data();
    void bombsAreRefusedQuickly();
    void aPartReadTwiceCountsOnce();
    void deflatedPartsAreReadToTheirEnd_data();
    void deflatedPartsAreReadToTheirEnd();
    void sheetRefusalsNameTheSheet_data();
    void sheetRefusalsNameTheSheet();

private:
    QTemporaryDir m_scratch;
};

void TestXlsxPackage::endRecordWhereLibzipLooksLast()
{
    // libzip takes an end record as far back as 65,558 bytes from the end of the zip, a byte
    // farther than the longest comment leaves it. There, one that leads to a part more than a
    // workbook may have is refused before libzip is given the zip. The parts are empty, 6 MB in
    // all; libzip reads on past their count, stated modulo 65,536.
    constexpr quint32 parts = 65536;
    QByteArray zip = withEmptyParts({}, parts, CountForm::Modulo);
    const qsizetype end = endRecordOf(zip);
    qToLittleEndian<quint16>(65535, zip.data() + end + 20); // the longest comment, and a byte after it
    zip.append(QByteArray(65536, 'c'));
    QCOMPARE(zip.size() - end, 65558);
    QCOMPARE(libzipParts(zip), parts);
    QCOMPARE(detail::tooManyParts(zip, QStringLiteral("账簿.xlsx")),
             QStringLiteral("工作簿“账簿.xlsx”包含的部件过多（超过 65535 个），不能写入。"));
    // A byte farther back, libzip no longer finds it.
    zip.append('c');
    QCOMPARE(libzipParts(zip), -ZIP_ER_NOZIP);
}

namespace {

// The three-sheet workbook with a piece of one part replaced.
bool editedWorkbook(const QString& path, const QString& part, const QByteArray& from, const QByteArray& to)
{
    makeThreeSheetWorkbook(path);
    WorkbookReader book;
    if (!book.open(path))
        return false;
    QByteArray content = book.parts().value(part);
    if (!content.contains(from))
        return false;
    content.replace(from, to);
    return putParts(path, {{part, content}});
}

} // namespace

void TestXlsxPackage::hostileWorkbookFailsCleanly_data()
{
    // A piece of one part replaced; writing the sheet must fail with a description and leave
    // the file as it was, never write over or remove another part.
    QTest::addColumn<QString>("part");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<QString>("mentions");
    const QString rels = QStringLiteral("xl/_rels/workbook.xml.rels");
    const QByteArray sheet1 = "Target=\"worksheets/sheet1.xml\"";
    // Resolved to the empty name: the old links removed were the package's own "_rels/.rels".
    QTest::newRow("sheet target above the package") << rels << sheet1 << QByteArray("Target=\"../..\"") << "Sheet1"
                                                    << "已损坏";
    QTest::newRow("sheet target is the content types")
        << rels << sheet1 << QByteArray("Target=\"../[Content_Types].xml\"") << "Sheet1"
        << "已损坏";
    // The workbook part's own relationships were removed as the sheet's.
    QTest::newRow("sheet target is the workbook") << rels << sheet1 << QByteArray("Target=\"/xl/workbook.xml\"") << "Sheet1"
                                                  << "已损坏";
    QTest::newRow("sheet target is a relationships part")
        << rels << QByteArray("Target=\"worksheets/sheet2.xml\"")
        << QByteArray("Target=\"worksheets/_rels/sheet2.xml.rels\"") << "Sheet2"
        << "已损坏";
    QTest::newRow("sheet target is a NUL away from another part")
        << rels << sheet1 << QByteArray("Target=\"worksheets/sheet2.xml%00\"") << "Sheet1"
        << "已损坏";
    QTest::newRow("sheet target is missing") << rels << sheet1 << QByteArray("Target=\"worksheets/sheet9.xml\"") << "Sheet1"
                                             << "已损坏";
    // Its formulas, if it has any, could not be told apart, and would keep their results.
    QTest::newRow("another sheet linked as a worksheet but typed otherwise")
        << QStringLiteral("[Content_Types].xml")
        << QByteArray("PartName=\"/xl/worksheets/sheet2.xml\" "
                      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"")
        << QByteArray("PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"application/xml\"") << "Sheet1"
        << "“xl/worksheets/sheet2.xml”";
    // The rewritten sheet's own parts, read before anything is written.
    const QString sheet2 = QStringLiteral("xl/worksheets/sheet2.xml");
    QTest::newRow("rewritten sheet's part not XML")
        << sheet2 << QByteArray("</worksheet>") << QByteArray("</worksheeet>") << "Sheet2"
        << "工作表“Sheet2”（“xl/worksheets/sheet2.xml”）的格式不正确";
    QTest::newRow("rewritten sheet's cells never end") << sheet2 << QByteArray("</sheetData>") << QByteArray() << "Sheet2"
                                                       << "工作表“Sheet2”（“xl/worksheets/sheet2.xml”）的格式不正确";
    QTest::newRow("rewritten sheet's part not a worksheet")
        << sheet2 << QByteArray("worksheet") << QByteArray("chartsheet") << "Sheet2"
        << "工作表“Sheet2”（“xl/worksheets/sheet2.xml”）的格式不正确";
    QTest::newRow("rewritten sheet's relationships not XML")
        << QStringLiteral("xl/worksheets/_rels/sheet2.xml.rels") << QByteArray("</Relationships>")
        << QByteArray("</Relationship>") << "Sheet2"
        << "“xl/worksheets/_rels/sheet2.xml.rels”的格式不正确";
    // One more format after the last number an int holds overflowed.
    QTest::newRow("number format at the limit")
        << QStringLiteral("xl/styles.xml") << QByteArray("<fonts")
        << QByteArray("<numFmts count=\"1\"><numFmt numFmtId=\"2147483647\" formatCode=\"0.0\"/></numFmts><fonts") << "新表"
        << "xl/styles.xml";
    // Another sheet's formulas are read as the sheet is added, and its cells as their results
    // are dropped.
    const QString first = QStringLiteral("xl/worksheets/sheet1.xml");
    QTest::newRow("a formula never closed")
        << first << QByteArray("</sheetData>")
        << QByteArray("<row r=\"40\"><c r=\"A40\"><f>SUM(A1:A2)</c></row></sheetData>") << "新表"
        << "工作表“Sheet1”（“xl/worksheets/sheet1.xml”）的格式不正确";
    QTest::newRow("a cell never closed beside a formula reading the sheet")
        << first << QByteArray("</sheetData>")
        << QByteArray("<row r=\"40\"><c r=\"A40\"><f>Sheet2!A1</f><v>1</v></row></sheetData>") << "Sheet2"
        << "工作表“Sheet1”（“xl/worksheets/sheet1.xml”）的格式不正确";
}

void TestXlsxPackage::hostileWorkbookFailsCleanly()
{
    QFETCH(QString, part);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, sheetName);
    QFETCH(QString, mentions);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(editedWorkbook(path, part, from, to));
    ExpectCleanFailure(path, sheetName, mentions);
}

void TestXlsxPackage::numbersAtTheirLimits_data()
{
    // Numbers an int cannot carry one further: the next number is written, as the file format
    // counts them unsigned.
    QTest::addColumn<QString>("part");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<QByteArray>("expected");
    const QString book = QStringLiteral("xl/workbook.xml");
    QTest::newRow("sheet number at the int limit")
        << book << QByteArray("sheetId=\"3\"") << QByteArray("sheetId=\"2147483647\"") << book
        << QByteArray("<sheet name=\"新表\" sheetId=\"2147483648\"");
    // No number after the last the file can carry: the first free one.
    QTest::newRow("sheet number at the file's limit")
        << book << QByteArray("sheetId=\"2\"") << QByteArray("sheetId=\"4294967295\"") << book
        << QByteArray("<sheet name=\"新表\" sheetId=\"2\"");
    const QString app = QStringLiteral("docProps/app.xml");
    QTest::newRow("part counts at the int limit")
        << app
        << QByteArray("<vt:i4>3</vt:i4></vt:variant></vt:vector></HeadingPairs><TitlesOfParts><vt:vector size=\"3\"")
        << QByteArray("<vt:i4>2147483647</vt:i4></vt:variant></vt:vector></HeadingPairs><TitlesOfParts><vt:vector size=\"2147483647\"")
        << app << QByteArray("<vt:i4>2147483648</vt:i4>");
}

void TestXlsxPackage::numbersAtTheirLimits()
{
    QFETCH(QString, part);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, changed);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(editedWorkbook(path, part, from, to));

    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("新表"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    const QByteArray content = after.parts().value(changed);
    QVERIFY2(content.contains(expected), content.constData());
}

void TestXlsxPackage::partsHeldToTheirBounds_data()
{
    // Each part read whole is held to the bound of its kind: past it the workbook is refused,
    // by the part's name, untouched; below it the part is taken, however far past the bound of
    // another kind. A few hundred kilobytes unpack to the blanks put after the part's root tag.
    QTest::addColumn<QString>("part");
    QTest::addColumn<qint64>("blanks");
    QTest::addColumn<QByteArray>("paddedAfter"); // where the blanks go; after the root's tag when empty
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<QString>("refusal"); // a piece of the description; empty: the sheet is written
    const QString chain = QStringLiteral("xl/calcChain.xml");
    QTest::newRow("styles past their bound") << "xl/styles.xml" << qint64(17 << 20) << QByteArray() << "一"
                                             << "“xl/styles.xml”解压后过大";
    QTest::newRow("calculation chain past its bound, its sheet rewritten")
        << chain << qint64(33 << 20) << QByteArray() << "一"
        << "“xl/calcChain.xml”解压后过大";
    // The chain is read only when a sheet it may list is cleared.
    QTest::newRow("calculation chain past its bound, a sheet added") << chain << qint64(33 << 20) << QByteArray() << "新表"
                                                                     << "";
    QTest::newRow("content types past the bound of the package's relationships")
        << "[Content_Types].xml" << qint64(2 << 20) << QByteArray() << "新表"
        << "";
    // A rewritten sheet holds what it has besides its cells, to a bound; its cells are passed
    // over, however far they reach.
    const QString sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    QTest::newRow("a rewritten sheet's markup past its bound") << sheet << qint64(33 << 20) << QByteArray() << "一"
                                                               << "的工作表“一”中单元格以外的内容过多";
    QTest::newRow("a rewritten sheet's cells past that bound")
        << sheet << qint64(33 << 20) << QByteArray("<sheetData>") << "一"
        << "";
}

void TestXlsxPackage::partsHeldToTheirBounds()
{
    QFETCH(QString, part);
    QFETCH(qint64, blanks);
    QFETCH(QByteArray, paddedAfter);
    QFETCH(QString, sheetName);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(makeCalcChainWorkbook(path));
    QVERIFY(padPart(path, part, blanks, paddedAfter));
    QVERIFY(QFileInfo(path).size() < 2 << 20);
    if (!refusal.isEmpty()) {
        ExpectCleanFailure(path, sheetName, refusal);
        return;
    }
    const WriteResult result = writeSheet(path, exportLayout(sheetName, QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY2(after.open(path), qPrintable(after.error()));
    checkExportLayout(after, sheetName, QStringLiteral("标题"));
}

void TestXlsxPackage::formulaSheetsHeldToTheirBounds_data()
{
    // A cell is held whole only on a sheet whose results are dropped, a formula wherever it
    // stands; past the bound the workbook is refused, by the part's name, untouched.
    QTest::addColumn<QString>("part");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");   // "LONG" becomes 17 MB
    QTest::addColumn<QString>("refusal"); // empty: the sheet is written
    const QByteArray text = "</sheetData>";
    const QByteArray longText = "<row r=\"9\"><c r=\"A9\" t=\"inlineStr\"><is><t>LONG</t></is></c></row></sheetData>";
    QTest::newRow("a formula past the bound") << "xl/worksheets/sheet4.xml" << QByteArray("<f>SUM(B1:B3)</f>")
                                              << QByteArray("<f>LONG</f>") << "“xl/worksheets/sheet4.xml”有一处内容过长";
    QTest::newRow("a text past the bound beside formulas that may read the list")
        << "xl/worksheets/sheet1.xml" << text << longText << "“xl/worksheets/sheet1.xml”有一处内容过长";
    QTest::newRow("a text past the bound beside formulas that do not")
        << "xl/worksheets/sheet4.xml" << text << longText << "";
}

void TestXlsxPackage::formulaSheetsHeldToTheirBounds()
{
    QFETCH(QString, part);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(makeFormulaWorkbook(path));
    WorkbookReader book;
    QVERIFY(book.open(path));
    QByteArray content = book.parts().value(part);
    QVERIFY(content.contains(from));
    // A sum of 17 MB, its digits varied as a real one's are: one repeated would be refused for
    // packing as no writer's part packs.
    QByteArray sum = QByteArray("1+").repeated((17 << 20) / 2) + "1";
    for (qsizetype i = 0; i < sum.size(); i += 32)
        sum[i] = char('0' + scrambled(quint64(i)) % 10);
    content.replace(from, to.replace("LONG", sum));
    QVERIFY(putParts(path, {{part, content}}));
    // A MB more of file, so that what it may unpack to takes in the sheet read twice.
    QVERIFY(addIncompressiblePart(path, 1 << 20));
    if (!refusal.isEmpty()) {
        ExpectCleanFailure(path, QStringLiteral("管理处信息列表"), refusal);
        return;
    }
    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("管理处信息列表"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
}

void TestXlsxPackage::formulaScanStopsAtItsBound()
{
    // Two sheets of 20 MB each, without formulas, in a workbook whose list is written again:
    // the bound is on the sheets together.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(makeFormulaWorkbook(path));
    QVERIFY(padPart(path, QStringLiteral("xl/worksheets/sheet4.xml"), 20 << 20));
    QVERIFY(padPart(path, QStringLiteral("xl/worksheets/sheet6.xml"), 20 << 20));
    // and enough file for them to unpack to that, whatever the bound on the scan.
    QVERIFY(addIncompressiblePart(path, 2 << 20));
    WorkbookReader book;
    QVERIFY(book.open(path));
    std::vector<detail::WorkbookSheet> sheets;
    for (const QString& name : kFormulaSheets)
        sheets.push_back({name, book.sheetPart(name)});
    for (const long long limit : {32LL << 20, 64LL << 20}) {
        detail::Package package;
        QCOMPARE(package.open(path, QStringLiteral("账簿")), QString());
        const QString said = detail::dropDependentResults(package, QStringLiteral("账簿"),
                                                          book.parts().value(QStringLiteral("xl/workbook.xml")), sheets,
                                                          QStringLiteral("管理处信息列表"), limit);
        QCOMPARE(said, limit < 40 << 20 ? QStringLiteral("工作簿“账簿”的工作表解压后过大（合计超过 32 MB），不能写入。")
                                        : QString());
    }
}

void TestXlsxPackage::manyRelationships()
{
    // Every low relationship number taken: finding a free one for the new sheet searched the
    // whole list for each number tried. Four times the relationships must cost about four
    // times as much, not sixteen; a ratio keeps the check independent of the machine's speed.
    // What else the machine runs must not decide it either: the time counted is this thread's
    // on the processor (not the time it waited for the processor or the disk), the best of
    // three runs.
    const auto timedAdds = [](int relationships) -> double {
        QTemporaryDir dir;
        const QString original = dir.filePath(QStringLiteral("original.xlsx"));
        makeThreeSheetWorkbook(original);
        WorkbookReader book;
        if (!book.open(original))
            return -1;
        QByteArray rels = book.parts().value(QStringLiteral("xl/_rels/workbook.xml.rels"));
        QByteArray extra;
        for (int id = 7; id <= relationships; ++id)
            extra += "<Relationship Id=\"rId" + QByteArray::number(id)
                   + "\" Type=\"http://example.com/unknown\" Target=\"nothing.bin\"/>";
        rels.replace("</Relationships>", extra + "</Relationships>");
        if (!putParts(original, {{QStringLiteral("xl/_rels/workbook.xml.rels"), rels}}))
            return -1;
        const QByteArray newId = "Id=\"rId" + QByteArray::number(relationships + 1) + "\"";
        double best = -1;
        for (int run = 0; run < 3; ++run) {
            const QString path = dir.filePath(QStringLiteral("book%1.xlsx").arg(run));
            if (!QFile::copy(original, path))
                return -1;
            const double start = ThreadProcessorMs();
            const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("新表"), QStringLiteral("标题")));
            const double taken = ThreadProcessorMs() - start;
            WorkbookReader after;
            if (!result.ok || !after.open(path)
                || !after.parts().value(QStringLiteral("xl/_rels/workbook.xml.rels")).contains(newId))
                return -1;
            best = best < 0 ? taken : std::min(best, taken);
        }
        return best;
    };
    const double small = timedAdds(25000);
    const double large = timedAdds(100000);
    QVERIFY(small >= 0 && large >= 0);
    qInfo("a sheet added beside 25,000 relationships in %.0f ms, beside 100,000 in %.0f ms", small, large);
    // Quiet: 42 and 289 ms, each the best of three; four times the relationships may cost eight
    // times, not sixteen, and both times rise alike on a busy machine.
    QVERIFY2(large < 8 * small + 500, qPrintable(QStringLiteral("25,000: %1 ms, 100,000: %2 ms").arg(small).arg(large)));
}

void TestXlsxPackage::bombsAreRefusedQuickly_data()
{
    // Parts that pack as no writer's do, a thousand times over: refused as damaged, naming the
    // sheet, the file untouched, within seconds of processor time at most. Each below
    // the grace a part has, they are bounded all together.
    QTest::addColumn<int>("others");
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("refusal");
    const QByteArray formula = "<row r=\"1\"><c r=\"A1\"><f>列表!A1</f><v>1</v></c></row><row r=\"2\">";
    QTest::newRow("a sheet of 2 GB of empty cells beside a formula reading the list")
        << 1 << QByteArray("<c/>") << qint64(500000000)
        << "中的工作表“其他1”（“xl/worksheets/sheet2.xml”）解压后超过压缩时的 100 倍，工作簿似乎已损坏，不能写入。";
    QTest::newRow("a sheet of 1 GB of formulas reading the list")
        << 1 << QByteArray("<c><f>列表!A1</f><v>1</v></c>") << qint64(40000000)
        << "中的工作表“其他1”（“xl/worksheets/sheet2.xml”）解压后超过压缩时的 100 倍";
    // Each some 15 MB, below the grace, of some 15 to 30 KB of file.
    QTest::newRow("40 sheets of 15 MB of formulas each")
        << 40 << QByteArray("<c><f>列表!A1</f><v>1</v></c>") << qint64(15 << 20) / 31 << "解压后过大（合计超过";
    QTest::newRow("150 sheets of 15 MB of empty cells each")
        << 150 << QByteArray("<c/>") << qint64(15 << 20) / 4 << "解压后过大（合计超过";
}

void TestXlsxPackage::bombsAreRefusedQuickly()
{
    QFETCH(int, others);
    QFETCH(QByteArray, unit);
    QFETCH(qint64, count);
    QFETCH(QString, refusal);
    const QByteArray head = kSheetStart + "<row r=\"1\"><c r=\"A1\"><f>列表!A1</f><v>1</v></c></row><row r=\"2\">";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("账簿.xlsx"));
    QVERIFY(writeBytes(path, manySheetsWorkbook(others, {{}, head, unit, count, "</row>" + kSheetEnd})));
    QVERIFY(QFileInfo(path).size() < 3 << 20);
    const QByteArray original = fileBytes(path);
    const double start = ThreadProcessorMs();
    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("列表"), QStringLiteral("标题")));
    const double taken = ThreadProcessorMs() - start;
    qInfo("%.0f ms of processor time", taken);
    // Quiet: 17 to 880 ms, the 40 sheets of formulas the most.
    QVERIFY2(taken < 5000 * kInstrumentedSlowdown, qPrintable(QStringLiteral("%1 ms").arg(taken)));
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(refusal), qPrintable(result.error));
    QCOMPARE(fileBytes(path), original);
    QCOMPARE(leftovers(dir.path(), QFileInfo(path).fileName()), QStringList());
}

void TestXlsxPackage::aPartReadTwiceCountsOnce()
{
    // The sheet of formulas that read the list is read twice, once for what its formulas read
    // and once as their results go; the three of empty cells beside it once. Counted once each,
    // they fit under what all parts together may unpack to; counted at every read, they would
    // not, and a sound workbook would be refused as damaged.
    const qint64 sheetBytes = 15 << 20;
    const QByteArray formula = "<c><f>列表!A1</f><v>1</v></c>";
    const QByteArray head = kSheetStart + "<row r=\"1\">";
    const QByteArray tail = "</row>" + kSheetEnd;
    std::vector<CraftedPart> others{{{}, head, formula, sheetBytes / formula.size(), tail}};
    for (int k = 0; k < 3; ++k)
        others.push_back({{}, head, QByteArray("<c/>"), sheetBytes / 4, tail});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("账簿.xlsx"));
    QVERIFY(writeBytes(path, manySheetsWorkbook(others)));
    const qint64 whole = detail::kWholeGrace + detail::kPartRatio * QFileInfo(path).size();
    QVERIFY2(4 * sheetBytes < whole && 5 * sheetBytes > whole, qPrintable(QString::number(whole)));

    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("列表"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    const QByteArray formulas = unpackedPart(path, QStringLiteral("xl/worksheets/sheet2.xml"), 32 << 20);
    QCOMPARE(formulas.count("<f>"), int(sheetBytes / formula.size()));
    QCOMPARE(formulas.count("<v>"), 0);
}

namespace {

// A zip of the one part `name` whose deflated data is `deflated` as it stands, stating `crc`
// and `size` for what it unpacks to.
QByteArray zipOfDeflated(const QByteArray& name, const QByteArray& deflated, quint32 crc, quint32 size)
{
    QByteArray zip("PK\x03\x04");
    const auto common = [&](QByteArray& to) {
        putFields(to, {{20, 2}, {0x800, 2}, {8, 2}, {0, 2}, {0x21, 2}, {crc, 4}});
        putFields(to, {{quint64(deflated.size()), 4}, {size, 4}, {quint64(name.size()), 2}, {0, 2}});
    };
    common(zip);
    zip += name + deflated;
    const quint64 directoryAt = quint64(zip.size());
    QByteArray directory("PK\x01\x02");
    putFields(directory, {{20, 2}});
    common(directory);
    putFields(directory, {{0, 2}, {0, 2}, {0, 2}, {0, 4}, {0, 4}});
    directory += name;
    zip += directory + "PK\x05\x06";
    putFields(zip, {{0, 2}, {0, 2}, {1, 2}, {1, 2}, {quint64(directory.size()), 4}, {directoryAt, 4}, {0, 2}});
    return zip;
}

QByteArray rawDeflated(const QByteArray& content)
{
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&z, uLong(content.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.constData()));
    z.avail_in = uInt(content.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.truncate(out.size() - qsizetype(z.avail_out));
    deflateEnd(&z);
    return out;
}

quint32 crcOf(const QByteArray& bytes)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

// Why a part that unpacks to another length than the zip states is refused, in libzip's words.
#ifdef ZIP_ER_DATA_LENGTH
const QString kLengthDiffers = QStringLiteral("数据的长度不符");
#else
const QString kLengthDiffers = QStringLiteral("zip 文件的结构前后矛盾");
#endif

} // namespace

void TestXlsxPackage::deflatedPartsAreReadToTheirEnd_data()
{
    // A deflated part is read to the end of its stream, and there its checksum and its length
    // are held to what the zip states: a stream may open with blocks that unpack to nothing
    // (empty stored blocks, as a writer that flushes often leaves them), more of them than one
    // read of the packed bytes takes.
    QTest::addColumn<QByteArray>("deflated");
    QTest::addColumn<quint32>("crc");
    QTest::addColumn<quint32>("size");
    QTest::addColumn<QByteArray>("content"); // read whole, or
    QTest::addColumn<QString>("mentions");   // the reason it is refused
    QByteArray content = kSheetStart;
    for (int r = 1; r <= 200; ++r)
        content += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>"
                 + QByteArray::number(r) + "</v></c></row>";
    content += kSheetEnd;
    const QByteArray deflated = rawDeflated(content);
    const QByteArray empty = QByteArray("\x00\x00\x00\xff\xff", 5).repeated(14000); // 70,000 bytes
    const auto size = quint32(content.size());
    QTest::newRow("opening with 70 KB of empty stored blocks")
        << empty + deflated << crcOf(content) << size << content << QString();
    QTest::newRow("of nothing but empty stored blocks")
        << empty + QByteArray("\x01\x00\x00\xff\xff", 5) << quint32(0) << quint32(0) << QByteArray("") << QString();
    QTest::newRow("damaged after 70 KB of empty stored blocks")
        << empty + "\x07" + deflated << crcOf(content) << size << QByteArray() << QStringLiteral("数据已损坏");
    QTest::newRow("its checksum wrong after 70 KB of empty stored blocks")
        << empty + deflated << (crcOf(content) ^ 1) << size << QByteArray()
        << QStringLiteral("数据与其校验值（CRC）不符");
    QTest::newRow("shorter than the zip states")
        << deflated << crcOf(content) << size + 100 << QByteArray() << kLengthDiffers;
}

void TestXlsxPackage::deflatedPartsAreReadToTheirEnd()
{
    QFETCH(QByteArray, deflated);
    QFETCH(quint32, crc);
    QFETCH(quint32, size);
    QFETCH(QByteArray, content);
    QFETCH(QString, mentions);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(writeBytes(path, zipOfDeflated("xl/styles.xml", deflated, crc, size)));
    detail::Package package;
    QCOMPARE(package.open(path, QStringLiteral("book.xlsx")), QString());
    QString error;
    const std::optional<QByteArray> read = package.read(QStringLiteral("xl/styles.xml"), 1 << 20, &error);
    if (mentions.isEmpty()) {
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(*read, content);
    } else {
        QVERIFY(!read);
        QVERIFY2(error.contains(QStringLiteral("工作簿“book.xlsx”中的“xl/styles.xml”无法读出：")), qPrintable(error));
        QVERIFY2(error.contains(mentions), qPrintable(error));
    }
}

void TestXlsxPackage::sheetRefusalsNameTheSheet_data()
{
    // A worksheet that is not well-formed, its namespaces broken included, or whose part does not
    // read, is named as the user knows it, then by its part in the package: the sheet written,
    // or one whose formulas are read. Another part is named by its name in the package alone.
    QTest::addColumn<QString>("part"); // of the three-sheet workbook
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("entry"); // "crc", "length" or "data": its entry in the zip made wrong
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("refusal"); // %1 the workbook
    const QString sheet1 = QStringLiteral("xl/worksheets/sheet1.xml");
    const QString sheet2 = QStringLiteral("xl/worksheets/sheet2.xml");
    const QString malformed2 = QStringLiteral(
        "工作簿“%1”已损坏：工作表“Sheet2”（“xl/worksheets/sheet2.xml”）的格式不正确。");
    const QString unread2 = QStringLiteral("工作簿“%1”中的工作表“Sheet2”（“xl/worksheets/sheet2.xml”）无法读出：");
    const QString crc = QStringLiteral("数据与其校验值（CRC）不符。");
    QTest::newRow("the sheet written, not well-formed")
        << sheet2 << QByteArray("</worksheet>") << QByteArray("</worksheeet>") << QString() << "Sheet2" << malformed2;
    QTest::newRow("the sheet written, a prefix never declared")
        << sheet2 << QByteArray("<sheetData>") << QByteArray("<sheetData q:x=\"1\">") << QString() << "Sheet2"
        << malformed2;
    QTest::newRow("a sheet whose formulas are read, not well-formed")
        << sheet1 << QByteArray("</worksheet>") << QByteArray("</worksheeet>") << QString() << "新表"
        << QStringLiteral("工作簿“%1”已损坏：工作表“Sheet1”（“xl/worksheets/sheet1.xml”）的格式不正确。");
    QTest::newRow("a sheet whose formulas are read, not typed as a worksheet")
        << QStringLiteral("[Content_Types].xml")
        << QByteArray("PartName=\"/xl/worksheets/sheet2.xml\" "
                      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"")
        << QByteArray("PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"application/xml\"") << QString() << "Sheet1"
        << malformed2;
    QTest::newRow("the sheet's relationships, not well-formed")
        << QStringLiteral("xl/worksheets/_rels/sheet2.xml.rels") << QByteArray("</Relationships>")
        << QByteArray("</Relationship>") << QString() << "Sheet2"
        << QStringLiteral("工作簿“%1”已损坏：“xl/worksheets/_rels/sheet2.xml.rels”的格式不正确。");
    QTest::newRow("the sheet written, its checksum wrong") << sheet2 << QByteArray() << QByteArray() << "crc"
                                                           << "Sheet2" << unread2 + crc;
    QTest::newRow("the sheet written, its data damaged")
        << sheet2 << QByteArray() << QByteArray() << "data"
        << "Sheet2" << unread2 + QStringLiteral("解压或压缩出错（数据已损坏）。");
    QTest::newRow("the sheet written, shorter than the zip states") << sheet2 << QByteArray() << QByteArray() << "length"
                                                                    << "Sheet2" << unread2 + kLengthDiffers + u'。';
    QTest::newRow("a sheet whose formulas are read, its checksum wrong")
        << sheet1 << QByteArray() << QByteArray() << "crc"
        << "新表" << QStringLiteral("工作簿“%1”中的工作表“Sheet1”（“xl/worksheets/sheet1.xml”）无法读出：") + crc;
    QTest::newRow("the styles, their checksum wrong")
        << QStringLiteral("xl/styles.xml") << QByteArray() << QByteArray() << "crc"
        << "Sheet2" << QStringLiteral("工作簿“%1”中的“xl/styles.xml”无法读出：") + crc;
}

void TestXlsxPackage::sheetRefusalsNameTheSheet()
{
    QFETCH(QString, part);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, entry);
    QFETCH(QString, written);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    if (from.isEmpty())
        makeThreeSheetWorkbook(path);
    else
        QVERIFY(editedWorkbook(path, part, from, to));
    if (entry == u"crc") {
        QVERIFY(claimEntryField(path, part, kCrc, 0x12345678));
    } else if (entry == u"length") {
        WorkbookReader book;
        QVERIFY(book.open(path));
        QVERIFY(claimUnpackedSize(path, part, quint32(book.parts().value(part).size() + 100)));
    } else if (entry == u"data") {
        // A block of a type deflate does not have, first in the part's packed data.
        QByteArray bytes = fileBytes(path);
        const QByteArray name = part.toUtf8();
        bool damaged = false;
        for (qsizetype at = bytes.indexOf("PK\x03\x04"); at >= 0; at = bytes.indexOf("PK\x03\x04", at + 4)) {
            const auto nameLength = qFromLittleEndian<quint16>(bytes.constData() + at + 26);
            const auto extraLength = qFromLittleEndian<quint16>(bytes.constData() + at + 28);
            if (qFromLittleEndian<quint16>(bytes.constData() + at + 8) == 8 && bytes.mid(at + 30, nameLength) == name) {
                bytes[at + 30 + nameLength + extraLength] = char(0xFF);
                damaged = true;
            }
        }
        QVERIFY(damaged && writeBytes(path, bytes));
    }
    ExpectCleanFailure(path, written, refusal.arg(path));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestXlsxPackage test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_xlsx_package.moc"
