// Offices granted to employees: the offices offered for a department, an employee chosen from
// the department or by quick find, grants and removals of ticked offices, the refusal of an
// employee number nobody has, select-all, and long lists (a new search from its top, every
// number of 序 whole).

#include "captions.h"
#include "dialog_kit.h"
#include "grid_clicks.h"
#include "organisation_tables.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "organisation/office_grants_dialog.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"
#include "platform/widgets/lists.h"
#include "platform/widgets/status_bar.h"
#include "shell/session.h"
#include "shell/shared_connection.h"

#include <QFrame>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

using F = frm授权处理项目设置;

// The organisation's tables and the columns of the management offices that the grants read
// (the offices are the charging subsystem's, which these tests do not link).
QList<db::TableDef> tables()
{
    return OrganisationTestTables()
         + QList<db::TableDef>{{"设置管理处",
                                {db::Identity("GYD_ID"), db::Text("GYD_DH", 20).notNull(), db::Text("GYD_Name", 100),
                                 db::Text("对应部门代号", 20), db::Date("终止日期")},
                                {},
                                {{"GYD_DH"}}}};
}

bool writeFixture(TestDatabase& db)
{
    const QStringList office{"GYD_DH", "GYD_Name", "对应部门代号", "终止日期"};
    const QStringList employee{"工号", "姓名", "岗位编号", "离职日期"};
    const QStringList position{"岗位代号", "岗位名称", "职能部门代号", "工号"};
    return db.insert("职能部门new", {"职能部门编号", "职能部门名称"}, {"10", "总部"})
        && db.insert("职能部门new", {"职能部门编号", "职能部门名称"}, {"20", "物业部"})
        && db.insert("上级部门new", {"职能部门编号", "上级部门编号"}, {"20", "10"})
        && db.insert("员工档案", employee, {"0001", "张三", "P20", QVariant()})
        && db.insert("员工档案", employee, {"0002", "李四", "P21", QVariant()})
        && db.insert("员工档案", employee, {"0003", "王五", "P22", QDate(2020, 1, 1)})
        && db.insert("岗位信息new", position, {"P20", "会计", "20", "0001"})
        && db.insert("岗位信息new", position, {"P21", "出纳", "20", "0002"})
        && db.insert("岗位信息new", position, {"P22", "司机", "20", "0003"})
        && db.insert("设置管理处", office, {"01", "翠湖", "20", QVariant()})
        && db.insert("设置管理处", office, {"02", "锦江", "10", QVariant()})
        && db.insert("设置管理处", office, {"10", "滨江", "", QVariant()})
        && db.insert("设置管理处", office, {"04", "旧苑", "10", QDate(2020, 1, 1)})
        && db.insert("授权小区", {"工号", "管理处代号", "CzyDH"}, {"0001", "02", "老"})
        && db.insert("授权小区", {"工号", "管理处代号", "CzyDH"}, {"0001", "04", "老"});
}

// `liu` employees named 刘洋 and then `wang` named 王娜, numbers from 1001 on (1001 to 1249 by
// default), each in a position of 物业部 of his own: long lists for the quick find and for the
// department, which lists 张三 and 李四 besides.
bool writeNamesakes(TestDatabase& db, int liu = 125, int wang = 124)
{
    const QString numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ");
    return db.exec("INSERT INTO 员工档案 (工号, 姓名, 岗位编号) " + numbers
                       + "SELECT 1000 + i, CASE WHEN i <= ? THEN ? ELSE ? END, 'Q' || i FROM n",
                   {liu + wang, liu, "刘洋", "王娜"})
        && db.exec("INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号) " + numbers
                       + "SELECT 'Q' || i, ?, '20', 1000 + i FROM n",
                   {liu + wang, "保安"});
}

void tick(ListBox& list, const QString& line)
{
    const int index = Lines(list).indexOf(line);
    QVERIFY2(index >= 0, qPrintable(line));
    list.SetSelected(index, true);
}

} // namespace

