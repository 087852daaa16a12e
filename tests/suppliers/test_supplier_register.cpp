// The supplier register's first tab: the active and ended lists by end date, adding (dates,
// taken codes, blanks around a code, a second 确定 that updates), editing and ending, the
// category kept by code through the categories' window, and a failing listing reported; and
// the row numbers of long lists, of suppliers and of services, shown whole.

#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "suppliers_fixture.h"

#include "platform/db/connection.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "shell/program_info.h"
#include "suppliers/supplier_categories_dialog.h"
#include "suppliers/supplier_data.h"
#include "suppliers/supplier_register_dialog.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

using F = frm供应商设置;

// Collects column 1 of every row below the single header row, so a grid with only its header gives
// an empty list.
QStringList Codes(const FlexGrid& grid)
{
    QStringList codes;
    for (int row = 1; row < grid.Rows(); ++row)
        codes << grid.TextMatrix(row, 1);
    return codes;
}

// Adds one to the index in Codes to skip the header row, so a code that is not listed gives -1 + 1
// = 0, the header row itself.
int RowOf(const FlexGrid& grid, const QString& code) { return int(Codes(grid).indexOf(code)) + 1; }

// The added supplier N 7 when its end and remarks are NULL.
const QString kOpenEnded = QStringLiteral(
    "SELECT 供应商编号 FROM 供方信息 WHERE 供应商编号 = 'N 7' AND 结束日期 IS NULL AND 备注 IS NULL");

// Every supplier in insertion order as code|name|category|start|end|remarks; a NULL shows as an
// empty field.
QStringList Suppliers(TestDatabase& db)
{
    return db.rows("SELECT 供应商编号, 供应商名称, 类别, 开始日期, 结束日期, 备注 FROM 供方信息 ORDER BY ID");
}

// Types the four first-tab boxes; leaving out the end clears the end box.
void Fill(F& f, const QString& code, const QString& name, const QString& start, const QString& end = QString())
{
    f.Text1->SetText(code);
    f.Text2->SetText(name);
    f.Text3->SetText(start);
    f.Text4->SetText(end);
}

} // namespace

