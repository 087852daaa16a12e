// Tabs 1 to 3 of the supplier register: unit details inserted then updated, with NULL for empty
// boxes and 注册资金 as a number; services added, edited and ended; departments ticked with
// their sub-departments and saved by replacing the supplier's rows in one transaction.

#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "suppliers_fixture.h"
#include "tree_clicks.h"

#include "platform/widgets/combos.h"
#include "platform/widgets/date_picker.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/keyed_tree.h"
#include "shell/program_info.h"
#include "suppliers/supplier_register_dialog.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

using F = frm供应商设置;

// Returns the first row below the header whose column 1 equals the code, or -1 when no row does.
int RowOf(const FlexGrid& grid, const QString& code)
{
    for (int row = 1; row < grid.Rows(); ++row)
        if (grid.TextMatrix(row, 1) == code)
            return row;
    return -1;
}

// Nodes are numbered from 1 to Count. The keys of the checked ones are sorted, so comparisons do
// not depend on tree order.
QStringList Ticked(KeyedTree& tree)
{
    QStringList keys;
    for (int i = 1; i <= tree.Count(); ++i)
        if (tree.NodeAt(i)->Checked())
            keys << tree.NodeAt(i)->Key();
    keys.sort();
    return keys;
}

// The supplier's department codes in insertion order. The code is bound as a parameter, so a quote
// in it needs no escaping here.
QStringList Departments(TestDatabase& db, const QString& code)
{
    return db.rows("SELECT 职能部门编号 FROM 供方对应部门 WHERE 供应商编号 = ? ORDER BY ID", {code});
}

} // namespace

class TestSupplierTabs : public QObject {
    Q_OBJECT

private slots:
    // No details are stored for S001 at first, so the first Command5 inserts and the second
    // updates. The date picker starts at today, and the chosen date is stored as yyyy-MM-dd. Text
    // typed with blanks around it is stored trimmed.
    void insertsThenUpdatesUnitDetails()
    {
        TestDatabase db(SupplierTestTables());
        QVERIFY(db.ok() && WriteFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        QVERIFY(!f->UnitDetailsStored());
        QCOMPARE(f->DTPicker1->Value(), QDate::currentDate());
        QCOMPARE(f->DTPicker1->text(), TodayText());
        f->Text8->SetText(QStringLiteral(" 甲建材有限公司 "));
        f->Text9->SetText(QStringLiteral("   "));
        f->Text21->setPlainText(QStringLiteral("O'Brien 介绍"));
        f->DTPicker1->SetValue(QDate(2005, 3, 9));
        f->Combo2->SetText(QStringLiteral(" 集体 "));
        f->Command5->click();
        const QString select = "SELECT 供应商编号, 中文名称, 英文名称, 公司所在地, 注册日期, 企业类型, 备注, 注册资金 "
                               "FROM 供方单位基本信息";
        QCOMPARE(db.rows(select), QStringList{"S001|甲建材有限公司|||2005-03-09|集体|O'Brien 介绍|"});
        QVERIFY(f->UnitDetailsStored());
        // Blanks store an empty text, an empty box NULL.
        QCOMPARE(db.rows("SELECT 英文名称 IS NULL, 公司所在地 IS NULL, 注册资金 IS NULL FROM 供方单位基本信息"),
                 QStringList{"0|1|1"});

        // Index 1 of Combo2 is stored as 民营. Text8, now empty, stores no name, and the other
        // fields keep their values.
        f->Text10->SetText(QStringLiteral("无锡"));
        f->Text8->SetText(QString());
        f->Combo2->SetListIndex(1);
        f->Command5->click();
        QCOMPARE(db.rows(select), QStringList{"S001|||无锡|2005-03-09|民营|O'Brien 介绍|"});

        // Loading again shows what is stored; a type outside the list shows as stored.
        QVERIFY(db.exec("UPDATE 供方单位基本信息 SET 企业类型 = '集体'"));
        ClickCell(*f->MSFlexGrid1, 2, 1);
        QVERIFY(!f->UnitDetailsStored());
        QCOMPARE(f->Text10->Text(), QString());
        ClickCell(*f->MSFlexGrid1, 1, 1);
        QVERIFY(f->UnitDetailsStored());
        QCOMPARE(f->Text10->Text(), QStringLiteral("无锡"));
        QCOMPARE(f->Combo2->Text(), QStringLiteral("集体"));
        QCOMPARE(f->DTPicker1->Value(), QDate(2005, 3, 9));
        QCOMPARE(f->Text21->toPlainText(), QStringLiteral("O'Brien 介绍"));
    }

    // Columns: typed text, stored value ("-" when refused) and the text shown after reloading. For
    // example, 0.5 is shown as .50, with two decimals and no leading zero; blanks store NULL just
    // as an empty box does.
    void storesTheCapitalAsANumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // "-": refused
        QTest::addColumn<QString>("shown");
        QTest::newRow("with a decimal") << "1234.5"
                                        << "1234.5"
                                        << "1234.50";
        QTest::newRow("below one") << " 0.5 "
                                   << "0.5"
                                   << ".50";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("blanks") << "   "
                                << ""
                                << "";
        QTest::newRow("not a number") << "abc"
                                      << "-"
                                      << "";
    }

