// Workbooks of real writers (XlsxWriter, openpyxl, LibreOffice's re-saves, libxlsxwriter) taken
// as they come.

#include "export_test_support.h"

using namespace xlsx;
using namespace export_test;
using xlsx_test::ReadSheet;
using xlsx_test::WorkbookReader;

class TestXlsxWriters : public QObject {
    Q_OBJECT

private slots:
    void notesOfOtherWriters_data();
    void notesOfOtherWriters();
    void realWritersWorkbooksAreTaken_data();
    void realWritersWorkbooksAreTaken();

private:
    QTemporaryDir m_scratch;
    QHash<QString, QString> m_realWorkbooks; // by writer and kind: made once, on first use
};

void TestXlsxWriters::notesOfOtherWriters_data()
{
    // The notes as XlsxWriter writes them (its form button's label two lines), and as LibreOffice
    // saves them again, the drawing's shapes under its own names and every part typed one by one.
    // B2 lies on the old cells, F3 beside them: B2's note and its shape go, every other byte of
    // the drawing stays; with the last note the drawing goes, and the sheet's relationships with
    // their type.
    QTest::addColumn<bool>("resaved"); // by LibreOffice
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<bool>("button");
    const QStringList both{QStringLiteral("B2"), QStringLiteral("F3")};
    QTest::newRow("XlsxWriter's notes beside a button") << false << both << true;
    QTest::newRow("XlsxWriter's only note on the list, a button beside it")
        << false << QStringList{QStringLiteral("B2")} << true;
    QTest::newRow("saved again by LibreOffice") << true << both << true;
    QTest::newRow("saved again by LibreOffice, its only note on the list")
        << true << QStringList{QStringLiteral("B2")} << false;
}

