// The step side of frm报销审批路径设置: the selected path's active steps numbered 1..n, the
// proposal of the next number, add and edit with the department picker and the auxiliary-ledger
// tick, delete closing the gap, and the moves that swap two numbers.

#include "approval_fixture.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"

#include "approval/reimbursement_paths_dialog.h"
#include "organisation/department_tree.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"

#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using F = frm报销审批路径设置;

// Title of the step side's message boxes.
const QString kTitle = QStringLiteral("系统提示");
// The numbers of every step of P2 (path ID 1), stopped ones included, joined in ID order. The
// fixture starts at "1,2,3,4", with step 4 stopped.
const QString kNumbers = QStringLiteral("SELECT group_concat(审批环节序号, ',') FROM"
                                        " (SELECT 审批环节序号 FROM 报销审批路径 WHERE 报销审批ID = 1 ORDER BY ID)");

// A real mouse click, so the clicked handler runs.
void press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// Number, level, tick, department, position and whether the level box is locked.
QStringList stepEditor(const F& f)
{
    // "locked" means the level box is read-only, as happens while the tick is set.
    return {f.txtLinkNumber->Text(),
            f.Text3->Text(),
            QString::number(f.Check2->Value()),
            f.Text2->Text(),
            f.cobGW->Text(),
            f.Text3->isReadOnly() ? QStringLiteral("locked") : QStringLiteral("open")};
}

// The path P2 (ID 1, row 2 of the path list), with its three active steps.
void selectP2(F& f) { ClickCell(*f.MSFlexGrid1, 2); }

// Column 5 of the step grid is hidden and carries the step's ID; this reads it from the current
// row.
qint64 selectedStepId(const F& f) { return f.MSFlexGrid2->TextMatrix(f.MSFlexGrid2->Row(), 5).toLongLong(); }

} // namespace

class TestReimbursementSteps : public QObject {
    Q_OBJECT

private slots:
    // Logs in before each slot; saved steps are expected to carry operator 1002.
    void init() { ApprovalLogin(); }

    // Every node of the department picker is a department, the child ones too.
    void theDepartmentPickerWearsDepartmentPictures()
    {
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // Node keys are "$" followed by the department code; $20 has a parent, so children are
        // covered too. NodeAt counts from 1.
        QCOMPARE(f->TreeView1->Count(), 2);
        QVERIFY(f->TreeView1->Node("$20")->Parent());
        for (int i = 1; i <= f->TreeView1->Count(); ++i)
            QCOMPARE(f->TreeView1->NodeAt(i)->Image(), kDepartmentImage);
    }

