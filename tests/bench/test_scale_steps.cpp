// The benchmark's steps on two sizes of the large organisation: every step works (shows rows,
// raises no message box) and sends the same statements whatever the size, so no dialog reads
// per department, per node or per row.

#include "app/large_organisation.h"
#include "scale_steps.h"

#include <QTemporaryDir>
#include <QTest>

class TestScaleSteps : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QList<StepFigures> runAt(double scale)
    {
        const QString path = m_dir.filePath(QStringLiteral("scale-%1.sqlite").arg(scale));
        const db::Result<LargeDemo> made = CreateLargeDemoDatabase(path, scale);
        if (!made) {
            QTest::qFail(qPrintable(made.error().description), __FILE__, __LINE__);
            return {};
        }
        ScaleBench bench(path);
        if (!bench.ok()) {
            QTest::qFail(qPrintable(bench.error()), __FILE__, __LINE__);
            return {};
        }
        return bench.run(1);
    }

private slots:
    void statementsDoNotDependOnTheSize()
    {
        const QList<StepFigures> small = runAt(0.02);
        const QList<StepFigures> large = runAt(0.08);
        QVERIFY(!small.isEmpty());
        QCOMPARE(large.size(), small.size());
        for (qsizetype i = 0; i < small.size(); ++i) {
            const StepFigures& a = small.at(i);
            const StepFigures& b = large.at(i);
            QCOMPARE(b.step, a.step);
            QVERIFY2(a.failures.isEmpty() && b.failures.isEmpty(),
                     qPrintable(a.step + QStringLiteral(": ") + (a.failures + b.failures).join(QStringLiteral(" / "))));
            QVERIFY2(a.rows > 0 && b.rows > 0, qPrintable(a.step));
            QVERIFY2(a.statements > 0, qPrintable(a.step));
            if (a.statements != b.statements) {
                QFAIL(qPrintable(QStringLiteral("%1: %2 statements at the small size, %3 at the large one")
                                     .arg(a.step)
                                     .arg(a.statements)
                                     .arg(b.statements)));
            }
        }
        // The login lists the sample employee's three posts for the choice.
        QCOMPARE(small.first().rows, qint64(3));
    }
};

QTEST_MAIN(TestScaleSteps)
#include "test_scale_steps.moc"
