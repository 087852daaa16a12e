// Management offices: the list and an office shown with its lock and interface state (which
// showing never writes), adding with a trimmed code refused when taken, 结帐差额基数 as Val
// reads it, the save and the delete acting on the office shown whatever row the arrow keys made
// current, nothing to save with no office shown, the lock and interface boxes on the user's
// click, the department picker, and the list exported to a workbook.

#include "captions.h"
#include "charging_tables.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "test_database.h"
#include "workbook_reader.h"

#include "charging/offices_dialog.h"
#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"
#include "shell/grid_export_dialog.h"
#include "shell/program_info.h"
#include "shell/session.h"

#include <QDate>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using F = frm管理处设置;

// Offices are inserted in this column order; 商用物业 is the type chosen in Combo1, and 接口调用 drives
// Check2.
const QStringList kOffice{"GYD_DH",       "GYD_Name", "办公地址",  "对应部门代号", "GYD_fzrName", "GYD_tel",
                          "GYD_wxtel",    "传真",     "联系电话1", "联系电话2",    "商用物业",    "接口调用",
                          "结帐差额基数", "编号字",   "起始编号",  "终止日期"};

// Departments 10 总部, 20 物业部 under it, 30 旧部 (ended). Offices 01 (department 20, locked),
// 02 (department 30, not locked, interface on), 03 (an unknown department, a type out of
// range, no lock row), and 04, terminated.
bool writeFixture(TestDatabase& db)
{
    // A department with a 终止日期 is still named in the grid but left out of the picker.
    const QStringList dept{"职能部门编号", "职能部门名称", "终止日期"};
    const QStringList lock{"管理处", "锁定", "日期", "设置人", "CzyDH", "UpdateDate"};
    // A fixed creation time, so rows the dialog writes can be told apart by starting with today.
    const QDateTime set(QDate(2023, 5, 1), QTime(8, 0));
    return db.insert("职能部门new", dept, {"10", "总部", QVariant()})
        && db.insert("职能部门new", dept, {"20", "物业部", QVariant()})
        && db.insert("职能部门new", dept, {"30", "旧部", QDate(2022, 1, 1)})
        && db.insert("上级部门new", {"职能部门编号", "上级部门编号"}, {"20", "10"})
        && db.insert("设置管理处", kOffice,
                     {"01", "翠湖花园", "翠湖路1号", "20", "张三", "8801", "8802", "8803", "8804", "8805", 0,
                      QVariant(), 100, 5, 1000, QVariant()})
        && db.insert("设置管理处", kOffice,
                     {"02", "锦江大厦", "锦江路2号", "30", "李四", "8811", QVariant(), QVariant(), QVariant(),
                      QVariant(), 1, 1, QVariant(), QVariant(), QVariant(), QVariant()})
        && db.insert("设置管理处", kOffice,
                     {"03", "滨江苑", "滨江路3号", "99", "王五", QVariant(), QVariant(), QVariant(), QVariant(),
                      QVariant(), 7, 0, QVariant(), QVariant(), QVariant(), QVariant()})
        && db.insert("设置管理处", kOffice,
                     {"04", "旧苑", "旧路4号", "10", "赵六", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                      0, QVariant(), QVariant(), QVariant(), QVariant(), QDate(2020, 1, 1)})
        && db.insert("房产信息编辑设定", lock, {"01", 1, set, "老员工", "0001", set})
        && db.insert("房产信息编辑设定", lock, {"02", 0, set, "老员工", "0001", set});
}

// Whole rows ordered by key, compared before and after to prove showing an office writes nothing.
QStringList officeRows(TestDatabase& db) { return db.rows("SELECT * FROM 设置管理处 ORDER BY GYD_ID"); }
QStringList lockRows(TestDatabase& db) { return db.rows("SELECT * FROM 房产信息编辑设定 ORDER BY ID"); }

// Types the boxes a save requires (the department through the picker) and picks the type.
void fillRequired(F& f, const QString& code, const QString& name)
{
    // Text9 indices: 0 code, 1 name, 2 address, 3 manager, 6 department as "code name"; Combo1
    // index 2 is the type.
    f.Text9[0]->SetText(code);
    f.Text9[1]->SetText(name);
    f.Text9[2]->SetText(QStringLiteral("新路9号"));
    f.Text9[3]->SetText(QStringLiteral("钱七"));
    f.Text9[6]->SetText(QStringLiteral("20 物业部"));
    f.Combo1->SetListIndex(2);
}