    void listsEveryActiveStepAndAddsTheNext()
    {
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // Selecting a path selects its first step and fills the step editor.
        selectP2(*f);
        // Step 3's position has lost its holder: listed all the same, so row r is step r.
        QCOMPARE(GridRows(*f->MSFlexGrid2),
                 (QStringList{"1|1||10 总经理室|10001 总经理[张三]|1", "2|2|复核|20 财务部|20001 会计[李四]|2",
                              "3|3|金蝶辅助账|20 财务部|20003 文员|3"}));
        // Step IDs sit in zero-width column 5.
        QCOMPARE(f->MSFlexGrid2->ColWidth(5), 0);
        QCOMPARE(stepEditor(*f), (QStringList{"1", "", "0", "10 总经理室", "10001 总经理[张三]", "open"}));

        // The tick follows each step's own level; a position that is not offered stays unchosen.
        ClickCell(*f->MSFlexGrid2, 3);
        // Step 3's level is exactly the keyword, so the tick is set and the level locked. Its
        // position 20003 is not offered, so the combo stays empty.
        QCOMPARE(stepEditor(*f), (QStringList{"3", "金蝶辅助账", "1", "20 财务部", "", "locked"}));
        QCOMPARE(Lines(*f->cobGW), (QStringList{"20001 会计[李四]", "20002 出纳[王五]"}));
        // Saving step 3 as shown is refused because no position is chosen.
        ui.expect("岗位信息不能为空！", ui::vbOK, kTitle, ui::vbOKOnly + ui::vbInformation);
        press(f->comSSave);
        ClickCell(*f->MSFlexGrid2, 2);
        QCOMPARE(stepEditor(*f), (QStringList{"2", "复核", "0", "20 财务部", "20001 会计[李四]", "open"}));

        // The stopped step 4 does not count: the proposal is 4.
        press(f->comSAdd);
        // The proposal is the number of active steps plus one, here 3 + 1 = 4.
        QCOMPARE(f->comSAdd->text(), QStringLiteral("取消"));
        QCOMPARE(stepEditor(*f), (QStringList{"4", "", "0", "", "", "open"}));
        // The position combo and both moves are disabled while adding.
        QVERIFY(!f->cobGW->isEnabled() && !f->txtUp->isEnabled() && !f->txtDown->isEnabled());
        ui.expect("部门信息不能为空！", ui::vbOK, kTitle);
        press(f->comSSave);

        // Command1 shows the department tree. Clicking $10 picks that department, hides the tree
        // and fills the positions, choosing the first one.
        press(f->Command1);
        QVERIFY(f->TreeView1->isVisible());
        ClickNode(*f->TreeView1, QStringLiteral("$10"));
        QVERIFY(!f->TreeView1->isVisible());
        // Setting the tick writes the keyword into the level box and locks it.
        QTest::mouseClick(f->Check2, Qt::LeftButton);
        QCOMPARE(stepEditor(*f), (QStringList{"4", "金蝶辅助账", "1", "10 总经理室", "10001 总经理[张三]", "locked"}));
        ui.expect("当前审批环节设置新增保存成功！", ui::vbOK, kTitle);
        press(f->comSSave);
        // The new step takes ID 6 and number 4, alongside the stopped step 4. Its end date and
        // remark stay empty, and its Updatedate is 19 characters long.
        QCOMPARE(db.rows("SELECT 报销审批ID, 审批环节序号, 层次, 部门代号, 岗位代号, substr(起始日期, 1, 10), 终止日期 IS NULL,"
                         " 备注, CzyDH, length(Updatedate) FROM 报销审批路径 WHERE ID = 6"),
                 QStringList{"1|4|金蝶辅助账|10|10001|" + QDate::currentDate().toString("yyyy-MM-dd") + "|1||1002|19"});
        QCOMPARE(GridRows(*f->MSFlexGrid2).last(), QStringLiteral("4|4|金蝶辅助账|10 总经理室|10001 总经理[张三]|6"));
        QCOMPARE(f->comSAdd->text(), QStringLiteral("新增"));
        // Leaving add mode after the save enables the moves again.
        QVERIFY(f->txtUp->isEnabled() && f->txtDown->isEnabled());
    }

