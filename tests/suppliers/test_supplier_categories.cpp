// The supplier categories: an empty table starts adding, marks toggle and store as 1 or 0,
// adding and cancelling, and the floating editors that follow their row (a click in another
// row hides them, Enter moves from code to name and on to the goods mark, opening nothing).

#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "suppliers_fixture.h"

#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "platform/widgets/lists.h"
#include "shell/program_info.h"
#include "suppliers/supplier_categories_dialog.h"

#include <QPushButton>
#include <QTest>

namespace {

using F = frmKC供应商类别设置;

QStringList Categories(TestDatabase& db)
{
    return db.rows("SELECT 供方类别编号, 类别名称, 物资, 服务 FROM 供方类别 ORDER BY ID");
}

} // namespace

class TestSupplierCategories : public QObject {
    Q_OBJECT

private slots:
    void anEmptyTableStartsAdding()
    {
        TestDatabase db(SupplierTestTables());
        QVERIFY(db.ok());
        ScriptedUi ui;
        OpenDialog<F> f;
        QCOMPARE(f->windowTitle(), QStringLiteral("供应商类别设置"));
        QCOMPARE(GridRows(*f->MSFlexGrid1), QStringList{"1|||○|○|"});
        QVERIFY(f->Adding());
        QCOMPARE(f->Command1->text(), QStringLiteral("取消"));
        QVERIFY(f->Text1->isVisible());
        QCOMPARE(f->MSFlexGrid1->Col(), 1);

        // 取消 with the new row alone changes nothing; 确定 stores it, empty as it is.
        f->Command1->click();
        QVERIFY(f->Adding());
        QCOMPARE(f->MSFlexGrid1->Rows(), 2);
        f->Command2->click();
        QCOMPARE(Categories(db), QStringList{"||0|0"});
        QCOMPARE(f->Command1->text(), QStringLiteral("新增"));
        QCOMPARE(f->MSFlexGrid1->TextMatrix(1, 5), QStringLiteral("1"));
    }

    void togglesMarksAndStoresThem()
    {
        TestDatabase db(SupplierTestTables());
        QVERIFY(db.ok() && WriteCategories(db));
        ScriptedUi ui;
        {
            OpenDialog<F> f;
            // By code; a stored 2 shows as set.
            QCOMPARE(GridRows(*f->MSFlexGrid1),
                     (QStringList{"1|01|建材|●|○|1", "2|01|建材(旧)|●|○|3", "3|A 1|保洁|○|●|2"}));
            ClickCell(*f->MSFlexGrid1, 3, 3);
            ClickCell(*f->MSFlexGrid1, 3, 4);
            QCOMPARE(GridRows(*f->MSFlexGrid1).last(), QStringLiteral("3|A 1|保洁|●|○|2"));
            f->Command3->click();
        }
        QCOMPARE(Categories(db).at(1), QStringLiteral("A 1|保洁|0|2"));
        OpenDialog<F> f;
        ClickCell(*f->MSFlexGrid1, 3, 3);
        f->Command2->click();
        QCOMPARE(Categories(db).at(1), QStringLiteral("A 1|保洁|1|1"));
    }

