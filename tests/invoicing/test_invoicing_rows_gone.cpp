// A row another user deleted after the dialog showed it, or an office saved or copied to: the
// save, copy or removal writes nothing, says so, and the dialog shows what is stored.

#include "dialog_kit.h"
#include "invoicing_tables.h"
#include "scripted_ui.h"
#include "test_database.h"

#include "invoicing/interface_address_dialog.h"
#include "invoicing/invoicing_items_dialog.h"
#include "platform/widgets/events.h"
#include "platform/widgets/flex_grid.h"

#include <QPushButton>
#include <QTest>
#include <functional>

namespace {

using Act = std::function<void(TestDatabase&, ScriptedUi&)>;

// The usual error box with the text of a row that has gone.
const QString kGone = QStringLiteral("错误号：-2147217864\n错误描述：该记录已被其他用户删除。");

// Office O1 invoices items A01 and A02, office O2 item A01, office O3 nothing; the scan-to-pay
// address is stored.
bool writeFixture(TestDatabase& db)
{
    // The column lists are shared by the inserts below. The && chain stops at the first insert
    // that fails, so false means the fixture is only partly written and the caller's QVERIFY
    // fails.
    const QStringList item{"DH", "XM"};
    const QStringList row{"管理处", "DH", "SKDH", "SKXM", "税率"};
    const QStringList office{"GYD_DH", "GYD_Name"};
    return db.insert("SetupSFXM", item, {"A01", "物业费"}) && db.insert("SetupSFXM", item, {"A02", "水费"})
        && db.insert("设置管理处", office, {"O1", "一处"}) && db.insert("设置管理处", office, {"O2", "二处"})
        && db.insert("设置管理处", office, {"O3", "三处"})
        && db.insert("税控盘收费项目设置", row, {"O1", "A01", "1", "物业", 6})
        && db.insert("税控盘收费项目设置", row, {"O1", "A02", "2", "水", 3})
        && db.insert("税控盘收费项目设置", row, {"O2", "A01", "9", "二处物业", 6})
        && db.insert("枢衡表", {"名称", "值"}, {"扫码支付接口URL", "http://a"});
}

// Another user removed the address and stored a new one.
bool replaceAddress(TestDatabase& db)
{
    // The replacement row gets a new ID, so a dialog still holding the row it loaded aims at a row
    // that is no longer there. A row of the same name still exists, so the dialog has a stored
    // value to show afterwards.
    return db.exec("DELETE FROM 枢衡表") && db.insert("枢衡表", {"名称", "值"}, {"扫码支付接口URL", "http://c"});
}

} // namespace

// Lets QTest::addColumn<Act> and QFETCH carry the lambdas. The macro has to stay outside the
// anonymous namespace, at global scope.
Q_DECLARE_METATYPE(Act)

