// frm奖金类审批流程设置: the flows with their submitting departments (numbering, storage, the
// one-flow rule with its refusal panel, delete) and the ordered steps of the selected flow.

#include "approval_fixture.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "tree_clicks.h"

#include "approval/bonus_flows_dialog.h"
#include "organisation/department_tree.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using F = frm奖金类审批流程设置;

// IDs with their 序 for JL-000001, in ID order. For example, "1@1,3@2,4@3" shows step ID 2 deleted
// and the later steps renumbered.
const QString kSteps = QStringLiteral("SELECT group_concat(ID || '@' || 序, ',') FROM"
                                      " (SELECT * FROM 奖金类审批流程详细 WHERE 编号 = 'JL-000001' ORDER BY ID)");
const QColor kHighlight(128, 128, 255);
using Existing = QList<std::pair<QString, int>>;

// Unlike the other test file's press, this one does not check isEnabled. The tests here check
// enabled state themselves.
void press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// Flows by ID: 1 JL-000001 for 10 总经理室 and 20 财务部 with steps 1..4 (IDs 1..4: 10001,
// 20001, 20002, 20003); 2 JL-000002 without departments. 会计 (20001) has two current holders,
// 出纳 (20002) one who has left.
bool WriteBonusFixture(TestDatabase& db)
{
    // JL-000001 lists two departments in one field, each entry "|code name".
    bool ok = db.insert("奖金类审批流程设置", {"编号", "提交部门", "流水号"}, {"JL-000001", "|10 总经理室|20 财务部", 1})
           && db.insert("奖金类审批流程设置", {"编号", "提交部门", "流水号"}, {"JL-000002", QVariant(), 2});
    int number = 0;
    // Pre-increment gives 序 1 to 4 in insertion order.
    for (const auto& [dept, position] :
         QList<std::pair<const char*, const char*>>{{"10", "10001"}, {"20", "20001"}, {"20", "20002"}, {"20", "20003"}})
        ok = ok
          && db.insert("奖金类审批流程详细", {"编号", "序", "部门", "岗位"}, {"JL-000001", ++number, dept, position});
    // Position 20001 has two current holders, 1002 and 1003. Employee 1003's row for 20002 has a
    // 离岗日期, so that position has no current holder.
    for (const auto& [employee, position, left] : QList<std::tuple<const char*, const char*, QVariant>>{
             {"1002", "20001", QVariant()}, {"1003", "20001", QVariant()}, {"1003", "20002", QDate(2024, 1, 1)}})
        ok = ok && db.insert("岗位员工new", {"员工代号", "岗位代号", "离岗日期"}, {employee, position, left});
    return ok;
}

// Walks the tree's 1-based node index and collects the keys of the checked nodes.
QStringList ticked(const KeyedTree& tree)
{
    QStringList keys;
    for (int i = 1; i <= tree.Count(); ++i)
        if (tree.NodeAt(i)->Checked())
            keys << tree.NodeAt(i)->Key();
    return keys;
}

} // namespace