void TestXlsxWriters::notesOfOtherWriters()
{
    QFETCH(bool, resaved);
    QFETCH(QStringList, notes);
    QFETCH(bool, button);
    const QString python = workingProgram({QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")},
                                          {QStringLiteral("-c"), QStringLiteral("import xlsxwriter")});
    if (python.isEmpty())
        QSKIP("Python with XlsxWriter is not installed");
    const QString office = resaved ? workingProgram({QStringLiteral("soffice"), QStringLiteral("libreoffice")},
                                                    {QStringLiteral("--version")})
                                   : QString();
    if (resaved && office.isEmpty())
        QSKIP("LibreOffice is not installed");
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QProcess script;
    script.start(python, {QStringLiteral("-c"),
                          QStringLiteral("import sys, xlsxwriter\n"
                                         "book = xlsxwriter.Workbook(sys.argv[1])\n"
                                         "sheet = book.add_worksheet('Sheet1')\n"
                                         "for row in range(8):\n"
                                         "    sheet.write_row(row, 0, ['旧'] * 4)\n"
                                         "for cell in sys.argv[2].split():\n"
                                         "    sheet.write_comment(cell, '批注' + cell)\n"
                                         "if sys.argv[3] == '1':\n"
                                         "    sheet.insert_button('H2', {'caption': '第一行\\n第二行', 'macro': 'say'})\n"
                                         "book.add_worksheet('Sheet2').write('A1', 'x')\n"
                                         "book.close()\n"),
                          path, notes.join(u' '), button ? QStringLiteral("1") : QStringLiteral("0")});
    QVERIFY(script.waitForFinished(60000));
    QVERIFY2(script.exitCode() == 0, script.readAllStandardError().constData());
    if (resaved) {
        QProcess convert;
        convert.start(office, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                               QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("xlsx"),
                               QStringLiteral("--outdir"), dir.filePath(QStringLiteral("resaved")), path});
        QVERIFY(convert.waitForFinished(180000));
        path = dir.filePath(QStringLiteral("resaved/book.xlsx"));
        QVERIFY2(QFileInfo::exists(path), convert.readAllStandardError().constData());
    }
    WorkbookReader before;
    QVERIFY(before.open(path));
    const QString sheetPart = before.sheetPart(QStringLiteral("Sheet1"));
    QString notesPart;
    QString drawingPart;
    for (const auto& r : before.relationshipsOf(sheetPart)) {
        if (r.type == u"comments")
            notesPart = r.target;
        else if (r.type == u"vmlDrawing")
            drawingPart = r.target;
    }
    QVERIFY(!notesPart.isEmpty() && !drawingPart.isEmpty());
    const QByteArray drawing = before.parts().value(drawingPart);
    QCOMPARE(drawingObjects(drawing).filter(QStringLiteral("Note ")).size(), notes.size());

    const WriteResult result = writeSheet(path, exportLayout(QStringLiteral("Sheet1"), QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY(after.open(path));
    QStringList kept = notes;
    kept.removeAll(QStringLiteral("B2"));
    QCOMPARE(attributesOf(after.parts().value(notesPart), QStringLiteral("comment"), QStringLiteral("ref")), kept);
    QCOMPARE(after.parts().contains(notesPart), !kept.isEmpty());
    QCOMPARE(after.parts().contains(drawingPart), !kept.isEmpty() || button);
    if (after.parts().contains(drawingPart))
        QCOMPARE(after.parts().value(drawingPart), withNotesOn(drawing, kept));
    QCOMPARE(after.topElements(sheetPart).contains(QStringLiteral("legacyDrawing")), !kept.isEmpty() || button);
    QString which;
    QVERIFY2(after.allXmlWellFormed(&which), qPrintable(which));
    QCOMPARE(after.unlinkedParts(), before.unlinkedParts());
    QCOMPARE(after.danglingRelationships(), QStringList());
    QCOMPARE(typedButMissing(after), QStringList());
}

namespace {

// Writes a list "列表" of codes, names, amounts and rates, and a sheet "查找" whose formulas read it
// row by row, as people build around an export: argv writer (xlsxwriter | openpyxl), kind
// (index | vlookup | rate | indirect | chinese: write-only openpyxl, its Chinese text written
// one reference "&#NNNNN;" a character), path, rows.
const char kRealWriterScript[] = R"py(
import sys
writer, kind, path, rows = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
last = rows + 1
def formulas(r):
    n = r + 1
    if kind == "index":
        return ["=INDEX(列表!$%s$2:$%s$%d,MATCH($A%d,列表!$A$2:$A$%d,0))" % (c, c, last, n, last) for c in "BCDBCD"]
    if kind == "rate":
        return ["=列表!C%d*列表!D%d" % (n, n), "=列表!C%d*0.06" % n, "=B%d+C%d" % (n, n), "=列表!C%d*列表!D%d*2" % (n, n),
                "=列表!C%d*0.03" % n, "=E%d+F%d" % (n, n)]
    if kind == "indirect":
        return ['=INDIRECT("列表!C"&ROW())', '=INDIRECT("列表!B"&ROW())']
    return ["=VLOOKUP(A%d,列表!$A:$D,3,FALSE)" % n, "=VLOOKUP(A%d,列表!$A:$D,2,FALSE)" % n]
def listRow(r):
    name = "北京市朝阳区建国路物业管理处" if kind == "chinese" else "管理处%d" % (r % 10)
    return ["A%06d" % r, name, (r % 4) * 10 + 0.5, 0.05]
if writer == "xlsxwriter":
    import xlsxwriter
    book = xlsxwriter.Workbook(path)
    listed = book.add_worksheet("列表")
    lookup = book.add_worksheet("查找")
    listed.write_row(0, 0, ["编号", "名称", "金额", "比率"])
    for r in range(1, rows + 1):
        listed.write_row(r, 0, listRow(r))
        lookup.write_string(r, 0, "A%06d" % r)
        for k, f in enumerate(formulas(r)):
            lookup.write_formula(r, k + 1, f, None, 1)
    book.close()
else:
    import openpyxl
    only = kind == "chinese"
    book = openpyxl.Workbook(write_only=only)
    listed = book.create_sheet("列表") if only else book.active
    listed.title = "列表"
    lookup = book.create_sheet("查找")
    listed.append(["编号", "名称", "金额", "比率"])
    lookup.append(["编号", "甲", "乙", "丙", "备注"])
    for r in range(1, rows + 1):
        listed.append(listRow(r))
        lookup.append(["A%06d" % r] + formulas(r) + (["业主已缴清本年度物业管理费", "朝阳区建国路物业管理处", "请于每月十五日前缴纳", "联系电话见物业服务中心公告"] if only else []))
    book.save(path)
)py";

// The number of cells of the sheet `xml` with a formula, and of those with a result too.
QPair<int, int> formulasAndResults(const QByteArray& xml)
{
    int formulas = 0;
    int results = 0;
    for (qsizetype at = xml.indexOf("<c "); at >= 0;) {
        const qsizetype next = xml.indexOf("<c ", at + 3);
        const QByteArrayView cell = QByteArrayView(xml).sliced(at, (next < 0 ? xml.size() : next) - at);
        if (cell.contains("<f")) {
            ++formulas;
            results += cell.contains("<v") ? 1 : 0;
        }
        at = next;
    }
    return {formulas, results};
}

} // namespace

void TestXlsxWriters::realWritersWorkbooksAreTaken_data()
{
    // Workbooks of 3 to 10 MB as real writers store them, whose sheet "查找" looks the list up
    // row by row: the list is written again (or a sheet added), and no formula keeps a result.
    // Their sheets of formulas pack as such sheets do, some 12 to 25 times: read twice, past
    // the 32 times the file's size all parts were once bounded to together.
    QTest::addColumn<QString>("writer"); // libxlsxwriter | xlsxwriter | openpyxl | libreoffice (XlsxWriter's, saved again)
    QTest::addColumn<QString>("kind"); // as kRealWriterScript takes it
    QTest::addColumn<QString>("sheetName");
    QTest::newRow("libxlsxwriter, INDEX and MATCH") << "libxlsxwriter"
                                                    << "index"
                                                    << "列表";
    QTest::newRow("XlsxWriter, VLOOKUP") << "xlsxwriter"
                                         << "vlookup"
                                         << "列表";
    QTest::newRow("XlsxWriter, INDIRECT, a sheet added") << "xlsxwriter"
                                                         << "indirect"
                                                         << "新表";
    QTest::newRow("openpyxl, INDEX and MATCH") << "openpyxl"
                                               << "index"
                                               << "列表";
    QTest::newRow("openpyxl, rate times a column") << "openpyxl"
                                                   << "rate"
                                                   << "列表";
    QTest::newRow("openpyxl write-only, Chinese text as references") << "openpyxl"
                                                                     << "chinese"
                                                                     << "列表";
    QTest::newRow("LibreOffice, INDEX and MATCH") << "libreoffice"
                                                  << "index"
                                                  << "列表";
    QTest::newRow("LibreOffice, rate times a column") << "libreoffice"
                                                      << "rate"
                                                      << "列表";
}

void TestXlsxWriters::realWritersWorkbooksAreTaken()
{
    QFETCH(QString, writer);
    QFETCH(QString, kind);
    QFETCH(QString, sheetName);
    constexpr int kRows = 150000;
    const QString key = writer + u'-' + kind;
    if (!m_realWorkbooks.contains(key)) {
        const QString made = m_scratch.filePath(key + QStringLiteral(".xlsx"));
        if (writer == u"libxlsxwriter") {
            lxw_workbook_options options{};
            options.constant_memory = LXW_TRUE;
            lxw_workbook* wb = workbook_new_opt(QFile::encodeName(made).constData(), &options);
            lxw_worksheet* list = workbook_add_worksheet(wb, "列表");
            lxw_worksheet* lookup = workbook_add_worksheet(wb, "查找");
            char text[64];
            const QByteArray last = QByteArray::number(kRows + 1);
            for (lxw_row_t r = 1; r <= lxw_row_t(kRows); ++r) {
                std::snprintf(text, sizeof text, "A%06u", unsigned(r));
                worksheet_write_string(list, r, 0, text, nullptr);
                worksheet_write_string(lookup, r, 0, text, nullptr);
                std::snprintf(text, sizeof text, "管理处%u", unsigned(r % 500));
                worksheet_write_string(list, r, 1, text, nullptr);
                worksheet_write_number(list, r, 2, (r % 200) * 10 + 0.5, nullptr);
                const QByteArray row = QByteArray::number(r + 1);
                for (lxw_col_t c = 1; c <= 2; ++c)
                    worksheet_write_formula_num(lookup, r, c,
                                                "=INDEX(列表!$" + QByteArray(1, char('D' - c)) + "$2:$"
                                                    + QByteArray(1, char('D' - c)) + "$" + last + ",MATCH(A" + row
                                                    + ",列表!$A$2:$A$" + last + ",0))",
                                                nullptr, 1);
            }
            QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
            m_realWorkbooks.insert(key, made);
        } else if (!m_realWorkbooks.contains(QStringLiteral("python"))) {
            // Every workbook of Python's writers made at once, each by a process of its own, and
            // the ones LibreOffice saves again by one run of it.
            m_realWorkbooks.insert(QStringLiteral("python"), QString());
            const QString python = workingProgram({QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")},
                                                  {QStringLiteral("-c"), QStringLiteral("import openpyxl, xlsxwriter")});
            if (python.isEmpty())
                QSKIP("Python with openpyxl and XlsxWriter is not installed");
            const QStringList made = {QStringLiteral("xlsxwriter-vlookup"), QStringLiteral("xlsxwriter-indirect"),
                                      QStringLiteral("openpyxl-index"),     QStringLiteral("openpyxl-rate"),
                                      QStringLiteral("openpyxl-chinese"),   QStringLiteral("xlsxwriter-index"),
                                      QStringLiteral("xlsxwriter-rate")};
            std::vector<std::unique_ptr<QProcess>> scripts;
            for (const QString& which : made) {
                scripts.push_back(std::make_unique<QProcess>());
                scripts.back()->start(python,
                                      {QStringLiteral("-c"), QString::fromUtf8(kRealWriterScript),
                                       which.section(u'-', 0, 0), which.section(u'-', 1),
                                       m_scratch.filePath(which + QStringLiteral(".xlsx")), QString::number(kRows)});
            }
            for (size_t k = 0; k < scripts.size(); ++k) {
                QVERIFY(scripts[k]->waitForFinished(600000));
                QVERIFY2(scripts[k]->exitCode() == 0, scripts[k]->readAllStandardError().constData());
                m_realWorkbooks.insert(made[qsizetype(k)],
                                       m_scratch.filePath(made[qsizetype(k)] + QStringLiteral(".xlsx")));
            }
            const QString office = workingProgram({QStringLiteral("soffice"), QStringLiteral("libreoffice")},
                                                  {QStringLiteral("--version")});
            if (!office.isEmpty()) {
                // Saved again as LibreOffice saves what it opened: every row's attributes, and
                // aca="false" on every formula.
                const QString folder = m_scratch.filePath(QStringLiteral("libreoffice"));
                QVERIFY(QDir().mkpath(folder));
                QProcess convert;
                convert.start(
                    office,
                    {QStringLiteral("-env:UserInstallation=file://") + m_scratch.filePath(QStringLiteral("profile")),
                     QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("xlsx"),
                     QStringLiteral("--outdir"), folder, m_realWorkbooks.value(QStringLiteral("xlsxwriter-index")),
                     m_realWorkbooks.value(QStringLiteral("xlsxwriter-rate"))});
                QVERIFY(convert.waitForFinished(900000));
                for (const QString& which : {QStringLiteral("index"), QStringLiteral("rate")}) {
                    const QString saved = QDir(folder).filePath(QStringLiteral("xlsxwriter-") + which
                                                                + QStringLiteral(".xlsx"));
                    QVERIFY2(QFileInfo::exists(saved), convert.readAllStandardError().constData());
                    m_realWorkbooks.insert(QStringLiteral("libreoffice-") + which, saved);
                }
            }
        }
    }
    if (!m_realWorkbooks.contains(key))
        QSKIP(writer == u"libreoffice" ? "LibreOffice is not installed"
                                       : "Python with openpyxl and XlsxWriter is not installed");
    const QString original = m_realWorkbooks.value(key);
    qInfo("%.1f MB", QFileInfo(original).size() / 1048576.0);
    QVERIFY(QFileInfo(original).size() > 3 << 20 && QFileInfo(original).size() < 10 << 20);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("账簿.xlsx"));
    QVERIFY(QFile::copy(original, path));
    WorkbookReader before;
    QVERIFY2(before.open(path), qPrintable(before.error()));
    const QString lookupPart = before.sheetPart(QStringLiteral("查找"));
    const int formulas = formulasAndResults(before.parts().value(lookupPart)).first;
    QVERIFY(formulas >= 2 * kRows);

    const WriteResult result = writeSheet(path, exportLayout(sheetName, QStringLiteral("标题")));
    QVERIFY2(result.ok, qPrintable(result.error));
    WorkbookReader after;
    QVERIFY2(after.open(path), qPrintable(after.error()));
    checkExportLayout(after, sheetName, QStringLiteral("标题"));
    QCOMPARE(formulasAndResults(after.parts().value(lookupPart)), qMakePair(formulas, 0));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestXlsxWriters test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_xlsx_writers.moc"