    void storesTheCapitalAsANumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        TestDatabase db(SupplierTestTables());
        QVERIFY(db.ok() && WriteFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        f->Text12->SetText(typed);
        if (stored == "-")
            ui.expect("注册资金必须是数字！", ui::vbOK, ExecutableName(), ui::vbOKOnly + ui::vbInformation);
        // A refused capital stores no details row at all, not even the other fields.
        f->Command5->click();
        const QStringList rows = db.rows(
            "SELECT 注册资金, 注册资金 IS NULL FROM 供方单位基本信息 WHERE 供应商编号 = 'S001'");
        if (stored == "-") {
            QCOMPARE(rows, QStringList());
            return;
        }
        QCOMPARE(rows, QStringList{stored + (stored.isEmpty() ? "|1" : "|0")});
        // Loads another supplier and then S001 again, so the box shows the stored value through
        // the load path and not what was typed.
        ClickCell(*f->MSFlexGrid1, 2, 1);
        ClickCell(*f->MSFlexGrid1, 1, 1);
        QCOMPARE(f->Text12->Text(), shown);
    }

    // S001's two services end today and tomorrow. S002's service is not listed, because the grid
    // shows only the loaded supplier's services. Columns: 序, code, name, service, start, end,
    // remarks and ID.
    void addsEditsAndEndsServices()
    {
        TestDatabase db(SupplierTestTables());
        QVERIFY(db.ok() && WriteFixture(db));
        const QStringList service{"供应商编号", "服务内容", "开始日期", "结束日期"};
        QVERIFY(db.insert("供方服务内容信息", service, {"S001", "钢材", "2020-01-01", TodayText()}));
        QVERIFY(db.insert("供方服务内容信息", service, {"S001", "水泥", "2020-01-01", DayText(1)}));
        QVERIFY(db.insert("供方服务内容信息", service, {"S002", "保洁", "2020-01-01", QVariant()}));
        ScriptedUi ui;
        OpenDialog<F> f;
        FlexGrid& grid = *f->MSFlexGrid2;
        QCOMPARE(GridRows(grid), (QStringList{"1|S001|甲建材|钢材|2020-01-01|" + TodayText() + "||1",
                                              "2|S001|甲建材|水泥|2020-01-01|" + DayText(1) + "||2"}));

        // Ended today: neither edited nor ended again.
        ClickCell(grid, 1, 3);
        QCOMPARE(f->Text24->Text(), QStringLiteral("钢材"));
        ui.expect("供应商服务已终止！", ui::vbOK, ExecutableName());
        f->Command9->click();
        ui.expect("供应商服务已终止！", ui::vbOK, ExecutableName());
        f->Command8->click();

        // Ending tomorrow: editable; 终止 replaces the end date with today.
        ClickCell(grid, 2, 3);
        // The content is stored trimmed. After an emptied end box is stored, 终止 writes today as
        // the end in both the table and the grid.
        f->Text24->SetText(QStringLiteral(" 水泥(袋装) "));
        f->Text26->SetText(QString());
        f->Command9->click();
        f->Command8->click();
        QCOMPARE(db.rows("SELECT 服务内容, 结束日期 FROM 供方服务内容信息 WHERE ID = 2"),
                 QStringList{"水泥(袋装)|" + TodayText()});
        QCOMPARE(grid.TextMatrix(2, 5), TodayText());

        // Adding checks, then stores the dates rewritten and lists them as typed.
        f->Command10->click();
        QVERIFY(f->AddingService());
        QCOMPARE(f->Command10->text(), QStringLiteral("取消新增"));
        QCOMPARE(f->Text24->Text(), QString());
        ui.expect("请输入服务内容！");
        f->Command9->click();
        f->Text24->SetText(QStringLiteral("运输"));
        f->Text25->SetText(QStringLiteral("2009/1/5"));
        f->Text26->SetText(QStringLiteral("abc"));
        ui.expect("请输入正确的日期格式！如：2009-01-01");
        f->Command9->click();
        f->Text26->SetText(QString());
        f->Text27->setPlainText(QStringLiteral("O'Brien"));
        f->Command9->click();
        QVERIFY(!f->AddingService());
        QCOMPARE(db.rows("SELECT 供应商编号, 服务内容, 开始日期, 结束日期, 备注 FROM 供方服务内容信息 WHERE ID = 4"),
                 QStringList{"S001|运输|2009-01-05||O'Brien"});
        QCOMPARE(GridRows(grid).last(), QStringLiteral("3|S001|甲建材|运输|2009/1/5||O'Brien|4"));
        QCOMPARE(grid.Row(), 3);

        // 新增 then 取消新增 shows the current row again; a list click ends adding too.
        f->Command10->click();
        f->Command10->click();
        QCOMPARE(f->Text24->Text(), QStringLiteral("运输"));
        f->Command10->click();
        ClickCell(grid, 1, 3);
        QVERIFY(!f->AddingService());
        QCOMPARE(f->Text24->Text(), QStringLiteral("钢材"));

        // 新增 on the first tab empties the services shown with the supplier's boxes.
        f->Command1->click();
        QCOMPARE(grid.Rows(), 1);
        QCOMPARE(f->Text22->Text(), QString());
        f->Command9->click();
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 供方服务内容信息"), QStringList{"4"});
    }

