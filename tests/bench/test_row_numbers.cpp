// Row numbers on the large organisation: after every step of the benchmark, and in the lists of
// the organisation's size that no step opens, every number of a 序 column shows whole. At scale
// 5 every list that grows with the organisation has a digit more than the blank after its
// caption leaves room for.

#include "app/large_organisation.h"
#include "grid_clicks.h"
#include "scale_steps.h"
#include "steps/step_kit.h"

#include "contracts/contract_types_dialog.h"
#include "contracts/subject_templates_dialog.h"
#include "platform/forms/form.h"
#include "platform/widgets/flex_grid.h"
#include "shell/program_end.h"
#include "suppliers/supplier_categories_dialog.h"

#include <QApplication>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr double kScale = 5;

// Lets what a step queued (layouts, and what those queue in turn) happen.
void settle()
{
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QString formOf(const QWidget& widget)
{
    for (const QWidget* w = &widget; w; w = w->parentWidget()) {
        if (dynamic_cast<const Form*>(w))
            return w->objectName();
    }
    return QStringLiteral("?");
}

} // namespace

Q_DECLARE_METATYPE(std::function<void()>)

class TestRowNumbers : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScaleBench> m_bench;
    QMap<QString, int> m_longest; // the most rows each list showed, by form and grid

    // Every list with row numbers shown now (hidden tabs included): its widest number whole.
    void checkLists(const QString& when)
    {
        for (QWidget* widget : QApplication::allWidgets()) {
            const auto* grid = qobject_cast<const FlexGrid*>(widget);
            if (!grid || grid->FixedRows() < 1 || grid->Cols() < 1 || grid->TextMatrix(0, 0).trimmed() != u"序")
                continue;
            const QString list = formOf(*grid) + u'.' + grid->objectName();
            m_longest[list] = std::max(m_longest.value(list), grid->Rows() - grid->FixedRows());
            const QString cut = CutInColumn(*grid, 0);
            QVERIFY2(cut.isEmpty(), qPrintable(when + QStringLiteral(": ") + list + QStringLiteral(": ") + cut));
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("large.sqlite"));
        const db::Result<LargeDemo> made = CreateLargeDemoDatabase(path, kScale);
        QVERIFY2(made, made ? "" : qPrintable(made.error().description));
        m_bench = std::make_unique<ScaleBench>(path);
        QVERIFY2(m_bench->ok(), qPrintable(m_bench->error()));
    }

    void cleanupTestCase() { m_bench.reset(); }

    void numbersShowWholeAfterEveryStep()
    {
        // Looked at before each step unloads its dialog.
        m_bench->walk([this](const QString& step) {
            checkLists(step);
            return !QTest::currentTestFailed();
        });
        if (QTest::currentTestFailed())
            return;
        // The organisation is large enough to matter: lists of thousands of rows and more.
        QVERIFY2(m_longest.value(QStringLiteral("frm供应商设置.MSFlexGrid1")) >= 10000,
                 qPrintable(QString::number(m_longest.value(QStringLiteral("frm供应商设置.MSFlexGrid1")))));
        const auto longLists = std::count_if(m_longest.cbegin(), m_longest.cend(), [](int rows) { return rows >= 100; });
        QVERIFY2(longLists >= 15, qPrintable(QStringList(m_longest.keys()).join(u' ')));
    }

    void numbersShowWholeInListsNoStepOpens_data()
    {
        QTest::addColumn<std::function<void()>>("open");
        QTest::addColumn<std::function<void()>>("close");
        QTest::newRow("supplier categories") << std::function<void()>([] { ShowForm<frmKC供应商类别设置>(); })
                                             << std::function<void()>([] { bench::unload<frmKC供应商类别设置>(); });
        QTest::newRow("contract types") << std::function<void()>([] { ShowForm<frm合同类型设置>(); })
                                        << std::function<void()>([] { bench::unload<frm合同类型设置>(); });
        QTest::newRow("contract types of the subject templates")
            << std::function<void()>([] { ShowForm<frm合同类型对应标的模板设置>(); })
            << std::function<void()>([] { bench::unload<frm合同类型对应标的模板设置>(); });
    }
    void numbersShowWholeInListsNoStepOpens()
    {
        QFETCH(std::function<void()>, open);
        QFETCH(std::function<void()>, close);
        ProgramEndInterceptor keepRunning;
        m_longest.clear();
        open();
        settle();
        checkLists(QString::fromUtf8(QTest::currentDataTag()));
        close();
        settle();
        QVERIFY2(!m_longest.isEmpty() && *std::max_element(m_longest.cbegin(), m_longest.cend()) >= 100,
                 qPrintable(QStringList(m_longest.keys()).join(u' ')));
    }
};

QTEST_MAIN(TestRowNumbers)
#include "test_row_numbers.moc"
