// Special permissions: types offered and added, a grant stored by picking a department and then
// a position valid today, the pickers floating under or over the grid cell, and deleting.

#include "captions.h"
#include "dialog_kit.h"
#include "organisation_tables.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "organisation/organisation.h"
#include "organisation/special_permissions_dialog.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "shell/dialog_openers.h"
#include "shell/session.h"

#include <QPushButton>
#include <QTest>

namespace {

using F = frm专项权限设置;

// Department 20 under 10, department 30 ended; positions of 20 around today.
bool writeFixture(TestDatabase& db)
{
    // Every fixture date is an offset from the day the test runs, so which positions count as
    // valid today is the same on any run.
    const QDate today = QDate::currentDate();
    const QStringList deptColumns{"职能部门编号", "职能部门名称", "终止日期"};
    const QStringList positionColumns{"岗位代号", "岗位名称", "职能部门代号", "工号", "起始日期", "终止日期"};
    // The chain stops at the first insert that fails and returns false, so the caller's QVERIFY
    // fails. Department 30 ended 30 days ago, so it has no tree node. Of department 20's
    // positions, 2001 (started 100 days ago, no end) and 2002 (starts today, ends tomorrow) are
    // valid today. 2003 starts tomorrow, 2004 ends today and 2005 ended yesterday. The grant rows
    // give two distinct types: 项目管理 with two grants and Z with one.
    return db.insert("职能部门new", deptColumns, {"10", "总部", QVariant()})
        && db.insert("职能部门new", deptColumns, {"20", "财务部", QVariant()})
        && db.insert("职能部门new", deptColumns, {"30", "旧部", today.addDays(-30)})
        && db.insert("上级部门new", {"职能部门编号", "上级部门编号", "起始日期"}, {"20", "10", today.addYears(-1)})
        && db.insert("员工档案", {"工号", "姓名"}, {"0001", "张三"})
        && db.insert("岗位信息new", positionColumns, {"2001", "会计", "20", "0001", today.addDays(-100), QVariant()})
        && db.insert("岗位信息new", positionColumns, {"2002", "出纳", "20", QVariant(), today, today.addDays(1)})
        && db.insert("岗位信息new", positionColumns, {"2003", "审计", "20", QVariant(), today.addDays(1), QVariant()})
        && db.insert("岗位信息new", positionColumns, {"2004", "稽核", "20", QVariant(), today.addDays(-9), today})
        && db.insert("岗位信息new", positionColumns,
                     {"2005", "统计", "20", QVariant(), today.addDays(-9), today.addDays(-1)})
        && db.insert("岗位信息new", positionColumns, {"3001", "旧岗", "30", QVariant(), today.addDays(-99), QVariant()})
        && db.insert("专项审核权限表", {"类型", "部门代号", "岗位代号"}, {"项目管理", "20", "2001"})
        && db.insert("专项审核权限表", {"类型", "部门代号", "岗位代号"}, {"项目管理", "30", "3001"})
        && db.insert("专项审核权限表", {"类型", "部门代号", "岗位代号"}, {"Z", "20", "2001"});
}

// Reads the text of every column of one row, so a test can compare a whole grid row with one list.
QStringList gridRow(FlexGrid& grid, int row)
{
    QStringList cells;
    for (int c = 0; c < grid.Cols(); ++c)
        cells << grid.TextMatrix(row, c);
    return cells;
}

// The user clicks a cell of the grid.
void clickCell(F& f, int row, int col)
{
    // The click handler works on the grid's current cell, so the row and column are set before it
    // is called directly.
    f.MSFlexGrid1->SetRow(row);
    f.MSFlexGrid1->SetCol(col);
    f.MSFlexGrid1_Click();
}

// The user picks a department in the tree that the row's picker button opens.
void pickDepartment(F& f, const QString& code)
{
    // Command5 is the button that opens the department tree; the check after it makes sure the
    // tree really opened.
    f.Command5->click();
    QVERIFY(!f.TreeView1->isHidden());
    // Tree nodes are keyed by "$" plus the department code; the same key form is used when the
    // tests look up nodes.
    f.TreeView1->SetSelectedItem(f.TreeView1->Node("$" + code));
    // A double-click takes the selected department and closes the tree, which the next check
    // confirms.
    f.TreeView1_DblClick();
    QVERIFY(f.TreeView1->isHidden());
}

} // namespace

