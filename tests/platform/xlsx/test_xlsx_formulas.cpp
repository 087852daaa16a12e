// Formulas on the other sheets that read the list lose their stored results, in every form a
// sheet may spell them; forms a part may not take are refused.

#include "export_test_support.h"

using namespace xlsx;
using namespace export_test;
using xlsx_test::ReadSheet;
using xlsx_test::WorkbookReader;

// Writes a sheet into existing xlsx workbooks with writeSheet and checks what happens to formulas
// on the other sheets that read it. Those formulas keep their text but lose their stored result
// and its type, and every unrelated part keeps its bytes. Each test builds a workbook (helpers,
// putParts, libxlsxwriter or crafted parts), opens it with WorkbookReader, writes a layout from
// exportLayout, then reopens the file and compares cells or whole parts. The data functions supply
// sheet markup in the many spellings XML allows, and markup that must be refused; refusals go to
// ExpectCleanFailure with a piece of the expected message. Several tests write a second time to
// show nothing further changes, and one test runs LibreOffice or Python's openpyxl when either is
// installed.
class TestXlsxFormulas : public QObject {
    Q_OBJECT

private slots:
    void formulasReadingTheSheetLoseTheirResults_data();
    void formulasReadingTheSheetLoseTheirResults();
    void resultsDroppedWhateverTheMarkup();
    void otherProgramsShowTheNewResults();
    void workbookAsksToBeCalculated_data();
    void workbookAsksToBeCalculated();
    void editsWorkbooksOfOtherWriters_data();
    void editsWorkbooksOfOtherWriters();
    void aFormulaTextReadsWhereItStands_data();
    void aFormulaTextReadsWhereItStands();
    void everyFormOfFormulasIsRead_data();
    void everyFormOfFormulasIsRead();
    void everyFormOfTheListIsRead_data();
    void everyFormOfTheListIsRead();
    void formsNotAllowedAreRefused_data();
    void formsNotAllowedAreRefused();
    void formsNotAllowedInSmallParts_data();
    void formsNotAllowedInSmallParts();
    void smallPartsInUtf16();
    void aSheetNameOpeningWithU_FEFFIsAnother();
    void namesMeanWhatTheirSheetMakesThem();

private:
    QTemporaryDir m_scratch;
};

// Two ways of writing the same formula workbook: rewriting the list sheet that the formulas read,
// or adding a sheet under a new name. The test function tells them apart only by comparing the
// fetched name with the list's name.
void TestXlsxFormulas::formulasReadingTheSheetLoseTheirResults_data()
{
    QTest::addColumn<QString>("sheetName");
    QTest::newRow("the list written again") << QStringLiteral("管理处信息列表");
    QTest::newRow("a sheet added") << QStringLiteral("新表");
}

