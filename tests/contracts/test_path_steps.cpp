// The steps of a countersign path: the proposed step numbers of both path kinds, a position
// listed twice refused, deletes that renumber the following steps (and leave the fields on a
// stored step, so a save right after cannot write the deleted one over another), moves at both
// ends, and a typed position that is none of the department's.

#include "contracts_fixture.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"

#include "contracts/path_steps_dialog.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using S = frm合同会签路径详细设置;
constexpr int kInfo = ui::vbOKOnly + ui::vbInformation;
const QString kSystem = QStringLiteral("系统提示");
// The path number carries a quote, so every statement that uses it must keep the quote.
const QString kPath = QStringLiteral("HT'-0001");
// The department code of each fixture position. It is stored as 部门编号 and used for the tree keys
// "$" plus code.
const QMap<QString, QString> kDeptOf{{"P1", "2"}, {"P2", "2"}, {"P3", "21"}, {"P4", "1"}, {"P5", "1"}};

// Steps "P1:1" of the path, in ID order.
bool writeSteps(TestDatabase& db, const QStringList& steps)
{
    // "P1:1" stores P1 with step 1, department "2" and 决策权 0. A position missing from kDeptOf gets
    // an empty department.
    for (const QString& step : steps) {
        const QString position = step.section(u':', 0, 0);
        if (!db.insert("合同类型流转路径设置", {"合同类型编号", "路径编号", "部门编号", "岗位编号", "决策权", "环节序号"},
                       {"HT", kPath, kDeptOf.value(position), position, 0, step.section(u':', 1).toInt()}))
            return false;
    }
    return true;
}

QStringList storedSteps(TestDatabase& db)
{
    // The stored "P1|1" becomes "P1:1", so it compares directly with listed().
    return db.rows("SELECT 岗位编号, 环节序号 FROM 合同类型流转路径设置 ORDER BY ID")
        .replaceInStrings(QStringLiteral("|"), QStringLiteral(":"));
}

// Opens the steps modeless, as its opener would show them.
struct Opened {
    S* f = nullptr;
    explicit Opened(bool singleLevel = false)
    {
        f = LoadForm<S>();
        // The context is set before Show: label, path, type HT and whether the path is
        // single-level.
        f->SetContext({QStringLiteral("编辑“HT'-0001 审批”的详细路径"), kPath, QStringLiteral("HT"), singleLevel});
        f->Show();
    }
    ~Opened()
    {
        // Only a form that is still loaded is unloaded.
        if (S* open = LoadedForm<S>())
            open->Unload();
    }
    S* operator->() const { return f; }
};

// The list as "position code:step", and the shown step as "dept|position|step".
QStringList listed(const S& f)
{
    QStringList steps;
    // Row 0 is the header and is skipped. "P3 出纳 [王五]" with step 2 gives "P3:2".
    for (int row = 1; row < f.MSFlexGrid2->Rows(); ++row)
        steps << f.MSFlexGrid2->TextMatrix(row, 2).section(u' ', 0, 0) + u':' + f.MSFlexGrid2->TextMatrix(row, 4);
    return steps;
}

// For example "21 会计科|P3 出纳 [王五]|2".
QString shown(const S& f) { return f.Text13->Text() + u'|' + f.Combo5->Text() + u'|' + f.Text14->Text(); }

// Picks the department from the tree as a user does and chooses the position from the list.
void choose(S& f, const QString& position)
{
    QTest::mouseClick(f.Command10, Qt::LeftButton);
    TreeNode* node = f.TreeView1->Node(QStringLiteral("$") + kDeptOf.value(position));
    QVERIFY(node);
    node->EnsureVisible();
    const QRect r = f.TreeView1->visualItemRect(node);
    // The click point is inside the item's text, at most 40 pixels in, so it lands on the node and
    // not on empty space.
    const QPoint at(r.left() + qMin(r.width() / 2, 40), r.center().y());
    QTest::mouseClick(f.TreeView1->viewport(), Qt::LeftButton, {}, at);
    // The double click picks the department, which hides the tree and fills the combo with its
    // positions.
    QTest::mouseDClick(f.TreeView1->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(f.TreeView1->isHidden());
    for (int i = 0; i < f.Combo5->ListCount(); ++i) {
        // The trailing space makes the code match as a whole word; if several entries match, the
        // last one is chosen.
        if (f.Combo5->List(i).startsWith(position + u' '))
            f.Combo5->SetListIndex(i);
    }
}

} // namespace

class TestPathSteps : public QObject {
    Q_OBJECT

private slots:
    void stepNumbersAreProposed_data()
    {
        QTest::addColumn<bool>("singleLevel");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("opened");   // mode and step number after opening
        QTest::addColumn<QString>("proposed"); // after "新增"
        // An empty path opens in add mode with step 1, and pressing 新增 proposes 1 again.
        QTest::newRow("empty") << false << QStringList{} << "取消|1"
                               << "取消|1";
        QTest::newRow("empty, single-level") << true << QStringList{} << "取消|1"
                                             << "取消|1";
        // Three steps: the path opens on step 3, and 新增 proposes 4.
        QTest::newRow("step by step") << false << QStringList{"P1:1", "P2:2", "P3:3"} << "新增|3"
                                      << "取消|4";
        // Single-level: the path opens showing 0, and 新增 proposes 0.
        QTest::newRow("single-level") << true << QStringList{"P1:1", "P2:0"} << "新增|0"
                                      << "取消|0";
    }