class TestSupplierRegister : public QObject {
    Q_OBJECT

private slots:
    // The fixture lists three active suppliers, and the first is loaded at opening: its code is in
    // a disabled code box and is copied into Text6, Text22 and Text28, the boxes of the other
    // tabs.
    void listsActiveAndLoadsTheFirst()
    {
        TestDatabase db(SupplierTestTables());
        QVERIFY(db.ok() && WriteFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        QCOMPARE(f->windowTitle(), QStringLiteral("供应商设置"));
        QVERIFY(f->IsMdiChild());
        // Two categories share "01": its supplier is listed once, named by the first of them.
        QCOMPARE(GridRows(*f->MSFlexGrid1), (QStringList{"1|S001|甲建材|01 建材|2020-01-01||老客户|1",
                                                         "2|S002|乙保洁|A 1 保洁|2021-03-01|" + DayText(30) + "||2",
                                                         "3|" + kQuoteCode + "|O'Brien 工程| |2022-01-01|||4"}));
        QCOMPARE(f->Text1->Text(), QStringLiteral("S001"));
        QVERIFY(!f->Text1->isEnabled());
        QCOMPARE(f->Combo1->ItemData(f->Combo1->ListIndex()), QStringLiteral("01"));
        QCOMPARE(f->Text5->toPlainText(), QStringLiteral("老客户"));
        for (TextBox* box : {f->Text6, f->Text22, f->Text28})
            QCOMPARE(box->Text(), QStringLiteral("S001"));
        // Column 7 holds each row's stored ID (1, 2, 4 here) and is kept at zero width so it is
        // never seen.
        QCOMPARE(f->MSFlexGrid1->ColWidth(7), 0);

        // A category coded with a blank is found by its whole code.
        ClickCell(*f->MSFlexGrid1, 2, 2);
        QCOMPARE(f->Combo1->Text(), QStringLiteral("A 1 保洁"));
        // This supplier's category cell holds only a blank, and loading it leaves Combo1 with no
        // item chosen at all.
        ClickCell(*f->MSFlexGrid1, 3, 2);
        QCOMPARE(f->Combo1->ListIndex(), -1);
        QCOMPARE(f->Text23->Text(), QStringLiteral("O'Brien 工程"));
    }

    // A supplier counts as ended once its end date is today or earlier; no end date and tomorrow
    // both keep it in the active list.
    void filtersAndEndsByEndDate_data()
    {
        QTest::addColumn<QVariant>("end");
        QTest::addColumn<bool>("ended");
        QTest::newRow("no end date") << QVariant() << false;
        QTest::newRow("yesterday") << QVariant(DayText(-1)) << true;
        QTest::newRow("today") << QVariant(TodayText()) << true;
        QTest::newRow("tomorrow") << QVariant(DayText(1)) << false;
    }

    // Check1 switches the grid from active to ended suppliers. An active supplier is shown again
    // by unchecking it, so that in every case S9 is loaded before the buttons are tried.
    void filtersAndEndsByEndDate()
    {
        QFETCH(QVariant, end);
        QFETCH(bool, ended);
        TestDatabase db(SupplierTestTables());
        QVERIFY(db.ok() && WriteDepartments(db));
        QVERIFY(db.insert("供方信息", {"供应商编号", "供应商名称", "开始日期", "结束日期"},
                          {"S9", "某公司", "2020-01-01", end}));
        ScriptedUi ui;
        OpenDialog<F> f;
        QCOMPARE(Codes(*f->MSFlexGrid1), ended ? QStringList() : QStringList{"S9"});
        f->Check1->SetValue(CheckBox::vbChecked);
        QCOMPARE(Codes(*f->MSFlexGrid1), ended ? QStringList{"S9"} : QStringList());
        if (!ended)
            f->Check1->SetValue(CheckBox::vbUnchecked);
        QCOMPARE(f->Text1->Text(), QStringLiteral("S9"));

        f->Text2->SetText(QStringLiteral("改名"));
        // An ended supplier refuses both 确定 and 终止 with the same box and keeps its name and end
        // date. An active one stores the rename, takes today as its end date in both the table and
        // the grid, and then refuses the next 确定 as ended.
        if (ended) {
            ui.expect("供应商已终止！", ui::vbOK, ExecutableName(), ui::vbOKOnly + ui::vbInformation);
            f->Command3->click();
            ui.expect("供应商已终止！", ui::vbOK, ExecutableName());
            f->Command4->click();
            QCOMPARE(db.rows("SELECT 供应商名称, 结束日期 FROM 供方信息"), QStringList{"某公司|" + end.toString()});
        } else {
            f->Command3->click();
            f->Command4->click();
            QCOMPARE(db.rows("SELECT 供应商名称, 结束日期 FROM 供方信息"), QStringList{"改名|" + TodayText()});
            QCOMPARE(f->MSFlexGrid1->TextMatrix(1, 5), TodayText());
            ui.expect("供应商已终止！");
            f->Command3->click();
        }
    }

    // Columns: typed start, typed end, the refusal expected (empty when the row is stored), and
    // the stored start|end. Slashes, one-digit parts and surrounding blanks are accepted, so "
    // 2009-1-5 " is stored as 2009-01-05; an end before the start is not refused.
    void checksTheDates_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("refusal"); // empty: stored
        QTest::addColumn<QString>("stored");
        const QString format = QStringLiteral("请输入正确的日期格式！如：2009-01-01");
        QTest::newRow("slashes") << "2009/1/5"
                                 << ""
                                 << ""
                                 << "2009-01-05|";
        QTest::newRow("short parts") << " 2009-1-5 "
                                     << "2010-2-1"
                                     << ""
                                     << "2009-01-05|2010-02-01";
        QTest::newRow("not a date") << "abc"
                                    << "" << format << "";
        QTest::newRow("no such day") << "2009-02-30"
                                     << "" << format << "";
        QTest::newRow("end not a date") << "2009-01-05"
                                        << "2009-13-01" << format << "";
        QTest::newRow("end before start") << "2009-05-01"
                                          << "2009-01-01"
                                          << ""
                                          << "2009-05-01|2009-01-01";
        QTest::newRow("no start") << "  "
                                  << ""
                                  << "请输入开始日期！"
                                  << "";
    }

