// A database tool or an administrator may run ANALYZE on the file. The statistics it leaves
// change the planner's choices; the dialogs that read the departments' latest parent links must
// still meet their target against the floor (the bare SQL of what they show) on a generated
// organisation. From about 12,000 departments on (scale 6), statistics once led the
// latest-link statement to join two unindexed subquery results: seconds per open.

#include "app/large_organisation.h"
#include "platform/db/connection.h"
#include "scale_steps.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSpeedWithStatistics : public QObject {
    Q_OBJECT

private slots:
    void latestLinkDialogsMeetTheirTargetAfterAnalyze()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("In a sanitizer build the program is instrumented and the SQL engine is not: no fair floor.");
#endif
        QTemporaryDir dir;
        const QString path = dir.filePath(u"org.sqlite"_s);
        const db::Result<LargeDemo> made = CreateLargeDemoDatabase(path, 6);
        QVERIFY2(made.ok(), made ? "" : qPrintable(made.error().description));
        {
            db::Connection c;
            QVERIFY(c.open(u"Provider=SQLite;Data Source="_s + path).ok());
            QVERIFY(c.exec(u"ANALYZE"_s).ok());
            const db::Result<QVariant> statistics = c.scalar(u"SELECT count(*) FROM sqlite_stat1 WHERE tbl = ?"_s,
                                                             {u"上级部门new"_s});
            QVERIFY(statistics.ok());
            QVERIFY(statistics->toInt() > 0);
        }

        ScaleBench bench(path);
        QVERIFY2(bench.ok(), qPrintable(bench.error()));
        // The two dialogs whose open is mostly that read (frmRole's adds the rights tree and the
        // group list to it). A busy machine can make a step slow, never fast: a step gets three
        // attempts, while a plan gone wrong misses every one by far.
        for (const QString& step : {u"frm专项权限设置: open"_s, u"Frm非本部门制单人设置: open"_s}) {
            StepFigures f;
            for (int attempt = 0; attempt < 3; ++attempt) {
                const QList<StepFigures> figures = bench.run(5, step);
                QCOMPARE(figures.size(), 1);
                f = figures.first();
                QVERIFY2(f.failures.isEmpty(), qPrintable(f.step + u": "_s + f.failures.join(u" / "_s)));
                if (f.withinTarget())
                    break;
            }
            QVERIFY2(
                f.withinTarget(),
                qPrintable(
                    u"%1: %2 ms against a floor of %3 ms"_s.arg(f.step).arg(f.ms, 0, 'f', 1).arg(f.floorMs, 0, 'f', 1)));
        }
    }
};

QTEST_MAIN(TestSpeedWithStatistics)
#include "test_speed_with_statistics.moc"