    void stepNumbersAreProposed()
    {
        QFETCH(bool, singleLevel);
        QFETCH(QStringList, steps);
        QFETCH(QString, opened);
        QFETCH(QString, proposed);
        TestDatabase db(ContractTestTables());
        QVERIFY(WriteOrganisation(db) && writeSteps(db, steps));
        ScriptedUi ui;
        Opened f(singleLevel);
        QCOMPARE(f->Command6->text() + u'|' + f->Text14->Text(), opened);
        // The single-level list is ordered by stored number, P2's 0 before P1's 1, yet every step
        // shows 0.
        if (singleLevel && !steps.isEmpty())
            QCOMPARE(listed(*f.f), (QStringList{"P2:0", "P1:0"})); // by the stored numbers
        QTest::mouseClick(f->Command6, Qt::LeftButton);
        QCOMPARE(f->Command6->text() + u'|' + f->Text14->Text(), proposed);
    }

    void stepsAreAddedOnceAndOnlyFromTheDepartment()
    {
        TestDatabase db(ContractTestTables());
        QVERIFY(WriteOrganisation(db) && writeSteps(db, {"P1:1"}));
        QVERIFY(db.insert("合同会签路径设置", {"路径编号", "路径名称", "合同类型编号"}, {kPath, "审批", "HT"}));
        ScriptedUi ui;
        Opened f;
        QTest::mouseClick(f->Command6, Qt::LeftButton);
        choose(*f.f, QStringLiteral("P3"));
        // Department 21 holds P3 only.
        QCOMPARE(Lines(*f->Combo5), QStringList{"P3 出纳 [王五]"});
        // Check2 sets 决策权, which is stored as 1 below.
        QTest::mouseClick(f->Check2, Qt::LeftButton);
        ui.expect(QStringLiteral("当前路径的部门及岗位新增保存成功！"), ui::vbOK, kSystem, kInfo);
        QTest::mouseClick(f->Command9, Qt::LeftButton);
        QCOMPARE(db.rows("SELECT 合同类型编号, 路径编号, 部门编号, 岗位编号, 决策权, 环节序号 FROM 合同类型流转路径设置"
                         " WHERE ID = 2"),
                 QStringList{"HT|HT'-0001|21|P3|1|2"});
        QCOMPARE(GridRows(*f->MSFlexGrid2).last(), QStringLiteral("2|21 会计科|P3 出纳 [王五]|有|2|2"));
        // After the save the button goes back to 新增.
        QCOMPARE(f->Command6->text(), QStringLiteral("新增"));

        // The same position again; a typed position of another department; both refused.
        QTest::mouseClick(f->Command6, Qt::LeftButton);
        choose(*f.f, QStringLiteral("P1"));
        QCOMPARE(Lines(*f->Combo5), (QStringList{"P1 经理 [张三]", "P2 会计 [李四]"})); // held, active
        ui.expect(QStringLiteral("此岗位信息已存在，不能新增！"), ui::vbOK, kSystem, kInfo);
        QTest::mouseClick(f->Command9, Qt::LeftButton);
        // P4 belongs to department 1, not to the chosen one, so the typed text is refused.
        f->Combo5->SetText(QStringLiteral("P4 主任 [赵六]"));
        ui.expect(QStringLiteral("请选择岗位！"), ui::vbOK, kSystem, kInfo);
        QTest::mouseClick(f->Command9, Qt::LeftButton);
        // P6 is ended, so the typed text is refused even though it names a position of the chosen
        // department.
        f->Combo5->SetText(QStringLiteral("P6 旧岗 [赵六]"));
        ui.expect(QStringLiteral("请选择岗位！"), ui::vbOK, kSystem, kInfo);
        QTest::mouseClick(f->Command9, Qt::LeftButton);
        // Only the first addition was stored.
        QCOMPARE(storedSteps(db), (QStringList{"P1:1", "P3:2"}));
    }

