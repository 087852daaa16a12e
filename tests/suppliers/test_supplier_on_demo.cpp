// The supplier register as the program opens it on its demo database: a new category made in
// the categories' window, a new supplier in it with unit details, a service and three
// departments, then ended.

#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "tree_clicks.h"

#include "app/demo_database.h"
#include "app/subsystems.h"
#include "platform/db/connection.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "shell/dialog_openers.h"
#include "shell/shared_connection.h"
#include "suppliers/supplier_categories_dialog.h"
#include "suppliers/supplier_register_dialog.h"
#include "test_database.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

// Runs the supplier register on a demo database built in a temporary file and opened through the
// shared connection gConn, not on the fixture tables the other suites use, so the dialogs and the
// assertions read the same data.
class TestSupplierOnDemo : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Reads through the shared connection, so each assertion sees exactly what the dialogs wrote
    // through gConn.
    static QStringList rows(const QString& sql) { return QueryRows(sql); }

private slots:
    void aNewUserAddsAndEndsASupplier()
    {
        // The database file lives in the member temporary directory, which is removed together
        // with the test object.
        const QString path = m_dir.filePath("demo.sqlite");
        QVERIFY(CreateDemoDatabase(path).ok());
        QVERIFY(gConn.open("Provider=SQLite;Data Source=" + path).ok());
        // Openers have to be registered before FindDialogOpener can find the register by its form
        // name.
        RegisterDialogOpeners();
        ScriptedUi ui;
        const DialogOpener* opener = FindDialogOpener("frm供应商设置");
        QVERIFY(opener);
        // Opening goes through the opener, as a menu would, and the loaded form is fetched
        // afterwards; the demo data must already list at least one supplier below the fixed header
        // row.
        opener->show(Pointer::Hourglass);
        auto* f = LoadedForm<frm供应商设置>();
        QVERIFY(f);
        QVERIFY(f->MSFlexGrid1->Rows() > 1);

        // Runs when Command14 opens the categories window modally: 新增, code 04, Enter to move on
        // to the name, a click on the service mark of the new last row, then Command2 to store and
        // Command3 to close. The stored row 04|绿化养护|0|1 shows the goods mark off and the service
        // mark on.
        ui.onModal([](QWidget* form) {
            auto* categories = dynamic_cast<frmKC供应商类别设置*>(form);
            QVERIFY(categories);
            categories->Command1->click();
            categories->Text1->SetText("04");
            QTest::keyClick(categories->Text1, Qt::Key_Return);
            categories->Text2->SetText("绿化养护");
            const int row = categories->MSFlexGrid1->Rows() - 1;
            ClickCell(*categories->MSFlexGrid1, row, 4);
            categories->Command2->click();
            categories->Command3->click();
        });
        f->Command14->click();
        QCOMPARE(rows("SELECT 供方类别编号, 类别名称, 物资, 服务 FROM 供方类别 WHERE 供方类别编号 = '04'"),
                 QStringList{"04|绿化养护|0|1"});

        // The start date typed as 2024-3-1 is stored as 2024-03-01. The category is chosen by its
        // shown text, code then name, while 类别 stores only the code.
        f->Command1->click();
        f->Text1->SetText("GY100");
        f->Text2->SetText("青松绿化工程有限公司");
        f->Text3->SetText("2024-3-1");
        f->Combo1->SetText("04 绿化养护");
        f->Command3->click();
        QCOMPARE(rows("SELECT 供应商名称, 类别, 开始日期 FROM 供方信息 WHERE 供应商编号 = 'GY100'"),
                 QStringList{"青松绿化工程有限公司|04|2024-03-01"});

        // Command6 moves to the unit details tab (index 1), where Command5 stores the details;
        // Command10 starts a service and Command9 stores it; Command7 reaches the departments tab
        // (index 3).
        f->Command6->click();
        QCOMPARE(f->SSTab1->currentIndex(), 1);
        f->Text8->SetText("青松绿化工程有限公司");
        f->Text12->SetText("300");
        f->Command5->click();
        f->Command2->click();
        f->Command10->click();
        f->Text24->SetText("小区绿化养护");
        f->Text25->SetText("2024-03-01");
        f->Command9->click();
        f->Command7->click();
        QCOMPARE(f->SSTab1->currentIndex(), 3);
        // Ticking one department spreads to its sub-departments, so this single click stores three
        // rows, the parent first in ID order.
        ClickCheckBox(*f->TreeView1, f->TreeView1->Node("$30"));
        f->Command12->click();
        QCOMPARE(rows("SELECT 中文名称, 注册资金 FROM 供方单位基本信息 WHERE 供应商编号 = 'GY100'"),
                 QStringList{"青松绿化工程有限公司|300"});
        QCOMPARE(rows("SELECT 服务内容, 开始日期 FROM 供方服务内容信息 WHERE 供应商编号 = 'GY100'"),
                 QStringList{"小区绿化养护|2024-03-01"});
        QCOMPARE(rows("SELECT 职能部门编号 FROM 供方对应部门 WHERE 供应商编号 = 'GY100' ORDER BY ID"),
                 (QStringList{"30", "3010", "3020"}));

        f->Command13->click();
        f->Command11->click();
        f->Command39->click();
        f->Command4->click();
        // Command4 ends the supplier by writing today's date as its end date, so the expected
        // value is computed at run time in the stored yyyy-MM-dd form.
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        QCOMPARE(rows("SELECT 结束日期 FROM 供方信息 WHERE 供应商编号 = 'GY100'"), QStringList{today});
        f->Unload();
        gConn.close();
    }
};

QTEST_MAIN(TestSupplierOnDemo)
#include "test_supplier_on_demo.moc"