    // S001 is linked to departments 22 and 9, and S002 to 3. Node keys are the department codes
    // with $ in front. The tree has five nodes and no $9, so the link to 9 ticks nothing.
    void ticksAndSavesDepartments()
    {
        TestDatabase db(SupplierTestTables());
        QVERIFY(db.ok() && WriteFixture(db));
        const QStringList link{"供应商编号", "职能部门编号"};
        QVERIFY(db.insert("供方对应部门", link, {"S001", "22"}) && db.insert("供方对应部门", link, {"S001", "9"})
                && db.insert("供方对应部门", link, {"S002", "3"}));
        ScriptedUi ui;
        OpenDialog<F> f;
        KeyedTree& tree = *f->TreeView1;
        // Roots and children by code; the ended department is not shown.
        QCOMPARE(tree.Count(), 5);
        QCOMPARE(tree.NodeAt(1)->Root()->FirstSibling()->Key(), QStringLiteral("$1"));
        QCOMPARE(Ticked(tree), QStringList{"$22"});
        QVERIFY(tree.Node("$2")->Expanded());
        f->SSTab1->setCurrentIndex(3);

        // Ticking spreads down; unticking a child leaves its parent ticked.
        ClickCheckBox(tree, tree.Node("$1"));
        QCOMPARE(Ticked(tree), (QStringList{"$1", "$2", "$21", "$22"}));
        ClickCheckBox(tree, tree.Node("$21"));
        QCOMPARE(Ticked(tree), (QStringList{"$1", "$2", "$22"}));
        f->Command12->click();
        QCOMPARE(Departments(db, "S001"), (QStringList{"1", "2", "22"}));
        QCOMPARE(Departments(db, "S002"), QStringList{"3"});

        // A failing insert keeps the rows stored before.
        QVERIFY(db.exec("CREATE TRIGGER refuse BEFORE INSERT ON 供方对应部门 WHEN NEW.职能部门编号 = '3' "
                        "BEGIN SELECT RAISE(ABORT, 'refused department'); END"));
        ClickCheckBox(tree, tree.Node("$3"));
        ui.expect("refused department", ui::vbOK, ExecutableName(), ui::vbOKOnly + ui::vbInformation);
        f->Command12->click();
        QCOMPARE(ui.pending(), 0);
        QCOMPARE(Departments(db, "S001"), (QStringList{"1", "2", "22"}));
        QVERIFY(db.exec("DROP TRIGGER refuse"));

        // Nothing ticked: every row of the supplier goes. Loading ticks without spreading.
        ClickCell(*f->MSFlexGrid1, RowOf(*f->MSFlexGrid1, "S002"), 1);
        QCOMPARE(Ticked(tree), QStringList{"$3"});
        ClickCheckBox(tree, tree.Node("$3"));
        f->Command12->click();
        QCOMPARE(Departments(db, "S002"), QStringList());
        ClickCell(*f->MSFlexGrid1, RowOf(*f->MSFlexGrid1, "S001"), 1);
        QCOMPARE(Ticked(tree), (QStringList{"$1", "$2", "$22"}));
    }

    // Ticking $2 spreads to 21 and 22, and all three are stored under the code with the quote.
    // S001's own row for 21 stays untouched, and the unit details are stored under the same code.
    void aQuoteLadenCodeSavesOnlyItsOwnDepartments()
    {
        TestDatabase db(SupplierTestTables());
        QVERIFY(db.ok() && WriteFixture(db));
        QVERIFY(db.insert("供方对应部门", {"供应商编号", "职能部门编号"}, {"S001", "21"}));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickCell(*f->MSFlexGrid1, RowOf(*f->MSFlexGrid1, kQuoteCode), 1);
        QCOMPARE(f->Text28->Text(), kQuoteCode);
        QCOMPARE(Ticked(*f->TreeView1), QStringList());
        f->SSTab1->setCurrentIndex(3);
        ClickCheckBox(*f->TreeView1, f->TreeView1->Node("$2"));
        f->Command12->click();
        QCOMPARE(Departments(db, kQuoteCode), (QStringList{"2", "21", "22"}));
        QCOMPARE(Departments(db, "S001"), QStringList{"21"});
        f->Command5->click();
        QCOMPARE(db.rows("SELECT 供应商编号 FROM 供方单位基本信息"), QStringList{kQuoteCode});
    }
};

QTEST_MAIN(TestSupplierTabs)
#include "test_supplier_tabs.moc"
