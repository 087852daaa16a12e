// A row another user deleted after the dialog listed it: the edit, stop or delete writes
// nothing, says so, and the dialog lists what is stored.

#include "dialog_kit.h"
#include "organisation_tables.h"
#include "scripted_ui.h"
#include "test_database.h"
#include "tree_clicks.h"

#include "organisation/position_categories_dialog.h"
#include "organisation/preparers_dialog.h"
#include "organisation/role_dialog.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "shell/program_info.h"
#include "shell/session.h"

#include <QPushButton>
#include <QTest>
#include <functional>

namespace {

using Act = std::function<void(TestDatabase&, ScriptedUi&)>;

// The usual error box with the text of a row that has gone.
const QString kGone = QStringLiteral("错误号：-2147217864\n错误描述：该记录已被其他用户删除。");

// Categories 01 and 02 of attribute 0001; position 12 of department 2 prepares for department 1;
// groups 01 and 02, 02 with a right on 组策略 of the module 系统, beside its item 用户设置.
bool writeFixture(TestDatabase& db)
{
    const QStringList dept{"职能部门编号", "职能部门名称", "职能部门类别代号", "序号"};
    const QStringList position{"岗位代号", "岗位名称", "职能部门代号", "岗位类别代号", "非本部门制单"};
    const QStringList module{"ApplicationModuleID", "Name", "Memo", "SuperiorModuleID"};
    // The inserts are chained with &&, so writeFixture returns false at the first insert that
    // fails and writes none of the rows after it.
    return db.insert("岗位属性", {"岗位属性", "岗位属性名称", "流水号"}, {"0001", "职能", 1})
        && db.insert("岗位类别", {"岗位类别编号", "岗位类别名称", "岗位属性"}, {"01", "经理", "0001"})
        && db.insert("岗位类别", {"岗位类别编号", "岗位类别名称", "岗位属性"}, {"02", "主管", "0001"})
        && db.insert("职能部门类别", {"部门类别代号", "部门类别名称"}, {"A", "职能"})
        && db.insert("职能部门new", dept, {"2", "财务部", "A", 1}) && db.insert("职能部门new", dept, {"1", "总部", "A", 2})
        && db.insert("岗位信息new", position, {"12", "会计", "2", "02", 1})
        && db.insert("报销部门设置", {"岗位编号", "部门编号"}, {"12", "1"})
        && db.insert("Group", {"GroupID", "GroupName", "FileLevel"}, {"01", "甲组", 1})
        && db.insert("Group", {"GroupID", "GroupName", "FileLevel"}, {"02", "乙组", 1})
        && db.insert("GroupPrivilege", {"GroupID", "FormName", "Memo", "Popedom"}, {"02", "组策略", "系统", 1})
        && db.insert("ApplicationModule", module, {"系统", "系统", "系统", QVariant()})
        && db.insert("ApplicationModule", module, {"组策略", "组策略", "系统", "系统"})
        && db.insert("ApplicationModule", module, {"用户设置", "用户设置", "系统", "系统"});
}

// The category dialog with category 01 chosen.
void chooseManager(frm岗位设置& f)
{
    // Attribute 0001 is the only one, so index 0 chooses it and lists both of its categories.
    f.Combo1->SetListIndex(0);
    QCOMPARE(Lines(*f.List1), (QStringList{"01 经理", "02 主管"}));
    // Choosing the first line, 01 经理, fills the number box with its code; each row of the data
    // then deletes or changes this category behind the dialog's back.
    f.List1->SetListIndex(0);
    QCOMPARE(f.txtNumber->Text(), QStringLiteral("01"));
}

} // namespace

// Declaring Act as a metatype lets it be a QTest data column, filled with addColumn<Act> and read
// back with QFETCH.
Q_DECLARE_METATYPE(Act)

class TestRowsGone : public QObject {
    Q_OBJECT

private slots:
    // Runs before every data row, so each row starts from an empty session logged in as operator
    // 0007.
    void init()
    {
        LoginSession.clear();
        LoginSession.gUserCode = "0007";
    }