    // Editing step 2: the level's keyword is reserved to the tick; the number stays.
    void editsAStepKeepingTheKeywordToTheTick_data()
    {
        // stored is the level as saved. "(null)" comes from the coalesce below, so an empty level
        // is stored as NULL.
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("stored");
        QTest::newRow("keyword alone") << "金蝶辅助账" << true << "";
        QTest::newRow("keyword inside") << "一级金蝶辅助账审批" << true << "";
        QTest::newRow("other level") << "辅助" << false << "辅助";
        QTest::newRow("empty level") << "" << false << "(null)";
        QTest::newRow("quotes") << "x' or '1'='1" << false << "x' or '1'='1";
    }
    void editsAStepKeepingTheKeywordToTheTick()
    {
        QFETCH(QString, level);
        QFETCH(bool, refused);
        QFETCH(QString, stored);
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db));
        // An old remark and start date show whether the edit rewrites them.
        QVERIFY(db.exec("UPDATE 报销审批路径 SET 备注 = '旧', 起始日期 = '2020-01-01 00:00:00' WHERE ID = 2"));
        ScriptedUi ui;
        OpenDialog<F> f;
        selectP2(*f);
        ClickCell(*f->MSFlexGrid2, 2);
        f->Text3->SetText(level);
        // Index 1 picks position 20002.
        f->cobGW->SetListIndex(1);
        const QString row = "SELECT 审批环节序号, coalesce(层次, '(null)'), 岗位代号, 备注, substr(起始日期, 1, 10)"
                            " FROM 报销审批路径 WHERE ID = 2";
        if (refused) {
            // The keyword is refused anywhere inside the level unless the tick is set, and the row
            // stays as it was.
            ui.expect("您没有勾选【辅助账权限】！\n层次名称中不能有“金蝶辅助账”关键字！", ui::vbOK, kTitle);
            press(f->comSSave);
            QCOMPARE(db.rows(row), QStringList{"2|复核|20001|旧|2020-01-01"});
            return;
        }
        ui.expect("当前审批环节设置修改保存成功！", ui::vbOK, kTitle);
        press(f->comSSave);
        // The edit keeps number 2, clears the remark and sets the start date to today.
        QCOMPARE(db.rows(row), QStringList{"2|" + stored + "|20002||" + QDate::currentDate().toString("yyyy-MM-dd")});
        QCOMPARE(GridRows(*f->MSFlexGrid2).at(1), "2|2|" + level + "|20 财务部|20002 出纳[王五]|2");

        // Ticking and clearing the box.
        QTest::mouseClick(f->Check2, Qt::LeftButton);
        // Ticking overwrites the typed level with the keyword; clearing the tick empties it and
        // unlocks the box.
        QCOMPARE(f->Text3->Text(), QStringLiteral("金蝶辅助账"));
        QVERIFY(f->Text3->isReadOnly());
        QTest::mouseClick(f->Check2, Qt::LeftButton);
        QCOMPARE(f->Text3->Text(), QString());
        QVERIFY(!f->Text3->isReadOnly());
    }

    // Deleting step 2 lowers the later steps, the stopped one too, all or nothing.
    void deletingAStepClosesTheGap_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("deleted") << false;
        QTest::newRow("delete refused by the database") << true;
    }
    void deletingAStepClosesTheGap()
    {
        QFETCH(bool, fails);
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db));
        // A trigger that aborts every delete on the step table, so the delete step fails.
        if (fails)
            QVERIFY(
                db.exec("CREATE TRIGGER refuse BEFORE DELETE ON 报销审批路径 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        ScriptedUi ui;
        OpenDialog<F> f;
        selectP2(*f);
        ClickCell(*f->MSFlexGrid2, 2);
        ui.expect("是否要删除审批环节【2】吗？", ui::vbNo, kTitle, ui::vbYesNo + ui::vbQuestion);
        press(f->comSDel);
        // Answering No changes no number.
        QCOMPARE(db.rows(kNumbers), QStringList{"1,2,3,4"});
        ui.expect("是否要删除审批环节【2】吗？", ui::vbYes, kTitle);
        if (fails) {
            // The database error is shown by number and description. The later steps keep their
            // numbers, so the lowering is not kept without the delete.
            ui.expect("错误号：1811\n错误描述：refused", ui::vbOK, QStringLiteral("提示"));
            press(f->comSDel);
            QCOMPARE(db.rows(kNumbers), QStringList{"1,2,3,4"});
            return;
        }
        ui.expect("审批环节删除成功！", ui::vbOK, kTitle);
        press(f->comSDel);
        // Steps 3 and 4 become 2 and 3, and the stopped step is lowered too.
        QCOMPARE(db.rows(kNumbers), QStringList{"1,2,3"});
        QCOMPARE(db.rows("SELECT ID FROM 报销审批路径 WHERE 报销审批ID = 1 ORDER BY ID"), (QStringList{"1", "3", "4"}));
        // The grid lists only active steps, so two rows remain.
        QCOMPARE(GridRows(*f->MSFlexGrid2),
                 (QStringList{"1|1||10 总经理室|10001 总经理[张三]|1", "2|2|金蝶辅助账|20 财务部|20003 文员|3"}));
    }

    void movesSwapTwoNumbers_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("before");  // what happens first: "", "cancelled add", "renumbered meanwhile"
        QTest::addColumn<QString>("numbers"); // of steps 1..4 afterwards
        QTest::addColumn<int>("selectedId");
        QTest::addColumn<QString>("numberBox");
        // The first step cannot go up; row 3 is the last active step and is not swapped with the
        // stopped step 4.
        QTest::newRow("1 up") << 1 << 0 << ""
                              << "1,2,3,4" << 1 << "1";
        QTest::newRow("last down") << 3 << 1 << ""
                                   << "1,2,3,4" << 3 << "3";
        // Moving row 3 up swaps the numbers of IDs 2 and 3. The selection follows ID 3, now number
        // 2.
        QTest::newRow("3 up") << 3 << 0 << ""
                              << "1,3,2,4" << 3 << "2";
        QTest::newRow("1 down") << 1 << 1 << ""
                                << "2,1,3,4" << 1 << "2";
        // ID 2's number is changed to 7 after the dialog read it. The swap's expected number no
        // longer matches, so nothing is written and a message is shown.
        QTest::newRow("guard matches nothing") << 3 << 0 << "renumbered meanwhile"
                                               << "1,7,3,4" << 3 << "3";
        // After a cancelled add the number box holds the proposal 4. Moving row 2 up then writes
        // nothing, and the box keeps 4.
        QTest::newRow("number box holds a proposal") << 2 << 0 << "cancelled add"
                                                     << "1,2,3,4" << 2 << "4";
    }
    void movesSwapTwoNumbers()
    {
        QFETCH(int, row);
        QFETCH(int, direction);
        QFETCH(QString, before);
        QFETCH(QString, numbers);
        QFETCH(int, selectedId);
        QFETCH(QString, numberBox);
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        selectP2(*f);
        ClickCell(*f->MSFlexGrid2, row);
        if (before == "renumbered meanwhile") {
            QVERIFY(db.exec("UPDATE 报销审批路径 SET 审批环节序号 = 7 WHERE ID = 2"));
            ui.expect("无法为更新定位行。一些值可能已在最后一次读取后已更改。", ui::vbOK, kTitle);
        } else if (before == "cancelled add") {
            // The first press enters add mode and the second cancels it.
            press(f->comSAdd);
            press(f->comSAdd);
        }
        press(direction == 0 ? f->txtUp : f->txtDown);
        QCOMPARE(db.rows(kNumbers), QStringList{numbers});
        QCOMPARE(selectedStepId(*f), qint64(selectedId));
        QCOMPARE(f->txtLinkNumber->Text(), numberBox);
        if (before.isEmpty()) {
            // Row r holds step r again, and the editor shows the moved step.
            for (int r = 1; r < f->MSFlexGrid2->Rows(); ++r)
                QCOMPARE(f->MSFlexGrid2->TextMatrix(r, 1), QString::number(r));
            QCOMPARE(f->Text2->Text(), f->MSFlexGrid2->TextMatrix(f->MSFlexGrid2->Row(), 3));
        }
    }

    // A number proposed for one path is never written into another.
    void selectingAnotherPathEndsAnAddition()
    {
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        selectP2(*f);
        press(f->comSAdd);
        // The proposal for P2 is 4.
        QCOMPARE(f->txtLinkNumber->Text(), QStringLiteral("4"));
        // Selecting P1 ends the addition: the caption reverts, the number box empties and the
        // moves are enabled again.
        ClickCell(*f->MSFlexGrid1, 1);
        QCOMPARE(f->comSAdd->text(), QStringLiteral("新增"));
        QCOMPARE(f->txtLinkNumber->Text(), QString());
        QVERIFY(f->txtUp->isEnabled());
        press(f->Command1);
        ClickNode(*f->TreeView1, QStringLiteral("$20"));
        ui.expect("环节序号不能为空！", ui::vbOK, kTitle);
        // Without a number the save is refused, so P2's proposal 4 never reaches P1 (ID 2).
        press(f->comSSave);
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 报销审批路径 WHERE 报销审批ID = 2"), QStringList{"0"});

        press(f->comSAdd);
        // P1 has no steps, so the proposal is 1.
        QCOMPARE(f->txtLinkNumber->Text(), QStringLiteral("1"));
        press(f->Command1);
        ClickNode(*f->TreeView1, QStringLiteral("$20"));
        ui.expect("当前审批环节设置新增保存成功！", ui::vbOK, kTitle);
        press(f->comSSave);
        QCOMPARE(db.rows("SELECT 审批环节序号, 部门代号, 岗位代号 FROM 报销审批路径 WHERE 报销审批ID = 2"),
                 QStringList{"1|20|20001"});
        // The new step takes ID 6 with the first position of department 20.
        QCOMPARE(GridRows(*f->MSFlexGrid2), QStringList{"1|1||20 财务部|20001 会计[李四]|6"});
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestReimbursementSteps)
#include "test_reimbursement_steps.moc"