    void addsAndCancels()
    {
        TestDatabase db(SupplierTestTables());
        QVERIFY(db.ok() && WriteCategories(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        FlexGrid& grid = *f->MSFlexGrid1;
        f->Command1->click();
        QCOMPARE(GridRows(grid).last(), QStringLiteral("4|||○|○|"));
        QVERIFY(f->Text1->isVisible());
        f->Command1->click();
        QCOMPARE(grid.Rows(), 4);
        QCOMPARE(grid.Row(), 3);
        QVERIFY(!f->Adding());
        QVERIFY(!f->Text1->isVisible());

        // A click on a stored row drops the new one and is handled as a click there.
        f->Command1->click();
        ClickCell(grid, 1, 2);
        QVERIFY(!f->Adding());
        QCOMPARE(grid.Rows(), 4);
        QVERIFY(f->Text2->isVisible());
        QCOMPARE(f->Text2->Text(), QStringLiteral("建材"));

        // A repeated code is stored; Enter walks from code to name to the goods mark.
        f->Command1->click();
        QTest::keyClicks(f->Text1, QStringLiteral("01"));
        QTest::keyClick(f->Text1, Qt::Key_Return);
        QVERIFY(!f->Text1->isVisible());
        QVERIFY(f->Text2->isVisible());
        QCOMPARE(grid.Col(), 2);
        QTest::keyClicks(f->Text2, QStringLiteral("O'Brien"));
        f->Text2->SetText(f->Text2->Text() + QStringLiteral(" 建材"));
        QTest::keyClick(f->Text2, Qt::Key_Return);
        QCOMPARE(grid.Col(), 3);
        QVERIFY(!f->Text2->isVisible());
        QVERIFY(!f->List1->isVisible() && !f->List2->isVisible());
        ClickCell(grid, 4, 4);
        f->Command2->click();
        QCOMPARE(Categories(db).last(), QStringLiteral("01|O'Brien 建材|0|1"));
        QCOMPARE(grid.TextMatrix(4, 5), QStringLiteral("4"));
    }

    void editorsFollowTheirRow()
    {
        TestDatabase db(SupplierTestTables());
        QVERIFY(db.ok() && WriteCategories(db));
        for (int i = 10; i < 60; ++i)
            QVERIFY(db.insert("供方类别", {"供方类别编号", "类别名称", "物资", "服务"}, {QString::number(i), "其他", 0, 0}));
        ScriptedUi ui;
        OpenDialog<F> f;
        FlexGrid& grid = *f->MSFlexGrid1;
        ClickCell(grid, 1, 1);
        QVERIFY(f->Text1->isVisible());
        QCOMPARE(f->Text1->geometry(), grid.CellRectIn(f.get()));
        // A mark click in another row hides the editor; typing then reaches no row.
        ClickCell(grid, 2, 3);
        QVERIFY(!f->Text1->isVisible());
        f->Text1->SetText(QStringLiteral("X"));
        QCOMPARE(GridRows(grid).mid(0, 2), (QStringList{"1|01|建材|●|○|1", "2|01|建材(旧)|○|○|3"}));
        // A mark click in the editor's own row leaves it open.
        ClickCell(grid, 2, 2);
        ClickCell(grid, 2, 4);
        QVERIFY(f->Text2->isVisible());
        f->Text2->SetText(QStringLiteral("旧建材"));
        QCOMPARE(grid.TextMatrix(2, 2), QStringLiteral("旧建材"));
        f->Command2->click();
        QCOMPARE(Categories(db).at(2), QStringLiteral("01|旧建材|0|1"));

        // Scrolling takes the cell from under the box: the box goes.
        ClickCell(grid, 1, 1);
        QVERIFY(f->Text1->isVisible());
        grid.SetTopRow(grid.Rows() - 1);
        QVERIFY(!f->Text1->isVisible());
    }

    void theHiddenMarkListsChoose()
    {
        TestDatabase db(SupplierTestTables());
        QVERIFY(db.ok() && WriteCategories(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        FlexGrid& grid = *f->MSFlexGrid1;
        grid.SetRow(3);
        grid.SetCol(3);
        f->List1->SetListIndex(0);
        QCOMPARE(grid.TextMatrix(3, 3), QStringLiteral("●"));
        QCOMPARE(grid.Col(), 4);
        QVERIFY(f->List2->isVisible());
        f->List2->SetListIndex(1);
        QVERIFY(!f->List2->isVisible());
        QCOMPARE(grid.TextMatrix(3, 4), QStringLiteral("○"));
    }
};

QTEST_MAIN(TestSupplierCategories)
#include "test_supplier_categories.moc"
