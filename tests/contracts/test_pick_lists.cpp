// The pick lists: ticks that spread down the department tree, "确定" that skips listed items and
// the category nodes, a save that is all or nothing, a delete whose item stays away, the
// question about unsaved rows, and a keyboard move off the blank row that abandons it.

#include "contracts_fixture.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "tree_clicks.h"

#include "contracts/pick_lists_dialog.h"
#include "platform/widgets/flex_grid.h"
#include "shell/program_info.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Flags expected with the information boxes, given as the fourth argument of expect; the question
// boxes further down are expected without them.
constexpr int kInfo = ui::vbOKOnly + ui::vbInformation;
// Title expected on most boxes here; the failed save instead expects the program's own name from
// ExecutableName().
const QString kSystem = QStringLiteral("系统提示");

// Opens the dialog for its owner modeless, as its opener would show it.
template <class T>
struct Opened {
    // The loaded dialog. operator-> forwards to it, and the tests pass it as f.f wherever a
    // reference is needed, as in pick.
    T* f = nullptr;
    // Sets the title label and the owner key through SetLabel1Tag before Show; the first case then
    // finds the owner's stored row already in the grid right after construction.
    explicit Opened(const QString& owner)
    {
        f = LoadForm<T>();
        f->Label1->setText(QStringLiteral("标题"));
        f->SetLabel1Tag(owner);
        f->Show();
    }
    // Unloads only a form that is still loaded: a test may already have closed it with its own
    // close button, as the unsaved-rows case does.
    ~Opened()
    {
        if (T* open = LoadedForm<T>())
            open->Unload();
    }
    T* operator->() const { return f; }
};

// 添加, the picker, the ticks by key, 确定.
void pick(ContractPickListDialog& f, const QStringList& keys)
{
    // A failed QVERIFY in this helper returns from pick only; the calling test goes on. The checks
    // pin the picking state: the tree is shown and the grid is disabled until Label3[0] confirms,
    // and then the reverse holds.
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    QVERIFY(f.Command5->isVisible());
    QTest::mouseClick(f.Command5, Qt::LeftButton);
    QVERIFY(f.TreeView1->isVisible());
    QVERIFY(!f.MSFlexGrid1->isEnabled());
    for (const QString& key : keys) {
        // Node returns null for a key the tree does not have; QVERIFY2 names the key so a missing
        // node is easy to spot.
        TreeNode* node = f.TreeView1->Node(key);
        QVERIFY2(node, qPrintable(key));
        // Ticks the box the way a user would. The first case relies on this being different from
        // SetChecked called from code.
        ClickCheckBox(*f.TreeView1, node);
    }
    QTest::mouseClick(f.Label3[0], Qt::LeftButton);
    QVERIFY(f.TreeView1->isHidden());
    QVERIFY(f.Command5->isHidden());
    QVERIFY(f.MSFlexGrid1->isEnabled());
}

// The owners of the lists: path HT'1, handlers 5 and 7.
bool writeOwners(TestDatabase& db)
{
    // The path key HT'1 holds a quote, so each write and read that uses it must keep it intact;
    // the first case checks this in the stored rows.
    const QStringList handler{"ID", "部门", "岗位"};
    // The && chain stops at the first failed insert, so false means the later rows were not
    // written.
    return db.insert("合同会签路径设置", {"路径编号", "路径名称", "合同类型编号"}, {"HT'1", "审批", "HT"})
        && db.insert("合同事务处理人", handler, {5, "1", "P5"}) && db.insert("合同事务处理人", handler, {7, "2", "P1"});
}

bool writeTypes(TestDatabase& db)
{
    // Codes are inserted as 02, 01, 03, each in its own category; the type case checks the order
    // and colour that follow from the category rather than from the insert order.
    const QStringList type{"合同类型编号", "合同类型", "合同类别"};
    return db.insert("合同类型", type, {"02", "采购", "付款合同"})
        && db.insert("合同类型", type, {"01", "租赁", "收款合同"}) && db.insert("合同类型", type, {"03", "其他", "框架"});
}

} // namespace