    void deletesRenumberTheFollowingSteps_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("shownAfter");
        // Deleting step 1 renumbers P2 to P4 as 1 to 3, and P2 is shown.
        QTest::newRow("first") << 1 << QStringList{"P2:1", "P3:2", "P4:3"} << "2 财务部|P2 会计 [李四]|1";
        // Deleting P2 moves P3 and P4 down to 2 and 3, and P3 is shown.
        QTest::newRow("middle") << 2 << QStringList{"P1:1", "P3:2", "P4:3"} << "21 会计科|P3 出纳 [王五]|2";
        // Deleting the last step renumbers nothing, and the previous step, P3 at 3, is shown.
        QTest::newRow("last") << 4 << QStringList{"P1:1", "P2:2", "P3:3"} << "21 会计科|P3 出纳 [王五]|3";
    }

    void deletesRenumberTheFollowingSteps()
    {
        QFETCH(int, row);
        QFETCH(QStringList, stored);
        QFETCH(QString, shownAfter);
        TestDatabase db(ContractTestTables());
        QVERIFY(WriteOrganisation(db) && writeSteps(db, {"P1:1", "P2:2", "P3:3", "P4:4"}));
        ScriptedUi ui;
        Opened f;
        ClickCell(*f->MSFlexGrid2, row, 1);
        // Holder texts indexed by grid row; index 0 stands for the header and is never used.
        const QString holder = QStringList{"", "经理[张三]", "会计[李四]", "出纳[王五]", "主任[赵六]"}.at(row);
        const QString dept = QStringList{"", "财务部", "财务部", "会计科", "总部"}.at(row);
        ui.expect(QStringLiteral("确认要删除 ") + dept + u' ' + holder + QStringLiteral(" 这个会签环节？"), ui::vbNo);
        // Answering No leaves every step in place.
        QTest::mouseClick(f->Command8, Qt::LeftButton);
        ui.expect(QStringLiteral("确认要删除 ") + dept + u' ' + holder + QStringLiteral(" 这个会签环节？"), ui::vbYes,
                  std::nullopt, ui::vbYesNo + ui::vbQuestion);
        QTest::mouseClick(f->Command8, Qt::LeftButton);
        QCOMPARE(storedSteps(db), stored);
        QCOMPARE(shown(*f.f), shownAfter);
        QCOMPARE(listed(*f.f), stored);

        // A save right after writes the step shown, which is stored as it stands.
        ui.expect(QStringLiteral("当前路径的部门及岗位修改保存成功！"));
        // The save writes back the shown step as it is stored, so the deleted step is not written
        // over another one.
        QTest::mouseClick(f->Command9, Qt::LeftButton);
        QCOMPARE(storedSteps(db), stored);
    }

    void aSingleLevelPathKeepsItsNumbersAndDoesNotMove()
    {
        TestDatabase db(ContractTestTables());
        QVERIFY(WriteOrganisation(db) && writeSteps(db, {"P1:1", "P2:0", "P3:0"}));
        ScriptedUi ui;
        Opened f(true);
        // Row 2 is P3, since the list is ordered by stored number.
        ClickCell(*f->MSFlexGrid2, 2, 1);
        // Moving up a single-level step changes no stored number.
        QTest::mouseClick(f->Command32[0], Qt::LeftButton);
        QCOMPARE(storedSteps(db), (QStringList{"P1:1", "P2:0", "P3:0"}));
        ui.expect(QStringLiteral("确认要删除 会计科 出纳[王五] 这个会签环节？"), ui::vbYes);
        QTest::mouseClick(f->Command8, Qt::LeftButton);
        // The delete renumbers nothing in a single-level path.
        QCOMPARE(storedSteps(db), (QStringList{"P1:1", "P2:0"}));
    }

    void stepsMoveBetweenTheEnds()
    {
        TestDatabase db(ContractTestTables());
        QVERIFY(WriteOrganisation(db) && writeSteps(db, {"P1:1", "P2:2", "P3:3"}));
        ScriptedUi ui;
        Opened f;
        ClickCell(*f->MSFlexGrid2, 1, 1);
        QTest::mouseClick(f->Command32[0], Qt::LeftButton);
        ClickCell(*f->MSFlexGrid2, 3, 1);
        QTest::mouseClick(f->Command32[1], Qt::LeftButton);
        // Moving the first step up and the last step down changes nothing.
        QCOMPARE(storedSteps(db), (QStringList{"P1:1", "P2:2", "P3:3"}));

        QTest::mouseClick(f->Command32[0], Qt::LeftButton);
        // Row 3 (P3) moves up by swapping numbers with P2: P2 becomes 3 and P3 becomes 2.
        QCOMPARE(storedSteps(db), (QStringList{"P1:1", "P2:3", "P3:2"}));
        QCOMPARE(listed(*f.f), (QStringList{"P1:1", "P3:2", "P2:3"}));
        // The selection follows the moved step, and the fields show it.
        QCOMPARE(f->MSFlexGrid2->Row(), 2);
        QCOMPARE(shown(*f.f), QStringLiteral("21 会计科|P3 出纳 [王五]|2"));
        QTest::mouseClick(f->Command32[0], Qt::LeftButton);
        // One more move up swaps P3 with P1, leaving P3 at 1 and P1 at 2.
        QCOMPARE(listed(*f.f), (QStringList{"P3:1", "P1:2", "P2:3"}));
        QCOMPARE(f->MSFlexGrid2->Row(), 1);
    }
};

QTEST_MAIN(TestPathSteps)
#include "test_path_steps.moc"
