// Charge and deposit items: the list with its add row and a clicked item loaded; a new item with
// quotes in its name and remark, subjects picked from the tree; a code refused by the check
// and by the database (a row stored behind the dialog's back); a stored code changed after the
// Ctrl key; a save after a move by the keyboard; Enter moving on; items without a name; the
// deposit items' code proposal, what their save writes, and a charge item's code refused there.

#include "captions.h"
#include "charging_tables.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "charging/charge_items_dialog.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/status_bar.h"
#include "shell/program_info.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

using Charge = frm收费项目设置;
using Deposit = frm押金项目设置;

// Column order shared by the fixture inserts; 押金 is the deposit flag, 1 for deposit items.
const QStringList kItem{"DH", "XM", "显示名称", "收费类别", "对应科目", "票据类型", "税率", "应税科目", "bz", "押金"};

// Two top-level subjects, each with one child linked by 上级科目代号. The picker tree keys each node as
// "$" plus its code.
bool writeSubjects(TestDatabase& db)
{
    const QStringList subject{"科目代号", "科目名称", "上级科目代号"};
    return db.insert("财务科目", subject, {"6051", "其他业务收入", QVariant()})
        && db.insert("财务科目", subject, {"605101", "物业管理费收入", "6051"})
        && db.insert("财务科目", subject, {"2221", "应交税费", QVariant()})
        && db.insert("财务科目", subject, {"222101", "销项税额", "2221"});
}

// 物业管理费 (01) and 水费 (02) charge items, 钥匙押金 (D1) a deposit item.
bool writeFixture(TestDatabase& db)
{
    // The && chain stops at the first failed insert. 02 leaves the tax rate and tax subject NULL,
    // and D1 leaves its remark NULL.
    return writeSubjects(db)
        && db.insert("SetupSFXM", kItem,
                     {"01", "物业管理费", "物业费", "日常收费", "605101", "发票", 0.06, "222101", QVariant(), 0})
        && db.insert("SetupSFXM", kItem,
                     {"02", "水费", "水费", "日常收费", "605101", "收据", QVariant(), QVariant(), "按表计", 0})
        && db.insert("SetupSFXM", kItem,
                     {"D1", "钥匙押金", "钥匙押金", "押金", "605101", "收据", 0, QVariant(), QVariant(), 1});
}

// bz IS NULL shows whether a save turned a NULL remark into empty text.
QStringList items(TestDatabase& db)
{
    return db.rows("SELECT DH, XM, 显示名称, 收费类别, 对应科目, 票据类型, 税率, 应税科目, bz, bz IS NULL, 押金"
                   " FROM SetupSFXM ORDER BY ID");
}

// Picks a subject for a picker button by a double click on its node.
void pick(ChargeItemsForm& f, QPushButton* button, const QString& code)
{
    // The click shows the subject tree. The node is looked up by "$" plus the subject code,
    // selected, then double-clicked at its centre to choose it.
    button->click();
    TreeNode* node = f.TreeView1->Node("$" + code);
    // On failure QVERIFY returns from pick only; the calling test goes on and fails at its later
    // checks.
    QVERIFY(node);
    ClickNode(*f.TreeView1, node);
    QTest::mouseDClick(f.TreeView1->viewport(), Qt::LeftButton, {}, f.TreeView1->visualItemRect(node).center());
}

// The charge dialog shows its mode in panel 7, the deposit dialog in panel 2.
QString modePanel(const ChargeItemsForm& f, int panel) { return f.StatusBar1->PanelText(panel); }

} // namespace