class TestBonusFlows : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function, unlike initTestCase.
    void init() { ApprovalLogin(); }

    // Every node of both department trees is a department, the child ones too.
    void theDepartmentTreesWearDepartmentPictures()
    {
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        for (const KeyedTree* tree : {f->TreeView1, f->TreeView2}) {
            QCOMPARE(tree->Count(), 2);
            // Node $20 has a parent because department 20 sits under 10 in the fixture.
            QVERIFY(tree->Node("$20")->Parent());
            for (int i = 1; i <= tree->Count(); ++i)
                QCOMPARE(tree->NodeAt(i)->Image(), kDepartmentImage);
        }
    }

    // The next 流水号 is the highest stored one plus one. It is raised again while that code is
    // taken: 7+1 gives 8, but JL-000008 exists, so 9 is used. From 999999 the code grows to seven
    // digits. The trailing 1 means 提交部门 IS NULL.
    void numbering_data()
    {
        QTest::addColumn<Existing>("existing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty table") << Existing{} << "JL-000001|1|1";
        QTest::newRow("the next code taken") << Existing{{"JL-000007", 7}, {"JL-000008", 3}} << "JL-000009|9|1";
        QTest::newRow("seven digits") << Existing{{"JL-999999", 999999}} << "JL-1000000|1000000|1";
    }
    void numbering()
    {
        QFETCH(Existing, existing);
        QFETCH(QString, expected);
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db));
        for (const auto& [code, serial] : existing)
            QVERIFY(db.insert("奖金类审批流程设置", {"编号", "流水号"}, {code, serial}));
        ScriptedUi ui;
        OpenDialog<F> f;
        // With only the header row, clicking row 0 leaves the edit button disabled.
        if (existing.isEmpty()) {
            QCOMPARE(f->MSFlexGrid1->Rows(), 1);
            ClickCell(*f->MSFlexGrid1, 0);
            QVERIFY(!f->Command7->isEnabled());
        }
        press(f->Command4);
        QVERIFY(f->Picture1->isVisible());
        QCOMPARE(f->PanelTag(), QStringLiteral("新增"));
        press(f->Command9);
        // Nothing ticked stores NULL, never ''.
        QCOMPARE(db.rows("SELECT 编号, 流水号, 提交部门 IS NULL FROM 奖金类审批流程设置 ORDER BY ID DESC LIMIT 1"),
                 QStringList{expected});
        QVERIFY(!f->Picture1->isVisible());
        // The new flow's row is chosen, and its column 1 shows the new code.
        QCOMPARE(f->MSFlexGrid1->TextMatrix(f->MSFlexGrid1->Row(), 1), expected.section(u'|', 0, 0));
        QVERIFY(f->Command7->isEnabled());
        QCOMPARE(ui.pending(), 0);
    }

    void gridMergesAndHighlightsAFlow()
    {
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db) && WriteBonusFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        FlexGrid& grid = *f->MSFlexGrid1;
        // A flow with two departments takes one grid row per department, with the same number,
        // code and serial.
        QCOMPARE(GridRows(grid), (QStringList{"1|JL-000001|10 总经理室|1", "1|JL-000001|20 财务部|1", "2|JL-000002||2"}));
        QVERIFY(grid.MergeCells() != FlexGrid::flexMergeNever && grid.MergeCol(0) && grid.MergeCol(1) && !grid.MergeCol(2));
        // Column 3, the serial, is hidden by a zero width.
        QCOMPARE(grid.ColWidth(3), 0);
        // Clicking either row of JL-000001 highlights columns 1 and 2 of both its rows, but not
        // column 0 and not JL-000002's row.
        ClickCell(grid, 2);
        for (int row = 1; row <= 3; ++row)
            for (const int col : {1, 2})
                QCOMPARE(grid.CellBackColor(row, col) == kHighlight, row < 3);
        QVERIFY(grid.CellBackColor(1, 0) != kHighlight);
        QCOMPARE(grid.Row(), 2);
        // Position 20003's holder 9999 has no archive row, so its name is empty.
        QCOMPARE(GridRows(*f->MSFlexGrid2),
                 (QStringList{"1|10 总经理室|10001 总经理|张三|1", "2|20 财务部|20001 会计|李四|2",
                              "3|20 财务部|20002 出纳|王五|3", "4|20 财务部|20003 文员||4"}));
        // A position gone from the organisation still lists its step.
        QVERIFY(db.exec("DELETE FROM 岗位信息new WHERE 岗位代号 = '20002'"));
        ClickCell(grid, 1);
        // The step stays listed with its codes, while the name parts come out empty.
        QCOMPARE(GridRows(*f->MSFlexGrid2).at(2), QStringLiteral("3|20 |20002 ||3"));
        // Editing a flow without departments ticks nothing; saving two stores "|code name" each.
        ClickCell(grid, 3);
        press(f->Command7);
        QCOMPARE(f->PanelTag(), QStringLiteral("JL-000002"));
        // PanelTag holds the edited flow's code, while a new flow shows 新增 there.
        QVERIFY(ticked(*f->TreeView2).isEmpty());
        // Department 10 already belongs to JL-000001, so ticking it shows the refusal panel
        // Picture2, and Command12 dismisses it.
        ClickCheckBox(*f->TreeView2, f->TreeView2->Node("$10"));
        QVERIFY(f->Picture2->isVisible());
        press(f->Command12);
        QCOMPARE(ui.pending(), 0);
    }

    // The one-flow rule by department code: a renamed department stays ticked under its flow,
    // is refused under another and is saved under its current name.
    void oneFlowPerDepartment()
    {
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db) && WriteBonusFixture(db));
        // Renames department 20, so the stored "|20 财务部" no longer matches the tree's text.
        QVERIFY(db.exec("UPDATE 职能部门new SET 职能部门名称 = '财务中心' WHERE 职能部门编号 = '20'"));
        ScriptedUi ui;
        OpenDialog<F> f;
        // New flow: any flow's department is refused.
        press(f->Command4);
        ClickCheckBox(*f->TreeView2, f->TreeView2->Node("$20"));
        QVERIFY(f->Picture2->isVisible());
        // The refusal names the department by its current name and the flow that holds it. Saving
        // stays disabled until the panel is dismissed.
        QCOMPARE(f->Label2->text(), QStringLiteral("20 财务中心已经在JL-000001提交部门之中，不能重复"));
        QVERIFY(!f->Command9->isEnabled());
        press(f->Command12);
        QVERIFY(!f->Picture2->isVisible());
        QVERIFY(ticked(*f->TreeView2).isEmpty());
        QVERIFY(f->Command9->isEnabled());
        press(f->Command10);
        // Editing JL-000002: JL-000001's renamed department is refused too.
        ClickCell(*f->MSFlexGrid1, 3);
        press(f->Command7);
        ClickCheckBox(*f->TreeView2, f->TreeView2->Node("$20"));
        QVERIFY(f->Picture2->isVisible());
        press(f->Command12);
        press(f->Command10);
        // Editing JL-000001: both stay ticked; re-ticking its own department raises nothing.
        ClickCell(*f->MSFlexGrid1, 1);
        press(f->Command7);
        QCOMPARE(ticked(*f->TreeView2), (QStringList{"$10", "$20"}));
        // Unticking and reticking its own department must not raise the refusal.
        ClickCheckBox(*f->TreeView2, f->TreeView2->Node("$10"));
        ClickCheckBox(*f->TreeView2, f->TreeView2->Node("$10"));
        QVERIFY(!f->Picture2->isVisible());
        press(f->Command9);
        // Saving rewrites the entries with the current department names.
        QCOMPARE(db.rows("SELECT 提交部门 FROM 奖金类审批流程设置 WHERE 编号 = 'JL-000001'"),
                 QStringList{"|10 总经理室|20 财务中心"});
        QCOMPARE(f->MSFlexGrid1->Row(), 1);
        QCOMPARE(ui.pending(), 0);
    }

    void deleteTakesTheSteps()
    {
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db) && WriteBonusFixture(db));
        // Gives JL-000002 a step, so the delete can be seen to take only JL-000001's steps.
        QVERIFY(db.insert("奖金类审批流程详细", {"编号", "序", "部门", "岗位"}, {"JL-000002", 1, "10", "10001"}));
        ScriptedUi ui;
        OpenDialog<F> f;
        // Row 2 is the second row of JL-000001, so the delete names that flow.
        ClickCell(*f->MSFlexGrid1, 2);
        // Answering No must leave all five step rows in place.
        ui.expect("确认要删除第 JL-000001 个审批流程？ ", ui::vbNo, QStringLiteral("枢衡"), ui::vbYesNo);
        press(f->Command5);
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 奖金类审批流程详细"), QStringList{"5"});
        ui.expect("确认要删除第 JL-000001 个审批流程？ ", ui::vbYes);
        press(f->Command5);
        QCOMPARE(db.rows("SELECT 编号 FROM 奖金类审批流程设置"), QStringList{"JL-000002"});
        QCOMPARE(db.rows("SELECT 编号 FROM 奖金类审批流程详细"), QStringList{"JL-000002"});
        QCOMPARE(GridRows(*f->MSFlexGrid1), QStringList{"1|JL-000002||2"});
        QCOMPARE(f->MSFlexGrid2->Rows(), 1);
        // After the delete, no flow is chosen, so delete, edit and add-step are disabled.
        QVERIFY(!f->Command5->isEnabled() && !f->Command7->isEnabled() && !f->Command6->isEnabled());
        QCOMPARE(ui.pending(), 0);
    }

    // The flow and its steps go in one transaction: when the steps cannot be deleted, the flow
    // stays with them.
    void failedDeleteOfTheStepsKeepsTheFlow()
    {
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db) && WriteBonusFixture(db));
        // The trigger makes every step delete fail. The error is shown, and the flow row must
        // survive together with its four steps.
        QVERIFY(db.exec(
            "CREATE TRIGGER refuse BEFORE DELETE ON 奖金类审批流程详细 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickCell(*f->MSFlexGrid1, 2);
        ui.expect("确认要删除第 JL-000001 个审批流程？ ", ui::vbYes);
        ui.expect("错误号：1811\n错误描述：refused");
        press(f->Command5);
        QCOMPARE(db.rows("SELECT 编号 FROM 奖金类审批流程设置 ORDER BY ID"), (QStringList{"JL-000001", "JL-000002"}));
        QCOMPARE(db.rows(kSteps), QStringList{"1@1,2@2,3@3,4@4"});
        QCOMPARE(ui.pending(), 0);
    }

    // A step being added when the flows are read again, with none chosen: the step button offers
    // 新增 once more, and the next flow chosen starts its step afresh.
    void reloadedFlowsEndTheStepBeingAdded_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("the step saved under a flow another user deleted") << "step";
        QTest::newRow("the departments saved for a flow another user deleted") << "departments";
        QTest::newRow("the flow deleted") << "delete";
    }
    void reloadedFlowsEndTheStepBeingAdded()
    {
        QFETCH(QString, how);
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db) && WriteBonusFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickCell(*f->MSFlexGrid1, 1);
        // Command6 toggles between 新增 and 取消 while a step is being added.
        press(f->Command6);
        QCOMPARE(f->Command6->text(), QStringLiteral("取消"));
        f->Text1[0]->SetText("20 财务部");
        f->Text1[1]->SetText("20003 文员");
        const QString gone = QStringLiteral("错误号：-2147217864\n错误描述：该记录已被其他用户删除。");
        if (how == "delete") {
            ui.expect("确认要删除第 JL-000001 个审批流程？ ", ui::vbYes);
            press(f->Command5);
        } else {
            QVERIFY(db.exec("DELETE FROM 奖金类审批流程设置 WHERE 编号 = 'JL-000001'"));
            if (how == "departments")
                press(f->Command7);
            ui.expect(gone);
            // The step save and the department save both find JL-000001 gone and relist the flows.
            press(how == "step" ? f->Command2 : f->Command9);
        }
        QCOMPARE(GridRows(*f->MSFlexGrid1), QStringList{"1|JL-000002||2"});
        QCOMPARE(f->Command6->text(), QStringLiteral("新增"));
        // With no flow chosen after the relist, neither add nor save is enabled.
        QVERIFY(!f->Command6->isEnabled() && !f->Command2->isEnabled());

        ClickCell(*f->MSFlexGrid1, 1);
        press(f->Command6);
        QCOMPARE(f->Command6->text(), QStringLiteral("取消"));
        QVERIFY(f->Command2->isEnabled());
        // JL-000002 has no steps, so the new step starts at 序 1.
        QCOMPARE(f->Text1[2]->Text(), QStringLiteral("1"));
        QCOMPARE(ui.pending(), 0);
    }

    void stepOperations_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<int>("selected");
        // Adding after four steps proposes 序 5. Up on row 3 swaps the 序 of IDs 2 and 3, and the
        // selection follows to row 2. Down on row 2 gives the same swap. First up and last down
        // change nothing.
        QTest::newRow("add") << "add" << 0 << "1@1,2@2,3@3,4@4,5@5" << 5;
        QTest::newRow("delete 2 of 4") << "delete" << 2 << "1@1,3@2,4@3" << 3;
        QTest::newRow("3 of 4 up") << "up" << 3 << "1@1,2@3,3@2,4@4" << 2;
        QTest::newRow("2 of 4 down") << "down" << 2 << "1@1,2@3,3@2,4@4" << 3;
        QTest::newRow("first up") << "up" << 1 << "1@1,2@2,3@3,4@4" << 1;
        QTest::newRow("last down") << "down" << 4 << "1@1,2@2,3@3,4@4" << 4;
    }
    void stepOperations()
    {
        QFETCH(QString, operation);
        QFETCH(int, row);
        QFETCH(QString, numbers);
        QFETCH(int, selected);
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db) && WriteBonusFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickCell(*f->MSFlexGrid1, 1);
        if (operation == "add") {
            press(f->Command6);
            QCOMPARE(f->Text1[2]->Text(), QStringLiteral("5"));
            f->Text1[0]->SetText("20 财务部");
            f->Text1[1]->SetText("20001 会计[李四]");
            press(f->Command2);
        } else {
            ClickCell(*f->MSFlexGrid2, row);
            if (operation == "delete") {
                ui.expect("确认要删除第 2 个审批环节？ ", ui::vbYes, QStringLiteral("枢衡"), ui::vbYesNo);
                press(f->Command3);
            } else {
                // Command8[1] moves the step up and Command8[0] moves it down.
                press(f->Command8[operation == "up" ? 1 : 0]);
            }
        }
        QCOMPARE(db.rows(kSteps), QStringList{numbers});
        if (operation == "delete") {
            // After a delete, no step is chosen, so 序 is cleared and save is disabled.
            QCOMPARE(f->Text1[2]->Text(), QString());
            QVERIFY(!f->Command2->isEnabled());
        } else {
            QCOMPARE(f->MSFlexGrid2->Row(), selected);
            QCOMPARE(f->Text1[2]->Text(), QString::number(selected));
            QCOMPARE(f->Command6->text(), QStringLiteral("新增"));
        }
        QCOMPARE(ui.pending(), 0);
    }

    void pickersAndEmptyBoxes()
    {
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db) && WriteBonusFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // Adding a step needs a chosen flow first.
        QVERIFY(!f->Command6->isEnabled());
        // Row 3 is JL-000002, which has no steps.
        ClickCell(*f->MSFlexGrid1, 3);
        press(f->Command6);
        ui.expect("请选择部门", ui::vbOK);
        // Saving with no department asks for one and writes nothing.
        press(f->Command2);
        press(f->Command11[0]);
        QVERIFY(f->TreeView1->isVisible());
        ClickNode(*f->TreeView1, QStringLiteral("$20"));
        QVERIFY(!f->TreeView1->isVisible());
        QCOMPARE(f->Text1[0]->Text(), QStringLiteral("20 财务部"));
        // One line per current holder; the position whose holder has left is not offered.
        QCOMPARE(Lines(*f->List1), (QStringList{"20001 会计[李四]", "20001 会计[王五]"}));
        ui.expect("请选择岗位", ui::vbOK);
        press(f->Command2);
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 奖金类审批流程详细 WHERE 编号 = 'JL-000002'"), QStringList{"0"});
        press(f->Command11[1]);
        // A real mouse click on the second line, as the user would pick it.
        QTest::mouseClick(f->List1->viewport(), Qt::LeftButton, {}, f->List1->visualItemRect(f->List1->item(1)).center());
        QCOMPARE(f->Text1[1]->Text(), QStringLiteral("20001 会计[王五]"));
        press(f->Command2);
        QCOMPARE(db.rows("SELECT 序, 部门, 岗位 FROM 奖金类审批流程详细 WHERE 编号 = 'JL-000002'"),
                 QStringList{"1|20|20001"});
        // The holder column is the position's holder, not the employee on the picked line. The
        // last column, 5, is the new row's ID, while its 序 is 1.
        QCOMPARE(GridRows(*f->MSFlexGrid2), QStringList{"1|20 财务部|20001 会计|李四|5"});
        QCOMPARE(ui.pending(), 0);
    }
};

QTEST_MAIN(TestBonusFlows)
#include "test_bonus_flows.moc"