class TestRowsGone : public QObject {
    Q_OBJECT

private slots:
    // Each data row pairs an action, run against a freshly written fixture, with a query and the
    // rows that query must return once the action is done.
    void actionOnARowThatHasGone_data()
    {
        QTest::addColumn<Act>("act");
        QTest::addColumn<QString>("stored"); // what the table holds afterwards
        // Each expected row joins its columns with '|', the way db.rows formats them, for example
        // "A01|物业".
        QTest::addColumn<QStringList>("expected");

        // The change of A01 went before the failed one: it is undone with it.
        QTest::addRow("invoicing items saved")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   using F = frm开票项目设置;
                   OpenDialog<F> f;
                   // Index 0 is office O1, so grid rows 1 and 2 are items A01 and A02; row 0 is
                   // the header.
                   f->Combo1->SetListIndex(0);
                   FlexGrid& grid = *f->MSFlexGrid1;
                   // Shows that row 2 loaded A02's stored name before the edit, so the empty row 2
                   // checked after the save comes from the deletion.
                   QCOMPARE(grid.TextMatrix(2, F::colDeviceName), QStringLiteral("水"));
                   grid.SetTextMatrix(1, F::colDeviceName, "物业费");
                   grid.SetTextMatrix(2, F::colDeviceName, "水费");
                   // A02's row is deleted after the grid loaded it, so the grid still holds a row
                   // that the table no longer has.
                   QVERIFY(db.exec("DELETE FROM 税控盘收费项目设置 WHERE DH = 'A02'"));
                   // The box is scripted before the click that raises it, with its text, answer,
                   // title and button style.
                   ui.expect(kGone, ui::vbOK, QStringLiteral("提示"), ui::vbOKOnly + ui::vbInformation);
                   f->Command1->click();
                   // After the failure the grid is reloaded from the table: A01 shows its stored
                   // name again, and A02's row, id column included, is empty.
                   QCOMPARE(grid.TextMatrix(1, F::colDeviceName), QStringLiteral("物业"));
                   QCOMPARE(grid.TextMatrix(2, F::colDeviceName), QString());
                   QCOMPARE(grid.TextMatrix(2, F::colId), QString());
               })
            << QStringLiteral("SELECT DH, SKXM FROM 税控盘收费项目设置 WHERE 管理处 = 'O1' ORDER BY ID")
            << QStringList{"A01|物业"};
        // Written under an office that has gone: neither its stored row nor a new one.
        QTest::addRow("invoicing items saved for a deleted office")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   using F = frm开票项目设置;
                   OpenDialog<F> f;
                   // Index 1 is O2, which stores only A01. Row 2 is typed in full below, so the
                   // save would both update one row and insert another.
                   f->Combo1->SetListIndex(1);
                   FlexGrid& grid = *f->MSFlexGrid1;
                   QCOMPARE(grid.TextMatrix(1, F::colDeviceName), QStringLiteral("二处物业"));
                   grid.SetTextMatrix(1, F::colDeviceName, "物业费");
                   grid.SetTextMatrix(2, F::colDeviceNumber, "5");
                   grid.SetTextMatrix(2, F::colDeviceName, "水费");
                   grid.SetTextMatrix(2, F::colRate, "3");
                   // O2 is removed after it was chosen, so both the update and the insert target
                   // an office that is gone.
                   QVERIFY(db.exec("DELETE FROM 设置管理处 WHERE GYD_DH = 'O2'"));
                   ui.expect(kGone, ui::vbOK, QStringLiteral("提示"), ui::vbOKOnly + ui::vbInformation);
                   f->Command1->click();
                   // After the failure the office list is reloaded without O2. Nothing is chosen,
                   // the grid is cleared and the save button is disabled.
                   QCOMPARE(Lines(*f->Combo1), (QStringList{"O1 一处", "O3 三处"}));
                   QCOMPARE(f->Combo1->ListIndex(), -1);
                   QCOMPARE(grid.TextMatrix(1, F::colDeviceName), QString());
                   QCOMPARE(grid.TextMatrix(2, F::colDeviceName), QString());
                   QVERIFY(!f->Command1->isEnabled());
               })
            << QStringLiteral("SELECT 管理处, DH, SKXM FROM 税控盘收费项目设置 ORDER BY ID")
            << QStringList{"O1|A01|物业", "O1|A02|水", "O2|A01|二处物业"};
        // Written under an office that has gone: the other target is not written either.
        QTest::addRow("copied to other offices")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   using F = frm开票项目设置;
                   OpenDialog<F> f;
                   f->Combo1->SetListIndex(0);
                   // Label2_Click lists the offices other than the chosen one as copy targets;
                   // here that means O2 and O3.
                   f->Label2_Click();
                   QCOMPARE(Lines(*f->List1), (QStringList{"O2 二处", "O3 三处"}));
                   f->List1->SetSelected(0, true);
                   f->List1->SetSelected(1, true);
                   // O3 goes after both targets are selected, so O2 would be overwritten alone.
                   // The expected rows show O2 keeps only its own A01 row.
                   QVERIFY(db.exec("DELETE FROM 设置管理处 WHERE GYD_DH = 'O3'"));
                   // Two boxes come in order: the overwrite warning, answered Yes, and then the
                   // gone-row error.
                   ui.expect("一旦应用到所选项目，将会覆盖所选项目原有设置\r\n是否要继续应用？", ui::vbYes);
                   ui.expect(kGone, ui::vbOK, QStringLiteral("提示"), ui::vbOKOnly + ui::vbInformation);
                   f->Command4->click();
                   // The target list and the office list are reloaded without O3. O1 stays chosen
                   // at index 0, and the copy panel stays open.
                   QCOMPARE(Lines(*f->List1), QStringList{"O2 二处"});
                   QCOMPARE(Lines(*f->Combo1), (QStringList{"O1 一处", "O2 二处"}));
                   QCOMPARE(f->Combo1->ListIndex(), 0);
                   QVERIFY(f->Picture1->isVisible());
               })
            << QStringLiteral("SELECT 管理处, DH, SKXM FROM 税控盘收费项目设置 ORDER BY ID")
            << QStringList{"O1|A01|物业", "O1|A02|水", "O2|A01|二处物业"};

        // This query is shared by the two address rows that follow.
        const QString addresses = QStringLiteral("SELECT 名称, 值 FROM 枢衡表");
        QTest::addRow("interface address changed")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   OpenDialog<frm扫码支付接口设置> f;
                   QCOMPARE(f->Text1->Text(), QStringLiteral("http://a"));
                   QVERIFY(replaceAddress(db));
                   f->Text1->SetText("http://b");
                   ui.expect(kGone, ui::vbOK, QStringLiteral("提示"));
                   f->Command1->click();
                   QCOMPARE(f->Text1->Text(), QStringLiteral("http://c"));
               })
            << addresses << QStringList{"扫码支付接口URL|http://c"};
        QTest::addRow("interface address removed")
            << Act([](TestDatabase& db, ScriptedUi& ui) {
                   OpenDialog<frm扫码支付接口设置> f;
                   QVERIFY(replaceAddress(db));
                   // An empty box turns the save into a removal, which is confirmed before it is
                   // tried.
                   f->Text1->SetText("");
                   ui.expect("确认要删除扫码支付接口URL设置？", ui::vbYes);
                   ui.expect(kGone, ui::vbOK, QStringLiteral("提示"));
                   f->Command1->click();
                   QCOMPARE(f->Text1->Text(), QStringLiteral("http://c"));
               })
            << addresses << QStringList{"扫码支付接口URL|http://c"};
    }

    void actionOnARowThatHasGone()
    {
        QFETCH(Act, act);
        QFETCH(QString, stored);
        QFETCH(QStringList, expected);
        // Each data row gets its own database, so rows written by one case never reach another.
        TestDatabase db(InvoicingTestTables());
        QVERIFY(db.ok() && writeFixture(db));
        {
            ScriptedUi ui;
            act(db, ui);
        }
        // The table is read after the action, so a write that was rolled back shows up as the
        // fixture's original rows.
        QCOMPARE(db.rows(stored), expected);
    }
};

// QTEST_MAIN supplies main(). The included .moc gives the class, declared in this .cpp, its
// meta-object.
QTEST_MAIN(TestRowsGone)
#include "test_invoicing_rows_gone.moc"