class TestChargeItems : public QObject {
    Q_OBJECT

private slots:
    void listsTheItemsAndLoadsAClickedOne()
    {
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<Charge> f;
        QCOMPARE(f->windowTitle(), QStringLiteral("收费项目设置"));
        // The dialog is opened as an MDI child, not as a modal window.
        QVERIFY(f->IsMdiChild());
        QCOMPARE(MissingCaptions(*f, {"项目代号", "项目名称", "显示名称", "对应科目", "税收科目", "税率", "备注",
                                      "费用类别", "进户收费", "票据类型", "收据", "排序查询", "确定", "删除", "退出"}),
                 QStringList());
        // The charge dialog lists the deposit item D1 too. A NULL rate shows 0 while D1's stored 0
        // shows 0.00, and the last row, marked →, is the add row.
        QCOMPARE(GridRows(*f->Grid1), (QStringList{"1|01|物业管理费|物业费|日常收费|605101|发票|0.06|222101|",
                                                   "2|02|水费|水费|日常收费|605101|收据|0||按表计",
                                                   "3|D1|钥匙押金|钥匙押金|押金|605101|收据|0.00||", "→|||||||||"}));
        // The add row follows the three items, so it is row 4.
        QCOMPARE(f->AddRowIndex, 4);
        // On opening the add row is current: delete is disabled and the code box is editable.
        QVERIFY(f->Adding() && !f->Command2->isEnabled() && !f->Text1[0]->isReadOnly());
        QCOMPARE(modePanel(*f, 7), QStringLiteral("新增"));

        // Clicking row 1 moves the → mark there, and the add row gets its number 4 back.
        ClickCell(*f->Grid1, 1, 2);
        QCOMPARE(f->Grid1->TextMatrix(1, 0), QStringLiteral("→"));
        QCOMPARE(f->Grid1->TextMatrix(4, 0), QStringLiteral("4"));
        QCOMPARE(modePanel(*f, 7), QStringLiteral("修正"));
        QVERIFY(!f->Adding() && f->Command2->isEnabled() && f->Text1[0]->isReadOnly());
        // Subjects are shown as code plus the name looked up in 财务科目.
        QCOMPARE((QStringList{f->Text1[0]->Text(), f->Text1[1]->Text(), f->Text3->Text(), f->Text2->Text(),
                              f->Text4->Text(), f->Text1[3]->Text()}),
                 (QStringList{"01", "物业管理费", "物业费", "605101 物业管理费收入", "222101 销项税额", "0.06"}));
        QVERIFY(f->Option1[0]->Value() && f->Option2[0]->Value() && !f->Option2[1]->Value());

        // The deposit item's category is offered too; a click on the add row empties the boxes.
        ClickCell(*f->Grid1, 3, 2);
        // D1's 押金 category and 收据 bill type set their option buttons.
        QVERIFY(f->Option1[7]->Value() && f->Option2[1]->Value());
        // A click on the add row clears the boxes and options and returns to adding mode.
        ClickCell(*f->Grid1, 4, 2);
        QVERIFY(f->Adding() && f->Text1[1]->Text().isEmpty() && f->Text2->Text().isEmpty());
        QVERIFY(!f->Option1[7]->Value() && !f->Option2[1]->Value());
    }

    void addsAnItemWithQuotes()
    {
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<Charge> f;
        // Code 03 alone is refused for want of a name.
        f->Text1[0]->SetText("03");
        ui.expect("请输入项目", ui::vbOK, ExecutableName());
        f->Command1->click();

        // Picking the income subject names an unnamed item after it.
        pick(*f, f->Command5, "605101");
        // A double click hides the picker and enables the save again.
        QVERIFY(f->Picture1->isHidden() && f->Command1->isEnabled());
        QCOMPARE(f->Text1[1]->Text(), QStringLiteral("物业管理费收入"));
        QCOMPARE(f->Text2->Text(), QStringLiteral("605101 物业管理费收入"));
        f->Text1[1]->SetText("O'Brien's 车位");
        // Once the name is typed, picking the tax subject leaves the name alone.
        pick(*f, f->Command4, "222101");
        QCOMPARE(f->Text1[1]->Text(), QStringLiteral("O'Brien's 车位"));
        ui.expect("请输入显示名称", ui::vbOK, ExecutableName());
        f->Command1->click();
        f->Text3->SetText("车位");
        f->Text1_2->setPlainText("x' or '1'='1");
        // Option1[3] stores the category 停车收费.
        f->Option1[3]->SetValue(true);
        // A tax rate that is not a number is refused, and nothing is added.
        f->Text1[3]->SetText("abc");
        ui.expect("请输入数字", ui::vbOK, ExecutableName());
        f->Command1->click();
        QCOMPARE(items(db).size(), 3);
        // An empty rate is saved as 0.
        f->Text1[3]->SetText("");
        f->Command1->click();

        // No bill type option was set, so 票据类型 is stored empty. The remark is stored as text (IS
        // NULL 0) and 押金 as 0.
        QCOMPARE(items(db).last(), QStringLiteral("03|O'Brien's 车位|车位|停车收费|605101||0|222101|x' or '1'='1|0|0"));
        QCOMPARE(f->Grid1->TextMatrix(4, 1), QStringLiteral("03"));
        QCOMPARE(f->Grid1->TextMatrix(4, 9), QStringLiteral("x' or '1'='1"));
        // The new item takes grid row 4, the add row moves to 5, and the boxes are cleared for the
        // next one.
        QCOMPARE(f->AddRowIndex, 5);
        QVERIFY(f->Adding() && f->Text1[0]->Text().isEmpty() && !f->Option1[3]->Value());
        QCOMPARE(f->Grid1->TextMatrix(5, 0), QStringLiteral("→"));
    }