// Dates the dialog writes are checked by starting with this ISO text.
QString today() { return QDate::currentDate().toString(Qt::ISODate); }

} // namespace

class TestOffices : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test: the saves write user code 9000 to czydh, and the lock rows take 测试员
    // and 9000.
    void init()
    {
        LoginSession.clear();
        LoginSession.gUserCode = "9000";
        LoginSession.gUserName = "测试员";
    }

    void cleanup()
    {
        // An export dialog left loaded by a test is unloaded so the next test starts without one.
        if (frmToExcel* dialog = LoadedForm<frmToExcel>())
            dialog->Unload();
    }

    void listsTheOfficesAndShowsOneWithoutWriting()
    {
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        QCOMPARE(f->windowTitle(), QStringLiteral("管理项目设置"));
        QVERIFY(f->IsMdiChild());
        QCOMPARE(MissingCaptions(*f, {"项目代号", "负 责 人", "传    真", "联系电话(一)", "结帐差额基数", "元",
                                      "产业信息锁定", "允许接口调用", "新增", "确定", "删除", "输出至Excel", "退出"}),
                 QStringList());
        const FlexGrid& grid = *f->Grid6;
        // Row 0 holds the captions, and the department column shows the name rather than the code.
        QCOMPARE(grid.TextMatrix(0, F::colDepartment), QStringLiteral("对应部门"));
        // A terminated department still gives its name; an unknown one gives none.
        QCOMPARE(GridRows(grid),
                 (QStringList{"1|01|翠湖花园|翠湖路1号|物业部|张三|8801|8802|8803|8804|8805|1",
                              "2|02|锦江大厦|锦江路2号|旧部|李四|8811|||||2", "3|03|滨江苑|滨江路3号||王五||||||3"}));
        // The key column holds GYD_ID and is hidden at width 0, so the width check runs only over
        // the columns before it.
        QCOMPARE(grid.ColWidth(F::colKey), 0);
        // Every column is at least as wide as its texts need.
        for (int col = 0; col < F::colKey; ++col) {
            for (int row = 1; row < grid.Rows(); ++row)
                QVERIFY(grid.ColWidth(col) >= FlexGrid::TextWidth(*f, grid.TextMatrix(row, col)) + 90);
        }
        // Before any office is shown both boxes are disabled and the lock box is grayed.
        QVERIFY(!f->Check1->isEnabled() && !f->Check2->isEnabled());
        QCOMPARE(f->Check1->Value(), int(CheckBox::vbGrayed));

        const QStringList offices = officeRows(db);
        const QStringList locks = lockRows(db);
        struct Shown {
            int row;
            QString code;
            QString department;
            int type;
            int lock;
            int interfaceCalls;
        };
        // Each lock state and interface state, shown one after another and back.
        const QList<Shown> shown{{1, "01", "20 物业部", 0, CheckBox::vbChecked, CheckBox::vbUnchecked},
                                 {3, "03", "99 ", -1, CheckBox::vbGrayed, CheckBox::vbUnchecked},
                                 {2, "02", "30 旧部", 1, CheckBox::vbUnchecked, CheckBox::vbChecked},
                                 {1, "01", "20 物业部", 0, CheckBox::vbChecked, CheckBox::vbUnchecked}};
        for (const Shown& s : shown) {
            // Clicking a cell in column 2 shows that office and makes its code read-only.
            ClickCell(*f->Grid6, s.row, 2);
            QCOMPARE(f->Text9[0]->Text(), s.code);
            QVERIFY(f->Text9[0]->isReadOnly());
            QCOMPARE(f->Text9[6]->Text(), s.department);
            QCOMPARE(f->Combo1->ListIndex(), s.type);
            QCOMPARE(f->Check1->Value(), s.lock);
            QCOMPARE(f->Check2->Value(), s.interfaceCalls);
            QVERIFY(f->Check1->isEnabled() && f->Check2->isEnabled());
        }
        // The last office shown is 01 again: base 100 in Text9[13], fax 8803 in Text9[7], and
        // LockRowID 1, the ID of its lock row.
        QCOMPARE(f->Text9[13]->Text(), QStringLiteral("100"));
        QCOMPARE(f->Text9[7]->Text(), QStringLiteral("8803"));
        QCOMPARE(f->LockRowID, qint64(1));
        // Showing four offices changed neither table.
        QCOMPARE(officeRows(db), offices);
        QCOMPARE(lockRows(db), locks);
        QVERIFY(ui.messages().isEmpty());
    }

    void addsOfficesOneAfterAnother()
    {
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // Command1 starts an add, becomes 取消 and makes the code box editable.
        f->Command1->click();
        QVERIFY(f->Adding());
        QCOMPARE(f->Command1->text(), QStringLiteral("取消"));
        QVERIFY(!f->Text9[0]->isReadOnly());

        // The department from the picker: it opens on the box's department, a double click
        // takes the chosen one.
        fillRequired(*f, QStringLiteral(" 09 "), QStringLiteral("O'Brien 苑"));
        f->Text9[3]->SetText(QStringLiteral("   "));
        // Command5 opens the tree on the box's department 20 and disables the save and the export
        // while it is open.
        f->Command5->click();
        QVERIFY(f->TreeView1->isVisible());
        QCOMPARE(f->TreeView1->SelectedItem(), f->TreeView1->Node("$20"));
        QVERIFY(!f->Command3D20->isEnabled() && !f->Command3D8->isEnabled());
        ClickNode(*f->TreeView1, "$10");
        const QRect node = f->TreeView1->visualItemRect(f->TreeView1->Node("$10"));
        // A single click only selects 10; the double click inside its row takes it, hides the tree
        // and re-enables the save.
        QTest::mouseDClick(f->TreeView1->viewport(), Qt::LeftButton, {}, QPoint(node.left() + 30, node.center().y()));
        QVERIFY(f->TreeView1->isHidden());
        QVERIFY(f->Command3D20->isEnabled());
        QCOMPARE(f->Text9[6]->Text(), QStringLiteral("10 总部"));
        QCOMPARE(f->TreeView1->Node("$30"), nullptr); // ended departments are not offered

        // The number keeps its leading zeros and loses its blanks, and the multi-line text keeps
        // its newline.
        f->Text9[16]->SetText(QStringLiteral(" 0012345678901234567 "));
        f->Text9_10->setPlainText(QStringLiteral("两栋\n高层"));
        f->Command3D20->click();
        // Type index 2 is stored in 商用物业, czydh is the session's 9000, and the interface, the base
        // and the end date stay empty.
        QCOMPARE(db.rows("SELECT GYD_DH, GYD_Name, GYD_fzrName, 对应部门代号, GYD_Name_eng, 银行账号, 管理处基本情况, "
                         "商用物业, 接口调用, 结帐差额基数, czydh, 终止日期 FROM 设置管理处 WHERE GYD_ID = 5"),
                 QStringList{"09|O'Brien 苑||10||0012345678901234567|两栋\n高层|2|||9000|"});
        QVERIFY(db.rows("SELECT 开始日期 FROM 设置管理处 WHERE GYD_ID = 5").at(0).startsWith(today()));
        // The new line shows the department name 总部 and the new key 5.
        QCOMPARE(GridRows(*f->Grid6).at(3), QStringLiteral("4|09|O'Brien 苑|新路9号|总部|||||||5"));
        QCOMPARE(f->Grid6->Row(), 4);
        // Still adding, the boxes empty for the next office, the type kept.
        QVERIFY(f->Adding());
        QCOMPARE(f->Text9[0]->Text(), QString());
        QCOMPARE(f->Text9_10->toPlainText(), QString());
        QCOMPARE(f->Combo1->ListIndex(), 2);
        QVERIFY(!f->Check1->isEnabled() && !f->Check2->isEnabled());
        QVERIFY(ui.messages().isEmpty());
    }

    void refusesATakenCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("an active office's") << "01";
        // A terminated office still holds its code, and the typed code is trimmed before it is
        // compared.
        QTest::newRow("a terminated office's, trimmed") << "  04 ";
    }

    void refusesATakenCode()
    {
        QFETCH(QString, code);
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        f->Command1->click();
        fillRequired(*f, code, QStringLiteral("重复"));
        // The refusal, titled with the executable's name, writes nothing and keeps the other boxes
        // as typed.
        ui.expect("项目代号重复,请重新填写！", ui::vbOK, ExecutableName());
        f->Command3D20->click();
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 设置管理处"), QStringList{"4"});
        QCOMPARE(f->Text9[1]->Text(), QStringLiteral("重复"));
    }

    void readsTheBalanceBaseAsValDoes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // "refused": not saved
        // A leading number is read and the rest ignored, an empty box stores empty, blanks store
        // 0, and a leading sign after blanks is kept; text that does not start with a number is
        // refused even where Val would give 0.
        QTest::newRow("a number with its unit") << "12.5元"
                                                << "12.5";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blanks") << "   "
                                << "0";
        QTest::newRow("blanks before a sign") << "  -3"
                                              << "-3";
        QTest::newRow("a word") << "abc"
                                << "refused";
        QTest::newRow("a word after blanks") << "  元12"
                                             << "refused";
    }

    void readsTheBalanceBaseAsValDoes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // Office 01's base is 100, which a refused save must leave unchanged.
        ClickCell(*f->Grid6, 1);
        f->Text9[13]->SetText(typed);
        if (stored == "refused")
            ui.expect("结帐差额基数必须以数字开头，请重新输入！");
        f->Command3D20->click();
        QCOMPARE(db.rows("SELECT 结帐差额基数 FROM 设置管理处 WHERE GYD_ID = 1"),
                 QStringList{stored == "refused" ? QStringLiteral("100") : stored});
    }

    // The arrow keys move the list's current row without showing that office: the save and the
    // delete still act on the office shown.
    void savesAndDeletesTheOfficeShown()
    {
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        FlexGrid& grid = *f->Grid6;
        // Office 01 is shown, then the Down key makes row 2 current without showing 02.
        ClickCell(grid, 1);
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(grid.Row(), 2);
        // The long name must widen the name column on save.
        f->Text9[1]->SetText(QStringLiteral("翠湖花园二期名称很长很长很长"));
        // The English name is stored trimmed, and 01's 编号字 and 起始编号 are kept, while 02 is
        // untouched.
        f->Text9[11]->SetText(QStringLiteral(" Emerald "));
        const int before = grid.ColWidth(F::colName);
        f->Command3D20->click();
        QCOMPARE(db.rows("SELECT GYD_ID, GYD_DH, GYD_Name, GYD_Name_eng, 接口调用, 编号字, 起始编号, czydh FROM 设置管理处 "
                         "WHERE GYD_ID IN (1, 2) ORDER BY GYD_ID"),
                 (QStringList{"1|01|翠湖花园二期名称很长很长很长|Emerald||5|1000|9000", "2|02|锦江大厦||1|||"}));
        QVERIFY(db.rows("SELECT 开始日期 FROM 设置管理处 WHERE GYD_ID = 1").at(0).startsWith(today()));
        QCOMPARE(GridRows(grid).at(0),
                 QStringLiteral("1|01|翠湖花园二期名称很长很长很长|翠湖路1号|物业部|张三|8801|8802|8803|8804|8805|1"));
        QVERIFY(grid.ColWidth(F::colName) > before);
        QCOMPARE(grid.ColWidth(F::colKey), 0);
        // After the save the current row goes back to 1, the office saved.
        QCOMPARE(grid.Row(), 1);

        QTest::keyClick(&grid, Qt::Key_Down);
        // The Down key moved the row again, yet the confirmation names 01, the office shown, and
        // No deletes nothing.
        ui.expect("确信要删除01管理处?", ui::vbNo, ExecutableName());
        f->Command3D22->click();
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 设置管理处"), QStringList{"4"});
        ui.expect("确信要删除01管理处?", ui::vbYes, ExecutableName());
        f->Command3D22->click();
        QCOMPARE(db.rows("SELECT GYD_DH FROM 设置管理处 ORDER BY GYD_ID"), (QStringList{"02", "03", "04"}));
        QCOMPARE(lockRows(db).size(), 2); // the lock row stays
        // The grid renumbers from 1 without 01, the boxes empty, and ShownOffice() is 0.
        QCOMPARE(GridRows(grid),
                 (QStringList{"1|02|锦江大厦|锦江路2号|旧部|李四|8811|||||2", "2|03|滨江苑|滨江路3号||王五||||||3"}));
        QCOMPARE(f->Text9[0]->Text(), QString());
        QCOMPARE(f->ShownOffice(), qint64(0));
        // Nothing is shown now: a second delete does nothing.
        f->Command3D22->click();
        // The second delete found no office shown, so three rows remain.
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 设置管理处"), QStringList{"3"});
    }

    void deletingTheOnlyOfficeLeavesARowForTheNext()
    {
        TestDatabase db(ChargingTestTables());
        // Only code and name are set, so the other cells of its line are empty.
        QVERIFY(db.ok() && db.insert("设置管理处", {"GYD_DH", "GYD_Name"}, {"01", "独苑"}));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickCell(*f->Grid6, 1);
        ui.expect("确信要删除01管理处?", ui::vbYes, ExecutableName());
        f->Command3D22->click();
        // Deleting the last office leaves one empty line rather than a header alone, and clicking
        // it shows the message below.
        QCOMPARE(GridRows(*f->Grid6), QStringList{"|||||||||||"});
        ui.expect("没有可以显示的信息,请重新选择或新增项目!");
        ClickCell(*f->Grid6, 1);

        f->Command1->click();
        fillRequired(*f, QStringLiteral("02"), QStringLiteral("新苑"));
        // The new office fills that empty line as row 1 instead of adding a second one.
        f->Command3D20->click();
        QCOMPARE(GridRows(*f->Grid6), QStringList{"1|02|新苑|新路9号||钱七||||||2"});
    }

    // With no office shown (on opening, after a cancelled add) the save has nothing to change
    // and the delete nothing to delete; in add mode the delete is refused.
    void nothingToSaveWithNoOfficeShown()
    {
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        const QStringList offices = officeRows(db);
        // On opening no office is shown, so the typed boxes give this message on save, and the
        // delete after it has no message queued.
        fillRequired(*f, QStringLiteral("01"), QStringLiteral("改名"));
        ui.expect("没有可以修改的信息,请重新选择!");
        f->Command3D20->click();
        f->Command3D22->click();

        ClickCell(*f->Grid6, 2);
        f->Command1->click();
        fillRequired(*f, QStringLiteral("77"), QStringLiteral("放弃"));
        // While adding, the delete is refused.
        ui.expect("新增状态时不能删除!。");
        f->Command3D22->click();
        f->Command1->click(); // cancel: the boxes keep the abandoned office
        QVERIFY(!f->Adding());
        QCOMPARE(f->Text9[0]->Text(), QStringLiteral("77"));
        // After the cancel no office is shown, so the lock box stays off and the save again has
        // nothing to change.
        QVERIFY(!f->Check1->isEnabled());
        ui.expect("没有可以修改的信息,请重新选择!");
        f->Command3D20->click();
        f->Command3D22->click();
        QCOMPARE(officeRows(db), offices);
        QCOMPARE(GridRows(*f->Grid6).size(), 3);
        // Every queued message was raised.
        QVERIFY(ui.pending() == 0);
    }

    void checksRequiredBoxesInOrder_data()
    {
        QTest::addColumn<int>("emptied"); // a box, or -1 for the type
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::newRow("code") << 0 << "项目代号不能为空!"
                              << "";
        QTest::newRow("name") << 1 << "项目名称不能为空!。"
                              << "";
        QTest::newRow("address") << 2 << "项目地址不能为空!。"
                                 << "";
        QTest::newRow("manager") << 3 << "项目负责人不能为空!。"
                                 << "";
        // Only the department refusal is titled with the executable's name; the other rows use the
        // application title.
        QTest::newRow("department") << 6 << "对应部门不能为空！" << ExecutableName();
        QTest::newRow("type") << -1 << "请选择项目类别"
                              << "";
    }

    void checksRequiredBoxesInOrder()
    {
        QFETCH(int, emptied);
        QFETCH(QString, message);
        QFETCH(QString, title);
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        f->Command1->click();
        fillRequired(*f, QStringLiteral("08"), QStringLiteral("新"));
        if (emptied >= 0)
            f->Text9[size_t(emptied)]->SetText(QString());
        else
            f->Combo1->SetListIndex(-1);
        // Emptying one required box or clearing the type gives that box's message and no insert.
        ui.expect(message, ui::vbOK, title.isEmpty() ? ui::AppTitle() : title);
        f->Command3D20->click();
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 设置管理处"), QStringList{"4"});
    }

    void lockAndInterfaceBoxesWriteOnTheUsersClick()
    {
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        // Office 03 has no lock row, so the box is grayed and LockRowID is 0.
        ClickCell(*f->Grid6, 3);
        QCOMPARE(f->Check1->Value(), int(CheckBox::vbGrayed));
        QCOMPARE(f->LockRowID, qint64(0));

        // The first click inserts the office's lock row, later clicks change it.
        f->Check1->click();
        QCOMPARE(f->Check1->Value(), int(CheckBox::vbChecked));
        // The row takes office 03, 锁定 1, and the session's user name and code, and LockRowID then
        // holds its ID.
        const QStringList inserted = db.rows("SELECT ID, 管理处, 锁定, 设置人, CzyDH FROM 房产信息编辑设定 WHERE ID > 2");
        QCOMPARE(inserted, QStringList{"3|03|1|测试员|9000"});
        QCOMPARE(f->LockRowID, qint64(3));
        // 日期 and UpdateDate receive the same time, starting with today.
        const QStringList created = db.rows("SELECT 日期, UpdateDate FROM 房产信息编辑设定 WHERE ID = 3");
        QVERIFY(created.at(0).section(u'|', 0, 0).startsWith(today()));
        QCOMPARE(created.at(0).section(u'|', 0, 0), created.at(0).section(u'|', 1, 1));
        // The second click sets 锁定 to 0 and keeps the creation date.
        f->Check1->click();
        QCOMPARE(db.rows("SELECT ID, 管理处, 锁定, 日期 FROM 房产信息编辑设定 WHERE ID > 2"),
                 QStringList{"3|03|0|" + created.at(0).section(u'|', 0, 0)});

        // An office's first row counts; the other office's row is untouched.
        ClickCell(*f->Grid6, 1);
        // Unlocking 01 updates its row 1 with CzyDH 9000 but leaves 设置人 as 老员工.
        f->Check1->click();
        QCOMPARE(db.rows("SELECT ID, 锁定, 设置人, CzyDH FROM 房产信息编辑设定 WHERE 管理处 = '01'"),
                 QStringList{"1|0|老员工|9000"});

        // The interface flag of the office shown.
        ClickCell(*f->Grid6, 3);
        // Check2 writes 1 to office 03's 接口调用 at once without a save, and the other offices keep
        // their values.
        f->Check2->click();
        QCOMPARE(db.rows("SELECT GYD_DH, 接口调用 FROM 设置管理处 ORDER BY GYD_ID"),
                 (QStringList{"01|", "02|1", "03|1", "04|"}));

        // Adding: both boxes are off, so a typed code can never be locked.
        f->Command1->click();
        // While adding, both boxes stay disabled.
        QVERIFY(!f->Check1->isEnabled() && !f->Check2->isEnabled());
        QVERIFY(ui.messages().isEmpty());
    }

    void exportsTheListToAWorkbook()
    {
        TestDatabase db(ChargingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        // The temporary directory and the workbook in it are removed when the test ends.
        QTemporaryDir dir;
        const QString path = dir.filePath("offices.xlsx");
        ScriptedUi ui;
        OpenDialog<F> f;
        // Command3D8 loads the export dialog with the list's title already in both of its title
        // boxes.
        f->Command3D8->click();
        frmToExcel* exporter = LoadedForm<frmToExcel>();
        QVERIFY(exporter);
        QCOMPARE(exporter->Text1[1]->Text(), QStringLiteral("管理处信息列表"));
        QCOMPARE(exporter->Text1[2]->Text(), QStringLiteral("管理处信息列表"));
        exporter->Text1[0]->SetText(path);
        exporter->Check1->SetValue(CheckBox::vbUnchecked);
        exporter->Command2->click();
        QVERIFY(ui.messages().isEmpty());

        xlsx_test::WorkbookReader book;
        // On failure the reader's error text becomes the failure message.
        QVERIFY2(book.open(path), qPrintable(book.error()));
        const auto sheet = book.sheet("管理处信息列表");
        QVERIFY(sheet);
        // Looks up a cell by its A1 name, giving an empty value for a cell the sheet does not
        // hold.
        const auto cell = [&](const char* name) { return sheet->cells.value(QString::fromLatin1(name)).value; };
        QCOMPARE(cell("A1"), QStringLiteral("管理处信息列表"));
        // Captions are on row 4 and data starts on row 5; the export leaves out the key column, so
        // L4 is empty.
        QCOMPARE((QStringList{cell("B4"), cell("E4"), cell("K4"), cell("L4")}),
                 (QStringList{"代号", "对应部门", "联系电话二", ""})); // the key column is left out
        QCOMPARE((QStringList{cell("B5"), cell("C5"), cell("E5"), cell("B7"), cell("E7")}),
                 (QStringList{"01", "翠湖花园", "物业部", "03", ""}));
    }
};

// QTEST_MAIN runs the slots with init and cleanup around each; the .moc include serves the
// Q_OBJECT class declared here.
QTEST_MAIN(TestOffices)
#include "test_offices.moc"