void TestXlsxFormulas::formulasReadingTheSheetLoseTheirResults()
{
    QFETCH(QString, sheetName);
    // Chooses which flag of each FormulaCase says the result must go: c.listWritten when the list
    // is rewritten, c.sheetAdded when a new sheet is added.
    const bool listWritten = sheetName == u"管理处信息列表";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    // `before` is opened before the write so that its parts can be compared byte for byte with
    // those of the written file.
    QVERIFY(makeFormulaWorkbook(path));
    WorkbookReader before;
    QVERIFY(before.open(path));

    const WriteResult result = writeSheet(path, exportLayout(sheetName, QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY2(after.open(path), qPrintable(after.error()));
    checkExportLayout(after, sheetName, QStringLiteral("标题"));
    QString which;
    // allXmlWellFormed puts the name of an offending part into `which`, which is printed if the
    // check fails.
    QVERIFY2(after.allXmlWellFormed(&which), qPrintable(which));

    // Each formula keeps what it is; its result goes, with the type that described it, when it
    // may no longer hold, and stays as it was otherwise.
    QSet<QString> edited;
    for (const FormulaCase& c : kFormulaCases) {
        const QString sheet = QString::fromUtf8(c.sheet);
        const QString cell = QString::fromLatin1(c.cell);
        const QString where = sheet + u'!' + cell;
        // A cell missing from the original sheet gives a default StoredCell here, which the
        // null-result check below would catch, so every listed case must start with a stored
        // result.
        const StoredCell old = storedCells(before.parts().value(before.sheetPart(sheet))).value(cell);
        const auto cells = storedCells(after.parts().value(after.sheetPart(sheet)));
        QVERIFY2(cells.contains(cell), qPrintable(where));
        const StoredCell now = cells.value(cell);
        QCOMPARE(now.formula, old.formula);
        // Each case must hold a result before the write; otherwise a null result afterwards would
        // prove nothing about the write.
        QVERIFY(!old.result.isNull());
        // Picks the expectation for this case: the flag matching how the sheet was written decides
        // whether the result must be gone or untouched.
        if (listWritten ? c.listWritten : c.sheetAdded) {
            QVERIFY2(now.result.isNull() && now.type.isEmpty(), qPrintable(where + u' ' + now.type + u' ' + now.result));
            // The set holds part names, so a sheet with several cleared formulas is counted once
            // in the size check below.
            edited.insert(after.sheetPart(sheet));
        } else {
            QVERIFY2(now.result == old.result && now.type == old.type, qPrintable(where));
        }
    }
    const QByteArray workbook = after.parts().value(QStringLiteral("xl/workbook.xml"));
    // The workbook part must ask programs to recalculate on load, so the results removed above are
    // computed again when the file is opened.
    QVERIFY2(workbook.contains("<calcPr calcId=\"191029\" fullCalcOnLoad=\"1\"/>"), workbook.constData());
    // Every other part keeps its bytes: sheets without such formulas too. The table on the list
    // reaches the list's last row.
    const QString written = after.sheetPart(sheetName);
    const QString table = QStringLiteral("xl/tables/table1.xml");
    // When a sheet is added the list and its table are not touched, so the table keeps its
    // original reference A4:C5; rewriting the list moves its end to row 6.
    QCOMPARE(attributeOf(after.parts().value(table), QStringLiteral("table"), QStringLiteral("ref")),
             listWritten ? QStringLiteral("A4:C6") : QStringLiteral("A4:C5"));
    // Only parts of the original file are walked, so parts the write adds are not checked here.
    // Skipped are the parts mayChange allows for the written sheet, the sheets that lost results,
    // and the table when the list is rewritten.
    for (auto it = before.parts().cbegin(); it != before.parts().cend(); ++it) {
        if (!mayChange(it.key(), written) && !edited.contains(it.key()) && !(listWritten && it.key() == table))
            QVERIFY2(after.parts().value(it.key()) == it.value(), qPrintable(it.key() + QStringLiteral(" changed")));
    }
    // Four sheet parts lose results when the list is rewritten and one when a sheet is added;
    // these counts follow from the flags in kFormulaCases.
    QCOMPARE(edited.size(), listWritten ? 4 : 1);
    // No relationship in the written file may point at a part that is not in the package.
    QCOMPARE(after.danglingRelationships(), QStringList());

    // Written again, nothing more is dropped: the edited sheets stay as they are now.
    const WriteResult again = writeSheet(path, exportLayout(sheetName, QStringLiteral("标题")));
    QVERIFY2(again.ok, qPrintable(again.error));
    WorkbookReader third;
    QVERIFY(third.open(path));
    for (const QString& part : edited)
        QVERIFY2(third.parts().value(part) == after.parts().value(part), qPrintable(part));
}

// The expected part is the original with each cell's markup swapped for its cleared form. Cells
// inside the array area A2:B3 (B2, A3, B3) lose their values, value types and the vm attribute,
// while C2, C3 and A4 lie outside it or read only constants and keep theirs.
void TestXlsxFormulas::resultsDroppedWhateverTheMarkup()
{
    // A sheet as other writers may store it: its namespace under a prefix, a comment and a
    // CDATA section holding what looks like cells, rows and cells without their places, shared
    // and array formulas. Only the results go, byte for byte.
    const QByteArray sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
        "<!-- <x:c r=\"Z1\" t=\"str\"><x:f>Sheet2!A1</x:f><x:v>1</x:v></x:c> -->"
        "<x:row r=\"1\"><x:c r=\"A1\" t=\"str\"><x:f>Sheet2!D1&amp;\"&lt;x&gt;\"</x:f><x:v>old&amp;</x:v></x:c>"
        "<x:c t=\"e\"><x:f t=\"shared\" ref=\"B1:C1\" si=\"0\">'Sheet2'!D1/0</x:f><x:v>#DIV/0!</x:v></x:c>"
        "<x:c t = 'e'><x:f t=\"shared\" si=\"0\"/><x:v>#DIV/0!</x:v></x:c></x:row>"
        "<x:row><x:c r=\"A2\"><x:f t=\"array\" ref=\"A2:B3\">Sheet2!D1:E2</x:f><x:v>1</x:v></x:c>"
        "<x:c r=\"B2\" t=\"inlineStr\"><x:is><x:t><![CDATA[</x:c>]]></x:t></x:is></x:c><x:c r=\"C2\"><x:v>7</x:v></x:c></x:row>"
        "<x:row r=\"3\"><x:c r=\"A3\" vm=\"1\"><x:v>2</x:v></x:c><x:c r=\"B3\" s=\"0\" t=\"b\"><x:v>1</x:v></x:c>"
        "<x:c r=\"C3\"><x:f>1+1</x:f><x:v>2</x:v></x:c></x:row>"
        "<x:row r=\"4\"><x:c r=\"A4\" t=\"b\"><x:v>1</x:v></x:c></x:row>"
        "</x:sheetData></x:worksheet>";
    // QByteArray::replace changes every occurrence, and each `from` text below appears exactly
    // once in the sheet, so each pair edits one cell.
    QByteArray expected = sheet;
    // The quoted type attribute (t="str", t="e", t = 'e', t="b") goes together with the value it
    // described. Other attributes such as r and s stay, and the shared formula's si and ref stay
    // as written.
    for (const auto& [from, to] : std::initializer_list<std::pair<const char*, const char*>>{
             {"<x:c r=\"A1\" t=\"str\"><x:f>Sheet2!D1&amp;\"&lt;x&gt;\"</x:f><x:v>old&amp;</x:v></x:c>",
              "<x:c r=\"A1\"><x:f>Sheet2!D1&amp;\"&lt;x&gt;\"</x:f></x:c>"},
             {"<x:c t=\"e\"><x:f t=\"shared\" ref=\"B1:C1\" si=\"0\">'Sheet2'!D1/0</x:f><x:v>#DIV/0!</x:v></x:c>",
              "<x:c><x:f t=\"shared\" ref=\"B1:C1\" si=\"0\">'Sheet2'!D1/0</x:f></x:c>"},
             {"<x:c t = 'e'><x:f t=\"shared\" si=\"0\"/><x:v>#DIV/0!</x:v></x:c>", "<x:c><x:f t=\"shared\" si=\"0\"/></x:c>"},
             {"<x:f t=\"array\" ref=\"A2:B3\">Sheet2!D1:E2</x:f><x:v>1</x:v>",
              "<x:f t=\"array\" ref=\"A2:B3\">Sheet2!D1:E2</x:f>"},
             {"<x:c r=\"B2\" t=\"inlineStr\"><x:is><x:t><![CDATA[</x:c>]]></x:t></x:is></x:c>", "<x:c r=\"B2\"></x:c>"},
             {"<x:c r=\"A3\" vm=\"1\"><x:v>2</x:v></x:c>", "<x:c r=\"A3\"></x:c>"},
             {"<x:c r=\"B3\" s=\"0\" t=\"b\"><x:v>1</x:v></x:c>", "<x:c r=\"B3\" s=\"0\"></x:c>"}})
        expected.replace(from, to);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    // The three-sheet workbook supplies Sheet2 to be written; its first sheet is then replaced
    // with the crafted markup so that formulas reading Sheet2 exist.
    makeThreeSheetWorkbook(path);
    QVERIFY(putParts(path, {{QStringLiteral("xl/worksheets/sheet1.xml"), sheet}}));
    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("Sheet2"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    // The comparison is byte for byte: the x: prefix, single quotes, spaces around '=', the
    // comment that looks like a cell and the CDATA text holding "</x:c>" all have to survive the
    // edit unchanged.
    QCOMPARE(after.parts().value(QStringLiteral("xl/worksheets/sheet1.xml")), expected);
}

void TestXlsxFormulas::otherProgramsShowTheNewResults()
{
    // An empty name from workingProgram means no candidate ran with the given arguments, which the
    // skip below relies on.
    const QString office = workingProgram({QStringLiteral("soffice"), QStringLiteral("libreoffice")},
                                          {QStringLiteral("--version")});
    // Python counts as working only if "import openpyxl" succeeds, so a Python without that
    // library is treated as missing.
    const QString python = workingProgram({QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")},
                                          {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    if (office.isEmpty() && python.isEmpty())
        QSKIP("neither LibreOffice nor Python with openpyxl is installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(makeFormulaWorkbook(path));
    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("管理处信息列表"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));

    // openpyxl with data_only=True returns the stored results instead of the formulas. A1 and B3
    // must give None because their results were removed, and I1 must still give its stored 2.
    if (!python.isEmpty()) {
        // The workbook loads, and what is stored as results is none for the formulas on the list.
        QProcess script;
        // With python -c, the arguments after the script text become sys.argv[1:], so sys.argv[1]
        // is the workbook path.
        script.start(python, {QStringLiteral("-c"),
                              QStringLiteral("import sys, openpyxl\n"
                                             "book = openpyxl.load_workbook(sys.argv[1], data_only=True)\n"
                                             "s = book['汇总']\n"
                                             "print(repr([s['A1'].value, s['B3'].value, s['I1'].value]))\n"),
                              path});
        // The script is given up to 60 seconds; a timeout fails the test instead of hanging it.
        QVERIFY(script.waitForFinished(60000));
        QCOMPARE(script.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(script.readAllStandardOutput()).trimmed(), QStringLiteral("[None, None, 2]"));
    }
    if (office.isEmpty())
        return;
    // Converted without calculating what has a result: each sheet to a text file of its own.
    QProcess convert;
    convert.setWorkingDirectory(dir.path());
    // -env:UserInstallation gives LibreOffice a profile inside the temporary directory, so it
    // neither reads nor locks the user's own profile; the converted files go to the same
    // directory.
    convert.start(office, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                           QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                           QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"),
                           QStringLiteral("--outdir"), dir.path(), path});
    // Conversion may start LibreOffice from cold, so it is given up to three minutes.
    QVERIFY(convert.waitForFinished(180000));
    QFile summary(dir.filePath(QStringLiteral("book-汇总.csv")));
    // If the summary's text file is missing, the converter's error output is shown to explain why.
    QVERIFY2(summary.open(QIODevice::ReadOnly), qPrintable(QString::fromUtf8(convert.readAllStandardError())));
    const QStringList lines = QString::fromUtf8(summary.readAll()).split(u'\n');
    // B5 is "O'Brien & <Co>", C5 1234.5 and C6 -0.25 now; 明细!A1 is C5.
    QCOMPARE(lines.value(0).section(u',', 0, 2), QStringLiteral("O'Brien & <Co>,2469,1234.25"));
    QCOMPARE(lines.value(0).section(u',', 4, 10),
             QStringLiteral("1235.5,1234.5,#DIV/0!,TRUE,2,O'Brien & <Co>!,管理处信息列表!B5"));
    QCOMPARE(lines.value(1).section(u',', 0, 1), QStringLiteral("12345,1334.5"));
    QCOMPARE(lines.value(2).section(u',', 0, 2), QStringLiteral("-2.5,99.75,5"));
}

// Each row gives the workbook root start tag, the prefix of the main namespace, what follows the
// sheets element, and the expected order of the root's children after the sheets. Names in the
// main namespace are bare and others are written "{prefix}name".
void TestXlsxFormulas::workbookAsksToBeCalculated_data()
{
    // The workbook part of the three-sheet workbook as other programs write it: the sheets,
    // then `rest`; and the elements after the sheets once Sheet2 is written again.
    QTest::addColumn<QByteArray>("root");   // the start tag, namespaces declared
    QTest::addColumn<QByteArray>("prefix"); // of the main namespace's elements
    QTest::addColumn<QByteArray>("rest");
    QTest::addColumn<QStringList>("expected");
    // The root declares the x14 prefix, which the extensions row and the row with the unknown
    // element both use.
    const QByteArray plain =
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">";
    const QByteArray names = "<definedNames><definedName name=\"x\">Sheet1!$A$1</definedName></definedNames>";
    const QByteArray extensions = "<extLst><ext uri=\"{1}\"><x14:workbookPr defaultImageDpi=\"96\"/></ext></extLst>";
    const QStringList namesCalcExtensions = {QStringLiteral("definedNames"), QStringLiteral("calcPr"),
                                             QStringLiteral("extLst")};
    // An existing calcPr keeps its place and its calcId and iterate attributes and gains
    // fullCalcOnLoad, giving the three attributes checked later.
    QTest::newRow("calculation properties there")
        << plain << QByteArray() << names + "<calcPr calcId=\"191029\" iterate=\"1\"/>" + extensions
        << namesCalcExtensions;
    // fullCalcOnLoad="0" must be turned into "1"; with no other attribute present the element ends
    // with one attribute.
    QTest::newRow("calculation asked not to be made")
        << plain << QByteArray() << names + "<calcPr fullCalcOnLoad=\"0\"/>" + extensions << namesCalcExtensions;
    // Without a calcPr, one is inserted after definedNames and before extLst.
    QTest::newRow("none, extensions after the names") << plain << QByteArray() << names + extensions << namesCalcExtensions;
    // An element of another namespace ahead of oleSize does not decide the place: calcPr still
    // goes before oleSize and after the foreign element.
    QTest::newRow("none, a later element of another namespace first")
        << plain << QByteArray() << QByteArray("<x14:unknown/><oleSize ref=\"A1:B2\"/>")
        << QStringList{QStringLiteral("{x14}unknown"), QStringLiteral("calcPr"), QStringLiteral("oleSize")};
    QTest::newRow("none, nothing after the sheets")
        << plain << QByteArray() << QByteArray() << QStringList{QStringLiteral("calcPr")};
    // Prefixed main namespace: the new calcPr must still be recognised as a main-namespace element
    // and must precede pivotCaches.
    QTest::newRow("prefixed main namespace") << QByteArray(
        "<x:workbook xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">")
                                             << QByteArray("x:") << QByteArray("<x:pivotCaches/>")
                                             << QStringList{QStringLiteral("calcPr"), QStringLiteral("pivotCaches")};
}

void TestXlsxFormulas::workbookAsksToBeCalculated()
{
    QFETCH(QByteArray, root);
    QFETCH(QByteArray, prefix);
    QFETCH(QByteArray, rest);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    makeThreeSheetWorkbook(path);
    // Builds the workbook part from the row: the prefix goes on sheets, workbook and each sheet
    // tag, and the three sheets keep the names and relationship ids of the three-sheet workbook.
    QByteArray workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + root + "<" + prefix
                        + "sheets>";
    for (const char* sheet :
         {"<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>",
          "<sheet name=\"Sheet2\" sheetId=\"2\" r:id=\"rId2\"/>", "<sheet name=\"数据\" sheetId=\"3\" r:id=\"rId3\"/>"})
        workbook += QByteArray(sheet).replace("<sheet", "<" + prefix + "sheet");
    workbook += "</" + prefix + "sheets>" + rest + "</" + prefix + "workbook>";
    QVERIFY(putParts(path, {{QStringLiteral("xl/workbook.xml"), workbook}}));

    // Sheet2 exists in the workbook, so the write rewrites it, which is what makes the workbook
    // ask for recalculation.
    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("Sheet2"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    const QByteArray edited = after.parts().value(QStringLiteral("xl/workbook.xml"));
    const QLatin1String main("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    // depth counts open elements, so the root is 1 and its children are 2. The short-circuit order
    // makes --depth run only on end tags and ++depth only on start tags, which keeps the count
    // exact.
    QXmlStreamReader in(edited);
    QStringList order;
    int depth = 0;
    bool afterSheets = false;
    while (!in.atEnd()) {
        const auto token = in.readNext();
        // afterSheets turns on when a root child named sheets closes, so only root children that
        // follow the sheets element are recorded.
        if (token == QXmlStreamReader::EndElement && --depth == 1 && in.name() == u"sheets")
            afterSheets = true;
        if (token != QXmlStreamReader::StartElement || ++depth != 2 || !afterSheets)
            continue;
        // Elements outside the main namespace are recorded by prefix, not by namespace URI,
        // matching the "{x14}unknown" form in the data.
        order += in.namespaceUri() == main ? in.name().toString() : QStringLiteral("{%1}%2").arg(in.prefix(), in.name());
        if (in.name() == u"calcPr") {
            QCOMPARE(in.attributes().value(QLatin1String("fullCalcOnLoad")), QLatin1String("1"));
            // Three attributes mean calcId and iterate survived beside fullCalcOnLoad; every other
            // row expects fullCalcOnLoad alone.
            QCOMPARE(in.attributes().size(), rest.contains("iterate") ? 3 : 1); // the others kept
        }
    }
    QVERIFY2(!in.hasError(), edited.constData());
    QCOMPARE(order, expected);

    // Asked already, with nothing else to change, the part keeps its bytes.
    const WriteResult again = writeSheet(path, exportLayout(QStringLiteral("Sheet2"), QStringLiteral("标题")));
    QVERIFY2(again.ok, qPrintable(again.error));
    WorkbookReader third;
    QVERIFY(third.open(path));
    QCOMPARE(third.parts().value(QStringLiteral("xl/workbook.xml")), edited);
}

// Workbook and styles parts as other writers store them. `kept` is a piece of the workbook that
// must come through unchanged, such as the compatibility alternative with escaped text or the
// empty workbookView under a prefix.
void TestXlsxFormulas::editsWorkbooksOfOtherWriters_data()
{
    QTest::addColumn<QByteArray>("workbook");
    QTest::addColumn<QByteArray>("styles");
    QTest::addColumn<QByteArray>("kept"); // a piece of the workbook part that must stay as it is
    QTest::newRow("markup of newer Excel versions")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"x15 xr\" xmlns:x15=\"http://schemas.microsoft.com/office/spreadsheetml/2010/11/main\" xmlns:xr=\"http://schemas.microsoft.com/office/spreadsheetml/2014/revision\"><fileVersion appName=\"xl\" lastEdited=\"7\" lowestEdited=\"7\" rupBuild=\"22228\"/><workbookPr defaultThemeVersion=\"166925\"/><mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"><mc:Choice Requires=\"x15\"><x15ac:absPath url=\"C:\\Users\\a&amp;b\\\" xmlns:x15ac=\"http://schemas.microsoft.com/office/spreadsheetml/2010/11/ac\"/></mc:Choice></mc:AlternateContent><bookViews><workbookView xWindow=\"0\" yWindow=\"0\" windowWidth=\"28800\" windowHeight=\"12300\" activeTab=\"1\"/></bookViews><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Sheet2\" sheetId=\"2\" r:id=\"rId2\"/><sheet name=\"数据\" sheetId=\"3\" state=\"hidden\" r:id=\"rId3\"/></sheets><definedNames><definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">Sheet1!$A$1:$B$2</definedName></definedNames><calcPr calcId=\"191029\"/></workbook>")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"x14ac\" xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\"><fonts count=\"2\" x14ac:knownFonts=\"1\"><font><sz val=\"11\"/><color theme=\"1\"/><name val=\"等线\"/><family val=\"2\"/><charset val=\"134\"/><scheme val=\"minor\"/></font><font><b/><sz val=\"11\"/><name val=\"等线\"/></font></fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"><alignment vertical=\"center\"/></xf></cellStyleXfs><cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"><alignment vertical=\"center\"/></xf><xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/></cellXfs><cellStyles count=\"1\"><cellStyle name=\"常规\" xfId=\"0\" builtinId=\"0\"/></cellStyles><dxfs count=\"0\"/></styleSheet>")
        << QByteArray(
               "<x15ac:absPath url=\"C:\\Users\\a&amp;b\\\" xmlns:x15ac=\"http://schemas.microsoft.com/office/spreadsheetml/2010/11/ac\"/>");
    // Here r is declared on each sheet element instead of the root, and the styles part puts the
    // main namespace under x:, so any entry the write adds must use that namespace too.
    QTest::newRow("prefixed main namespace")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<x:workbook xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:bookViews><x:workbookView/></x:bookViews><x:sheets><x:sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/><x:sheet name=\"Sheet2\" sheetId=\"2\" r:id=\"rId2\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/><x:sheet name=\"数据\" sheetId=\"3\" r:id=\"rId3\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/></x:sheets></x:workbook>")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<x:styleSheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:fonts count=\"2\"><x:font><x:sz val=\"11\"/><x:color theme=\"1\"/><x:name val=\"等线\"/><x:family val=\"2\"/><x:charset val=\"134\"/><x:scheme val=\"minor\"/></x:font><x:font><x:b/><x:sz val=\"11\"/><x:name val=\"等线\"/></x:font></x:fonts><x:fills count=\"2\"><x:fill><x:patternFill patternType=\"none\"/></x:fill><x:fill><x:patternFill patternType=\"gray125\"/></x:fill></x:fills><x:borders count=\"1\"><x:border><x:left/><x:right/><x:top/><x:bottom/><x:diagonal/></x:border></x:borders><x:cellStyleXfs count=\"1\"><x:xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"><x:alignment vertical=\"center\"/></x:xf></x:cellStyleXfs><x:cellXfs count=\"2\"><x:xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"><x:alignment vertical=\"center\"/></x:xf><x:xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/></x:cellXfs><x:cellStyles count=\"1\"><x:cellStyle name=\"常规\" xfId=\"0\" builtinId=\"0\"/></x:cellStyles><x:dxfs count=\"0\"/></x:styleSheet>")
        << QByteArray("<x:workbookView/>");
}

void TestXlsxFormulas::editsWorkbooksOfOtherWriters()
{
    QFETCH(QByteArray, workbook);
    QFETCH(QByteArray, styles);
    QFETCH(QByteArray, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    makeThreeSheetWorkbook(path);
    // Both parts are replaced before the first write; `before` then records the original first
    // sheet for the byte comparison below.
    QVERIFY(putParts(path, {{QStringLiteral("xl/workbook.xml"), workbook}, {QStringLiteral("xl/styles.xml"), styles}}));
    WorkbookReader before;
    QVERIFY(before.open(path));

    // 汇总 is new and added at the end, then Sheet2 is rewritten in place, so both an added sheet
    // and a rewritten one go through the foreign markup.
    for (const QString& name : {QStringLiteral("汇总"), QStringLiteral("Sheet2")}) {
        const WriteResult result = writeSheet(path, exportLayout(name, QStringLiteral("标题")));
        QVERIFY2(result.ok, qPrintable(result.error));
    }
    WorkbookReader after;
    QVERIFY2(after.open(path), qPrintable(after.error()));
    QCOMPARE(after.sheetNames(), (QStringList{QStringLiteral("Sheet1"), QStringLiteral("Sheet2"),
                                              QStringLiteral("数据"), QStringLiteral("汇总")}));
    checkExportLayout(after, QStringLiteral("汇总"), QStringLiteral("标题"));
    checkExportLayout(after, QStringLiteral("Sheet2"), QStringLiteral("标题"));
    const QByteArray book = after.parts().value(QStringLiteral("xl/workbook.xml"));
    QVERIFY2(book.contains(kept), book.constData());
    // Sheet1 holds no formulas reading either written sheet, so its part must keep its bytes.
    QCOMPARE(after.parts().value(QStringLiteral("xl/worksheets/sheet1.xml")),
             before.parts().value(QStringLiteral("xl/worksheets/sheet1.xml")));
    QString which;
    QVERIFY2(after.allXmlWellFormed(&which), qPrintable(which));

    // The added entries are in the main namespace, whatever prefix the part gives it.
    QXmlStreamReader in(after.parts().value(QStringLiteral("xl/styles.xml")));
    // The original styles hold three xf elements (one cell style format and two cell formats), so
    // a count above 3 shows the writes added entries, each of which must be in the main namespace.
    int xfs = 0;
    while (!in.atEnd()) {
        if (in.readNext() != QXmlStreamReader::StartElement || in.name() != u"xf")
            continue;
        QCOMPARE(in.namespaceUri(), QLatin1String("http://schemas.openxmlformats.org/spreadsheetml/2006/main"));
        ++xfs;
    }
    QVERIFY(!in.hasError() && xfs > 3);
}

namespace {

// The main spreadsheet namespace, used below to build worksheets and to put cells under other
// prefixes.
const QByteArray kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

using xlsx_test::inUtf16;

QByteArray encoded(const QByteArray& utf8, const QString& encoding)
{
    // Any encoding other than "UTF-8" is turned into UTF-16; "UTF-16LE" selects little-endian and
    // every other name gives big-endian.
    return encoding == u"UTF-8" ? utf8 : inUtf16(utf8, encoding == u"UTF-16LE");
}

// The part read 64 KB at a time: the document with the "@" in it made blanks so that what
// follows it, `length` bytes, ends where the first piece does.
QByteArray endingAtFirstPiece(const QByteArray& document, qsizetype length)
{
    // Example: with '@' at offset 200 and length 3, 65333 spaces fill offsets 200 to 65532 and the
    // three bytes after them take 65533 to 65535. The document must contain '@' and be shorter
    // than 65536 − length before it.
    const qsizetype at = document.indexOf('@');
    return QByteArray(document).replace(at, 1, QByteArray(65536 - length - at, ' '));
}

// A worksheet of `cells`, its elements in the main namespace without a prefix.
QByteArray worksheetOf(const QByteArray& cells)
{
    // The XML declaration says UTF-8 even when the caller re-encodes the result to UTF-16.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" + kMain
         + "\"><sheetData>" + cells + "</sheetData></worksheet>";
}

} // namespace

// --- Every legal form of a sheet's XML is read as an XML reader reads it, or refused -----------

void TestXlsxFormulas::everyFormOfFormulasIsRead_data()
{
    // Sheet1 holds formulas, some reading Sheet2, in every form XML gives them; Sheet2 is
    // written again. What each formula reads is what an XML reader reads in it: the results of
    // those that read Sheet2 go, and every other byte stays. A part in UTF-16 comes back as the
    // same document in UTF-8.
    QTest::addColumn<QString>("encoding");
    // The sheet is given in UTF-8 and encoded for the row's encoding before being stored; `after`
    // is always UTF-8, as a part in UTF-16 comes back in UTF-8.
    QTest::addColumn<QByteArray>("sheet"); // in UTF-8
    QTest::addColumn<QByteArray>("after");
    // Both the original and the expected cells are wrapped into complete worksheets with the same
    // head and tail.
    const auto row = [](const char* name, const QByteArray& cells, const QByteArray& after,
                        const QString& encoding = QStringLiteral("UTF-8")) {
        QTest::newRow(name) << encoding << worksheetOf(cells) << worksheetOf(after);
    };
    // A1's CDATA text reads Sheet2 and loses its value; B1's CDATA text reads no sheet and keeps
    // its 7.
    row("a formula in a CDATA section",
        "<row r=\"1\"><c r=\"A1\"><f><![CDATA[SUM(Sheet2!D1:D3)]]></f><v>5</v></c>"
        "<c r=\"B1\"><f><![CDATA[ROUND(7.25,0)]]></f><v>7</v></c></row>",
        "<row r=\"1\"><c r=\"A1\"><f><![CDATA[SUM(Sheet2!D1:D3)]]></f></c>"
        "<c r=\"B1\"><f><![CDATA[ROUND(7.25,0)]]></f><v>7</v></c></row>");
    // The text is read whole across CDATA sections: A1 reads as SUM(Sheet2!D1). B1's "<旧>" inside
    // CDATA is plain text and reads no sheet, so it keeps its result and its type.
    row("a formula in part in a CDATA section",
        "<row r=\"1\"><c r=\"A1\"><f>SUM(<![CDATA[Sheet2]]>!D1)</f><v>1</v></c>"
        "<c r=\"B1\" t=\"str\"><f>\"甲\"&amp;<![CDATA[\"<旧>\"]]></f><v>甲&lt;旧&gt;</v></c></row>",
        "<row r=\"1\"><c r=\"A1\"><f>SUM(<![CDATA[Sheet2]]>!D1)</f></c>"
        "<c r=\"B1\" t=\"str\"><f>\"甲\"&amp;<![CDATA[\"<旧>\"]]></f><v>甲&lt;旧&gt;</v></c></row>");
    // The comment and processing instruction are not part of the text, so A1 reads as
    // SUM(Sheet2!D1).
    row("a comment and an instruction in a formula",
        "<row r=\"1\"><c r=\"A1\"><f>SUM(<!-- 旧 -->Sheet2<?note x?>!D1)</f><v>1</v></c></row>",
        "<row r=\"1\"><c r=\"A1\"><f>SUM(<!-- 旧 -->Sheet2<?note x?>!D1)</f></c></row>");
    // The character references resolve to the text SUM(Sheet2!D1), so the formula reads Sheet2
    // even though the bytes never spell its name.
    row("references for the characters of a sheet's name",
        "<row r=\"1\"><c r=\"A1\"><f>SUM(&#83;heet&#x32;!D1)</f><v>1</v></c></row>",
        "<row r=\"1\"><c r=\"A1\"><f>SUM(&#83;heet&#x32;!D1)</f></c></row>");
    // Only A1 reads Sheet2; the shared string in B1, the inline string in C1 and the constant
    // formula in D1 keep their values.
    const QByteArray plain =
        "<row r=\"1\"><c r=\"A1\"><f>Sheet2!D1*2</f><v>2</v></c><c r=\"B1\" t=\"s\"><v>0</v></c>"
        "<c r=\"C1\" t=\"inlineStr\"><is><t>甲&amp;乙</t></is></c><c r=\"D1\"><f>1+1</f><v>2</v></c></row>";
    const QByteArray plainAfter = QByteArray(plain).replace("<f>Sheet2!D1*2</f><v>2</v>", "<f>Sheet2!D1*2</f>");
    row("the sheet in UTF-16, little-endian", plain, plainAfter, QStringLiteral("UTF-16LE"));
    row("the sheet in UTF-16, big-endian", plain, plainAfter, QStringLiteral("UTF-16BE"));
    // Characters past the first 65,536 (names of people, emoji) come in UTF-16 as pairs.
    const QByteArray wide =
        "<row r=\"1\"><c r=\"A1\"><f>LEN(Sheet2!D1&amp;\"𠀀😀\")</f><v>5</v></c>"
        "<c r=\"B1\" t=\"inlineStr\"><is><t>张𠀀😀</t></is></c><c r=\"C1\"><f>\"𤭢\"</f><v>𤭢</v></c></row>";
    // Only A1's result "<v>5</v>" goes; C1's value is a wide character and is not matched by the
    // replace.
    const QByteArray wideAfter = QByteArray(wide).replace("<v>5</v>", "");
    row("characters past the first 65,536 in UTF-16, little-endian", wide, wideAfter, QStringLiteral("UTF-16LE"));
    row("characters past the first 65,536 in UTF-16, big-endian", wide, wideAfter, QStringLiteral("UTF-16BE"));
    // Rows may come in any order: an area's other cells lose their results wherever they stand.
    row("an array formula whose other cells come in rows before it",
        "<row r=\"9\"><c r=\"A9\"><v>0</v></c></row><row r=\"4\"><c r=\"B4\"><v>3</v></c><c r=\"C4\"><v>9</v></c></row><row r=\"5\"><c r=\"B5\"><v>4</v></c></row>"
        "<row r=\"2\"><c r=\"B2\"><f t=\"array\" ref=\"B2:B5\">Sheet2!D1:D4</f><v>1</v></c></row>"
        "<row r=\"3\"><c r=\"B3\"><v>2</v></c></row>",
        "<row r=\"9\"><c r=\"A9\"><v>0</v></c></row><row r=\"4\"><c r=\"B4\"></c><c r=\"C4\"><v>9</v></c></row><row r=\"5\"><c r=\"B5\"></c></row>"
        "<row r=\"2\"><c r=\"B2\"><f t=\"array\" ref=\"B2:B5\">Sheet2!D1:D4</f></c></row>"
        "<row r=\"3\"><c r=\"B3\"></c></row>");
    // C1 and B1 precede A1, which holds the array formula for A1:C1, in the same row; both lose
    // their values, while D1, beyond the area, keeps its 4.
    row("an array formula whose other cells come before it in its row",
        "<row r=\"1\"><c r=\"C1\"><v>3</v></c><c r=\"B1\"><v>2</v></c>"
        "<c r=\"A1\"><f t=\"array\" ref=\"A1:C1\">Sheet2!D1:F1</f><v>1</v></c><c r=\"D1\"><v>4</v></c></row>",
        "<row r=\"1\"><c r=\"C1\"></c><c r=\"B1\"></c>"
        "<c r=\"A1\"><f t=\"array\" ref=\"A1:C1\">Sheet2!D1:F1</f></c><c r=\"D1\"><v>4</v></c></row>");
    // When a cell holds two f elements, the last one decides: here it reads Sheet2, so the result
    // goes.
    row("a cell of two formulas, the last one reading the sheet",
        "<row r=\"1\"><c r=\"A1\"><f>2*A</f><f>Sheet2!D1</f><v>1</v></c></row>",
        "<row r=\"1\"><c r=\"A1\"><f>2*A</f><f>Sheet2!D1</f></c></row>");
    // Formulas of one text over and over are judged once: a text is the same only as a whole.
    row("a formula of the first run of the formula before it",
        "<row r=\"1\"><c r=\"A1\"><f>1<![CDATA[+Sheet2!D1]]></f><v>2</v></c><c r=\"B1\"><f>1</f><v>1</v></c>"
        "<c r=\"C1\"><f>1+Sheet2!D1</f><v>2</v></c><c r=\"D1\"><f>1+Sheet2!D1</f><f>1</f><v>1</v></c></row>",
        "<row r=\"1\"><c r=\"A1\"><f>1<![CDATA[+Sheet2!D1]]></f></c><c r=\"B1\"><f>1</f><v>1</v></c>"
        "<c r=\"C1\"><f>1+Sheet2!D1</f></c><c r=\"D1\"><f>1+Sheet2!D1</f><f>1</f><v>1</v></c></row>");
    // The array formula repeats A1's text, already judged, yet its other cell A3 must still lose
    // its value, so the area is applied even when the text comes from the cache.
    row("an array formula of the text of the formula before it",
        "<row r=\"1\"><c r=\"A1\"><f>Sheet2!D1:D2</f><v>1</v></c></row>"
        "<row r=\"2\"><c r=\"A2\"><f t=\"array\" ref=\"A2:A3\">Sheet2!D1:D2</f><v>1</v></c></row>"
        "<row r=\"3\"><c r=\"A3\"><v>2</v></c></row>",
        "<row r=\"1\"><c r=\"A1\"><f>Sheet2!D1:D2</f></c></row>"
        "<row r=\"2\"><c r=\"A2\"><f t=\"array\" ref=\"A2:A3\">Sheet2!D1:D2</f></c></row>"
        "<row r=\"3\"><c r=\"A3\"></c></row>");
    // Cells without r take their places in order. B2's formula A1 reads a cell of its own sheet
    // whose formula reads Sheet2, and it loses its result too, while B1's plain value stays.
    row("attributes in single quotes, cells without their places",
        "<row><c t='str'><f>Sheet2!D1</f><v>x</v></c><c><v>5</v></c></row><row><c r='B2'><f>A1</f><v>x</v></c></row>",
        "<row><c><f>Sheet2!D1</f></c><c><v>5</v></c></row><row><c r='B2'><f>A1</f></c></row>");
    // The cell and its children are in the main namespace under a prefix declared on the cell
    // itself, so they count as a cell.
    row("the worksheet's namespace under another prefix on a cell",
        "<row r=\"1\"><y:c r=\"A1\" xmlns:y=\"" + kMain + "\"><y:f>Sheet2!D1</y:f><y:v>1</y:v></y:c></row>",
        "<row r=\"1\"><y:c r=\"A1\" xmlns:y=\"" + kMain + "\"><y:f>Sheet2!D1</y:f></y:c></row>");
    // An element of another namespace is no cell, whatever its name.
    const QByteArray foreign = "<row r=\"1\"><c r=\"A1\" xmlns=\"urn:other\"><f>Sheet2!D1</f><v>1</v></c></row>";
    row("a cell's name in another namespace", foreign, foreign);
    // A cell offered in alternatives of markup compatibility, its namespace declared where it is
    // used, as Excel declares it: whichever alternative a program takes, its result goes.
    const QByteArray compatibility = "http://schemas.openxmlformats.org/markup-compatibility/2006";
    // Builds a row holding A1, then an alternatives block with a choice and a fallback, then C1,
    // whose constant formula keeps its result whatever happens inside the block.
    const auto alternatives = [&](const QByteArray& choice, const QByteArray& fallback) {
        return "<row r=\"1\"><c r=\"A1\"><v>0</v></c><mc:AlternateContent xmlns:mc=\"" + compatibility
             + "\"><mc:Choice Requires=\"x14\">" + choice + "</mc:Choice><mc:Fallback>" + fallback
             + "</mc:Fallback></mc:AlternateContent><c r=\"C1\"><f>1+1</f><v>2</v></c></row>";
    };
    // `reads` reads Sheet2 and becomes `dropped`, losing both its value and its t attribute;
    // `keeps` reads no sheet and must be left as it is.
    const QByteArray reads = "<c r=\"B1\" t=\"str\"><f>Sheet2!D1&amp;\"\"</f><v>旧</v></c>";
    const QByteArray dropped = "<c r=\"B1\"><f>Sheet2!D1&amp;\"\"</f></c>";
    const QByteArray keeps = "<c r=\"B1\" t=\"str\"><f>\"新\"</f><v>新</v></c>";
    row("a cell in a choice", alternatives(reads, keeps), alternatives(dropped, keeps));
    row("a cell in a fallback", alternatives(keeps, reads), alternatives(keeps, dropped));
    row("a cell in a choice and its fallback", alternatives(reads, reads), alternatives(dropped, dropped));
    // Unlike row, these rows give whole documents, for cases that change the root or its
    // declarations.
    const auto document = [](const char* name, const QByteArray& sheet, const QByteArray& after) {
        QTest::newRow(name) << QStringLiteral("UTF-8") << sheet << after;
    };
    // A comment's "-]-", or a line of it ending in '-', cut by the end of the first piece read.
    for (const QByteArray& cut : {QByteArray("-]-"), QByteArray("-]]"), QByteArray("-\r")}) {
        const QByteArray cells = "<row r=\"1\"><c r=\"A1\"><f>Sheet2!D1</f><v>1</v></c><!-- @" + cut
                               + "\n --><c r=\"B1\"><v>2</v></c></row>";
        const QByteArray sheet = endingAtFirstPiece(worksheetOf(cells), cut.size());
        // The CR case gets a name in words, since the raw bytes would not show readably in a row
        // name.
        QTest::addRow("a comment's %s where the first 64 KB end", cut == "-\r" ? "line ending in -" : cut.constData())
            << QStringLiteral("UTF-8") << sheet << QByteArray(sheet).replace("<v>1</v>", "");
    }
    document("the worksheet's elements under a prefix",
             "<?xml version=\"1.0\"?><x:worksheet xmlns:x=\"" + kMain
                 + "\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\"><x:f>Sheet2!D1</x:f><x:v>1</x:v></x:c></x:row>"
                   "</x:sheetData></x:worksheet>",
             "<?xml version=\"1.0\"?><x:worksheet xmlns:x=\"" + kMain
                 + "\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\"><x:f>Sheet2!D1</x:f></x:c></x:row>"
                   "</x:sheetData></x:worksheet>");
    // mc is declared only on the root, and the same row stands in both the choice and the
    // fallback, so both copies must lose their result; row 2's constant formula keeps its own.
    const auto declaredOnTheRoot = [&](const QByteArray& cell) {
        const QByteArray alternative = "<row r=\"1\">" + cell + "</row>";
        return "<?xml version=\"1.0\"?><worksheet xmlns=\"" + kMain + "\" xmlns:mc=\"" + compatibility
             + "\"><sheetData><mc:AlternateContent><mc:Choice Requires=\"x14\">" + alternative
             + "</mc:Choice><mc:Fallback>" + alternative
             + "</mc:Fallback></mc:AlternateContent><row r=\"2\"><c r=\"A2\"><f>1+1</f><v>2</v></c></row>"
               "</sheetData></worksheet>";
    };
    document("rows in alternatives, their namespace declared on the root",
             declaredOnTheRoot("<c r=\"A1\"><f>SUM(Sheet2!D1:D3)</f><v>6</v></c>"),
             declaredOnTheRoot("<c r=\"A1\"><f>SUM(Sheet2!D1:D3)</f></c>"));
    // The strict main namespace is treated as a worksheet namespace too: its cells are found and
    // A1's result goes.
    document("the strict namespace",
             "<worksheet xmlns=\"http://purl.oclc.org/ooxml/spreadsheetml/main\"><sheetData><row r=\"1\">"
             "<c r=\"A1\"><f>Sheet2!D1</f><v>1</v></c></row></sheetData></worksheet>",
             "<worksheet xmlns=\"http://purl.oclc.org/ooxml/spreadsheetml/main\"><sheetData><row r=\"1\">"
             "<c r=\"A1\"><f>Sheet2!D1</f></c></row></sheetData></worksheet>");
}

void TestXlsxFormulas::everyFormOfFormulasIsRead()
{
    QFETCH(QString, encoding);
    QFETCH(QByteArray, sheet);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    const QString part = QStringLiteral("xl/worksheets/sheet1.xml");
    // The encoded part becomes Sheet1 of a workbook that also holds Sheet2, which the write then
    // rewrites.
    QVERIFY(workbookWithSheet(path, encoded(sheet, encoding)));
    WorkbookReader before;
    QVERIFY(before.open(path));
    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("Sheet2"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader book;
    QVERIFY2(book.open(path), qPrintable(book.error()));
    QString which;
    QVERIFY2(book.allXmlWellFormed(&which), qPrintable(which));
    checkExportLayout(book, QStringLiteral("Sheet2"), QStringLiteral("标题"));
    // Kept byte for byte where nothing went.
    QCOMPARE(book.parts().value(part), after == sheet ? encoded(sheet, encoding) : after);
    // Apart from the formula sheet and what mayChange allows for Sheet2, parts whose names mention
    // comments or VML drawings may also change; every other part of the original must match byte
    // for byte.
    for (auto it = before.parts().cbegin(); it != before.parts().cend(); ++it) {
        if (it.key() != part && !mayChange(it.key(), QStringLiteral("xl/worksheets/sheet2.xml"))
            && !it.key().contains(QLatin1String("comment")) && !it.key().contains(QLatin1String("vmlDrawing")))
            QVERIFY2(book.parts().value(it.key()) == it.value(), qPrintable(it.key()));
    }
}

void TestXlsxFormulas::everyFormOfTheListIsRead_data()
{
    // Sheet1 is the list written again, its old cells A1:D8 stored in the forms XML gives
    // them: what lies on them goes, what lies beside them stays, trimmed. The list in UTF-16 is
    // written as the same list in UTF-8 is.
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("sheet"); // in UTF-8
    // The old list covers A1:D8. The formatting on B2:C5 and the link on B2 lie within it and go;
    // the formatting on F1:F9 and the link on F3 lie beside it and stay; the validation on B2:B20
    // is trimmed to B9:B20.
    const QByteArray entries =
        "<conditionalFormatting sqref=\"B2:C5\"><cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\" operator=\"greaterThan\"><formula>100</formula></cfRule></conditionalFormatting>"
        "<conditionalFormatting sqref=\"F1:F9\"><cfRule type=\"cellIs\" dxfId=\"0\" priority=\"2\" operator=\"greaterThan\"><formula>100</formula></cfRule></conditionalFormatting>"
        "<dataValidations count=\"1\"><dataValidation type=\"list\" sqref=\"B2:B20\"><formula1>\"甲,乙\"</formula1></dataValidation></dataValidations>"
        "<hyperlinks><hyperlink ref=\"B2\" location=\"'Sheet2'!A1\"/><hyperlink ref=\"F3\" location=\"'Sheet2'!A1\"/></hyperlinks>";
    // Each row's cells go between the common worksheet head and the entries, so only the spelling
    // of the cells differs between rows.
    const auto list = [&](const QByteArray& cells) { return kWorksheetHead + cells + entries + "</worksheet>"; };
    QTest::newRow("UTF-8") << "UTF-8" << list(kOldCells);
    QTest::newRow("UTF-16, little-endian") << "UTF-16LE" << list(kOldCells);
    QTest::newRow("UTF-16, big-endian") << "UTF-16BE" << list(kOldCells);
    // Characters past the first 65,536, in UTF-16 as pairs: on the cleared cells and on a link kept.
    const QByteArray wide = QByteArray(list(kOldCells))
                                .replace("<t>旧</t>", "<t>旧𠀀😀</t>")
                                .replace("<hyperlink ref=\"F3\"", "<hyperlink display=\"𠀀😀𤭢\" ref=\"F3\"");
    QTest::newRow("characters past the first 65,536 in UTF-16, little-endian") << "UTF-16LE" << wide;
    QTest::newRow("characters past the first 65,536 in UTF-16, big-endian") << "UTF-16BE" << wide;
    // Row 8 comes before row 1; the area cleared must still reach D8, giving the same trimmed
    // entries.
    QTest::newRow("rows out of order") << "UTF-8"
                                       << list("<sheetData><row r=\"8\"><c r=\"D8\"><v>8</v></c></row><row r=\"1\">"
                                               "<c r=\"A1\" t=\"inlineStr\"><is><t>旧</t></is></c></row></sheetData>");
    // The four c elements without r in row 1 take A1 to D1, and A8 in row 8 sets the last row.
    QTest::newRow("cells without their places, single quotes")
        << "UTF-8"
        << list("<sheetData><row r='1'><c t='inlineStr'><is><t>旧</t></is></c><c/><c/><c/></row>"
                "<row r='8'><c r='A8'/></row></sheetData>");
    // The CDATA holds "</sheetData>" and the comment holds a row 99, neither of which is markup.
    // The references in row 8 and D8 resolve to those places, so the area is still A1:D8.
    QTest::newRow("a CDATA section, a comment and references among the cells")
        << "UTF-8"
        << list("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[</sheetData>]]></t></is></c>"
                "<!-- <row r=\"99\"/> --></row><row r=\"&#56;\"><c r=\"D&#56;\"><v>8</v></c></row></sheetData>");
    // The comment after the cells ends its text exactly at the end of the first 64 KB, as in the
    // formula rows.
    for (const QByteArray& cut : {QByteArray("-]-"), QByteArray("-]]"), QByteArray("-\r")}) {
        QTest::addRow("a comment's %s where the first 64 KB end", cut == "-\r" ? "line ending in -" : cut.constData())
            << "UTF-8" << endingAtFirstPiece(list(kOldCells + "<!-- @" + cut + "\n -->"), cut.size());
    }
    // D8 is in the main namespace under the prefix y, so it still counts as the list's last cell.
    QTest::newRow("a cell under another prefix for the worksheet's namespace")
        << "UTF-8"
        << list("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"8\"><y:c r=\"D8\" xmlns:y=\"" + kMain
                + "\"><y:v>8</y:v></y:c></row></sheetData>");
    // Declares the main namespace as x and puts x: on every start and end tag name; the lookahead
    // skips the XML declaration, and comments and CDATA do not match \w, so they stay as they are.
    const QByteArray prefixed = QString::fromUtf8(list(kOldCells))
                                    .replace(QStringLiteral("<worksheet xmlns="), QStringLiteral("<worksheet xmlns:x="))
                                    .replace(QRegularExpression(QStringLiteral("<(/?)(?!\\?)(\\w+)")),
                                             QStringLiteral("<\\1x:\\2"))
                                    .toUtf8();
    QTest::newRow("the worksheet's elements under a prefix") << "UTF-8" << prefixed;
}

void TestXlsxFormulas::everyFormOfTheListIsRead()
{
    QFETCH(QString, encoding);
    QFETCH(QByteArray, sheet);
    // The helper writes a one-cell list (A1 "新") over the given part and returns the written part
    // through `after`. A failing QVERIFY inside it leaves only the helper, so the caller checks
    // currentTestFailed before going on.
    const auto written = [&](const QByteArray& part, QByteArray* after) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("book.xlsx"));
        QVERIFY(workbookWithSheet(path, part));
        Sheet list(QStringLiteral("Sheet1"));
        list.setText(1, 1, QStringLiteral("新"));
        const WriteResult result = writeSheet(path, list);
        QVERIFY2(result.ok, qPrintable(result.error));
        WorkbookReader book;
        QVERIFY2(book.open(path), qPrintable(book.error()));
        QString which;
        QVERIFY2(book.allXmlWellFormed(&which), qPrintable(which));
        // Only A1 may remain on the sheet, so every old cell of A1:D8, however it was spelled, has
        // been removed.
        QCOMPARE(book.sheet(QStringLiteral("Sheet1"))->cells.keys(), QStringList{QStringLiteral("A1")});
        *after = book.parts().value(QStringLiteral("xl/worksheets/sheet1.xml"));
    };
    QByteArray after;
    written(encoded(sheet, encoding), &after);
    if (QTest::currentTestFailed())
        return;
    // The same four entries must remain whatever the spelling: formatting on F1:F9, one validation
    // trimmed to B9:B20, and the link on F3.
    QCOMPARE(entriesOnCells(after),
             (QStringList{QStringLiteral("conditionalFormatting F1:F9"), QStringLiteral("dataValidations 1"),
                          QStringLiteral("dataValidation B9:B20"), QStringLiteral("hyperlink F3")}));
    // For UTF-16 input, the same list is also written from UTF-8 and the two results must be
    // identical bytes.
    if (encoding != u"UTF-8") {
        QByteArray afterUtf8;
        written(sheet, &afterUtf8);
        QCOMPARE(after, afterUtf8);
    }
}

void TestXlsxFormulas::formsNotAllowedAreRefused_data()
{
    // What no XML reader reads, or a workbook may not hold, is refused, whether on the list
    // written again (Sheet1) or on a sheet of formulas (Sheet1, with Sheet2 written).
    QTest::addColumn<QByteArray>("sheet");
    // `written` is the sheet the export writes: Sheet1 for the list, Sheet2 when Sheet1 only holds
    // formulas. `mentions` is text the error message must contain.
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("mentions");
    // The message for a part that is not well-formed, naming the sheet and its part; several rows
    // below expect it.
    const QString damaged = QStringLiteral("工作表“Sheet1”（“xl/worksheets/sheet1.xml”）的格式不正确");
    // The entity s expands to the text Sheet2 inside the formula; the part must be refused rather
    // than expanded.
    const QByteArray doctype =
        "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY s \"Sheet2\">]><worksheet xmlns=\"" + kMain
        + "\"><sheetData><row r=\"1\"><c r=\"A1\"><f>&s;!D1</f><v>1</v></c></row></sheetData></worksheet>";
    // Named by the sheet, as the user knows it, whichever sheet it is.
    const QString sheet1 = QStringLiteral("中的工作表“Sheet1”");
    QTest::newRow("a document type declaring an entity, on formulas") << doctype << "Sheet2" << sheet1 + "含有文档类型声明";
    QTest::newRow("a document type declaring an entity, on the list") << doctype << "Sheet1" << sheet1 + "含有文档类型声明";
    // The declaration names an encoding other than UTF-8 or UTF-16, and the text bytes match that
    // encoding only.
    const QByteArray gbk = QByteArray("<?xml version=\"1.0\" encoding=\"GBK\"?><worksheet xmlns=\"") + kMain
                         + "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>\xBE\xC9</t></is></c></row>"
                           "</sheetData></worksheet>";
    QTest::newRow("an encoding a workbook may not use, on formulas") << gbk << "Sheet2" << sheet1 + "所用的字符编码";
    QTest::newRow("an encoding a workbook may not use, on the list") << gbk << "Sheet1" << sheet1 + "所用的字符编码";
    // mid(2) drops the two-byte mark from a little-endian UTF-16 part, leaving UTF-16 bytes with
    // nothing to announce them.
    const QByteArray noMark =
        inUtf16(worksheetOf("<row r=\"1\"><c r=\"A1\"><f>Sheet2!D1</f><v>1</v></c></row>"), true).mid(2);
    QTest::newRow("UTF-16 without its byte order mark") << noMark << "Sheet2" << sheet1 + "所用的字符编码";
    // 300 nested is elements, opened and then closed; the depth goes past what the reader accepts.
    const QByteArray deep = QByteArray("<is>").repeated(300) + QByteArray("</is>").repeated(300);
    QTest::newRow("elements nested past the reader's depth, on the list")
        << worksheetOf("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\">" + deep + "</c></row>") << "Sheet1"
        << sheet1 + "的元素嵌套过深";
    QTest::newRow("elements nested past the reader's depth, on formulas") << worksheetOf(
        "<row r=\"1\"><c r=\"A1\"><f>Sheet2!D1</f><v>1</v></c><c r=\"B1\" t=\"inlineStr\">" + deep + "</c></row>")
                                                                          << "Sheet2" << sheet1 + "的元素嵌套过深";
    // XML predefines only five entities, and with no declaration of nbsp the part is not
    // well-formed.
    QTest::newRow("an entity no declaration gives")
        << worksheetOf("<row r=\"1\"><c r=\"A1\"><f>Sheet2!D1&amp;&nbsp;</f><v>1</v></c></row>") << "Sheet2" << damaged;
    // '<' may not appear in an attribute's value, so this row is malformed even though a text
    // search would find a row 99 there.
    QTest::newRow("'<' in an attribute's value, among the list's cells")
        << worksheetOf("<row r=\"1\"><c r=\"A1\" x=\"<row r='99'/>\"><v>1</v></c></row>") << "Sheet1" << damaged;
    // The declaration says UTF-8 but the text bytes are not valid UTF-8, so the message is about
    // the encoding.
    QTest::newRow("bytes that are not UTF-8, among the list's cells")
        << worksheetOf("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>\xBE\xC9</t></is></c></row>") << "Sheet1"
        << sheet1 + "所用的字符编码";
    // Merges in the main namespace under another prefix are refused with a message about the
    // namespace rather than being read or dropped.
    QTest::newRow("the list's merges under another prefix for the worksheet's namespace")
        << QByteArray(worksheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"))
               .replace("</sheetData>", "</sheetData><y:mergeCells xmlns:y=\"" + kMain
                                            + "\" count=\"1\"><y:mergeCell ref=\"A1:B1\"/></y:mergeCells>")
        << "Sheet1"
        << "命名空间";
    // A prefix no declaration binds: what the edit keeps would not be XML with namespaces.
    QTest::newRow("a prefix never declared, on an attribute the list keeps")
        << QByteArray(worksheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"))
               .replace("</sheetData>", "</sheetData><pageSetup q:orientation=\"landscape\"/>")
        << "Sheet1" << damaged;
    QTest::newRow("a prefix never declared, on an element the list keeps")
        << QByteArray(worksheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"))
               .replace("</sheetData>", "</sheetData><extLst><ext uri=\"{0}\"><dx:vd/></ext></extLst>")
        << "Sheet1" << damaged;
    // What the namespaces forbid, and names XML does not allow, on what the list keeps as it came.
    const QByteArray kept = worksheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    // Each markup breaks a rule of XML namespaces or of XML names: rebinding xml, binding XML's
    // namespace to another prefix, declaring xmlns as a prefix, two attributes of one local name
    // in one namespace, and name characters XML does not allow.
    const std::pair<const char*, QByteArray> forbidden[] = {
        {"xml bound to another namespace", "<pageSetup xmlns:xml=\"urn:other\" xml:orientation=\"landscape\"/>"},
        {"a prefix bound to XML's namespace",
         "<pageSetup xmlns:p=\"http://www.w3.org/XML/1998/namespace\" p:orientation=\"landscape\"/>"},
        {"xmlns declared as a prefix", "<pageSetup xmlns:xmlns=\"urn:other\"/>"},
        {"two attributes of one name in one namespace",
         "<pageSetup xmlns:p=\"urn:other\" xmlns:q=\"urn:other\" p:orientation=\"landscape\" q:orientation=\"portrait\"/>"},
        {"a name holding U+00D7", "<pageSetup orientation×=\"landscape\"/>"},
        {"a name holding U+3000", "<pageSetup orientation\u3000=\"landscape\"/>"},
        {"a name starting with a combining mark", "<pageSetup \u0301orientation=\"landscape\"/>"},
    };
    // Each is put after sheetData on a list of one cell, where it would be kept as it came, and
    // must give the malformed-part message.
    for (const auto& [what, markup] : forbidden) {
        QTest::addRow("%s, on what the list keeps", what)
            << QByteArray(kept).replace("</sheetData>", "</sheetData>" + markup) << "Sheet1" << damaged;
    }
    // An undeclared prefix on a formula cell of Sheet1 is refused too when only Sheet2 is written.
    QTest::newRow("a prefix never declared, on a cell of formulas")
        << worksheetOf("<row r=\"1\"><c r=\"A1\" dx:vd=\"0\"><f>Sheet2!D1</f><v>1</v></c></row>") << "Sheet2" << damaged;
}

void TestXlsxFormulas::formsNotAllowedAreRefused()
{
    QFETCH(QByteArray, sheet);
    QFETCH(QString, written);
    QFETCH(QString, mentions);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(workbookWithSheet(path, sheet));
    // The helper is given the file, the sheet to write and a piece of the expected message.
    ExpectCleanFailure(path, written, mentions);
}

void TestXlsxFormulas::formsNotAllowedInSmallParts_data()
{
    // What the reader of sheets refuses is refused in every other part the export reads, with
    // the same reason, and the file is left as it was; what is not XML at all is refused as
    // before.
    QTest::addColumn<QString>("part");
    // `find` is replaced by `replace` in `part` of the base workbook; `sheet` is the sheet written
    // and `mentions` text the error must contain.
    QTest::addColumn<QByteArray>("find");
    QTest::addColumn<QByteArray>("replace");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("mentions");
    // Most rows swap this standard declaration for a document type or a Latin-1 declaration, so
    // the part must begin with exactly these bytes.
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    const QByteArray doctype = "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY s \"列表\">]>";
    const QByteArray latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    const QString list = QStringLiteral("列表");
    const QString types = QStringLiteral("[Content_Types].xml");
    QTest::newRow("a document type in the content types")
        << types << declaration << doctype << list << QStringLiteral("“[Content_Types].xml”含有文档类型声明");
    QTest::newRow("a document type in the package's relationships")
        << QStringLiteral("_rels/.rels") << declaration << doctype << list << QStringLiteral("文档类型声明");
    QTest::newRow("an encoding not allowed, in workbook.xml")
        << QStringLiteral("xl/workbook.xml") << declaration << latin1 << list
        << QStringLiteral("“xl/workbook.xml”所用的字符编码");
    QTest::newRow("a document type in the workbook's relationships")
        << QStringLiteral("xl/_rels/workbook.xml.rels") << declaration << doctype << list
        << QStringLiteral("文档类型声明");
    QTest::newRow("a document type in the styles") << QStringLiteral("xl/styles.xml") << declaration << doctype << list
                                                   << QStringLiteral("“xl/styles.xml”含有文档类型声明");
    // 300 nested extLst elements are put before the styles' end tag, beyond the nesting the reader
    // accepts.
    QTest::newRow("elements nested past the bound, in the styles")
        << QStringLiteral("xl/styles.xml") << QByteArray("</styleSheet>")
        << QByteArray("<extLst>").repeated(300) + QByteArray("</extLst>").repeated(300) + "</styleSheet>" << list
        << QStringLiteral("嵌套过深");
    QTest::newRow("a document type in the list's relationships")
        << QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels") << declaration << doctype << list
        << QStringLiteral("文档类型声明");
    QTest::newRow("an encoding not allowed, in the list's table")
        << QStringLiteral("xl/tables/table1.xml") << declaration << latin1 << list << QStringLiteral("字符编码");
    QTest::newRow("a document type in the list's notes")
        << QStringLiteral("xl/comments1.xml") << declaration << doctype << list << QStringLiteral("文档类型声明");
    QTest::newRow("a document type in the calculation chain")
        << QStringLiteral("xl/calcChain.xml") << declaration << doctype << list << QStringLiteral("文档类型声明");
    // A mismatched end tag in the content types is reported as the file not being in xlsx format,
    // not as one malformed part.
    QTest::newRow("the content types not XML")
        << types << QByteArray("</Types>") << QByteArray("</Type>") << list << QStringLiteral("不是 xlsx 格式");
    // The end tag lacks its '>', so the workbook part is not well-formed and the message names it.
    QTest::newRow("workbook.xml not XML")
        << QStringLiteral("xl/workbook.xml") << QByteArray("</workbook>") << QByteArray("</workbook") << list
        << QStringLiteral("“xl/workbook.xml”的格式不正确");
    QTest::newRow("the list's table not XML") << QStringLiteral("xl/tables/table1.xml") << QByteArray("</table>")
                                              << QByteArray("</tabel>") << list << QStringLiteral("格式不正确");
}

void TestXlsxFormulas::formsNotAllowedInSmallParts()
{
    QFETCH(QString, part);
    QFETCH(QByteArray, find);
    QFETCH(QByteArray, replace);
    QFETCH(QString, sheet);
    QFETCH(QString, mentions);
    QMap<QString, QByteArray> parts = wideTagsWorkbook();
    // Checks that the text to replace exists, so no row passes with an untouched workbook.
    QVERIFY(parts.value(part).contains(find));
    parts[part].replace(find, replace);
    QTemporaryDir dir;
    // A file name in non-ASCII characters, carried through to the refusal path as well.
    const QString path = dir.filePath(QStringLiteral("账簿.xlsx"));
    QVERIFY(putParts(path, parts));
    ExpectCleanFailure(path, sheet, mentions);
}

void TestXlsxFormulas::smallPartsInUtf16()
{
    // The parts an edit rewrites, in UTF-16 of either byte order, come out as the same documents
    // in UTF-8, their declarations saying so; a part in UTF-8 keeps its byte order mark.
    QMap<QString, QByteArray> parts = wideTagsWorkbook();
    // inUtf16 with true gives little-endian, so the workbook and styles parts are stored
    // little-endian and the workbook's relationships big-endian.
    for (const char* part : {"xl/workbook.xml", "xl/styles.xml"})
        parts[QString::fromLatin1(part)] = inUtf16(parts.value(QString::fromLatin1(part)), true);
    parts[QStringLiteral("xl/_rels/workbook.xml.rels")] = inUtf16(
        parts.value(QStringLiteral("xl/_rels/workbook.xml.rels")), false);
    // The UTF-8 byte order mark is put before the content types so the test can check it is kept.
    parts[QStringLiteral("[Content_Types].xml")].prepend("\xEF\xBB\xBF");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("账簿.xlsx"));
    QVERIFY(putParts(path, parts));
    // The first write adds 新表 and the second rewrites 列表, so both edits read and rewrite the
    // UTF-16 parts.
    for (const QString& sheet : {QStringLiteral("新表"), QStringLiteral("列表")}) {
        const WriteResult result = writeSheet(path, exportLayout(sheet, QStringLiteral("标题")));
        QVERIFY2(result.ok, qPrintable(result.error));
    }
    WorkbookReader book;
    QVERIFY2(book.open(path), qPrintable(book.error()));
    // The added sheet comes last, after the two sheets the base workbook holds.
    QCOMPARE(book.sheetNames(), (QStringList{QStringLiteral("列表"), QStringLiteral("其他"), QStringLiteral("新表")}));
    QString which;
    QVERIFY2(book.allXmlWellFormed(&which), qPrintable(which));
    // Each rewritten part must start with the standard UTF-8 declaration followed straight by its
    // root element.
    for (const char* part : {"xl/workbook.xml", "xl/styles.xml", "xl/_rels/workbook.xml.rels"})
        QVERIFY2(book.parts()
                     .value(QString::fromLatin1(part))
                     .startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<"),
                 part);
    // The content types part must keep the mark it came with.
    QVERIFY(book.parts().value(QStringLiteral("[Content_Types].xml")).startsWith("\xEF\xBB\xBF<?xml"));
    QCOMPARE(book.sheet(QStringLiteral("新表"))->cells.value(QStringLiteral("A1")).value, QStringLiteral("标题"));
}

void TestXlsxFormulas::aFormulaTextReadsWhereItStands_data()
{
    // What a formula's text reads is kept by the text, so that a text written cell after cell is
    // read once. The same text on another sheet reads that sheet; another text of the same
    // length, that text's cells. The sheets "其他1", "其他2", … hold `sheets` in turn; the
    // formulas in `gone` lose their results as the list "列表" is written, every other formula
    // keeps its own.
    QTest::addColumn<QList<QByteArray>>("sheets"); // rows of each sheet
    QTest::addColumn<QStringList>("gone");         // "其他2!C1"
    // `keeps` and `reads` share the texts A5 and SUM(A1:A5), yet on the sheet with a formula
    // reading the list those texts are expected to lose their results. A result judged by text
    // alone would therefore be wrong on one sheet or another.
    const QByteArray keeps = "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"C1\"><f>A5</f><v>7</v></c></row>"
                             "<row r=\"2\"><c r=\"C2\"><f>SUM(A1:A5)</f><v>8</v></c></row>";
    const QByteArray reads = "<row r=\"1\"><c r=\"B1\"><f>列表!A1</f><v>1</v></c><c r=\"C1\"><f>A5</f><v>7</v></c>"
                             "</row><row r=\"2\"><c r=\"C2\"><f>SUM(A1:A5)</f><v>8</v></c></row>";
    QTest::newRow("the same texts on sheets that read the list and that do not")
        << QList<QByteArray>{keeps, reads, keeps} << QStringList{"其他2!B1", "其他2!C1", "其他2!C2"};
    // Thousands of texts of one length, more than the places they are kept in, half of them
    // reading the list and half the sheet beside it.
    QByteArray many;
    QStringList gone;
    for (int r = 1; r <= 9000; ++r) {
        const QByteArray row = QByteArray::number(r);
        const QByteArray n = QByteArray::number(999 + r);
        many += "<row r=\"" + row + "\"><c r=\"A" + row + "\"><f>列表!AB" + n + "</f><v>1</v></c><c r=\"B" + row
              + "\"><f>其他2!A" + n + "</f><v>2</v></c></row>";
        gone.append(QStringLiteral("其他1!A") + QString::number(r));
    }
    // 18,000 formulas on 其他1: the 9,000 in column A read the list and lose their results, and the
    // 9,000 in column B read 其他2 and keep theirs.
    QTest::newRow("texts of one length, more than are kept")
        << QList<QByteArray>{many, "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"} << gone;
}

void TestXlsxFormulas::aFormulaTextReadsWhereItStands()
{
    QFETCH(QList<QByteArray>, sheets);
    QFETCH(QStringList, gone);
    std::vector<CraftedPart> others;
    // Each sheet's rows are wrapped into a complete worksheet, and manySheetsWorkbook builds a
    // workbook from them.
    for (const QByteArray& rows : sheets)
        others.push_back({{}, kSheetStart + rows + kSheetEnd, {}, 0, {}});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("账簿.xlsx"));
    QVERIFY(writeBytes(path, manySheetsWorkbook(others)));
    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("列表"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY2(after.open(path), qPrintable(after.error()));
    const QSet<QString> lost(gone.begin(), gone.end());
    int formulas = 0;
    for (qsizetype k = 1; k <= sheets.size(); ++k) {
        const QString sheet = QStringLiteral("其他%1").arg(k);
        const auto cells = storedCells(after.parts().value(after.sheetPart(sheet)));
        for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
            if (it->formula.isEmpty())
                continue;
            ++formulas;
            const QString where = sheet + u'!' + it.key();
            // A formula's result must be null exactly when its cell is listed in `gone`, no more
            // and no less.
            QVERIFY2(it->result.isNull() == lost.contains(where), qPrintable(where + u' ' + it->formula));
        }
    }
    // More formulas than cleared ones were seen (7 against 3, or 18,000 against 9,000), so
    // formulas that keep their results were checked too.
    QVERIFY(formulas > gone.size());
}

void TestXlsxFormulas::aSheetNameOpeningWithU_FEFFIsAnother()
{
    // A list sheet named with a U+FEFF before "列表", as a name pasted from a text that began
    // with a byte order mark is, and formulas that read it: it is another sheet than "列表",
    // which the export adds, leaving that sheet and the formulas' results as they were.
    const QString marked = QChar(0xFEFF) + QStringLiteral("列表");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    // libxlsxwriter builds the workbook: rows and columns are counted from 0, so the values go to
    // B5 and C5 of the marked sheet.
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* list = workbook_add_worksheet(wb, marked.toUtf8().constData());
    worksheet_write_string(list, 4, 1, "旧值B5", nullptr);
    worksheet_write_number(list, 4, 2, 999, nullptr);
    lxw_worksheet* summary = workbook_add_worksheet(wb, "汇总");
    // The formulas quote the marked name and are stored with results, so it can be seen that the
    // write leaves them alone.
    worksheet_write_formula_str(summary, 0, 0, "='" + marked.toUtf8() + "'!B5", nullptr, "旧值B5");
    worksheet_write_formula_num(summary, 1, 0, "='" + marked.toUtf8() + "'!C5", nullptr, 999);
    QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
    WorkbookReader before;
    QVERIFY2(before.open(path), qPrintable(before.error()));
    QCOMPARE(before.sheetNames(), QStringList({marked, QStringLiteral("汇总")}));

    // Writing 列表 must not match the marked sheet; a third sheet named 列表 is added at the end
    // instead.
    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("列表"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY2(after.open(path), qPrintable(after.error()));
    QCOMPARE(after.sheetNames(), QStringList({marked, QStringLiteral("汇总"), QStringLiteral("列表")}));
    checkExportLayout(after, QStringLiteral("列表"), QStringLiteral("标题"));
    // Both original sheets keep their part names and their bytes.
    for (const QString& kept : {marked, QStringLiteral("汇总")}) {
        const QString part = before.sheetPart(kept);
        QCOMPARE(after.sheetPart(kept), part);
        QVERIFY2(after.parts().value(part) == before.parts().value(part), qPrintable(part));
    }
    const auto cells = storedCells(after.parts().value(after.sheetPart(QStringLiteral("汇总"))));
    // The stored results survive unchanged because nothing reads the new sheet.
    QCOMPARE(cells.value(QStringLiteral("A1")).result, QStringLiteral("旧值B5"));
    QCOMPARE(cells.value(QStringLiteral("A2")).result, QStringLiteral("999"));
}

void TestXlsxFormulas::namesMeanWhatTheirSheetMakesThem()
{
    // What a name means is found once for each sheet it is read on and kept: the same name is
    // the sheet's own on one sheet and the workbook's on the others, in any case, and a name
    // in a defined name's text is read as the workbook's. A formula's result goes where its
    // name reads the list, and only there. Each formula is past the length the formula cache
    // takes.
    struct NamedCase {
        // A case is a formula cell on a sheet, the term it repeats, and whether its result must
        // go.
        const char* sheet;
        const char* cell;
        const char* term; // repeated to make the formula
        bool dropped;
    };
    const NamedCase cases[] = {
        {"甲", "A1", "总", false},      // the workbook's 总 is the workbook's 量, read first
        {"甲", "B1", "量", true},       // 甲's own 量 is the list
        {"乙", "A1", "量", false},      // the workbook's 量 is not
        {"乙", "B1", "rate", false},    // 乙's own RATE is not
        {"丁", "A1", "RATE", true},     // the workbook's Rate is the list
        {"丁", "B1", "乙!Rate", false}, // 乙's own, named from 丁
        {"丁", "C1", "量", false},      // the workbook's
        {"丁", "D1", "丙!量", true},    // 丙's own, named from 丁

        // Case is every script's: the workbook's names in full-width Latin, Greek and Cyrillic
        // small letters, each the list, read in capitals on sheets no formula reads as a whole.
        {"丁", "E1", "ＲＡＴＥ*2", true},
        {"甲", "C1", "ΑΒΓ", true},
        {"甲", "D1", "СУММА", true},
    };
    // localSheetId counts from 0 in this order, so 1 is 甲, 2 is 乙 and 3 is 丙 in the defined names
    // below.
    const QStringList sheets = {QStringLiteral("列表"), QStringLiteral("甲"), QStringLiteral("乙"),
                                QStringLiteral("丙"), QStringLiteral("丁")};
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray officeRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray packageRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    QMap<QString, QByteArray> parts;
    QByteArray listed;
    QByteArray relationships;
    QByteArray types;
    for (qsizetype k = 0; k < sheets.size(); ++k) {
        const QByteArray n = QByteArray::number(k + 1);
        listed += "<sheet name=\"" + sheets[k].toUtf8() + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        relationships += "<Relationship Id=\"rId" + n + "\" Type=\"" + officeRelationships
                       + "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        types += "<Override PartName=\"/xl/worksheets/sheet" + n
               + ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        // Every sheet gets A2 holding 2. Each formula is its term followed by 200 copies of
        // "+term": for 量 that is 1 + 200 × 2 = 401 characters.
        QByteArray cells = "<c r=\"A2\"><v>2</v></c>";
        for (const NamedCase& c : cases) {
            if (sheets[k] == QString::fromUtf8(c.sheet))
                cells += "<c r=\"" + QByteArray(c.cell) + "\"><f>" + c.term + ("+" + QByteArray(c.term)).repeated(200)
                       + "</f><v>1</v></c>";
        }
        const QByteArray sheet = head + "<worksheet xmlns=\"" + main + "\"><sheetData><row r=\"1\">" + cells
                               + "</row></sheetData></worksheet>";
        parts.insert(QStringLiteral("xl/worksheets/sheet%1.xml").arg(k + 1), sheet);
    }
    // 总 is defined as 量*2 with no sheet of its own, so it follows the workbook's 量 (丙!$A$1) and
    // never reaches the list.
    parts.insert(QStringLiteral("xl/workbook.xml"),
                 head + "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + officeRelationships + "\"><sheets>" + listed
                     + "</sheets><definedNames><definedName name=\"总\">量*2</definedName>"
                       "<definedName name=\"量\">丙!$A$1</definedName>"
                       "<definedName name=\"量\" localSheetId=\"1\">列表!$A$1</definedName>"
                       "<definedName name=\"量\" localSheetId=\"3\">列表!$A$1</definedName>"
                       "<definedName name=\"Rate\">列表!$A$2</definedName>"
                       "<definedName name=\"RATE\" localSheetId=\"2\">丙!$A$2</definedName>"
                       "<definedName name=\"ｒａｔｅ\">列表!$A$3</definedName>"
                       "<definedName name=\"αβγ\">列表!$A$4</definedName>"
                       "<definedName name=\"сумма\">列表!$A$5</definedName></definedNames></workbook>");
    parts.insert(QStringLiteral("xl/_rels/workbook.xml.rels"),
                 head + "<Relationships xmlns=\"" + packageRelationships + "\">" + relationships + "</Relationships>");
    parts.insert(QStringLiteral("_rels/.rels"), head + "<Relationships xmlns=\"" + packageRelationships
                                                    + "\"><Relationship Id=\"rId1\" Type=\"" + officeRelationships
                                                    + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    parts.insert(QStringLiteral("[Content_Types].xml"),
                 head
                     + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
                       "Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override "
                       "PartName=\"/xl/workbook.xml\" "
                       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                     + types + "</Types>");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("账簿.xlsx"));
    QVERIFY(putParts(path, parts));

    // The list 列表 is written again; only formulas whose names lead to it should lose their
    // results.
    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("列表"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY2(after.open(path), qPrintable(after.error()));
    for (const NamedCase& c : cases) {
        const QString where = QString::fromUtf8(c.sheet) + u'!' + QString::fromLatin1(c.cell);
        const StoredCell cell =
            storedCells(after.parts().value(after.sheetPart(QString::fromUtf8(c.sheet)))).value(QString::fromLatin1(c.cell));
        // The formula text itself must survive; only its stored result may go, and only in the
        // cases marked dropped.
        QVERIFY2(cell.formula.contains(QString::fromUtf8(c.term)), qPrintable(where));
        QVERIFY2(cell.result.isNull() == c.dropped, qPrintable(where + u' ' + cell.result));
    }
}

int main(int argc, char** argv)
{
    // QProcess and the temporary directories are used inside the slots, so the application object
    // is created before qExec runs them.
    QCoreApplication app(argc, argv);
    TestXlsxFormulas test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_xlsx_formulas.moc"