    void enterMovesOnAndStillReachesTheRemark()
    {
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<Charge> f;
        // The window must be active for focus to move; QTRY_VERIFY runs the event loop until focus
        // lands.
        f->activateWindow();
        f->Text1[1]->setFocus();
        QTRY_VERIFY(f->Text1[1]->hasFocus());
        // Return in the name box moves focus on to the display-name box.
        QTest::keyClick(f->Text1[1], Qt::Key_Return);
        QTRY_VERIFY(f->Text3->hasFocus());
        f->Text1_2->setFocus();
        QTest::keyClicks(f->Text1_2, "a");
        // In the remark, Return both inserts a line break and moves focus away.
        QTest::keyClick(f->Text1_2, Qt::Key_Return);
        QTRY_VERIFY(!f->Text1_2->hasFocus());
        QCOMPARE(f->Text1_2->toPlainText(), QStringLiteral("a\n"));
    }

    void refusesAStoredCode()
    {
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // Another user stores 09 between the dialog's check and its insert.
        QVERIFY(db.exec("CREATE TRIGGER behind_the_back BEFORE INSERT ON SetupSFXM WHEN NEW.XM = '新项目'"
                        " BEGIN INSERT INTO SetupSFXM (DH, XM) VALUES (NEW.DH, '别人的'); END"));
        ScriptedUi ui;
        OpenDialog<Charge> f;
        // D1 is taken by a deposit item, and the dialog's own check refuses it.
        f->Text1[0]->SetText("D1"); // a deposit item's
        f->Text1[1]->SetText("新项目");
        f->Text3->SetText("新项目");
        pick(*f, f->Command5, "605101");
        ui.expect("该代号已存在,不能新增!", ui::vbOK, ExecutableName());
        f->Command1->click();
        // 09 passes the check, and the trigger makes the insert report 代号重复.
        f->Text1[0]->SetText("09");
        ui.expect("代号重复", ui::vbOK, ExecutableName());
        f->Command1->click();
        // Three rows remain: neither the dialog's row nor the trigger's is kept.
        QCOMPARE(items(db).size(), 3);
        // The add row stays at 4 and the boxes keep what was typed, so the user can change the
        // code and save again.
        QCOMPARE(f->AddRowIndex, 4);
        QCOMPARE(f->Text1[1]->Text(), QStringLiteral("新项目"));
    }