class TestPickLists : public QObject {
    Q_OBJECT

private slots:
    // Department 211 sits under 21, which the organisation places under 2, so a user tick on $2
    // must reach two levels down. Department 21 is already covered by HT'1 and must not be listed
    // twice.
    void aTickSpreadsDownTheTreeAndRowsAreAddedOnce()
    {
        TestDatabase db(ContractTestTables());
        QVERIFY(WriteOrganisation(db) && writeOwners(db));
        QVERIFY(db.insert("职能部门new", {"职能部门编号", "职能部门名称"}, {"211", "核算组"}));
        QVERIFY(db.insert("上级部门new", {"职能部门编号", "上级部门编号", "起始日期"}, {"211", "21", QDate(2020, 1, 1)}));
        QVERIFY(db.insert("合同会签路径覆盖范围", {"合同会签路径编号", "部门编号"}, {"HT'1", "21"}));
        ScriptedUi ui;
        Opened<frm合同会签路径覆盖范围设置> f(QStringLiteral("HT'1"));
        QCOMPARE(GridRows(*f->MSFlexGrid1), QStringList{"1|21 会计科"});

        // A tick from code spreads nothing; the user's tick reaches every level below.
        f->TreeView1->Node("$1")->SetChecked(true);
        // With $1 unticked again, the later check that it stays unticked shows that the user's
        // tick on $2 did not spread to it.
        f->TreeView1->Node("$1")->SetChecked(false);
        pick(*f.f, {"$2"});
        QVERIFY(f->TreeView1->Node("$211")->Checked());
        QVERIFY(!f->TreeView1->Node("$1")->Checked());
        // New rows keep an empty first column until they are saved. Department 21 appears once
        // because it was already listed.
        QCOMPARE(GridRows(*f->MSFlexGrid1), (QStringList{"1|21 会计科", "|2 财务部", "|211 核算组"}));

        // Again: everything ticked is listed, the blank row goes.
        pick(*f.f, {});
        // Rows counts the header, so 4 means the three departments only. A fifth would mean the
        // blank row from 添加 stayed, or an item was listed twice.
        QCOMPARE(f->MSFlexGrid1->Rows(), 4);

        // The box is queued with expect before the click that raises it.
        ui.expect(QStringLiteral("添加的覆盖部门已保存！"), ui::vbOK, kSystem, kInfo);
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        // ORDER BY ID gives insert order: the stored 21 first, then 2 and 211 in grid order.
        QCOMPARE(db.rows("SELECT 合同会签路径编号, 部门编号 FROM 合同会签路径覆盖范围 ORDER BY ID"),
                 (QStringList{"HT'1|21", "HT'1|2", "HT'1|211"}));
        // After the save, every row has its number in the first column.
        QCOMPARE(GridRows(*f->MSFlexGrid1), (QStringList{"1|21 会计科", "2|2 财务部", "3|211 核算组"}));
        QCOMPARE(ui.pending(), 0);
    }

    // Types hang under category nodes; type 03 sits under the node keyed QTHT. Ticking two
    // category nodes lists their types but never the nodes. Type 01 is already granted to handler
    // 7, so only 02 is added.
    void theTypeListSkipsCategoriesAndColoursByCategory()
    {
        TestDatabase db(ContractTestTables());
        QVERIFY(writeTypes(db) && writeOwners(db));
        QVERIFY(db.insert("合同事务处理人合同类型授权", {"处理人ID", "合同类型"}, {7, "01"}));
        ScriptedUi ui;
        Opened<frm合同事务处理人对应合同类型设置> f(QStringLiteral("7"));
        QCOMPARE(f->TreeView1->Node("LX 03")->Parent()->Key(), QStringLiteral("QTHT"));
        // Row 1 is still type 01 here. After the save it is 02, and its foreground colour changes
        // with its category.
        QCOMPARE(f->MSFlexGrid1->CellForeColor(1, 1), QColor(0, 0, 128));

        pick(*f.f, {"SKHT", "FKHT"});
        QCOMPARE(GridRows(*f->MSFlexGrid1), (QStringList{"1|01 租赁", "|02 采购"}));
        ui.expect(QStringLiteral("添加的合同类型已保存！"), ui::vbOK, kSystem, kInfo);
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        // The stored row was inserted without 开始日期 and stays empty. The new row gets today's date
        // at midnight, written as ISO date plus " 00:00:00".
        QCOMPARE(db.rows("SELECT 处理人ID, 合同类型, 开始日期 FROM 合同事务处理人合同类型授权 ORDER BY ID"),
                 (QStringList{"7|01|", "7|02|" + QDate::currentDate().toString(Qt::ISODate) + " 00:00:00"}));
        // The reload orders by category, which puts 02 before 01, unlike the grid before the save.
        QCOMPARE(GridRows(*f->MSFlexGrid1), (QStringList{"1|02 采购", "2|01 租赁"})); // by category
        QCOMPARE(f->MSFlexGrid1->CellForeColor(1, 1), QColor(0, 128, 0));
    }

