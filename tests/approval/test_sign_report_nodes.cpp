// The node side of frm签报流程设置: the positions of a clicked department, adding and removing
// nodes, moving them in the list and writing the order with "OK".

#include "approval_fixture.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"

#include "approval/sign_report_flows_dialog.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTest>

namespace {

using F = frm签报流程设置;

const QString kNodes = QStringLiteral("SELECT group_concat(ID || ':' || 岗位编号 || '@' || 顺序, ',') FROM"
                                      " (SELECT * FROM 签报流程设置 WHERE 流程代号 = 'F1' ORDER BY ID)");

void press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// The dialog with the flow F1 (nodes 1, 2, 3) chosen.
void chooseF1(F& f)
{
    f.Combo1->SetListIndex(0);
    ClickCell(*f.MSFlexGrid1, 1);
}

QStringList nodeData(const F& f)
{
    QStringList out;
    for (int i = 0; i < f.List2->ListCount(); ++i)
        out << f.List2->ItemData(i);
    return out;
}

} // namespace

class TestSignReportNodes : public QObject {
    Q_OBJECT

private slots:
    void init() { ApprovalLogin(); }

    void positionsAndAdding()
    {
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db) && WriteSignFlowFixture(db));
        QVERIFY(db.insert("岗位信息new", {"岗位代号", "岗位名称", "职能部门代号", "终止日期"},
                          {"2004", "旧岗", "20", QDate(2023, 1, 1)}));
        ScriptedUi ui;
        OpenDialog<F> f;
        QVERIFY(!f->Frame2->isEnabled());
        QCOMPARE(f->TreeView1->Count(), 2);
        chooseF1(*f);
        QCOMPARE(LinesWithData(*f->List2),
                 (QStringList{"总经理室 总经理 [张三]=1", "财务部 会计 [李四]=2", "财务部 出纳 [王五]=3"}));
        ClickNode(*f->TreeView1, QStringLiteral("$20"));
        // Active positions only, shorter codes first; a holder without an archive row shows none.
        QCOMPARE(Lines(*f->List1), (QStringList{"财务部 会计 [李四]", "财务部 出纳 [王五]", "财务部 文员 "}));
        // "→" without a chosen position does nothing; the same position twice gives two nodes.
        press(f->Command1);
        QCOMPARE(f->List2->ListCount(), 3);
        f->List1->SetListIndex(2);
        press(f->Command1);
        press(f->Command1);
        QCOMPARE(db.rows(kNodes), QStringList{"1:10001@1,2:20001@2,3:20002@3,5:20003@4,6:20003@5"});
        QCOMPARE(db.rows("SELECT DISTINCT 签报类型名称 FROM 签报流程设置 WHERE ID > 4"), QStringList{"减免签报"});
        QCOMPARE(LinesWithData(*f->List2).mid(3), (QStringList{"财务部 文员 =5", "财务部 文员 =6"}));
        QCOMPARE(ui.pending(), 0);
    }

    // A node whose position row is gone is listed by its stored code, and moved, renumbered and
    // removed like any other.
    void movesRemovalAndOk()
    {
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db) && WriteSignFlowFixture(db));
        QVERIFY(db.exec("DELETE FROM 岗位信息new WHERE 岗位代号 = '20001'"));
        ScriptedUi ui;
        OpenDialog<F> f;
        chooseF1(*f);
        QCOMPARE(Lines(*f->List2), (QStringList{"总经理室 总经理 [张三]", "财务部 20001", "财务部 出纳 [王五]"}));
        QVERIFY(!f->Command10->isEnabled());
        // Nothing chosen, up on the first, down on the last: nothing moves, but "OK" is offered.
        for (const auto& [line, button] :
             QList<std::pair<int, QPushButton*>>{{-1, f->Command3}, {0, f->Command3}, {2, f->Command4}}) {
            f->Command10->setEnabled(false);
            f->List2->SetListIndex(line);
            press(button);
            QCOMPARE(nodeData(*f), (QStringList{"1", "2", "3"}));
            QVERIFY(f->Command10->isEnabled());
        }
        f->List2->SetListIndex(0);
        press(f->Command4);
        press(f->Command4);
        QCOMPARE(nodeData(*f), (QStringList{"2", "3", "1"}));
        QCOMPARE(f->List2->ListIndex(), 2);
        QCOMPARE(Lines(*f->List2), (QStringList{"财务部 20001", "财务部 出纳 [王五]", "总经理室 总经理 [张三]"}));
        // Unsaved moves are not written; a removal closes the gap behind the stored number.
        QCOMPARE(db.rows(kNodes), QStringList{"1:10001@1,2:20001@2,3:20002@3"});
        f->List2->SetListIndex(1);
        press(f->Command2);
        QCOMPARE(db.rows(kNodes), QStringList{"1:10001@1,2:20001@2"});
        QCOMPARE(nodeData(*f), (QStringList{"1", "2"}));
        QCOMPARE(f->List2->ListIndex(), -1);
        // "←" with nothing chosen does nothing.
        press(f->Command2);
        QCOMPARE(db.rows(kNodes), QStringList{"1:10001@1,2:20001@2"});
        f->List2->SetListIndex(1);
        press(f->Command3);
        press(f->Command10);
        QCOMPARE(db.rows(kNodes), QStringList{"1:10001@2,2:20001@1"});
        QVERIFY(!f->Command10->isEnabled());
        // After "OK" a removal closes the gap behind the new number.
        f->List2->SetListIndex(0);
        press(f->Command2);
        QCOMPARE(db.rows(kNodes), QStringList{"1:10001@1"});
        QCOMPARE(ui.pending(), 0);
    }

    void failedWritesLeaveTheList()
    {
        TestDatabase db(ApprovalTestTables());
        QVERIFY(db.ok() && WriteApprovalFixture(db) && WriteSignFlowFixture(db));
        QVERIFY(db.exec("CREATE TRIGGER refuse BEFORE INSERT ON 签报流程设置 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        ScriptedUi ui;
        OpenDialog<F> f;
        chooseF1(*f);
        ClickNode(*f->TreeView1, QStringLiteral("$10"));
        f->List1->SetListIndex(0);
        ui.expect("错误号：1811\n错误描述：refused", ui::vbOK, QStringLiteral("枢衡"));
        press(f->Command1);
        QCOMPARE(f->List2->ListCount(), 3);
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 签报流程设置"), QStringList{"4"});
        // An "OK" that meets a node deleted meanwhile writes nothing.
        f->List2->SetListIndex(2);
        press(f->Command3);
        QVERIFY(db.exec("DELETE FROM 签报流程设置 WHERE ID = 1"));
        ui.expect("错误号：-2147217864\n错误描述：" + StepsChangedError().description, ui::vbOK, QStringLiteral("枢衡"));
        press(f->Command10);
        QCOMPARE(db.rows(kNodes), QStringList{"2:20001@2,3:20002@3"});
        QCOMPARE(ui.pending(), 0);
    }
};

QTEST_MAIN(TestSignReportNodes)
#include "test_sign_report_nodes.moc"
