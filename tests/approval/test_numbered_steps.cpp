// The numbered-step functions on a table shaped like a flow's nodes: text owners, every row
// active, numbers rewritten without a guard as well as with one.

#include "test_database.h"

#include "approval/numbered_steps_data.h"
#include "shell/shell.h"

#include <QTest>

namespace {

const StepTable kNodes{QStringLiteral("流程节点"), QStringLiteral("流程编号"), QStringLiteral("序号"), QString()};

QList<db::TableDef> Tables()
{
    return ShellTables()
         + QList<db::TableDef>{db::TableDef{"流程节点", {db::Identity("ID"), db::Text("流程编号", 20), db::Int("序号")}}};
}

// Flow F1 has nodes 1..3 (IDs 1..3), F2 has node 1 (ID 4).
bool WriteNodes(TestDatabase& db)
{
    bool ok = true;
    for (const auto& [flow, number] : QList<std::pair<const char*, int>>{{"F1", 1}, {"F1", 2}, {"F1", 3}, {"F2", 1}})
        ok = ok && db.insert("流程节点", {"流程编号", "序号"}, {flow, number});
    return ok;
}

QStringList Numbers(TestDatabase& db) { return db.rows("SELECT 流程编号, 序号 FROM 流程节点 ORDER BY ID"); }

} // namespace

class TestNumberedSteps : public QObject {
    Q_OBJECT

private slots:
    void proposesAndClosesGapsPerOwner()
    {
        TestDatabase db(Tables());
        QVERIFY(db.ok() && WriteNodes(db));
        QCOMPARE(NextStepNumber(kNodes, QStringLiteral("F1")).valueOr(-1), qint64(4));
        QCOMPARE(NextStepNumber(kNodes, QStringLiteral("F9")).valueOr(-1), qint64(1));

        QVERIFY(DeleteStepClosingGap(kNodes, 1).ok());
        QCOMPARE(Numbers(db), (QStringList{"F1|1", "F1|2", "F2|1"}));
        // A node that has gone changes nothing and says so.
        const db::Status gone = DeleteStepClosingGap(kNodes, 1);
        QVERIFY(!gone.ok() && gone.error().isRowNotFound());
        QCOMPARE(Numbers(db), (QStringList{"F1|1", "F1|2", "F2|1"}));
    }

    void rewritesNumbersAllOrNothing()
    {
        TestDatabase db(Tables());
        QVERIFY(db.ok() && WriteNodes(db));
        // The list's order 3, 1, 2 written as 1..3.
        QVERIFY(RenumberSteps(kNodes, {{3, 1, std::nullopt}, {1, 2, std::nullopt}, {2, 3, std::nullopt}}).ok());
        QCOMPARE(Numbers(db), (QStringList{"F1|2", "F1|3", "F1|1", "F2|1"}));

        // A node that has gone, or one whose number is not the one expected: nothing is written.
        for (const QList<StepRenumbering>& renumbering :
             {QList<StepRenumbering>{{1, 1, std::nullopt}, {99, 2, std::nullopt}},
              QList<StepRenumbering>{{1, 1, 2}, {3, 2, 2}}}) {
            const db::Status refused = RenumberSteps(kNodes, renumbering);
            QVERIFY(!refused.ok());
            QCOMPARE(refused.error().number, kStepsChangedError);
            QCOMPARE(Numbers(db), (QStringList{"F1|2", "F1|3", "F1|1", "F2|1"}));
        }
    }
};

QTEST_MAIN(TestNumberedSteps)
#include "test_numbered_steps.moc"