    void refusesAChangedCodeAndFollowsTheKeyboard()
    {
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<Charge> f;
        ClickCell(*f->Grid1, 1, 2);
        // Ctrl makes the loaded item's code box editable.
        QTest::keyClick(f->Text1[0], Qt::Key_Control);
        QVERIFY(!f->Text1[0]->isReadOnly());
        f->Text1[0]->SetText("02");
        // Changing a stored code is refused; the message names the original 01.
        ui.expect("项目代号01不能修改，请改回原代号！", ui::vbOK, ExecutableName());
        f->Command1->click();
        const QStringList before = items(db);

        // The arrow key loads the next item; the save writes that one.
        f->Grid1->setFocus();
        // The Down key moves to row 2 and loads item 02, as a click would.
        QTest::keyClick(f->Grid1, Qt::Key_Down);
        QCOMPARE(f->Grid1->Row(), 2);
        QCOMPARE(f->Text1[1]->Text(), QStringLiteral("水费"));
        QCOMPARE(f->Grid1->TextMatrix(2, 0), QStringLiteral("→"));
        f->Text1[1]->SetText("自来水费");
        // The save updates the item loaded by the keyboard, 02, and leaves 01 unchanged.
        f->Command1->click();
        QCOMPARE(items(db).at(0), before.at(0));
        // 02's NULL rate is written back as 0, and its tax subject stays empty.
        QCOMPARE(items(db).at(1), QStringLiteral("02|自来水费|水费|日常收费|605101|收据|0||按表计|0|0"));
        QCOMPARE(f->Grid1->TextMatrix(2, 2), QStringLiteral("自来水费"));
        // After an edit the dialog returns to adding, with the add row still at 4.
        QCOMPARE(f->AddRowIndex, 4);
        QVERIFY(f->Adding());

        // An item deleted elsewhere is not saved silently: the grid shows what is stored.
        ClickCell(*f->Grid1, 2, 2);
        QVERIFY(db.exec("DELETE FROM SetupSFXM WHERE DH = '02'"));
        // The message uses the application title and an OK-only box.
        ui.expect("该记录已被其他用户删除。", ui::vbOK, ui::AppTitle(), ui::vbOKOnly);
        f->Command1->click();
        // The grid is relisted from the table: D1 moves up to row 2 and the add row to 3.
        QCOMPARE(items(db).size(), 2);
        QCOMPARE(f->AddRowIndex, 3);
        QCOMPARE(f->Grid1->TextMatrix(2, 1), QStringLiteral("D1"));

        // A re-sort keeps the boxes; the arrow key then loads the row it reaches.
        ClickCell(*f->Grid1, 2, 2);
        // Option3[1] changes the sort and puts 01 in row 2. The selection follows the loaded D1 to
        // row 3 and the boxes keep its values.
        f->Option3[1]->SetValue(true);
        QCOMPARE(f->Grid1->TextMatrix(2, 1), QStringLiteral("01"));
        QCOMPARE(f->Grid1->Row(), 3);
        QCOMPARE(f->Text1[1]->Text(), QStringLiteral("钥匙押金"));
        f->Grid1->setFocus();
        // Up from row 3 reaches row 2 and loads 01, so LoadedCode follows the row, not the old
        // boxes.
        QTest::keyClick(f->Grid1, Qt::Key_Up);
        QCOMPARE(f->Text1[1]->Text(), QStringLiteral("物业管理费"));
        QCOMPARE(f->LoadedCode(), QStringLiteral("01"));

        // Nor deleted silently.
        QVERIFY(db.exec("DELETE FROM SetupSFXM WHERE DH = '01'"));
        // The confirmation names the loaded item; only after Yes is its absence found.
        ui.expect("您确定要删除【物业管理费】收费项目吗？", ui::vbYes, "系统提示");
        ui.expect("该记录已被其他用户删除。", ui::vbOK, ui::AppTitle(), ui::vbOKOnly);
        f->Command2->click();
        QCOMPARE(items(db).size(), 1);
        // Only D1 and the add row remain listed.
        QCOMPARE(GridRows(*f->Grid1), (QStringList{"1|D1|钥匙押金|钥匙押金|押金|605101|收据|0.00||", "→|||||||||"}));
    }

