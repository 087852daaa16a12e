// Workbooks of real writers (XlsxWriter, openpyxl, LibreOffice's re-saves, libxlsxwriter) taken
// as they come.

#include "export_test_support.h"

using namespace xlsx;
using namespace export_test;
using xlsx_test::ReadSheet;
using xlsx_test::WorkbookReader;

namespace {

// The workbook `name` (".xlsx" left off) as real_writers.py made it for this build, or as
// LibreOffice saved it again; empty, with the reason in `skip`, where it was not made. The
// folder is the build's, or SHUHENG_REAL_WRITERS_DIR's where the script itself is tested.
QString madeByRealWriters(const QString& name, bool resaved, QString* skip)
{
    const QString given = qEnvironmentVariable("SHUHENG_REAL_WRITERS_DIR");
    const QDir folder(given.isEmpty() ? QStringLiteral(SHUHENG_REAL_WRITERS_DIR) : given);
    QFile list(folder.filePath(QStringLiteral("made")));
    if (!list.open(QIODevice::ReadOnly)) {
        *skip = QStringLiteral("the real writers' workbooks were not made: ctest makes them first "
                               "(test_xlsx_real_writers_made), or run tests/platform/xlsx/real_writers.sh ")
              + folder.path();
        return {};
    }
    // After the script's version, a line a workbook: its path, and where it was not made a tab
    // and why not.
    const QString wanted = (resaved ? QStringLiteral("libreoffice/") : QString()) + name + QStringLiteral(".xlsx");
    const QStringList lines = QString::fromUtf8(list.readAll()).split(u'\n').mid(1);
    if (lines.contains(wanted))
        return folder.filePath(wanted);
    for (const QString& line : lines) {
        if (line.startsWith(wanted + u'\t')) {
            *skip = wanted + QStringLiteral(" was not made: ") + line.mid(wanted.size() + 1);
            return {};
        }
    }
    *skip = wanted + QStringLiteral(" was not made: Python 3 is not installed");
    return {};
}

} // namespace

class TestXlsxWriters : public QObject {
    Q_OBJECT

private slots:
    void notesOfOtherWriters_data();
    void notesOfOtherWriters();
    void realWritersWorkbooksAreTaken_data();
    void realWritersWorkbooksAreTaken();

private:
    QTemporaryDir m_scratch;
    QHash<QString, QString> m_realWorkbooks; // libxlsxwriter's, by kind: made once, on first use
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
    QString skip;
    const QString made = madeByRealWriters(
        QStringLiteral("notes-") + notes.join(u'-') + (button ? QStringLiteral("-button") : QString()), resaved, &skip);
    if (made.isEmpty())
        QSKIP(qPrintable(skip));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(QFile::copy(made, path));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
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
        }
    }
    QString original = m_realWorkbooks.value(key);
    if (original.isEmpty()) {
        QString skip;
        original = madeByRealWriters(writer == u"libreoffice" ? QStringLiteral("xlsxwriter-") + kind : key,
                                     writer == u"libreoffice", &skip);
        if (original.isEmpty())
            QSKIP(qPrintable(skip));
    }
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