    // Each row holds an act that opens a dialog, takes away the row the dialog has listed, and
    // scripts the message boxes. The test function then reads the tables with the row's query and
    // compares the result with the expected lines.
    void actionOnARowThatHasGone_data()
    {
        QTest::addColumn<Act>("act");
        QTest::addColumn<QString>("stored"); // what the tables hold afterwards
        QTest::addColumn<QStringList>("expected");

        // db.rows gives each result row as its columns joined by '|', so a category reads as
        // "02|主管". ORDER BY 1 sorts on the code.
        const QString categories = QStringLiteral("SELECT 岗位类别编号, 岗位类别名称 FROM 岗位类别 ORDER BY 1");
        QTest::addRow("position category edited")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   OpenDialog<frm岗位设置> f;
                   chooseManager(*f);
                   // The delete runs after the dialog has listed 01, so the dialog still shows a
                   // row the table no longer holds.
                   QVERIFY(db.exec("DELETE FROM 岗位类别 WHERE 岗位类别编号 = '01'"));
                   f->txtName->SetText("总经理");
                   // Expectations must be queued before the click that raises the boxes, in the
                   // order the boxes appear.
                   ui.expect(kGone, ui::vbOK, QStringLiteral("汀岫2008版"), ui::vbInformation);
                   f->cmdOk->click();
                   QCOMPARE(Lines(*f->List1), QStringList{"02 主管"});
               })
            << categories << QStringList{"02|主管"};
        QTest::addRow("position category deleted")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   OpenDialog<frm岗位设置> f;
                   chooseManager(*f);
                   QVERIFY(db.exec("DELETE FROM 岗位类别 WHERE 岗位类别编号 = '01'"));
                   // The confirmation comes first and is answered yes; only then does the delete
                   // find the row gone.
                   ui.expect("是否要删除  岗位类别编号为01的信息?", ui::vbYes);
                   ui.expect(kGone, ui::vbOK, QStringLiteral("汀岫2008版"));
                   f->cmdDel->click();
                   QCOMPARE(Lines(*f->List1), QStringList{"02 主管"});
                   QVERIFY(f->txtNumber->Text().isEmpty());
               })
            << categories << QStringList{"02|主管"};
        QTest::addRow("category's attribute changed")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   OpenDialog<frm岗位设置> f;
                   chooseManager(*f);
                   QVERIFY(db.exec("DELETE FROM 岗位类别 WHERE 岗位类别编号 = '01'"));
                   // The error after a change of attribute carries the caption 提示, not the caption
                   // of the edit and the delete.
                   ui.expect(kGone, ui::vbOK, QStringLiteral("提示"));
                   f->Command7->click();
                   QCOMPARE(Lines(*f->List1), QStringList{"02 主管"});
               })
            << categories << QStringList{"02|主管"};

        // Each scalar subquery yields one value, so the query gives a single line of two columns,
        // departments then flagged positions. A subquery with no rows gives NULL, which shows as
        // an empty side of the '|', as in "12>1|".
        const QString preparers = QStringLiteral("SELECT (SELECT group_concat(岗位编号 || '>' || 部门编号) FROM 报销部门设置), "
                                                 "(SELECT group_concat(岗位代号) FROM 岗位信息new WHERE 非本部门制单 = 1)");
        QTest::addRow("preparer's department removed")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   OpenDialog<Frm非本部门制单人设置> f;
                   f->Combo1->SetListIndex(0);
                   f->List1->SetListIndex(0);
                   // Moving the pair to department 2 removes the pair (12, 1) that the dialog
                   // listed. The reloaded list then shows department 2, and the tables keep
                   // "12>2|12".
                   QVERIFY(db.exec("UPDATE 报销部门设置 SET 部门编号 = '2'"));
                   ui.expect("是否要移除【1 总部】非本部门设置？", ui::vbYes);
                   ui.expect(kGone, ui::vbOK, QStringLiteral("提示"));
                   f->Command2->click();
                   QCOMPARE(Lines(*f->List1), QStringList{"2 财务部"});
               })
            << preparers << QStringList{"12>2|12"};
        // The departments go first in the same transaction: they stay too.
        QTest::addRow("preparer removed")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   OpenDialog<Frm非本部门制单人设置> f;
                   f->Combo1->SetListIndex(0);
                   // With the flag cleared, position 12 is no longer a preparer, so the combo and
                   // the list come back empty after the error.
                   QVERIFY(db.exec("UPDATE 岗位信息new SET 非本部门制单 = 0"));
                   ui.expect("是否删除 [2 财务部-会计] 非本部门制单人？", ui::vbYes);
                   ui.expect(kGone, ui::vbOK, QStringLiteral("提示"));
                   f->Command4->click();
                   QCOMPARE(f->Combo1->ListCount(), 0);
                   QCOMPARE(f->List1->ListCount(), 0);
               })
            << preparers << QStringList{"12>1|"};
        // Another user removed the preparer: no department is added for it.
        QTest::addRow("preparer's department added")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   OpenDialog<Frm非本部门制单人设置> f;
                   f->Combo1->SetListIndex(0);
                   ClickNode(*f->TreeView1, "$2");
                   // Both the department pair and the preparer's flag are gone before the add, so
                   // "|" shows that neither table gains a row.
                   QVERIFY(db.exec("DELETE FROM 报销部门设置"));
                   QVERIFY(db.exec("UPDATE 岗位信息new SET 非本部门制单 = 0"));
                   ui.expect("是否要添加部门【2 财务部】？", ui::vbYes);
                   ui.expect(kGone, ui::vbOK, QStringLiteral("提示"));
                   f->Command1->click();
                   QCOMPARE(f->Combo1->ListCount(), 0);
                   QCOMPARE(f->List1->ListCount(), 0);
               })
            << preparers << QStringList{"|"};

        // Group is bracketed because it is an SQL keyword.
        const QString groups = QStringLiteral("SELECT (SELECT group_concat(GroupID || ' ' || GroupName) FROM [Group]), "
                                              "(SELECT group_concat(GroupID) FROM GroupPrivilege)");
        QTest::addRow("group edited")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   OpenDialog<frmRole> f;
                   // Index 1 is 02 乙组, and the name box shows its name.
                   f->List1->SetListIndex(1);
                   QCOMPARE(f->Text2->Text(), QStringLiteral("乙组"));
                   QVERIFY(db.exec("DELETE FROM [Group] WHERE GroupID = '02'"));
                   f->Text2->SetText("丙组");
                   ui.expect(kGone, ui::vbOK, ExecutableName(), ui::vbOKOnly + ui::vbInformation);
                   f->Command2->click();
                   QCOMPARE(Lines(*f->List1), QStringList{"01 甲组"});
               })
            << groups << QStringList{"01 甲组|02"};
        // Its rights go in the same transaction: they stay too.
        QTest::addRow("group deleted")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   OpenDialog<frmRole> f;
                   f->List1->SetListIndex(1);
                   // Changing the key instead of deleting leaves a group 03 with the same name.
                   // The reload lists it, and the rights row stays under 02.
                   QVERIFY(db.exec("UPDATE [Group] SET GroupID = '03' WHERE GroupID = '02'"));
                   ui.expect("是否需要删除组策略：乙组", ui::vbYes);
                   ui.expect(kGone, ui::vbOK, ExecutableName());
                   f->Command3->click();
                   QCOMPARE(Lines(*f->List1), (QStringList{"01 甲组", "03 乙组"}));
                   QVERIFY(f->Text2->Text().isEmpty());
               })
            << groups << QStringList{"01 甲组,03 乙组|02"};
        // Written under a group another user deleted: nothing is written, the tick is not kept.
        QTest::addRow("group's right ticked")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   OpenDialog<frmRole> f;
                   f->List1->SetListIndex(1);
                   // NodeAt counts from 1. The first child of the first node is the right ticked
                   // by the fixture's Popedom 1 row, and its next sibling is the unticked 用户设置.
                   TreeNode* granted = f->TreeView1->NodeAt(1)->Child();
                   TreeNode* item = granted->Next();
                   QCOMPARE(item->Text(), QStringLiteral("用户设置"));
                   QVERIFY(granted->Checked() && !item->Checked());
                   QVERIFY(db.exec("DELETE FROM [Group] WHERE GroupID = '02'"));
                   // This box shows only the description, without kGone's error number.
                   ui.expect("该记录已被其他用户删除。", ui::vbOK, ExecutableName(), ui::vbOKOnly + ui::vbInformation);
                   ClickCheckBox(*f->TreeView1, item);
                   QCOMPARE(Lines(*f->List1), QStringList{"01 甲组"});
                   // After the refusal the tick is undone and the whole tree is disabled.
                   QVERIFY(!item->Checked() && !f->TreeView1->isEnabled());
               })
            << groups << QStringList{"01 甲组|02"};
        QTest::addRow("group's positions saved")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   OpenDialog<frmRole> f;
                   f->List1->SetListIndex(1);
                   // Clicking department 2 shows its positions, so node G12, position 12, can be
                   // chosen and added to List3 with Command5.
                   ClickNode(*f->TreeView2, "$2");
                   f->TreeView2->Node("G12")->SetSelected(true);
                   f->Command5->click();
                   QCOMPARE(f->List3->ListCount(), 1);
                   QVERIFY(db.exec("DELETE FROM [Group] WHERE GroupID = '02'"));
                   ui.expect(kGone, ui::vbOK, ExecutableName(), ui::vbOKOnly + ui::vbInformation);
                   f->Command7->click();
                   QCOMPARE(Lines(*f->List1), QStringList{"01 甲组"});
                   QCOMPARE(f->List3->ListCount(), 0);
               })
            << QStringLiteral("SELECT COUNT(*) FROM 岗位权限设置") << QStringList{"0"};
        // Added under a module another user deleted: the tree shows what is stored.
        QTest::addRow("menu item added under a module")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   OpenDialog<frmRole> f;
                   f->List1->SetListIndex(0);
                   f->TreeView1->NodeAt(1)->SetSelected(true);
                   QCOMPARE(f->TreeView1->SelectedItem()->Text(), QStringLiteral("系统"));
                   // 系统 is the only module without a superior, so this deletes the module that the
                   // chosen node stands for.
                   QVERIFY(db.exec("DELETE FROM ApplicationModule WHERE SuperiorModuleID IS NULL"));
                   // The chain answers yes to adding, no to adding a module, so a menu item is
                   // added, and gives 票据设置 as its name.
                   ui.expect("是否要添加模块或菜单项？", ui::vbYes).expect("是否要添加模块？", ui::vbNo).answerInput("票据设置");
                   ui.expect(kGone, ui::vbOK, ExecutableName(), ui::vbOKOnly + ui::vbInformation);
                   // The right click near the viewport's top left raises the prompts scripted
                   // above.
                   QTest::mouseClick(f->TreeView1->viewport(), Qt::RightButton, {}, QPoint(5, 5));
                   // The loop runs from 1 to Count because node indexes start at 1.
                   for (int i = 1; i <= f->TreeView1->Count(); ++i)
                       QVERIFY(f->TreeView1->NodeAt(i)->Text() != QStringLiteral("系统"));
               })
            << QStringLiteral("SELECT group_concat(Name) FROM ApplicationModule") << QStringList{"组策略,用户设置"};
    }

    void actionOnARowThatHasGone()
    {
        QFETCH(Act, act);
        QFETCH(QString, stored);
        QFETCH(QStringList, expected);
        // Unlike the grants test, these tests need only the organisation's own tables.
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        {
            ScriptedUi ui;
            act(db, ui);
        }
        // The stored rows are checked apart from the dialog, so a row written in spite of the
        // error fails the test here.
        QCOMPARE(db.rows(stored), expected);
    }
};

// QTEST_MAIN supplies main and runs the slots. The .moc include is needed because the Q_OBJECT
// class is defined in this .cpp.
QTEST_MAIN(TestRowsGone)
#include "test_organisation_rows_gone.moc"