    // The trigger refuses only department 21, the second of the two rows. Because the save runs in
    // one transaction, the first row is not kept either, and neither is the trace left by updating
    // the handler.
    void aFailedSaveWritesNothingAndARetryWritesOnce()
    {
        TestDatabase db(ContractTestTables());
        QVERIFY(WriteOrganisation(db) && writeOwners(db));
        // RAISE(ABORT, ...) fails the insert, and its text 'refused' is what the box is expected
        // to show.
        QVERIFY(db.exec("CREATE TRIGGER refuse BEFORE INSERT ON 合同事务处理人覆盖部门 WHEN NEW.部门 = '21'"
                        " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        // The hold of the handler leaves a trace; held inside the save's transaction, the trace
        // goes with a save that fails.
        QVERIFY(
            db.exec("CREATE TABLE 留痕 (处理人ID)")
            && db.exec("CREATE TRIGGER held AFTER UPDATE ON 合同事务处理人 BEGIN INSERT INTO 留痕 VALUES (NEW.ID); END"));
        ScriptedUi ui;
        Opened<frm合同事务处理人覆盖部门设置> f(QStringLiteral("5"));
        // Ticking $2 also lists 21, which hangs under it.
        pick(*f.f, {"$2"});
        ui.expect(QStringLiteral("refused"), ui::vbOK, ExecutableName(), kInfo);
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 合同事务处理人覆盖部门"), QStringList{"0"});
        QCOMPARE(db.rows("SELECT 处理人ID FROM 留痕"), QStringList{});
        // Both rows stay unsaved, with empty numbers, so the retry below can save them as they
        // are.
        QCOMPARE(GridRows(*f->MSFlexGrid1), (QStringList{"|2 财务部", "|21 会计科"}));

        QVERIFY(db.exec("DROP TRIGGER refuse"));
        ui.expect(QStringLiteral("添加的覆盖部门已保存！"), ui::vbOK, kSystem, kInfo);
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        // Each department is written exactly once after the retry, and the handler update leaves a
        // single trace.
        QCOMPARE(db.rows("SELECT 处理人ID, 部门 FROM 合同事务处理人覆盖部门 ORDER BY ID"), (QStringList{"5|2", "5|21"}));
        QCOMPARE(db.rows("SELECT 处理人ID FROM 留痕"), QStringList{"5"});
        QCOMPARE(ui.pending(), 0);
    }

    // Picking $1 and $2 lists 1, 2 and 21. Row 2 is 财务部; Command3 is enabled only once a stored
    // row is chosen.
    void aDeletedItemStaysAwayAndUnsavedRowsAreAskedAbout()
    {
        TestDatabase db(ContractTestTables());
        QVERIFY(WriteOrganisation(db) && writeOwners(db));
        ScriptedUi ui;
        Opened<frm合同事务处理人覆盖部门设置> f(QStringLiteral("5"));
        pick(*f.f, {"$1", "$2"});
        ui.expect(QStringLiteral("添加的覆盖部门已保存！"), ui::vbOK, kSystem, kInfo);
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        QCOMPARE(GridRows(*f->MSFlexGrid1), (QStringList{"1|1 总部", "2|2 财务部", "3|21 会计科"}));

        ClickCell(*f->MSFlexGrid1, 2);
        QVERIFY(f->Command3->isEnabled());
        ui.expect(QStringLiteral("您确定要删除覆盖部门【2 财务部】吗？"), ui::vbNo, std::nullopt);
        QTest::mouseClick(f->Command3, Qt::LeftButton);
        // Answering No deletes nothing: the header and three rows remain.
        QCOMPARE(f->MSFlexGrid1->Rows(), 4);
        ui.expect(QStringLiteral("您确定要删除覆盖部门【2 财务部】吗？"), ui::vbYes, std::nullopt)
            .expect(QStringLiteral("覆盖部门删除成功！"), ui::vbOK, kSystem, kInfo);
        QTest::mouseClick(f->Command3, Qt::LeftButton);
        QCOMPARE(GridRows(*f->MSFlexGrid1), (QStringList{"1|1 总部", "2|21 会计科"}));
        // No row is chosen after the delete, so Command3 is disabled again.
        QVERIFY(!f->Command3->isEnabled());
        QCOMPARE(db.rows("SELECT 部门 FROM 合同事务处理人覆盖部门 ORDER BY ID"), (QStringList{"1", "21"}));

        // 确定 with the other ticks left as they were does not bring it back.
        pick(*f.f, {});
        // The deleted department stays out even though $2's tick was left alone: header plus 1 and
        // 21.
        QCOMPARE(f->MSFlexGrid1->Rows(), 3);

        // An added row: 关闭 asks, No keeps the dialog and its rows.
        pick(*f.f, {"$2"});
        // Row 3 is the one this pick added. It is not stored yet, so delete is not offered for it.
        ClickCell(*f->MSFlexGrid1, 3);
        QVERIFY(!f->Command3->isEnabled()); // not stored yet
        ui.expect(QStringLiteral("您有添加的覆盖部门没有保存，是否放弃保存？"), ui::vbNo, kSystem);
        QTest::mouseClick(f->Command4, Qt::LeftButton);
        // Answering No to the close question leaves the form loaded with its rows.
        QVERIFY(LoadedForm<frm合同事务处理人覆盖部门设置>());
        ui.expect(QStringLiteral("您有添加的覆盖部门没有保存，是否放弃保存？"), ui::vbYes, kSystem);
        QTest::mouseClick(f->Command4, Qt::LeftButton);
        // The form is gone, so the Opened destructor finds nothing to unload.
        QVERIFY(!LoadedForm<frm合同事务处理人覆盖部门设置>());
        QCOMPARE(ui.pending(), 0);
    }

    // Two ways of leaving the blank row: a click on row 1, or the Up key from row 2.
    void aMoveOffTheBlankRowAbandonsIt_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("click") << false;
        QTest::newRow("keyboard") << true;
    }

    // Path P covers department 1, so 添加 puts the blank row at 2 and PendingRow reports it.
    void aMoveOffTheBlankRowAbandonsIt()
    {
        QFETCH(bool, byKeyboard);
        TestDatabase db(ContractTestTables());
        QVERIFY(WriteOrganisation(db) && writeOwners(db));
        QVERIFY(db.insert("合同会签路径覆盖范围", {"合同会签路径编号", "部门编号"}, {"P", "1"}));
        ScriptedUi ui;
        Opened<frm合同会签路径覆盖范围设置> f(QStringLiteral("P"));
        QTest::mouseClick(f->Command1, Qt::LeftButton);
        QCOMPARE(f->PendingRow(), 2);
        if (byKeyboard) {
            // Focus goes to the grid first, as it would for a user typing.
            f->MSFlexGrid1->setFocus();
            QTest::keyClick(f->MSFlexGrid1, Qt::Key_Up);
        } else {
            ClickCell(*f->MSFlexGrid1, 1);
        }
        // Leaving the row abandons it: PendingRow is back to 0, the grid is back to header plus
        // one row, and the picker button is hidden.
        QCOMPARE(f->PendingRow(), 0);
        QCOMPARE(f->MSFlexGrid1->Rows(), 2);
        QVERIFY(f->Command5->isHidden());
    }
};

// QTEST_MAIN supplies main; the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestPickLists)
#include "test_pick_lists.moc"