class TestOfficeGrants : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        LoginSession.clear();
        LoginSession.gUserCode = "9000";
    }

    void grantsAndRemovesOfficesOfADepartmentEmployee()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        QVERIFY(f->Picture1->isHidden());

        // The picker button is reached by Tab like every other button.
        QVERIFY(f->Command4->focusPolicy() & Qt::TabFocus);
        f->Command4->click();
        QVERIFY(!f->Picture1->isHidden());
        QVERIFY(!f->Command1->isEnabled());
        ClickNode(*f->TreeView1, "$20");
        QCOMPARE(f->MSFlexGrid1->Rows(), 3); // the employee who left is not listed
        QCOMPARE(f->MSFlexGrid1->TextMatrix(1, 1), QStringLiteral("0001"));
        QCOMPARE(f->MSFlexGrid1->TextMatrix(2, 3), QStringLiteral("出纳"));
        QCOMPARE(f->TreeView1->Node("$20")->BackColor(), QColor(0, 192, 192));
        // Active offices that are not the department's own, shorter codes first.
        QCOMPARE(Lines(*f->List1), (QStringList{"02 锦江", "10 滨江"}));

        f->MSFlexGrid1->SetRow(1);
        f->Command5->click();
        QVERIFY(f->Picture1->isHidden());
        QVERIFY(f->Command1->isEnabled());
        QCOMPARE(f->Text1->Text(), QStringLiteral("0001 张三"));
        QCOMPARE(Lines(*f->List2), QStringList{"02 锦江"}); // the ended office's grant is not shown

        f->Check1->SetValue(1);
        QVERIFY(f->List1->Selected(0) && f->List1->Selected(1));
        f->Command1->click();
        QCOMPARE(db.rows("SELECT 工号, 管理处代号, CzyDH, Updatedate IS NOT NULL FROM 授权小区 ORDER BY ID"),
                 (QStringList{"0001|02|老|0", "0001|04|老|0", "0001|10|9000|1"}));
        QCOMPARE(Lines(*f->List2), (QStringList{"02 锦江", "10 滨江"}));
        QCOMPARE(f->List1->SelCount(), 2); // the ticks stay

        tick(*f->List2, "10 滨江");
        ui.expect("确认要移除勾选的已授权管理处吗?", ui::vbNo, QStringLiteral("系统提示"), ui::vbYesNo + ui::vbExclamation);
        f->Command2->click();
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 授权小区"), QStringList{"3"});
        ui.expect("确认要移除勾选的已授权管理处吗?", ui::vbYes);
        f->Command2->click();
        QCOMPARE(db.rows("SELECT 管理处代号 FROM 授权小区 ORDER BY ID"), (QStringList{"02", "04"}));
        QCOMPARE(Lines(*f->List2), QStringList{"02 锦江"});
    }

    // Another program holds the database's write lock while the user grants. Granting reads
    // before it writes; it waits for the lock like any write and goes on once the other program
    // is done. When the other program holds on, the grant gives up once, says why, and the
    // dialog stays usable.
    void grantWaitsForAnotherProgram_data()
    {
        QTest::addColumn<bool>("otherFinishes");
        QTest::newRow("the other program finishes") << true;
        QTest::newRow("the other program holds on") << false;
    }
    void grantWaitsForAnotherProgram()
    {
        QFETCH(bool, otherFinishes);
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickNode(*f->TreeView1, "$20");
        f->MSFlexGrid1->SetRow(2);
        f->Command5->click();
        tick(*f->List1, "02 锦江");

        db::Connection other;
        QVERIFY(other.open(db.connectionString()).ok());
        QVERIFY(other.exec("BEGIN IMMEDIATE").ok());
        static db::Connection* holder = nullptr;
        static int waits = 0;
        holder = otherFinishes ? &other : nullptr;
        waits = 0;
        db::SetBusyWaitHook([](bool waiting) {
            if (!waiting)
                return;
            ++waits;
            if (holder)
                QVERIFY(holder->exec("COMMIT").ok());
        });
        gConn.setBusyTimeout(otherFinishes ? db::kDefaultBusyTimeoutMs : 100);
        if (!otherFinishes) {
            ui.expect("错误号: 5 错误描述: 另一个程序正在使用数据库，请稍后再试。（database is locked）", ui::vbOK,
                      QStringLiteral("系统提示"));
        }
        f->Command1->click();
        db::SetBusyWaitHook(nullptr);
        gConn.setBusyTimeout(db::kDefaultBusyTimeoutMs);
        QCOMPARE(waits, 1);
        if (!otherFinishes) {
            QCOMPARE(db.rows("SELECT COUNT(*) FROM 授权小区 WHERE 工号 = '0002'"), QStringList{"0"});
            QVERIFY(other.exec("ROLLBACK").ok());
            f->Command1->click();
        }
        QCOMPARE(db.rows("SELECT 管理处代号, CzyDH FROM 授权小区 WHERE 工号 = '0002'"), QStringList{"02|9000"});
        QCOMPARE(Lines(*f->List2), QStringList{"02 锦江"});
    }

    void refusesWhatCannotBeGranted()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        ui.expect("请勾选要添加授权的管理处!", ui::vbOK, QStringLiteral("系统提示"), ui::vbInformation);
        f->Command1->click();

        ClickNode(*f->TreeView1, "$10");
        tick(*f->List1, "10 滨江");
        ui.expect("请选择员工！", ui::vbOK, QStringLiteral("系统提示"), ui::vbOKOnly + ui::vbInformation);
        f->Command1->click();
        QCOMPARE(f->focusWidget(), f->Text1);

        // A number typed by hand that no employee has.
        f->Text1->SetText("9999 某人");
        ui.expect("工号为[9999]的员工不存在，不能授权！", ui::vbOK, QStringLiteral("系统提示"));
        f->Command1->click();
        f->Text1->SetText("x' or '1'='1 x");
        ui.expect("工号为[x']的员工不存在，不能授权！");
        f->Command1->click();
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 授权小区"), QStringList{"2"});

        // A text without a blank names nobody: the box and the granted list are cleared.
        f->Text1->SetText("张三");
        f->List2->AddItem("02 锦江", "02");
        f->Command1->click();
        QVERIFY(f->Text1->Text().isEmpty());
        QCOMPARE(f->List2->ListCount(), 0);
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 授权小区"), QStringList{"2"});
    }

    // Removal asks first and looks at the employee box only then.
    void refusesWhatCannotBeRemoved()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        ui.expect("请勾选要移除的管理处!", ui::vbOK, QStringLiteral("系统提示"), ui::vbOKOnly + ui::vbInformation);
        f->Command2->click();

        f->List2->AddItem("02 锦江", "02");
        tick(*f->List2, "02 锦江");
        ui.expect("确认要移除勾选的已授权管理处吗?", ui::vbYes, QStringLiteral("系统提示"),
                  ui::vbYesNo + ui::vbExclamation);
        ui.expect("请选择员工！", ui::vbOK, QStringLiteral("系统提示"), ui::vbOKOnly + ui::vbInformation);
        f->Command2->click();
        QCOMPARE(f->focusWidget(), f->Text1);
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 授权小区"), QStringList{"2"});
        QCOMPARE(ui.pending(), 0);
    }

    void showsItsCaptions()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        QCOMPARE(f->windowTitle(), QStringLiteral("员工授权管理处(项目)设置"));
        QCOMPARE(MissingCaptions(*f, {"选择员工", "已授权处理管理处列表", "管理处列表", "选择部门"}), QStringList());
        const QList<std::pair<QAbstractButton*, const char*>> buttons{
            {f->Command7, "快速查找"}, {f->Check2, "全选"},   {f->Check1, "全选"},   {f->Command1, "<< 添加"},
            {f->Command2, "移除 >>"},  {f->Command3, "退出"}, {f->Command5, "确定"}, {f->Command6, "关闭"}};
        for (const auto& [button, caption] : buttons)
            QCOMPARE(button->text(), QString::fromUtf8(caption));
        QVERIFY(f->Command4->text().isEmpty());
        QVERIFY(f->Command1->isEnabled() && f->Command2->isEnabled());

        const auto headings = [](const FlexGrid& grid) {
            QStringList texts;
            for (int c = 0; c < grid.Cols(); ++c)
                texts << grid.TextMatrix(0, c).trimmed(); // the blanks after a heading set its width
            return texts;
        };
        QCOMPARE(headings(*f->MSFlexGrid1), (QStringList{"序", "工号", "姓名", "岗位"}));
        QCOMPARE(headings(*f->MSFlexGrid2), (QStringList{"序", "工号", "姓名", "部门", ""}));
        QCOMPARE(f->MSFlexGrid1->toolTip(), QStringLiteral("双击选中"));
        QCOMPARE(f->MSFlexGrid2->toolTip(), QStringLiteral("双击选中"));
        QCOMPARE(f->StatusBar1->PanelText(1), QStringLiteral("操作员"));
        QCOMPARE(f->StatusBar1->PanelText(3), QStringLiteral("部门"));
        QCOMPARE(f->StatusBar1->PanelText(5), QStringLiteral("岗位"));
    }

    void findsAnEmployeeQuickly()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        f->Command7->click(); // an empty box finds nothing and says nothing

        f->Text1->SetText("x' or '1'='1");
        ui.expect("无此员工姓名或工号!", ui::vbOK, QStringLiteral("系统提示"), ui::vbInformation);
        f->Command7->click();
        QVERIFY(f->Text1->Text().isEmpty());

        f->Text1->SetText("李四");
        f->Command7->click();
        QVERIFY(!f->MSFlexGrid2->isHidden());
        QVERIFY(!f->Command1->isEnabled());
        QCOMPARE(f->MSFlexGrid2->Rows(), 2);
        QCOMPARE(f->MSFlexGrid2->TextMatrix(1, 3), QStringLiteral("物业部"));
        QCOMPARE(f->MSFlexGrid2->ColWidth(4), 0);
        f->MSFlexGrid2->SetRow(1);
        f->MSFlexGrid2_DblClick();
        QVERIFY(f->MSFlexGrid2->isHidden());
        QVERIFY(f->Command1->isEnabled());
        QCOMPARE(f->Text1->Text(), QStringLiteral("0002 李四"));
        QCOMPARE(Lines(*f->List1), (QStringList{"02 锦江", "10 滨江"}));
        QCOMPARE(f->List2->ListCount(), 0);

        tick(*f->List1, "02 锦江");
        f->Command1->click();
        QCOMPARE(db.rows("SELECT 管理处代号 FROM 授权小区 WHERE 工号 = '0002'"), QStringList{"02"});
    }

    // A new search shows its list from the top with its first row chosen, however far down the
    // last list was left and whether the list was left by choosing a row or by searching again.
    void aNewSearchStartsAtItsFirstRow_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("a row of the last list chosen") << true;
        QTest::newRow("the last list closed by a search") << false;
    }
    void aNewSearchStartsAtItsFirstRow()
    {
        QFETCH(bool, chosen);
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db) && writeNamesakes(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        FlexGrid& grid = *f->MSFlexGrid2;
        f->Text1->SetText("刘洋");
        f->Command7->click();
        QVERIFY(grid.isVisible());
        QCOMPARE(grid.Rows(), 126);
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(grid.Row(), 125);
        QVERIFY(grid.verticalScrollBar()->value() > 0);
        if (chosen) {
            f->MSFlexGrid2_DblClick();
            QCOMPARE(f->Text1->Text(), QStringLiteral("1125 刘洋"));
        } else {
            f->Command7->click(); // the same search again closes the list
        }
        QVERIFY(grid.isHidden());

        f->Text1->SetText("王娜");
        f->Command7->click();
        QVERIFY(grid.isVisible());
        QCOMPARE(grid.Rows(), 125);
        QCOMPARE(grid.TextMatrix(1, 1), QStringLiteral("1126"));
        QCOMPARE(grid.verticalScrollBar()->value(), grid.verticalScrollBar()->minimum());
        QCOMPARE(grid.TopRow(), 1);
        // The first row is chosen whole, as a click on it would choose it.
        QCOMPARE((QList<int>{grid.Row(), grid.RowSel(), grid.Col(), grid.ColSel()}),
                 (QList<int>{1, 1, 0, grid.Cols() - 1}));
        f->MSFlexGrid2_DblClick();
        QCOMPARE(f->Text1->Text(), QStringLiteral("1126 王娜"));
    }

    // 序 shows the numbers of a long list whole, in the quick find's list and in the
    // department's; with exactly 100 rows the last row alone has three digits.
    void numbersOfALongListShowWhole_data()
    {
        QTest::addColumn<bool>("department");
        QTest::addColumn<int>("liu");
        QTest::addColumn<int>("wang");
        QTest::addColumn<int>("listed");
        QTest::newRow("quick find") << false << 125 << 124 << 125;
        QTest::newRow("quick find, 100 rows") << false << 100 << 0 << 100;
        QTest::newRow("department") << true << 125 << 124 << 251;
        QTest::newRow("department, 100 rows") << true << 98 << 0 << 100;
    }
    void numbersOfALongListShowWhole()
    {
        QFETCH(bool, department);
        QFETCH(int, liu);
        QFETCH(int, wang);
        QFETCH(int, listed);
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db) && writeNamesakes(db, liu, wang));
        ScriptedUi ui;
        OpenDialog<F> f;
        FlexGrid* grid = f->MSFlexGrid2;
        if (department) {
            f->Command4->click();
            ClickNode(*f->TreeView1, "$20");
            grid = f->MSFlexGrid1;
        } else {
            f->Text1->SetText("刘洋");
            f->Command7->click();
        }
        QVERIFY(grid->isVisible());
        QCOMPARE(grid->Rows() - 1, listed);
        QCOMPARE(grid->TextMatrix(grid->Rows() - 1, 0), QString::number(listed));

        QCOMPARE(CutInColumn(*grid, 0), QString());
        // Every column stays in sight beside the wider 序.
        grid->TopRow(); // lays the grid out
        QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
    }

    void reportsADatabaseFailureAndStaysUsable()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickNode(*f->TreeView1, "$20");
        QVERIFY(db.exec("ALTER TABLE 授权小区 RENAME TO 授权小区_away"));
        f->MSFlexGrid1->SetRow(1);
        ui.expect("错误号: 1 错误描述: no such table: 授权小区", ui::vbOK, QStringLiteral("系统提示"), ui::vbInformation);
        f->MSFlexGrid1_DblClick();
        tick(*f->List1, "10 滨江");
        ui.expect("错误号: 1 错误描述: no such table: 授权小区");
        f->Command1->click();

        QVERIFY(db.exec("ALTER TABLE 授权小区_away RENAME TO 授权小区"));
        f->Command1->click();
        QCOMPARE(db.rows("SELECT 管理处代号 FROM 授权小区 WHERE 工号 = '0001' ORDER BY ID"),
                 (QStringList{"02", "04", "10"}));
        QCOMPARE(Lines(*f->List2), (QStringList{"02 锦江", "10 滨江"}));
    }

    void selectAllOnAnEmptyListUnticksItself()
    {
        TestDatabase db(tables());
        QVERIFY(db.ok() && writeFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        f->Check2->SetValue(1);
        QCOMPARE(f->Check2->Value(), 0);
        ClickNode(*f->TreeView1, "$20");
        f->Check1->SetValue(1);
        QCOMPARE(f->List1->SelCount(), 2);
        f->Check1->SetValue(0);
        QCOMPARE(f->List1->SelCount(), 0);
    }
};

QTEST_MAIN(TestOfficeGrants)
#include "test_office_grants.moc"