    void listsItemsWithoutAName()
    {
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeSubjects(db));
        // As another program of the suite may have made the table: nothing refuses a NULL.
        QVERIFY(db.exec("DROP TABLE SetupSFXM"));
        QVERIFY(db.exec("CREATE TABLE SetupSFXM (ID INTEGER PRIMARY KEY AUTOINCREMENT, DH TEXT, XM TEXT, 显示名称 TEXT,"
                        " 收费类别 TEXT, 对应科目 TEXT, 票据类型 TEXT, 税率 NUMERIC, 应税科目 TEXT, bz TEXT,"
                        " 押金 INTEGER DEFAULT 0, 终止日期 TEXT)"));
        // One item lacks a name and another lacks a code.
        QVERIFY(db.insert("SetupSFXM", {"DH", "XM"}, {"05", QVariant()}));
        QVERIFY(db.insert("SetupSFXM", {"DH", "XM"}, {QVariant(), "无代号"}));
        ScriptedUi ui;
        OpenDialog<Charge> f;
        // The item without a code sorts first. Empty fields show as blank, and a NULL rate shows
        // 0.
        QCOMPARE(GridRows(*f->Grid1), (QStringList{"1||无代号|||||0||", "2|05||||||0||", "→|||||||||"}));
        // Loading the row with no name gives an empty name box, without a message.
        ClickCell(*f->Grid1, 2, 1);
        QCOMPARE(f->Text1[0]->Text(), QStringLiteral("05"));
        QVERIFY(f->Text1[1]->Text().isEmpty());
    }

    // The proposal is the largest numeric code plus one, with codes that are not numbers skipped.
    // One is written 01. So 7 beside 10 gives 11, not what the text order would give, and "012"
    // counts as 12, giving 13.
    void proposesTheNextCode_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("proposal");
        QTest::newRow("empty table") << QStringList() << "01";
        QTest::newRow("7 beside 10") << QStringList{"7", "10"} << "11";
        QTest::newRow("99 and 100") << QStringList{"99", "100"} << "101";
        QTest::newRow("letters only") << QStringList{"A1"} << "01";
        QTest::newRow("letters beside numbers") << QStringList{"A1", "012"} << "13";
    }

    // The codes are inserted as charge items (押金 defaults), yet the deposit dialog proposes from
    // them. It opens in adding mode with the code locked and raises no message box.
    void proposesTheNextCode()
    {
        QFETCH(QStringList, codes);
        QFETCH(QString, proposal);
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeSubjects(db));
        // Charge items: the proposal follows every item's code.
        for (const QString& code : codes)
            QVERIFY(db.insert("SetupSFXM", {"DH", "XM"}, {code, "项目" + code}));
        ScriptedUi ui;
        OpenDialog<Deposit> f;
        QCOMPARE(f->Text1[0]->Text(), proposal);
        QVERIFY(f->Text1[0]->isReadOnly() && f->Option2[1]->Value() && f->Option4->Value());
        QCOMPARE(modePanel(*f, 2), QStringLiteral("新增"));
        QCOMPARE(ui.boxes().size(), 0);
    }

    void savesDepositItems()
    {
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<Deposit> f;
        QCOMPARE(f->windowTitle(), QStringLiteral("押金收费项目设置"));
        QCOMPARE(MissingCaptions(*f, {"备    注", "关闭", "押金", "状态"}), QStringList());
        QCOMPARE(GridRows(*f->Grid1), (QStringList{"1|D1|钥匙押金|钥匙押金|押金|605101|收据|0.00||", "→|||||||||"}));
        // Existing codes 01, 02 and D1 give 2 + 1, written 03.
        QCOMPARE(f->Text1[0]->Text(), QStringLiteral("03"));

        // A charge item's code, typed after the Ctrl key, is taken.
        QTest::keyClick(f->Text1[0], Qt::Key_Control);
        f->Text1[0]->SetText("01");
        f->Text1[1]->SetText("装修保证金");
        // A deposit item without a subject is refused first, titled 系统提示.
        ui.expect("请输入对应科目！", ui::vbOK, "系统提示");
        f->Command1->click();
        pick(*f, f->Command5, "605101");
        f->Text3->SetText("装修保证金");
        // 01 is a charge item's code, and the deposit dialog refuses it too.
        ui.expect("该代号已存在,不能新增！", ui::vbOK, "系统提示");
        f->Command1->click();
        f->Text1[0]->SetText("03");
        f->Command1->click();
        // The save writes the category 押金, bill type 收据, rate 0, a NULL remark and 押金 1, though no
        // category was chosen.
        QCOMPARE(items(db).last(), QStringLiteral("03|装修保证金|装修保证金|押金|605101|收据|0|||1|1"));
        QCOMPARE(f->Grid1->TextMatrix(2, 4), QStringLiteral("押金"));
        // The next proposal, 04, is made, and the code box is left editable.
        QCOMPARE(f->Text1[0]->Text(), QStringLiteral("04"));
        QVERIFY(!f->Text1[0]->isReadOnly() && f->Adding() && !f->Command2->isEnabled());

        // An edit writes the category and the flag again.
        QVERIFY(db.exec("UPDATE SetupSFXM SET 收费类别 = '其它' WHERE DH = 'D1'"));
        ClickCell(*f->Grid1, 1, 2);
        f->Option2[0]->SetValue(true);
        f->Command1->click();
        // Row three by ID is D1: the edit writes 押金 and the flag back along with the new bill type
        // 发票.
        QCOMPARE(items(db).at(2), QStringLiteral("D1|钥匙押金|钥匙押金|押金|605101|发票|0|||1|1"));
    }
};

QTEST_MAIN(TestChargeItems)
#include "test_charge_items.moc"
