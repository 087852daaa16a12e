// Unpacking stays within its limits: parts of hundreds of megabytes, a million empty parts, and a
// child process held to little memory that still adds its sheet.

#include "export_test_support.h"

using namespace xlsx;
using namespace export_test;
using xlsx_test::ReadSheet;
using xlsx_test::WorkbookReader;

class TestXlsxUnpacking : public QObject {
    Q_OBJECT

private slots:
    void unpackingStaysWithinLimits_data();
    void unpackingStaysWithinLimits();

private:
    QTemporaryDir m_scratch;
    QString m_ledger; // made once, on first use
    int m_row = 0;    // of unpackingStaysWithinLimits
};

void TestXlsxUnpacking::unpackingStaysWithinLimits_data()
{
    // A real workbook of some MB, and the same with one part padded to unpack to 250 MB out of
    // a few hundred kilobytes, added to in a child of this program within limits of memory and
    // time.
    QTest::addColumn<QString>("padded");         // the part padded with 250 MB of blanks; none if empty
    QTest::addColumn<bool>("sizeLies");          // the zip says the padded part unpacks to its old size
    QTest::addColumn<QString>("parts");          // empty parts stored beside or instead of the workbook's
    QTest::addColumn<QString>("refusal");        // a piece of the description; empty: the sheet is added
    QTest::addColumn<QString>("sheetName");      // the sheet written: added, or the ledger's rewritten
    QTest::addColumn<QByteArray>("paddedAfter"); // where the blanks go; after the root's tag when empty
    QTest::addColumn<bool>("repeated");          // the blanks are one byte repeated (Padding)
    QTest::newRow("real workbook") << "" << false << ""
                                   << ""
                                   << "新表" << QByteArray() << false;
    QTest::newRow("styles of 250 MB") << "xl/styles.xml" << false << ""
                                      << "“xl/styles.xml”解压后过大"
                                      << "新表" << QByteArray() << false;
    // Whatever libzip makes of the lie, the part is not taken whole.
    QTest::newRow("styles of 250 MB said to be small") << "xl/styles.xml" << true << ""
                                                       << "“xl/styles.xml”"
                                                       << "新表" << QByteArray() << false;
    // Only the start of a sheet is read, for the added sheet's defaults: the sheet is added.
    QTest::newRow("first sheet's cells after 250 MB") << "xl/worksheets/sheet1.xml" << false << ""
                                                      << ""
                                                      << "新表" << QByteArray() << false;
    // The workbook with a million empty parts after its own, 94 MB more: libzip alone takes
    // seconds and 300 MB to open it, and writing it back takes more.
    const QString tooMany = QStringLiteral("包含的部件过多");
    QTest::newRow("a million empty parts, counted in zip64 form")
        << "" << false << "a million, zip64" << tooMany << "新表" << QByteArray() << false;
    // libzip reads on past the count while the directory goes on.
    QTest::newRow("a million empty parts, counted modulo 65,536")
        << "" << false << "a million, modulo" << tooMany << "新表" << QByteArray() << false;
    // libzip reads the directory of every end record it finds, before it picks one.
    QTest::newRow("2,900 end records leading to 30,000 parts")
        << "" << false << "end records" << tooMany << "新表" << QByteArray() << false;
    QTest::newRow("real workbook of as many parts as allowed") << "" << false << "up to the bound"
                                                               << ""
                                                               << "新表" << QByteArray() << false;
    // A rewritten sheet's cells are passed over, not held; what comes before them is held to a
    // bound.
    const QString ledger = QStringLiteral("xl/worksheets/sheet1.xml");
    QTest::newRow("a rewritten sheet's cells and 250 MB among them") << ledger << false << ""
                                                                     << ""
                                                                     << "明细" << QByteArray("<sheetData>") << false;
    // The same of one repeated byte, which no writer makes: refused by the sheet's name.
    QTest::newRow("a rewritten sheet's cells and 250 MB of one byte among them")
        << ledger << false << ""
        << "中的工作表“明细”（“xl/worksheets/sheet1.xml”）解压后超过压缩时的 100 倍，工作簿似乎已损坏"
        << "明细" << QByteArray("<sheetData>") << true;
    QTest::newRow("a rewritten sheet with 250 MB before its cells") << ledger << false << ""
                                                                    << "中单元格以外的内容过多"
                                                                    << "明细" << QByteArray() << false;
}