    // After a refusal nothing is stored and the dialog is still adding; a stored row ends adding.
    void checksTheDates()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        TestDatabase db(SupplierTestTables());
        QVERIFY(db.ok() && WriteDepartments(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        f->Command1->click();
        Fill(*f, "N1", "新公司", start, end);
        if (!refusal.isEmpty())
            ui.expect(refusal, ui::vbOK, ExecutableName());
        f->Command3->click();
        QCOMPARE(db.rows("SELECT 开始日期, 结束日期 FROM 供方信息"),
                 stored.isEmpty() ? QStringList() : QStringList{stored});
        QCOMPARE(f->AddingSupplier(), refusal.isEmpty() ? false : true);
    }

    // The checks come in a fixed order, so each box is filled just far enough to reach the next
    // refusal.
    void addsThenUpdatesTheNewSupplier()
    {
        TestDatabase db(SupplierTestTables());
        QVERIFY(db.ok() && WriteFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        f->Command1->click();
        QCOMPARE(f->Command1->text(), QStringLiteral("取消新增"));
        QVERIFY(f->Text1->isEnabled());
        QCOMPARE(f->Text1->Text(), QString());

        // Checked in order: code, taken code (an ended supplier's too), name.
        ui.expect("请输入供应商编号！");
        f->Command3->click();
        Fill(*f, "S003", "", "2024-01-01");
        ui.expect("供应商编号已存在，请重新输入！", ui::vbOK, ExecutableName());
        f->Command3->click();
        // Blanks around the code are trimmed and the inner blank is kept, giving N 7; the name is
        // trimmed the same way, and remarks of blanks are stored as NULL, as kOpenEnded requires.
        f->Text1->SetText(QStringLiteral("  N 7 "));
        ui.expect("请输入供应商名称！");
        f->Command3->click();

        f->Text2->SetText(QStringLiteral(" 新公司 "));
        // Index 1 of Combo1 gives category A 1, as the stored row shows.
        f->Combo1->SetListIndex(1);
        f->Text5->setPlainText(QStringLiteral("  "));
        f->Command3->click();
        QCOMPARE(Suppliers(db).last(), QStringLiteral("N 7|新公司|A 1|2024-01-01||"));
        // A blank end date is no end: NULL, which the active list asks for, never ''.
        QCOMPARE(db.rows(kOpenEnded), QStringList{"N 7"});
        QVERIFY(!f->AddingSupplier());
        QCOMPARE(f->Command1->text(), QStringLiteral("新增"));
        QVERIFY(!f->Text1->isEnabled());
        // The new supplier is appended as row 4 and selected, with ID 5 in the hidden column. Its
        // code reaches the other tabs' boxes, and it has no unit details yet.
        QCOMPARE(f->MSFlexGrid1->Row(), 4);
        QCOMPARE(GridRows(*f->MSFlexGrid1).last(), QStringLiteral("4|N 7|新公司|A 1 保洁|2024-01-01|||5"));
        for (TextBox* box : {f->Text6, f->Text22, f->Text28})
            QCOMPARE(box->Text(), QStringLiteral("N 7"));
        QVERIFY(!f->UnitDetailsStored());

        // The second 确定 updates the new row and never its code.
        f->Text2->SetText(QStringLiteral("新公司二"));
        // With no category chosen, the second 确定 clears the stored category and the grid's
        // category cell. The row count stays 5, so this is an update and not a second insert.
        f->Combo1->SetListIndex(-1);
        f->Command3->click();
        QCOMPARE(Suppliers(db).size(), 5);
        QCOMPARE(Suppliers(db).last(), QStringLiteral("N 7|新公司二||2024-01-01||"));
        QCOMPARE(db.rows(kOpenEnded), QStringList{"N 7"});
        QCOMPARE(f->MSFlexGrid1->TextMatrix(4, 3), QString());
    }

    // The table holds the code unique by itself: a direct InsertSupplier with the taken code S003
    // fails with a unique violation, without going through the dialog's own check.
    void theSchemaRefusesATakenCode()
    {
        TestDatabase db(SupplierTestTables());
        QVERIFY(db.ok() && WriteSuppliers(db));
        const db::Result<qint64> again = InsertSupplier(
            QStringLiteral("S003"), SupplierValues{"某", db::Null(), "2024-01-01", db::Null(), db::Null()});
        QVERIFY(!again);
        QVERIFY(again.error().isUniqueViolation());
    }

    // With no suppliers the code box starts enabled, yet 确定 and 终止 store nothing until 新增 is
    // clicked. After that the first supplier is numbered 1.
    void anEmptyRegister()
    {
        TestDatabase db(SupplierTestTables());
        QVERIFY(db.ok() && WriteDepartments(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        QCOMPARE(f->MSFlexGrid1->Rows(), 1);
        QVERIFY(f->Text1->isEnabled());
        f->Text1->SetText(QStringLiteral("S1"));
        f->Text2->SetText(QStringLiteral("甲"));
        f->Text3->SetText(QStringLiteral("2024-01-01"));
        f->Command3->click();
        f->Command4->click();
        QCOMPARE(Suppliers(db), QStringList());
        f->Command1->click();
        Fill(*f, "S1", "甲", "2024-01-01");
        f->Command3->click();
        QCOMPARE(Codes(*f->MSFlexGrid1), QStringList{"S1"});
        QCOMPARE(f->MSFlexGrid1->TextMatrix(1, 0), QStringLiteral("1"));
    }

    // 序 shows its widest number whole in both lists: exactly 100 and 1,000 rows, where the last
    // row alone has a digit more, and a 100th row added.
    void numbersOfALongListShowWhole_data()
    {
        QTest::addColumn<bool>("services");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("adding");
        QTest::newRow("suppliers, 100") << false << 100 << false;
        QTest::newRow("suppliers, 1000") << false << 1000 << false;
        QTest::newRow("suppliers, the 100th added") << false << 99 << true;
        QTest::newRow("services, 100") << true << 100 << false;
        QTest::newRow("services, the 100th added") << true << 99 << true;
    }
    // A recursive count from 1 to the first bound value makes the rows, and the second value is
    // the text prefix. For example, stored 100 gives P1 to P100, named 供应商1 to 供应商100, or 100
    // services 运输1 to 运输100 under S001. CutInColumn must report nothing for column 0.
    void numbersOfALongListShowWhole()
    {
        QFETCH(bool, services);
        QFETCH(int, stored);
        QFETCH(bool, adding);
        TestDatabase db(SupplierTestTables());
        QVERIFY(db.ok() && WriteCategories(db));
        const QString numbers = QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ");
        if (services) {
            QVERIFY(db.insert("供方信息", {"供应商编号", "供应商名称", "开始日期"}, {"S001", "甲建材", "2020-01-01"}));
            QVERIFY(db.exec("INSERT INTO 供方服务内容信息 (供应商编号, 服务内容, 开始日期) " + numbers
                                + "SELECT 'S001', ? || i, '2020-01-01' FROM n",
                            {stored, "运输"}));
        } else {
            QVERIFY(db.exec("INSERT INTO 供方信息 (供应商编号, 供应商名称, 类别, 开始日期) " + numbers
                                + "SELECT 'P' || i, ? || i, '01', '2020-01-01' FROM n",
                            {stored, "供应商"}));
        }
        ScriptedUi ui;
        OpenDialog<F> f;
        FlexGrid& grid = services ? *f->MSFlexGrid2 : *f->MSFlexGrid1;
        if (adding && services) {
            f->Command10->click();
            f->Text24->SetText(QStringLiteral("保洁"));
            f->Text25->SetText(QStringLiteral("2024-01-01"));
            f->Command9->click();
        } else if (adding) {
            f->Command1->click();
            Fill(*f, "N 7", "新公司", "2024-01-01");
            f->Command3->click();
        }
        // For example, 99 stored plus one added gives 100, the first three-digit number, and it
        // falls in the last row.
        const int listed = stored + (adding ? 1 : 0);
        QCOMPARE(grid.Rows() - grid.FixedRows(), listed);
        QCOMPARE(grid.TextMatrix(listed, 0), QString::number(listed));
        QCOMPARE(CutInColumn(grid, 0), QString());
    }

    // Renames category A 1 in the modal window while S002, which has that category, is loaded.
    // Afterwards the combo shows the new name under the same code, 确定 still stores only the code,
    // and the grid shows the code with the new name.
    void keepsTheCategoryThroughTheCategoriesWindow()
    {
        TestDatabase db(SupplierTestTables());
        QVERIFY(db.ok() && WriteFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickCell(*f->MSFlexGrid1, RowOf(*f->MSFlexGrid1, "S002"), 1);
        ui.onModal([](QWidget* form) {
            auto* categories = dynamic_cast<frmKC供应商类别设置*>(form);
            QVERIFY(categories);
            // The categories by code: 01, 01, A 1. Rename A 1.
            ClickCell(*categories->MSFlexGrid1, 3, 2);
            QVERIFY(categories->Text2->isVisible());
            categories->Text2->SetText(QStringLiteral("保洁绿化"));
            categories->Command2->click();
            categories->Command3->click();
        });
        f->Command14->click();
        QCOMPARE(ui.boxes().size(), 1);
        QCOMPARE(f->Combo1->Text(), QStringLiteral("A 1 保洁绿化"));
        f->Command3->click();
        QCOMPARE(db.rows("SELECT 类别 FROM 供方信息 WHERE 供应商编号 = 'S002'"), QStringList{"A 1"});
        QCOMPARE(f->MSFlexGrid1->TextMatrix(2, 3), QStringLiteral("A 1 保洁绿化"));

        // Without a category chosen, none is chosen afterwards.
        ClickCell(*f->MSFlexGrid1, 3, 1);
        ui.onModal([](QWidget*) {});
        f->Command14->click();
        QCOMPARE(f->Combo1->ListIndex(), -1);
    }

    // Dropping the table after opening makes the next listing fail. The expected box text is taken
    // from the error of the same ReadSuppliers call, and the grid keeps its three rows instead of
    // being emptied.
    void reportsAFailingListing()
    {
        TestDatabase db(SupplierTestTables());
        QVERIFY(db.ok() && WriteFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        QVERIFY(db.exec("DROP TABLE 供方信息"));
        const db::Result<QList<SupplierRow>> failing = ReadSuppliers(SupplierFilter::Ended, TodayText());
        QVERIFY(!failing);
        ui.expect(failing.error().description, ui::vbOK, ExecutableName(), ui::vbOKOnly + ui::vbInformation);
        f->Check1->SetValue(CheckBox::vbChecked);
        QCOMPARE(Codes(*f->MSFlexGrid1).size(), 3);
    }
};

QTEST_MAIN(TestSupplierRegister)
#include "test_supplier_register.moc"