// Each slot builds its own TestDatabase and fixture, so no slot depends on what an earlier one
// wrote.
class TestSpecialPermissions : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Unloads any form a slot left loaded, so the next slot opens a new one.
        if (auto* f = LoadedForm<F>())
            f->Unload();
    }

    void opensModallyFromTheMenu()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // The dialog openers are looked up by form name, so registration has to come before the
        // lookups below.
        RegisterOrganisationDialogs();
        for (const char* name : {"frm专项权限设置", "frm授权处理项目设置", "Frm非本部门制单人设置"})
            QVERIFY2(FindDialogOpener(QString::fromUtf8(name)), name);
        ScriptedUi ui;
        bool loaded = false;
        // The callback runs while the dialog is shown modally. It records whether the form is this
        // dialog, lists the fixture's two types and has the expected title.
        ui.onModal([&](QWidget* form) {
            auto* f = dynamic_cast<F*>(form);
            loaded = f && f->Combo1->ListCount() == 2 && f->windowTitle() == QStringLiteral("专项权限设置");
        });
        FindDialogOpener("frm专项权限设置")->showModal(Pointer::Default);
        QVERIFY(loaded);
        // ScriptedUi logs every box it sees; here only the one modal dialog appears.
        QCOMPARE(ui.boxes().size(), 1);
        QCOMPARE(ui.boxes().first().kind, QStringLiteral("modal"));
    }

    void listsTheGrantsOfAType()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // Two types are offered, Z and 项目管理. Before a type is chosen, the grid holds only its
        // heading row and adding a grant is disabled.
        QCOMPARE(f->Combo1->ListCount(), 2);
        QCOMPARE(f->MSFlexGrid1->Rows(), 1);
        QVERIFY(!f->Command2->isEnabled());
        QVERIFY(f->TreeView1->Node("$20"));
        // Department 30 ended before today, so the tree has no node for it.
        QVERIFY(!f->TreeView1->Node("$30"));

        // Index 0 holds Z, so Z is listed before 项目管理.
        f->Combo1->SetListIndex(0);
        QCOMPARE(f->Combo1->Text(), QStringLiteral("Z"));
        f->Combo1->SetListIndex(1);
        // One heading row plus the two grants of 项目管理. Each row holds the number, department name,
        // position name with the holder's name in brackets, department code and position code. A
        // position with no holder shows empty brackets.
        QCOMPARE(f->MSFlexGrid1->Rows(), 3);
        QCOMPARE(gridRow(*f->MSFlexGrid1, 1).mid(0, 5), (QStringList{"1", "财务部", "会计[张三]", "20", "2001"}));
        QCOMPARE(gridRow(*f->MSFlexGrid1, 2).mid(0, 5), (QStringList{"2", "旧部", "旧岗[]", "30", "3001"}));
        QVERIFY(f->Command2->isEnabled());

        // A grant of an ended department: its picker says so and closes.
        clickCell(*f, 2, F::colDept);
        // The expectation is registered before the click because the box appears during the click.
        // After it, the tree stays hidden.
        ui.expect("30已经终止或被删除，该项权限设置已经作废，请删除。", ui::vbOK, QStringLiteral("枢衡"), ui::vbOKOnly);
        f->Command5->click();
        QVERIFY(f->TreeView1->isHidden());
    }

    void addsATypeOnlyInAddMode()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        f->Combo1->setFocus();
        // Outside add mode, typing into the type box leaves its text empty.
        QTest::keyClicks(f->Combo1, "abc");
        QCOMPARE(f->Combo1->Text(), QString());

        // Command1 toggles add mode. Its caption becomes the cancel text, and the confirm button
        // Command8 is enabled.
        f->Command1->click();
        QCOMPARE(f->Command1->text(), QStringLiteral("取消新增专项"));
        QVERIFY(f->Command8->isEnabled());
        // Confirming a type that is already listed selects that entry and leaves add mode without
        // adding anything.
        QTest::keyClicks(f->Combo1, "Z");
        f->Command8->click();
        QCOMPARE(f->Combo1->ListCount(), 2); // an equal type is chosen, not added
        QCOMPARE(f->Combo1->ListIndex(), 0);
        QCOMPARE(f->Command1->text(), QStringLiteral("新增专项"));

        f->Command1->click();
        // A new type containing a quote is added and selected. It has no grants yet, so the grid
        // shows only its heading, but new grants can now be added.
        QTest::keyClicks(f->Combo1, "z's");
        f->Command8->click();
        QCOMPARE(f->Combo1->ListCount(), 3);
        QCOMPARE(f->Combo1->Text(), QStringLiteral("z's"));
        QCOMPARE(f->MSFlexGrid1->Rows(), 1);
        QVERIFY(f->Command2->isEnabled());
    }

    void grantsAPositionValidToday()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        f->Command1->click();
        // A type full of quotes is used here; the stored row must show it exactly as typed.
        QTest::keyClicks(f->Combo1, "x' or '1'='1");
        f->Command8->click();

        // Command2 appends an unsaved row, shows the department picker button and enables
        // deleting.
        f->Command2->click();
        QCOMPARE(f->MSFlexGrid1->Rows(), 2);
        QVERIFY(!f->Command5->isHidden());
        QVERIFY(f->Command7->isEnabled());
        // Pressing it again reuses the unsaved row.
        f->Command2->click();
        QCOMPARE(f->MSFlexGrid1->Rows(), 2);

        // No department yet: the position picker sends the user to the department first.
        clickCell(*f, 1, F::colPosition);
        ui.expect("请先确定部门", ui::vbOK, QStringLiteral("枢衡"), ui::vbOKOnly);
        f->Command6->click();
        QCOMPARE(f->MSFlexGrid1->Col(), int(F::colDept));
        QVERIFY(f->List1->isHidden());
        QVERIFY(!f->Command5->isHidden());

        // Picking a department only fills the row's name and code. The table still holds the
        // fixture's three grants.
        pickDepartment(*f, "20");
        QCOMPARE(gridRow(*f->MSFlexGrid1, 1).mid(1, 3), (QStringList{"财务部", "", "20"}));
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 专项审核权限表"), QStringList{"3"});

        // Command6 opens the position list for the row's department.
        clickCell(*f, 1, F::colPosition);
        f->Command6->click();
        QVERIFY(!f->List1->isHidden());
        // Started on or before today and not ended by today.
        QCOMPARE(Lines(*f->List1), (QStringList{"2001 会计[张三]", "2002 出纳[]"}));
        // Double-clicking a position writes the grant and closes the list.
        f->List1->SetListIndex(1);
        f->List1_DblClick();
        QVERIFY(f->List1->isHidden());
        // The type is bound as a parameter, so the lookup matches the stored text exactly.
        const QStringList stored = db.rows("SELECT ID, 类型, 部门代号, 岗位代号 FROM 专项审核权限表 WHERE 类型 = ?",
                                           {"x' or '1'='1"});
        QCOMPARE(stored.size(), 1);
        // db.rows joins a row's fields with '|', so the first field is the new row's ID.
        const QString id = stored[0].section('|', 0, 0);
        QCOMPARE(stored[0].section('|', 1), QStringLiteral("x' or '1'='1|20|2002"));
        // The grid row now holds the position text, both codes and the stored ID. The ID is what
        // later edits and deletes use.
        QCOMPARE(gridRow(*f->MSFlexGrid1, 1).mid(2), (QStringList{"出纳[]", "20", "2002", id}));

        // Picking another position rewrites the same row.
        f->Command6->click();
        QCOMPARE(f->List1->ListIndex(), 1);
        f->List1->SetListIndex(0);
        f->List1_DblClick();
        QCOMPARE(db.rows("SELECT ID, 岗位代号 FROM 专项审核权限表 WHERE 类型 = ?", {"x' or '1'='1"}),
                 QStringList{id + "|2001"});
        QCOMPARE(f->MSFlexGrid1->TextMatrix(1, F::colPosition), QStringLiteral("会计[张三]"));
    }

    void reportsAPositionThatIsNoLongerValid_data()
    {
        // The value is a LIKE pattern on position codes; "%" matches every position of department
        // 20.
        QTest::addColumn<QString>("ended"); // the positions that end today
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("its position") << "2001" << QStringList{"2002 出纳[]"};
        QTest::newRow("every position of the department") << "%" << QStringList{};
    }
    void reportsAPositionThatIsNoLongerValid()
    {
        QFETCH(QString, ended);
        QFETCH(QStringList, listed);
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // Setting a position's end date to today removes it from the valid list, the same as the
        // fixture's position 2004.
        QVERIFY(db.exec("UPDATE 岗位信息new SET 终止日期 = ? WHERE 岗位代号 LIKE ? AND 职能部门代号 = '20'",
                        {QDate::currentDate(), ended}));
        ScriptedUi ui;
        OpenDialog<F> f;
        // Index 1 is 项目管理, whose first row is the grant of department 20, position 2001.
        f->Combo1->SetListIndex(1);
        clickCell(*f, 1, F::colPosition);
        // The box names the stored position that is no longer valid. Any boxes expected are all
        // registered before the list is opened.
        ui.expect("未找到对应的[2001 会计[张三]]岗位\n\n可能是：\n1、该岗位已经终止或被删除；\n2、所选择部门没有对应岗位",
                  ui::vbOK, QStringLiteral("枢衡"), ui::vbOKOnly);
        // Nothing left to pick: the department is gone too, and the list closes.
        if (listed.isEmpty())
            ui.expect("部门也被撤消，请删除本权限", ui::vbOK, QStringLiteral("枢衡"), ui::vbOKOnly);
        f->Command6->click();
        // Every expected box was shown.
        QCOMPARE(ui.pending(), 0);
        // The list stays open only when something can be picked. Nothing is preselected, because
        // the stored position is not among the choices.
        QCOMPARE(f->List1->isHidden(), listed.isEmpty());
        QCOMPARE(f->List1->ListIndex(), -1);
        QCOMPARE(Lines(*f->List1), listed);
    }

    void showsItsCaptions()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // MissingCaptions returns the given captions that the form does not show, so an empty list
        // means all are present.
        QCOMPARE(MissingCaptions(*f, {"专项权限", "专项权限设置"}), QStringList());
        QCOMPARE(f->Label2->text(), QStringLiteral("专项权限设置"));
        QCOMPARE(f->Label2->font().pointSize(), 15);
        const QList<std::pair<QPushButton*, const char*>> buttons{
            {f->Command1, "新增专项"}, {f->Command8, "确定"}, {f->Command2, "新增权限"}, {f->Command7, "删除"},
            {f->Command4, "退出"},     {f->Command5, ""},     {f->Command6, ""}};
        for (const auto& [button, caption] : buttons)
            QCOMPARE(button->text(), QString::fromUtf8(caption));
        // Confirm, add-grant and delete stay disabled until a type is chosen or add mode starts.
        QVERIFY(!f->Command8->isEnabled() && !f->Command2->isEnabled() && !f->Command7->isEnabled());
        QStringList headings;
        for (int c = 0; c < f->MSFlexGrid1->Cols(); ++c)
            headings << f->MSFlexGrid1->TextMatrix(0, c).trimmed(); // the blanks set the widths
        // The last three headings are blank. Those columns, department code, position code and ID,
        // have zero width and stay hidden.
        QCOMPARE(headings, (QStringList{"序", "部门", "岗位", "", "", ""}));
        for (int c : {int(F::colDeptCode), int(F::colPositionCode), int(F::colId)})
            QCOMPARE(f->MSFlexGrid1->ColWidth(c), 0);
    }

    void floatsThePickersUnderOrOverTheCell()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // Thirty grants of one type make the grid taller than its visible area, so the pickers
        // have to choose between opening under and over the cell.
        for (int i = 0; i < 30; ++i)
            QVERIFY(db.insert("专项审核权限表", {"类型", "部门代号", "岗位代号"}, {"多", "20", "2001"}));
        ScriptedUi ui;
        OpenDialog<F> f;
        f->Combo1->SetListIndex(1);
        QCOMPARE(f->Combo1->Text(), QStringLiteral("多"));

        clickCell(*f, 1, F::colDept);
        // CellRectIn gives the current cell in the form's coordinates. Each position check allows
        // one pixel either way.
        QRect cell = f->MSFlexGrid1->CellRectIn(f.get());
        // In the department column, the picker button sits on the cell's right edge. The tree
        // opens at the cell's left, just under it.
        QVERIFY(qAbs(f->Command5->geometry().right() - cell.right()) <= 1);
        QVERIFY(qAbs(f->Command5->y() - cell.top()) <= 1);
        QVERIFY(qAbs(f->TreeView1->x() - cell.left()) <= 1);
        QVERIFY(qAbs(f->TreeView1->y() - (cell.bottom() + 1)) <= 1); // under the cell

        // For a row near the bottom, the position picker button replaces the department one. The
        // list opens so that its bottom meets the cell's top.
        clickCell(*f, 30, F::colPosition);
        cell = f->MSFlexGrid1->CellRectIn(f.get());
        QVERIFY(!f->Command6->isHidden());
        QVERIFY(f->Command5->isHidden());
        QVERIFY(qAbs(f->List1->geometry().bottom() + 1 - cell.top()) <= 1); // over the cell
        QVERIFY(qAbs(f->List1->x() - cell.left()) <= 1);

        // Scrolling the grid hides the floating picker button.
        f->MSFlexGrid1->SetTopRow(1);
        QVERIFY(f->Command6->isHidden());
    }

    void deletesStoredGrantsOnly()
    {
        TestDatabase db(OrganisationTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // Type Z has one stored grant. Command2 adds an unsaved row, making three rows with the
        // heading.
        f->Combo1->SetListIndex(0); // Z: one grant
        f->Command2->click();       // an unsaved row
        QCOMPARE(f->MSFlexGrid1->Rows(), 3);
        f->Command7->click(); // nothing stored, nothing asked
        QCOMPARE(f->MSFlexGrid1->Rows(), 3);

        // The first delete is answered No and keeps the grant. The second is answered Yes and
        // removes Z's only stored grant.
        clickCell(*f, 1, F::colNumber);
        ui.expect("确认要删除？", ui::vbNo, QStringLiteral("枢衡"), ui::vbYesNo);
        f->Command7->click();
        ui.expect("确认要删除？", ui::vbYes);
        f->Command7->click();
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 专项审核权限表 WHERE 类型 = 'Z'"), QStringList{"0"});
        QCOMPARE(f->MSFlexGrid1->Rows(), 2);
        // The unsaved row is now row 1. It has no number, and deleting it asks nothing and changes
        // nothing.
        QCOMPARE(f->MSFlexGrid1->TextMatrix(1, F::colNumber), QString()); // the unsaved row
        clickCell(*f, 1, F::colNumber);
        f->Command7->click();
        QCOMPARE(f->MSFlexGrid1->Rows(), 2);

        // Deleting the only grant leaves the heading and one empty row.
        f->Combo1->SetListIndex(1);
        clickCell(*f, 2, F::colNumber);
        ui.expect("确认要删除？", ui::vbYes);
        f->Command7->click();
        QCOMPARE(f->MSFlexGrid1->Rows(), 2);
        QCOMPARE(f->MSFlexGrid1->TextMatrix(1, F::colNumber), QStringLiteral("1")); // numbers keep their gaps
        // Deleting the last grant leaves one all-blank row under the heading, so the row count
        // stays at two.
        clickCell(*f, 1, F::colNumber);
        ui.expect("确认要删除？", ui::vbYes);
        f->Command7->click();
        QCOMPARE(f->MSFlexGrid1->Rows(), 2);
        QCOMPARE(gridRow(*f->MSFlexGrid1, 1), (QStringList{"", "", "", "", "", ""}));
    }
};

// QTEST_MAIN creates a full application object, because the slots create and show widgets.
QTEST_MAIN(TestSpecialPermissions)
#include "test_special_permissions.moc"