void TestXlsxUnpacking::unpackingStaysWithinLimits()
{
#ifndef Q_OS_UNIX
    QSKIP("the child's limits are set with setrlimit and alarm");
#endif
    // Under ctest the rows are dealt out to three runs of this program (SHUHENG_XLSX_SHARD="k/n",
    // the k-th of n), which it spreads over the cores; run by hand, the program takes them all.
    const int row = m_row++;
    if (const QString shard = qEnvironmentVariable("SHUHENG_XLSX_SHARD");
        !shard.isEmpty() && row % shard.section(u'/', 1).toInt() != shard.section(u'/', 0, 0).toInt())
        QSKIP("another run of this program takes this row");
    QFETCH(QString, padded);
    QFETCH(bool, sizeLies);
    QFETCH(QString, parts);
    QFETCH(QString, refusal);
    QFETCH(QString, sheetName);
    QFETCH(QByteArray, paddedAfter);
    QFETCH(bool, repeated);
    if (m_ledger.isEmpty()) {
        m_ledger = m_scratch.filePath(QStringLiteral("ledger.xlsx"));
        makeLedgerWorkbook(m_ledger, 60000);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("账簿.xlsx"));
    QVERIFY(QFile::copy(m_ledger, path));
    if (parts == u"a million, zip64") {
        QVERIFY(writeBytes(path, withEmptyParts(fileBytes(path), 1000000, CountForm::Zip64)));
    } else if (parts == u"a million, modulo") {
        QVERIFY(writeBytes(path, withEmptyParts(fileBytes(path), 1000000, CountForm::Modulo)));
    } else if (parts == u"end records") {
        QVERIFY(writeBytes(path, withEmptyParts({}, 30000, CountForm::AsItIs, 2900)));
    } else if (parts == u"up to the bound") {
        constexpr quint32 allowed = 65535; // the most parts a workbook may have
        const auto own = quint32(entryDigests(path).size());
        QVERIFY(writeBytes(path, withEmptyParts(fileBytes(path), allowed - own, CountForm::AsItIs)));
    }
    if (!padded.isEmpty()) {
        const auto before = entryDigests(path);
        QVERIFY(padPart(path, padded, 250 << 20, paddedAfter, repeated ? Padding::Repeated : Padding::Varied));
        QVERIFY(QFileInfo(path).size() < QFileInfo(m_ledger).size() + (16 << 20));
        if (sizeLies)
            QVERIFY(claimUnpackedSize(path, padded, static_cast<quint32>(before.value(padded).second)));
        // A file whose padded part is to be taken is made large enough for it to unpack to that.
        if (refusal.isEmpty())
            QVERIFY(addIncompressiblePart(path, 9 << 20));
    }
    const QByteArray original = fileBytes(path);
    // Not asked of libzip for a workbook that is refused: it would take as long as the child.
    const auto digests = refusal.isEmpty() ? entryDigests(path) : QMap<QString, QPair<quint32, quint64>>();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildWorkbookVariable), path);
    environment.insert(QString::fromLatin1(kChildSheetVariable), sheetName);
    child.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(3 * kChildSeconds * 1000));
    qInfo("the child took %lld ms", clock.elapsed());
    const QString said = QString::fromUtf8(child.readAllStandardOutput());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(QStringLiteral("the child %1 (%2): %3")
                            .arg(child.exitStatus() == QProcess::NormalExit ? QStringLiteral("failed")
                                                                            : QStringLiteral("died past its limits"))
                            .arg(child.exitCode())
                            .arg(QString::fromUtf8(child.readAllStandardError()))));

    if (!refusal.isEmpty()) {
        QVERIFY2(said.contains(QDir::toNativeSeparators(path)) && said.contains(refusal), qPrintable(said));
        QVERIFY2(englishIn(said).isEmpty(), qPrintable(said));
        QCOMPARE(fileBytes(path), original);
        QCOMPARE(leftovers(dir.path(), QFileInfo(path).fileName()), QStringList());
        return;
    }
    QCOMPARE(said, QStringLiteral("ok"));
    // An added sheet went in as a new part, a rewritten one in place of its own; the sheets and
    // strings already there came through as they were, a padded sheet too.
    const auto after = entryDigests(path);
    const bool added = sheetName == u"新表";
    const QString written = added ? QStringLiteral("xl/worksheets/sheet3.xml")
                                  : QStringLiteral("xl/worksheets/sheet1.xml");
    QVERIFY(digests.contains(written) != added && after.contains(written));
    for (auto it = digests.cbegin(); it != digests.cend(); ++it) {
        if (!mayChange(it.key(), written))
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
    }
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
#ifdef Q_OS_UNIX
    if (qEnvironmentVariableIsSet(kChildWorkbookVariable))
        return addSheetWithinLimits(qEnvironmentVariable(kChildWorkbookVariable),
                                    qEnvironmentVariable(kChildSheetVariable, QStringLiteral("新表")));
#endif
    TestXlsxUnpacking test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_xlsx_unpacking.moc"
