// A supplier, a service, unit details or a category that another user deleted after the list was
// read, or the supplier whose departments, new service or first unit details are written: the
// write says so in the dialog's box, stores nothing, and the list shows what is stored.

#include "dialog_kit.h"
#include "grid_clicks.h"
#include "scripted_ui.h"
#include "suppliers_fixture.h"

#include "platform/widgets/combos.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"
#include "shell/program_info.h"
#include "suppliers/supplier_categories_dialog.h"
#include "suppliers/supplier_register_dialog.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

using F = frm供应商设置;
constexpr int kInfo = ui::vbOKOnly + ui::vbInformation;
const QString kGone = QStringLiteral("该记录已被其他用户删除。");

QStringList Column(const FlexGrid& grid, int col)
{
    QStringList out;
    for (int row = grid.FixedRows(); row < grid.Rows(); ++row)
        out << grid.TextMatrix(row, col);
    return out;
}

} // namespace

class TestSupplierRowsGone : public QObject {
    Q_OBJECT

private slots:
    // Supplier S001 (row 1, shown at opening) with its service 钢材 (ID 1) and its department 3.
    void aWriteToAGoneRowSaysSoAndReloads_data()
    {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("first"); // a button clicked before the boxes are typed in
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("grid"); // 1: suppliers, 2: services
        QTest::addColumn<QStringList>("listed");
        const QString supplierGone = QStringLiteral("DELETE FROM 供方信息 WHERE 供应商编号 = 'S001'");
        const QString serviceGone = QStringLiteral("DELETE FROM 供方服务内容信息 WHERE ID = 1");
        const QStringList othersListed{"S002", kQuoteCode};
        QTest::newRow("supplier 确定") << supplierGone << QString() << "Command3" << 1 << othersListed;
        QTest::newRow("supplier 终止") << supplierGone << QString() << "Command4" << 1 << othersListed;
        QTest::newRow("service 确定") << serviceGone << QString() << "Command9" << 2 << QStringList{"水泥"};
        QTest::newRow("service 终止") << serviceGone << QString() << "Command8" << 2 << QStringList{"水泥"};
        // Written under a supplier that has gone: nothing is added to what it had.
        QTest::newRow("departments 确定") << supplierGone << QString() << "Command12" << 1 << othersListed;
        QTest::newRow("service added") << supplierGone << QStringLiteral("Command10") << "Command9" << 1 << othersListed;
        QTest::newRow("first unit details 确定") << supplierGone << QString() << "Command5" << 1 << othersListed;
    }

    void aWriteToAGoneRowSaysSoAndReloads()
    {
        QFETCH(QString, deleted);
        QFETCH(QString, first);
        QFETCH(QString, button);
        QFETCH(int, grid);
        QFETCH(QStringList, listed);
        TestDatabase db(SupplierTestTables());
        QVERIFY(db.ok() && WriteFixture(db));
        const QStringList service{"供应商编号", "服务内容", "开始日期"};
        QVERIFY(db.insert("供方服务内容信息", service, {"S001", "钢材", "2020-01-01"}));
        QVERIFY(db.insert("供方服务内容信息", service, {"S001", "水泥", "2020-01-01"}));
        QVERIFY(db.insert("供方对应部门", {"供应商编号", "职能部门编号"}, {"S001", "3"}));
        ScriptedUi ui;
        OpenDialog<F> f;
        ClickCell(*f->MSFlexGrid2, 1, 3);
        if (!first.isEmpty())
            f->findChild<QPushButton*>(first)->click();
        f->Text2->SetText(QStringLiteral("改名"));
        f->Text8->SetText(QStringLiteral("甲建材有限公司"));
        f->Text24->SetText(QStringLiteral("改过"));
        f->Text25->SetText(QStringLiteral("2020-01-01"));
        const auto stored = [&db] {
            return db.rows("SELECT * FROM 供方信息") + db.rows("SELECT * FROM 供方服务内容信息")
                 + db.rows("SELECT * FROM 供方对应部门") + db.rows("SELECT * FROM 供方单位基本信息");
        };
        QVERIFY(db.exec(deleted));
        const QStringList before = stored();

        ui.expect(kGone, ui::vbOK, ExecutableName(), kInfo);
        f->findChild<QPushButton*>(button)->click();
        QCOMPARE(ui.boxes().size(), 1);
        QCOMPARE(stored(), before);
        const FlexGrid& list = grid == 1 ? *f->MSFlexGrid1 : *f->MSFlexGrid2;
        QCOMPARE(Column(list, grid == 1 ? 1 : 3), listed);
    }

    // Details deleted meanwhile: the next 确定 says so and stores nothing; the boxes keep what
    // was typed, and 确定 again stores it as new details (a company type of blanks as "").
    void unitDetailsGoneAreStoredAnewByTheNextSave()
    {
        TestDatabase db(SupplierTestTables());
        QVERIFY(db.ok() && WriteFixture(db));
        ScriptedUi ui;
        OpenDialog<F> f;
        f->Text8->SetText(QStringLiteral("甲建材有限公司"));
        f->Command5->click();
        QVERIFY(f->UnitDetailsStored());
        QVERIFY(db.exec("DELETE FROM 供方单位基本信息"));

        f->Text8->SetText(QStringLiteral("O'Brien 建材"));
        f->Combo2->SetText(QStringLiteral("   "));
        ui.expect(kGone, ui::vbOK, ExecutableName(), kInfo);
        f->Command5->click();
        QCOMPARE(db.rows("SELECT COUNT(*) FROM 供方单位基本信息"), QStringList{"0"});
        QVERIFY(!f->UnitDetailsStored());

        f->Command5->click();
        QCOMPARE(db.rows("SELECT 供应商编号, 中文名称, 企业类型 IS NULL, length(企业类型) FROM 供方单位基本信息"),
                 QStringList{"S001|O'Brien 建材|0|0"});
        QCOMPARE(ui.boxes().size(), 1);
    }

    void aCategoryGoneIsReportedAndTheListReloaded()
    {
        TestDatabase db(SupplierTestTables());
        QVERIFY(db.ok() && WriteCategories(db));
        ScriptedUi ui;
        OpenDialog<frmKC供应商类别设置> f;
        QVERIFY(db.exec("DELETE FROM 供方类别 WHERE 类别名称 = '建材'"));
        const QStringList before = db.rows("SELECT * FROM 供方类别 ORDER BY ID");
        ClickCell(*f->MSFlexGrid1, 1, 3); // the goods mark of 建材
        ui.expect(kGone, ui::vbOK, ExecutableName(), kInfo);
        f->Command2->click();
        QCOMPARE(db.rows("SELECT * FROM 供方类别 ORDER BY ID"), before);
        QCOMPARE(Column(*f->MSFlexGrid1, 2), (QStringList{"建材(旧)", "保洁"}));
    }
};

QTEST_MAIN(TestSupplierRowsGone)
#include "test_supplier_rows_gone.moc"
